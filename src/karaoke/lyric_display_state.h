#pragma once
// Geometry and fitting state of the main window's lyric area, shared by the
// layout and every main-window renderer. UI thread only.

#include "platform/surface/lyric_surface.h"

#include <array>
#include <cstdint>
#include <string>

namespace zv {

class MainLyricHost;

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
    // Per slot, the text last drawn into it without its marker: what the sung
    // overpaint colours.
    std::array<std::string, 6> LyricSlotText{};
    bool KarPageFresh = false;
    int32_t KarNextRedrawLine = 0;

    // Colour set of the line last passed through StripLineMarker: 0 or 1.
    uint8_t KarVoiceIndex = 0;
    // The main window's lyric font size in force, in points: a preset's size
    // or FontSizeMain (0: not laid out yet, FontSizeMain is used). Fits
    // shrink from it and give it back.
    double LyricFontPt = 0;
    // Set while a fit made by LyricFontFit is live.
    bool LyricFitLive = false;

    // The ball marker circleText, an overlay of the lyric stage.
    bool BallHidden = false;   // parked off screen (CD+G shown, stop with BallBnc)
    int32_t BallDiameter = 20; // the preset's ball height
    int32_t BallX = -40;
    int32_t BallY = -40;
    platform::ColorRef BallColor = 0x0000FF;
    bool BallVisible = false;

    // The main window as the lyric code sees it (not owned; null: a window
    // without controls, every query answers its default).
    MainLyricHost* Host = nullptr;

    // The chord bar's cells and the index of the next chord, as the chord
    // display fills them; the renderers copy them into the grid ChordFlex.
    std::array<std::string, 9> ChordBarCellTexts{};
    int32_t ChordCursor = 0;
};

}  // namespace zv
