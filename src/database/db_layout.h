#pragma once
// The database window's layout on every resize, in twips (15 a pixel at
// 96 dpi), as a pure calculation: the window takes the main window's size,
// the explorer frame and the grid grow with it, the caption labels keep to
// the right edge, the info frame sits above the explorer's bottom edge and
// the busy frame in the middle. Negative sizes clamp to 0.

#include <QRect>

#include <array>

namespace zv::db {

struct TwipRect {
    double left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TwipRect&) const = default;
};

// Pixels of a twip rectangle, each value rounded half to even.
QRect ToPixels(const TwipRect& r);

// The design rectangles (twips) of the window's regions.
namespace design {
inline constexpr TwipRect BarPic{0, 0, 5400, 345};
inline constexpr TwipRect LabelDatabase{120, 45, 2250, 270};
inline constexpr TwipRect LabelHelp{2460, 45, 690, 270};
inline constexpr TwipRect Labelminimize{0, -45, 165, 360};
inline constexpr TwipRect LabelMaximize{0, 45, 195, 360};
inline constexpr TwipRect LabelClose{0, -15, 195, 315};
inline constexpr TwipRect Frame1{-30, 345, 3465, 8280};
inline constexpr TwipRect FrameStatusDB{3450, 345, 11805, 2460};
inline constexpr TwipRect DataGrid{3450, 2820, 11805, 5000};
inline constexpr TwipRect FrameInfo{3420, 8175, 11910, 705};
inline constexpr TwipRect FrameWait{0, 0, 4770, 1095};
inline constexpr TwipRect Frame2{3450, 1335, 7680, 1470};
inline constexpr TwipRect FrameSearch{9105, 2100, 5115, 705};
inline constexpr TwipRect FrameLISTA{4755, 3975, 2865, 735};
inline constexpr TwipRect FrameCopyList{4755, 4725, 2865, 735};
inline constexpr TwipRect FrameReplacePerc{7890, 3780, 6735, 1815};
inline constexpr TwipRect FrameMute{6015, 6150, 2055, 1230};
inline constexpr TwipRect FrameEdit{3765, 6165, 2190, 690};
inline constexpr double kDesignWidth = 15360, kDesignHeight = 9000;
}  // namespace design

struct DbLayoutInput {
    // The main window's frame size (the window takes it) and the window's
    // client size, in twips.
    double windowWidth = design::kDesignWidth, windowHeight = design::kDesignHeight;
    double innerWidth = design::kDesignWidth, innerHeight = design::kDesignHeight;
    // The side-frame thickness in twips; 0 for a borderless main window.
    double borderX = 0, borderY = 0;
    bool maximised = false;
    bool minimised = false;
};

struct DbLayout {
    TwipRect BarPic, Labelminimize, LabelMaximize, LabelClose, Frame1, FrameStatusDB, FrameInfo, DataGrid, FrameWait;
};

// The column-width presets of ComboVisual (twips by grid column; 0 hides):
// "Complete Visualization", "Basic", "Ultra Compact".
inline constexpr std::array<std::array<int, 18>, 3> kDbColumnPresets = {{
    {300, 750, 1800, 1800, 1000, 1000, 3000, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 3000, 3000, 1000, 1000},
    {300, 0, 1800, 1800, 1000, 1000, 0, 500, 1000, 0, 1000, 1000, 1000, 0, 0, 0, 1000, 0},
    {300, 0, 1800, 3000, 0, 0, 0, 500, 0, 0, 0, 0, 0, 0, 0, 0, 1000, 0},
}};

// The layout for a size; nothing (the caller changes no control) while the
// window is minimised.
bool ComputeDbLayout(const DbLayoutInput& in, DbLayout& out);

// BorderX/BorderY: the side frame's thickness in pixels × 15, or 0 for a
// borderless main window or when the window system reports no frame.
double DbBorderTwips(bool borderless, int framePixels);

}  // namespace zv::db
