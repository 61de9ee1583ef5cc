#pragma once
// Geometry and fitting state of the main window's lyric area, shared by the
// layout and every main-window renderer. UI thread only.

#include "platform/surface/lyric_surface.h"

#include <array>
#include <cstdint>

namespace zv {

struct LyricDisplayState {
    std::array<platform::SurfaceRect, 6> LyricRowRect{};         // LyricRowRect0..5
    std::array<platform::SurfaceRect, 3> LyricRowShadowRect{};   // rows 3, 4, 5
    int32_t LyricLeftMargin = 0;
    struct TextPos {
        int32_t Left = 0;
        int32_t Top = 0;
    };
    std::array<TextPos, 6> LyricTextPos{};      // LyricTextPos0..5
    std::array<int32_t, 6> LyricTextWidth{};    // LyricTextWidth0..5
    bool KarPageFresh = false;
    int32_t KarNextRedrawLine = 0;
};

}  // namespace zv
