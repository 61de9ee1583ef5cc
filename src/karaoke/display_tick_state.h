#pragma once
// What the display tick keeps between ticks, and the calls it makes into
// neighbours that come later. UI thread only.

#include "core/hook_check.h"
#include "platform/time/timer_service.h"

#include <cstdint>
#include <functional>

namespace zv {

struct App;
class MainDisplayView;

// The display tick's calls upward, installed by the program's wiring. The
// running order's automatic mix is above the lyric display; the local time is
// the platform's clock, a hook so that tests can fix it.
struct DisplayTickHooks {
    std::function<void(App&)> CheckAutoMix;
    // Local wall-clock time for LabelWatch: hour 0..23, minute 0..59.
    std::function<void(int& hour, int& minute)> LocalTime;
    // The mixer strip's lights, names and volumes, on every tick.
    std::function<void(App&)> DRAW_MIDI_LED_INFO;

    void Check(HookCheck& c) const {
        c("DisplayTickHooks.CheckAutoMix", CheckAutoMix);
        c("DisplayTickHooks.LocalTime", LocalTime);
        c("DisplayTickHooks.DRAW_MIDI_LED_INFO", DRAW_MIDI_LED_INFO);
    }
};

struct DisplayTickState {
    int32_t EvCursorSnapshot = 0;
    int32_t ShownEventCursor = 0;
    int32_t RemainingMs = 0;
    bool CountdownBlink = false;
    int32_t KeyIdleTicks = 0;
    int32_t AudioPosMs = 0;
    int32_t AudioPositionMs = 0;

    // The last SeekSerial the tick acted on; a new one means the sequencer
    // sought on its own (bar-line jump, loop) and the lyrics start again.
    uint32_t SeenSeekSerial = 0;

    // TimerLed: the main window's display tick timer.
    platform::TimerId TimerLedId = 0;
    int TimerLedIntervalMs = 100;
    bool TimerLedEnabled = false;

    bool InTick = false;   // re-entrancy guard
    bool EngineInstalled = false;

    MainDisplayView* view = nullptr;   // the main window (null: no window yet)
    DisplayTickHooks hooks;
};

}  // namespace zv
