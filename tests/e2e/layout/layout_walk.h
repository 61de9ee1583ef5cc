#pragma once
// The walk of a shown window's widget tree that tells whether a performer can
// see and read every widget in it: each visible widget inside its parent and
// inside the part of the window the screen shows (or inside a scroll area that
// can reach it), not covered by a sibling drawn above it, its caption whole at
// its font, and its text at least 4.5:1 against the pixels behind it in a grab.

#include <QRect>

#include <string>
#include <vector>

class QWidget;

namespace zv::e2e::layout {

// The four checks, by the names the faults and the expected-failure table use.
inline constexpr const char* kInside = "inside";
inline constexpr const char* kCovered = "covered";
inline constexpr const char* kCaption = "caption";
inline constexpr const char* kContrast = "contrast";
// A window or panel the user's way does not open at all.
inline constexpr const char* kOpens = "opens";

inline constexpr double kMinContrast = 4.5;

struct Fault {
    std::string window;  // the name the test gives the window and its state
    std::string widget;  // the widget's object name (its path of names when it has none)
    std::string check;   // kInside, kCovered, kCaption, kContrast, kOpens
    std::string detail;  // what was measured
};

// A widget's name for the faults: its object name, or, for a widget without
// one, its class under the nearest named ancestor ("FrameList/QLabel").
std::string WidgetName(const QWidget* w);

// Walks `window` (a top-level widget that is shown) and returns every fault.
// `name` says which window, and in which state, for the faults.
std::vector<Fault> WalkWindow(QWidget* window, const std::string& name);

// The part of the window that lies on its screen, in the window's pixels.
QRect VisibleArea(const QWidget* window);

}  // namespace zv::e2e::layout
