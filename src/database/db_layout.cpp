/*
 * Turns the window's outer and client sizes into rectangles for its regions, starting each from
 * its design rectangle and overriding only what depends on the size. ComputeDbLayout works in
 * twips throughout; ToPixels converts a finished rectangle, and DbBorderTwips supplies the border
 * values that the layout takes as input.
 */
#include "database/db_layout.h"

#include "core/rounding.h"

#include <algorithm>

namespace zv::db {

namespace {
double NonNegative(double v) { return std::max(0.0, v); }
// A tie goes to the even pixel: 37.5 twips is 2.5 pixels and gives 2, while 52.5 is 3.5 and gives
// 4.
int Px(double twips) { return roundHalfEvenTo<int>(twips / 15.0); }
}  // namespace

QRect ToPixels(const TwipRect& r) { return QRect(Px(r.left), Px(r.top), Px(r.width), Px(r.height)); }

double DbBorderTwips(bool borderless, int framePixels) {
    if (borderless || framePixels <= 0) return 0;
    return framePixels * 15.0;
}

bool ComputeDbLayout(const DbLayoutInput& in, DbLayout& out) {
    if (in.minimised) return false;
    const double w = NonNegative(in.windowWidth), h = NonNegative(in.windowHeight);
    const double iw = NonNegative(in.innerWidth), ih = NonNegative(in.innerHeight);
    DbLayout l;
    l.BarPic = design::BarPic;
    l.BarPic.width = w;
    l.Frame1 = design::Frame1;
    // At the design height of 9000 without borders this gives 9000 - 345 - 300 = 8355.
    l.Frame1.height = NonNegative(h - design::BarPic.height - 300 - 2 * in.borderY);
    l.FrameStatusDB = design::FrameStatusDB;
    l.FrameStatusDB.width = NonNegative(w - design::FrameStatusDB.left);
    l.Labelminimize = design::Labelminimize;
    // Only sizes are clamped; in a window narrower than 1000 twips this position goes negative.
    l.Labelminimize.left = w - 1000;
    l.LabelMaximize = design::LabelMaximize;
    l.LabelMaximize.left = w - 700;
    l.LabelClose = design::LabelClose;
    l.LabelClose.left = w - 400;
    l.FrameInfo = design::FrameInfo;
    l.FrameInfo.width = NonNegative(iw - design::FrameInfo.left - in.borderX);
    const double d = in.maximised ? in.borderY : 100;
    // Needs the Frame1 height set above. At the design size, not maximised: 345 + 8355 - 705 - 100
    // = 7895.
    l.FrameInfo.top = l.Frame1.top + l.Frame1.height - l.FrameInfo.height - d;
    l.DataGrid = design::DataGrid;
    l.DataGrid.height = NonNegative(h - design::DataGrid.top - 300 - design::FrameInfo.height - in.borderY);
    l.DataGrid.width = NonNegative(w - design::DataGrid.left - 2 * in.borderX);
    l.FrameWait = design::FrameWait;
    // Centred in the client area, not the outer window size; a client area smaller than the frame
    // gives a negative position.
    l.FrameWait.top = ih / 2 - design::FrameWait.height / 2;
    l.FrameWait.left = iw / 2 - design::FrameWait.width / 2;
    // The caller's layout is assigned only here, so a minimised window leaves it untouched.
    out = l;
    return true;
}

}  // namespace zv::db
