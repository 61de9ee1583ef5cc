#pragma once
// What the display tick keeps between ticks. UI thread only.

#include <cstdint>

namespace zv {

struct DisplayTickState {
    int32_t EvCursorSnapshot = 0;
    int32_t ShownEventCursor = 0;
    int32_t RemainingMs = 0;
    bool CountdownBlink = false;
    int32_t KeyIdleTicks = 0;
    int32_t AudioPosMs = 0;
    int32_t AudioPositionMs = 0;
};

}  // namespace zv
