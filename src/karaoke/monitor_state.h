#pragma once
// The karaoke monitor's layout and progress. UI thread only.

#include "platform/surface/lyric_surface.h"

#include <array>
#include <cstdint>
#include <string>

namespace zv {

struct MonitorState {
    bool KarMonVisible = false;
    int32_t KarMonWidth = 0;
    int32_t KarMonFontSize = 0;
    bool KarMonLogoAllowed = false;
    std::array<platform::SurfaceRect, 6> MonRowRect{};    // MonRowRect0..5
    struct TextPos {
        int32_t Left = 0;
        int32_t Top = 0;
    };
    std::array<TextPos, 5> MonTextPos{};                  // MonTextPos0..4
    std::array<int32_t, 5> MonTextWidth{};                // MonTextWidth0..4
    int32_t MonPageLines = 0;
    int32_t MonCurLine = 0;
    std::string ZoomText;
    int32_t ExtMonNextRedrawLine = 0;
    int32_t ModernPrevLine = 0;
    std::string MonDefaultPicture;
};

}  // namespace zv
