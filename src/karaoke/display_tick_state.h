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

// Calls of the display tick into other parts. Each starts as a do-nothing
// default (or the answer "nothing there") until its owner installs it; the
// positions start as readers of the application state (display_tick.cpp).
struct DisplayTickHooks {
    std::function<int64_t(App&, int slot)> AudioPositionMs;   // position of a player slot
    std::function<int(App&, int slot)> AudioPercent;          // 0..100 of a player slot
    std::function<int64_t(App&)> VideoPositionMs;             // position of the video song
    std::function<void(App&, int64_t ms)> PlayCdgTo;          // non-blocking CD+G decode
    std::function<void(App&, int kind)> TrackLocatorPosition; // kind 1 MIDI, 2 audio
    std::function<int(App&, int kind)> TrackSectionLocator;   // -1: playback jumped
    std::function<void(App&)> CheckAutoMix;
    std::function<void(App&, int32_t ms)> AdvanceChordCursor;
    std::function<void(App&)> ScrollMelodyBar;
    std::function<void(App&)> DRAW_MIDI_LED_INFO;
    std::function<void(App&)> HighlightLocatorButton;
    // Local wall-clock time for LabelWatch: hour 0..23, minute 0..59.
    std::function<void(int& hour, int& minute)> LocalTime;

    void Check(HookCheck& c) const {
        c("DisplayTickHooks.AudioPositionMs", AudioPositionMs);
        c("DisplayTickHooks.AudioPercent", AudioPercent);
        c("DisplayTickHooks.VideoPositionMs", VideoPositionMs);
        c("DisplayTickHooks.PlayCdgTo", PlayCdgTo);
        c("DisplayTickHooks.TrackLocatorPosition", TrackLocatorPosition);
        c("DisplayTickHooks.TrackSectionLocator", TrackSectionLocator);
        c("DisplayTickHooks.CheckAutoMix", CheckAutoMix);
        c("DisplayTickHooks.AdvanceChordCursor", AdvanceChordCursor);
        c("DisplayTickHooks.ScrollMelodyBar", ScrollMelodyBar);
        c("DisplayTickHooks.DRAW_MIDI_LED_INFO", DRAW_MIDI_LED_INFO);
        c("DisplayTickHooks.HighlightLocatorButton", HighlightLocatorButton);
        c("DisplayTickHooks.LocalTime", LocalTime);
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
