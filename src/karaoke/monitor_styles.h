#pragma once
// The karaoke monitor's other styles, each a few steps over the shared
// monitor frame (monitor_layout.h):
//  - Classic: the current line on row 2 and the next line, smaller and in the
//    next-line colour, on row 3; both redrawn whenever the line changes.
//  - Reading: pages of four lines on rows 1 to 4, replaced every four lines,
//    with a smaller italic preview of the next three lines on row 5.
//  - Zoom: the current line alone in the monitor font, broken once when too
//    wide, with a word-wrapped preview below it.

#include <cstdint>
#include <string>

namespace zv {

struct App;

void DrawMonitorClassic(App& app);
void DrawMonitorReading(App& app);
void DrawMonitorZoom(App& app);

// Reading's preview: lines first..first+2 without their markers, joined by
// single spaces, cut after 30 characters (even inside a word), then "...".
std::string ReadingPreview(const App& app, int32_t first);

// Registers Classic, Reading and Zoom in the monitor table (styles 1, 3, 4).
void RegisterMonitorLyricRenderers(App& app);

}  // namespace zv
