#pragma once
// The karaoke monitor's layout and progress. UI thread only.

#include "platform/surface/lyric_surface.h"

#include <array>
#include <cstdint>
#include <string>

namespace zv {

class MonitorView;

struct MonitorState {
    bool KarMonVisible = false;
    int32_t KarMonWidth = 0;
    int32_t KarMonFontSize = 0;
    bool KarMonLogoAllowed = false;
    std::array<platform::SurfaceRect, 6> MonRowRect{};    // MonRowRect0..5
    struct TextPos {
        int32_t Left = 0;
        int32_t Top = 0;
        int32_t Right = 0;    // Zoom only
        int32_t Bottom = 0;   // Zoom only
    };
    std::array<TextPos, 5> MonTextPos{};                  // MonTextPos0..4
    std::array<int32_t, 5> MonTextWidth{};                // MonTextWidth0..4
    std::array<std::string, 7> MonPageLines{};            // 0..4 used
    int32_t MonCurLine = 0;
    std::string ZoomText;
    int32_t ExtMonNextRedrawLine = 0;
    int32_t ModernPrevLine = 0;
    std::string MonDefaultPicture;                        // path of the default picture
    // Height of the subtitle strip on the bottom edge (0 while the ticker is off).
    int32_t SubtitleBarHeight = 0;
    // Diameter of the ball marker circleText, pixels.
    int32_t MonBallDiameter = 24;

    MonitorView* view = nullptr;   // the monitor window (null: not made yet)
};

}  // namespace zv
