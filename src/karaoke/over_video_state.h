#pragma once
// The lyrics over a background video: where the current line stands on each
// strip and when the strips are drawn again. UI thread only.

#include <cstdint>

namespace zv {

struct OverVideoState {
    int32_t OverVideoNextRedrawLine = 0;   // the strips are redrawn when the line reaches it
    int32_t OverVideoTextX = 0;            // x of the current line on the main strip
    int32_t OverVideoMonitorTextX = 0;     // x of the current line on the monitor's strip
    // Whether the monitor's strip was drawn at the last redraw: a monitor
    // shown since then has an empty strip, so both are drawn again.
    bool MonitorStripDrawn = false;
};

}  // namespace zv
