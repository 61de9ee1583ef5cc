#pragma once
// The display tick: the one place where the user interface follows playback.
// Every tick of the main window's TimerLed reads the playing song's position
// and writes the time labels, the countdown, the slider and the meters, feeds
// the lyric advance, moves CD+G graphics and calls the monitor and main-window
// lyric renderers of the styles in force. Runs on the UI thread only and never
// takes the playback mutex: it reads the sequencer's published snapshot.

#include <cstdint>
#include <string>

namespace zv {

struct App;

// Sets up the lyric display's engine side of an App: the lyric-reset
// observer (once), the position readers, and the renderers built so far
// (style 1, the chord-only style 4, Modern).
void InstallKaraokeEngine(App& app);

// The observer of the song model's lyric reset: the redraw thresholds and the
// event cursor start again.
void OnLyricProgressReset(App& app);

// One tick (the TimerLed timer event).
void DisplayTick(App& app);

// The countdown text "-m:ss" for a position and a length in ms; sets
// RemainingMs and flashes LabelCountDown in the last ten seconds.
std::string CountdownText(App& app, double positionMs, double lengthMs);

// The renderer steps of the tick, routed by style through the dispatch
// tables (app.kar.renderers). Styles with no renderer registered yet fall
// back: main styles 0, 2, 3, 5, 6 to style 1, monitor styles 1, 3, 4 to
// Modern (2); an empty over-video slot draws nothing.
void RunMonitorRenderer(App& app);
void RunMainRenderer(App& app);
void RunOverVideoRenderer(App& app);

// TimerLed: the tick's timer. Loads, crossfades and folder fills switch it
// off and on; the shell's ApplyLedTimerRate sets its interval (a value of 0
// or less is ignored). Both are no-ops without a timer service.
void SetTimerLedEnabled(App& app, bool enabled);
void SetTimerLedInterval(App& app, int intervalMs);

// Idle ticks before the keyboard locks itself, and the lock message slot.
inline constexpr int kAutoLockIdleTicks = 50;
inline constexpr int kUiTextKeyboardLocked = 648;

// Countdown flash colours (red in the low byte).
inline constexpr uint32_t kCountdownRed = 0x000000FF;
inline constexpr uint32_t kCountdownYellow = 0x0000FFFF;

}  // namespace zv
