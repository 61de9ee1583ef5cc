/*
 * Turns each timer tick into what the user sees of a playing song. DisplayTick picks a branch by
 * song kind; the branch takes the position from its own source (sequencer snapshot, audio player
 * or video picture) and passes it to the labels, countdown, slider and meter. MIDI and audio also
 * bring lyrics and CD+G graphics up to that position before the renderers draw. The branches share
 * their state through app.kar.tick, and a null view or an empty renderer slot is skipped.
 * InstallKaraokeEngine fills the renderer tables and the clock hook, and SetTimerLedEnabled starts
 * the timer that drives it all.
 */
#include "karaoke/display_tick.h"

#include "core/app.h"
#include "core/rounding.h"
#include "karaoke/lyric_text.h"
#include "karaoke/main_display_view.h"
#include "karaoke/main_layout.h"
#include "karaoke/main_styles.h"
#include "karaoke/over_video.h"
#include "karaoke/style1.h"
#include "karaoke/modern.h"
#include "karaoke/monitor_styles.h"
#include "karaoke/monitor_view.h"
#include "media/cdg/cdg.h"
#include "song/lyric_engine.h"
#include "song/song_load.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "media/transport_controls_state.h"
#include "media/video/video_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <QtCore/QTime>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>

namespace zv {

namespace {

bool CdgPresent(const App& app) { return app.seq.peers.CdgPresent; }

// The tick's own re-entrancy guard: nothing it calls may run the event loop,
// so a second tick can never start inside the first.
class TickGuard {
public:
    explicit TickGuard(DisplayTickState& t) : t_(t) {
        assert(!t_.InTick && "display tick re-entered");
        t_.InTick = true;
    }
    // Runs on every way out of the tick, an exception included, so one failed tick does not leave
    // the flag set for the next.
    ~TickGuard() { t_.InTick = false; }
    TickGuard(const TickGuard&) = delete;
    TickGuard& operator=(const TickGuard&) = delete;

private:
    DisplayTickState& t_;
};

// The performer holds the position slider: the tick leaves it alone.
bool SliderHeld(const App& app) { return app.controls.SliderSeekPending.load(); }

// Ties go to the even neighbour: 2500 ms is 2.5 s and is labelled as 2 seconds, 3500 ms as 4.
int32_t RoundToInt(double x) { return roundHalfEvenTo<int32_t>(x); }

// Time labels: whole seconds, minutes and two-digit seconds.
std::string SecondsLabel(double ms) { return FormatTime(RoundToInt(ms / 1000.0), false, false); }

// The position of a player slot, and how far through its length it is (0..100).
int64_t AudioPositionMs(App& app, int slot) { return app.media.Amp3dj ? app.media.Amp3dj->GetPosition(slot) : 0; }
// Multiplies before dividing, in 64 bits, so the integer division keeps the percentage: 90000 ms
// of 240000 gives 37. A missing player or a length of 0 or less gives 0.
int AudioPercent(App& app, int slot) {
    if (!app.media.Amp3dj) return 0;
    const int64_t len = app.media.Amp3dj->GetLength(slot);
    if (len <= 0) return 0;
    return static_cast<int>(std::clamp<int64_t>(app.media.Amp3dj->GetPosition(slot) * 100 / len, 0, 100));
}

template <class F, class... A>
void Call(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

// Step A: the automatic keyboard lock, counted in ticks.
void AutoLockStep(App& app) {
    bool& locked = app.core.derived.KeysLocked;
    DisplayTickState& t = app.kar.tick;
    // While the option is off or the keys are already locked, the counter keeps its value instead
    // of counting.
    if (!app.core.derived.lockFiles.AutoLockKeys || locked) return;
    // From 0, fifty ticks raise the counter to 50 and the next one locks; at a 100 ms interval
    // that is about five seconds. A change of the timer interval changes this delay too.
    if (t.KeyIdleTicks >= kAutoLockIdleTicks) {
        locked = true;
        t.KeyIdleTicks = 0;
        if (t.view) t.view->ShowTransientMessage(Ui(app.core.lang, kUiTextKeyboardLocked));
    } else {
        ++t.KeyIdleTicks;
    }
}

// Step D: CD+G graphics up to the position.
void CdgStep(App& app, int64_t positionMs) {
    DisplayTickState& t = app.kar.tick;
    // While paused, the graphics stay at the last picture drawn.
    if (!CdgPresent(app) || app.seq.peers.IsPaused) return;
    if (t.view && t.view->ImageLogoVisible()) return;
    // Must come before the picture is shown: it brings picCDG up to the position, and both windows
    // then draw that one image.
    PlayCdgTo(app, positionMs);
    const QImage& pic = app.video.cdg.picCDG;
    // Style 4 has the chord grid in the main window, so the picture is kept off it there; the
    // monitor below still gets it.
    if (app.core.opt.LyricDisplayStyle != 4 && t.view) t.view->ShowCdgPicture(pic);
    MonitorState& m = app.kar.monitor;
    if (m.KarMonVisible && m.view) {
        m.view->SetVisible(MonitorElement::ImageCDG, true);
        m.view->SetVisible(MonitorElement::ImageLogo, false);
        m.view->ShowCdgPicture(pic);
    }
}

// Steps B1.10-12 and B2.13-15: monitor, lyrics over video, main window.
void RendererSteps(App& app, const MainViewFlags& f) {
    // With a video background the lyrics go over the video instead of to the monitor, and the main
    // window is drawn only if OnlyExtVideo is set. Without one, the monitor (when visible) and the
    // main window are both drawn.
    if (app.kar.monitor.KarMonVisible && !f.VideoBackgroundActive) RunMonitorRenderer(app);
    if (f.VideoBackgroundActive) RunOverVideoRenderer(app);
    if (!f.VideoBackgroundActive || app.core.opt.OnlyExtVideo) RunMainRenderer(app);
}

void SetSlider(App& app, int value) {
    if (app.kar.tick.view) app.kar.tick.view->SetSliderTime(std::clamp(value, 0, 100));
}

// B1.14: caps and decays MidiLevel by compare-and-swap, so that a raise the
// sequencer makes in between is never overwritten with a decayed old value.
void MidiMeterStep(App& app) {
    std::atomic<int>& level = app.seq.MidiLevel;
    const int master = app.seq.MidiMasterVolume;
    int cur = level.load(std::memory_order_relaxed);
    int bar = 0;
    // A failed exchange reloads cur, so cap, decay and bar are worked out again from the newer
    // level. With level 60 and master volume 127 the bar shows 60 and 50 is stored. At 10 or below
    // the level is left as it is and the bar shows 0, which also ends the loop without a write.
    for (;;) {
        const int capped = std::min(cur, 127);
        const int next = capped > 10 ? capped - 10 : capped;
        bar = capped > 10 ? static_cast<int>(std::floor(master / 127.0 * capped)) : 0;
        if (next == cur || level.compare_exchange_weak(cur, next, std::memory_order_relaxed)) break;
    }
    if (app.kar.tick.view) app.kar.tick.view->SetMidiMeter(std::clamp(bar, 0, 100));
}

// B2.17 / B3.7: the audio level, UI-thread state.
void AudioMeterStep(App& app) {
    int& level = app.media.AudioLevel;
    int bar = 0;
    if (level > 10) {
        // The bar takes the level from before the decay: 45 shows 45 and leaves 35 for the next
        // tick.
        bar = level;
        level -= 10;
    }
    if (app.kar.tick.view) app.kar.tick.view->SetAudioMeter(std::clamp(bar, 0, 100));
}

// B2.16 / B3.6: the end locator ends the song once passed.
void EndLocatorStep(App& app, int64_t positionMs) {
    const int end = app.song.EndLocator.load();
    // 0 means that no end locator is set; the upper bound keeps the index inside SongLocators.
    if (end <= 0 || end >= kLocatorSlots) return;
    if (app.song.SongLocators[static_cast<size_t>(end)].Position.load() < positionMs) {
        // Clearing the locator makes the end fire once; otherwise each later tick past that
        // position would raise SongEnded again.
        app.song.EndLocator = 0;
        app.seq.SongEnded = true;
    }
}

std::string BarsText(const PlaybackSnapshot::Values& s) {
    return std::to_string(s.BarCounter) + " : " + std::to_string(s.BeatInBar);
}

void MidiBranch(App& app, const MainViewFlags& f) {
    DisplayTickState& t = app.kar.tick;
    SongModel& song = app.song;
    // One read serves the whole branch, so position, bars, tempo and event cursor belong to the
    // same moment even while the sequencer publishes newer values.
    const PlaybackSnapshot::Values s = app.seq.snapshot.read();
    t.EvCursorSnapshot = s.EvCursor;
    MainDisplayView* v = t.view;
    // The song's length is the time of the event at EvCount. A count outside the table gives 0,
    // and the slider is then left alone.
    const double endTime = song.EvCount >= 0 && song.EvCount < kEvSlots ? song.EvTime[song.EvCount] : 0;

    if (v) {
        v->SetLabel(MainLabel::labelTime, SecondsLabel(s.SongPos));
        v->SetLabel(MainLabel::LabelBars, BarsText(s));
        v->SetLabel(MainLabel::LblTempo, std::to_string(s.CurrentBpm));
    }
    const std::string countdown = CountdownText(app, s.SongPos, endTime);
    if (v) v->SetLabel(MainLabel::LabelCountDown, countdown);

    // A seek the sequencer made on its own thread: start the lyrics again
    // before replaying them up to the snapshot.
    if (s.SeekSerial != t.SeenSeekSerial) {
        t.SeenSeekSerial = s.SeekSerial;
        // The reset reaches OnLyricProgressReset, which puts ShownEventCursor back to 0, so the
        // loop below replays from event 1.
        ResetLyricProgress(song);
    }
    if (!CdgPresent(app)) {
        // Feeds each event passed since the last tick exactly once and in order: shown 40 and
        // snapshot 43 feed 41, 42 and 43. The limit keeps the index within the event table. With
        // CD+G present the lyrics are not advanced at all.
        const int32_t last = std::min(t.EvCursorSnapshot, kEvLastSlot);
        for (int32_t i = t.ShownEventCursor + 1; i <= last; ++i) AdvanceLyrics(app, i, false);
        t.ShownEventCursor = t.EvCursorSnapshot;
    }
    if (!app.seq.peers.IsMixing) Call(t.hooks.CheckAutoMix, app);
    // 45000 ms of 180000 sets 25. The ratio is clamped while still a double, because converting
    // one too large for an int is undefined; SetSlider then narrows it to 0..100.
    if (endTime > 0 && !SliderHeld(app))
        SetSlider(app, static_cast<int>(std::clamp(std::floor(s.SongPos / endTime * 100.0), -1.0, 101.0)));
    // A positive offset holds the graphics back: at 5000 ms with an offset of 200 they are drawn
    // up to 4800.
    CdgStep(app, RoundToInt(s.SongPos - app.core.opt.CdgOffset));
    RendererSteps(app, f);
    if (v) {
        v->SetLabel(MainLabel::LabelTsig, std::to_string(app.seq.BeatsPerBar.load()) + " / " +
                                              std::to_string(app.seq.BeatUnitNote.load()));
    }
    if (!app.core.opt.VuMetersOff) MidiMeterStep(app);
}

void AudioBranch(App& app, const MainViewFlags& f) {
    DisplayTickState& t = app.kar.tick;
    SongModel& song = app.song;
    MainDisplayView* v = t.view;
    const int deck = app.media.CurrentDeck;
    t.AudioPosMs = static_cast<int32_t>(AudioPositionMs(app, deck));
    if (v) v->SetLabel(MainLabel::labelTime, SecondsLabel(t.AudioPosMs));
    const std::string countdown = CountdownText(app, t.AudioPosMs, static_cast<double>(app.media.AudioLengthMs));
    if (v) v->SetLabel(MainLabel::LabelCountDown, countdown);
    if (!app.seq.peers.IsMixing) Call(t.hooks.CheckAutoMix, app);
    if (v) v->SetLabel(MainLabel::LabelBars, BarsText(app.seq.snapshot.read()));
    if (!SliderHeld(app)) SetSlider(app, AudioPercent(app, deck));
    CdgStep(app, static_cast<int64_t>(t.AudioPosMs) - app.core.opt.CdgOffset);

    MonitorState& m = app.kar.monitor;
    if (m.view) {
        // The monitor's logo follows the main window's unless the monitor is fixed. This agrees
        // with CdgStep, which hides the monitor's logo only when the main window's is not visible.
        const bool show = !app.core.opt.FixedKarMonitor && v && v->ImageLogoVisible();
        m.view->SetVisible(MonitorElement::ImageLogo, show);
    }
    // Synchronised lyrics are paged by position, not by events, and give way to CD+G graphics.
    if (song.lyric.SyncLoaded && !CdgPresent(app)) LyricPageForAudio(song, t.AudioPosMs);
    RendererSteps(app, f);
    EndLocatorStep(app, t.AudioPosMs);
    if (!app.core.opt.VuMetersOff) AudioMeterStep(app);
}

void VideoBranch(App& app) {
    DisplayTickState& t = app.kar.tick;
    MainDisplayView* v = t.view;
    // The position is that of the video picture, kept in a field apart from the audio branch's,
    // while the slider below asks player slot 0. No lyric or CD+G step runs for this kind.
    t.AudioPositionMs = static_cast<int32_t>(app.video.pictureMs);
    if (v) v->SetLabel(MainLabel::labelTime, SecondsLabel(t.AudioPositionMs));
    const std::string countdown =
        CountdownText(app, t.AudioPositionMs, static_cast<double>(app.media.AudioLengthMs));
    if (v) {
        v->SetLabel(MainLabel::LabelCountDown, countdown);
        v->SetLabel(MainLabel::LabelBars, BarsText(app.seq.snapshot.read()));
    }
    if (!SliderHeld(app)) SetSlider(app, AudioPercent(app, 0));
    EndLocatorStep(app, t.AudioPositionMs);
    if (!app.core.opt.VuMetersOff) AudioMeterStep(app);
}

// Step E, after every branch.
void EveryTickStep(App& app) {
    DisplayTickState& t = app.kar.tick;
    if (app.core.opt.ShowClock && t.view) {
        int hour = 0, minute = 0;
        if (t.hooks.LocalTime) t.hooks.LocalTime(hour, minute);
        // Only the minute is padded: five past nine reads 9.05.
        const std::string mm = (minute < 10 ? "0" : "") + std::to_string(minute);
        t.view->SetLabel(MainLabel::LabelWatch, std::to_string(hour) + "." + mm);
    }
    Call(t.hooks.DRAW_MIDI_LED_INFO, app);
}

// Catches whatever a renderer throws and logs it under the given name, so the remaining renderers
// and steps of the tick still run. An empty slot draws nothing.
void RunGuarded(App& app, const LyricRenderer& r, const char* where) {
    if (!r) return;
    try {
        r(app);
    } catch (const std::exception& e) {
        app.core.debug.Add(where, e.what());
    } catch (...) {
        app.core.debug.Add(where, "unknown error");
    }
}

}  // namespace

void OnLyricProgressReset(App& app) {
    app.kar.display.KarNextRedrawLine = 0;
    app.kar.monitor.ExtMonNextRedrawLine = 0;
    app.kar.overVideo.OverVideoNextRedrawLine = 0;
    app.kar.tick.ShownEventCursor = 0;
}

void InstallKaraokeEngine(App& app) {
    // The observer list only grows, so a second call must not add another entry. The observer
    // holds app by reference, so app has to outlive it. The hooks and table slots below are simply
    // assigned again.
    if (!app.kar.tick.EngineInstalled)
        app.song.lyric.resetObservers.push_back([&app] { OnLyricProgressReset(app); });
    app.kar.tick.EngineInstalled = true;
    DisplayTickHooks& h = app.kar.tick.hooks;
    h.LocalTime = [](int& hour, int& minute) {
        const QTime now = QTime::currentTime();
        hour = now.hour();
        minute = now.minute();
    };
    RegisterMainLyricRenderers(app);
    RegisterMainStyleRenderers(app);
    RegisterOverVideoRenderer(app);
    app.kar.renderers.main[4] = [](App& a) { RefreshChordGrid(a); };
    app.kar.renderers.monitor[2] = [](App& a) { DrawMonitorModern(a); };
    RegisterMonitorLyricRenderers(app);
}

std::string CountdownText(App& app, double positionMs, double lengthMs) {
    DisplayTickState& t = app.kar.tick;
    // Negative until the end is reached, and RemainingMs keeps that sign. At 61500 of 70000 ms
    // diff is -8500: the floor of -8.5 is -9, so 9 seconds are shown, a started second counting as
    // whole. As -8500 is above -10000, the label flashes.
    const double diff = positionMs - lengthMs;
    const int32_t seconds = -static_cast<int32_t>(std::floor(diff / 1000.0));
    t.RemainingMs = RoundToInt(diff);
    if (app.core.opt.FlashCountdown && t.RemainingMs > -10000) {
        if (t.view) t.view->SetCountdownColor(t.CountdownBlink ? kCountdownYellow : kCountdownRed);
        // Flips on each call, so the colour alternates only if the text is built once per tick, as
        // the branches do.
        t.CountdownBlink = !t.CountdownBlink;
    }
    return "-" + FormatTime(seconds, false, false);
}

void RunMonitorRenderer(App& app) {
    const auto& table = app.kar.renderers.monitor;
    const int style = app.core.opt.KarMonStyle;
    // Monitor styles run from 1 to 4; for any other value nothing is drawn.
    if (style < 1 || style > 4) return;
    RunGuarded(app, table[static_cast<size_t>(style)], "monitor renderer");
}

void RunOverVideoRenderer(App& app) { RunGuarded(app, app.kar.renderers.overVideo, "DrawLyricsOverVideo"); }

void RunMainRenderer(App& app) {
    const auto& table = app.kar.renderers.main;
    const int style = app.core.opt.LyricDisplayStyle;
    MainViewFlags f;
    if (app.kar.tick.view) f = app.kar.tick.view->Flags();
    const bool panel = f.EditViewVisible || f.MediaExplorerVisible || f.DrummerVisible || f.DjControlVisible;
    int route = style;
    // An open panel sends each style except 4 to slot 6, so style 1 with the DJ control open draws
    // through slot 6; style 4 keeps its own slot.
    if (panel) route = style == 4 ? 4 : 6;
    if (route < 0 || route > 6) return;
    const LyricRenderer& r = table[static_cast<size_t>(route)];
    RunGuarded(app, r, "main renderer");
}

void DisplayTick(App& app) {
    DisplayTickState& t = app.kar.tick;
    TickGuard guard(t);
    try {
        // Done for each song kind, so the cursor is current even when no branch runs; the MIDI
        // branch replaces it with that of its own snapshot.
        t.EvCursorSnapshot = app.seq.snapshot.read().EvCursor;
        AutoLockStep(app);
        MainViewFlags f;
        if (t.view) f = t.view->Flags();
        switch (app.media.SongKind) {
            case kKindMidi: MidiBranch(app, f); break;
            case kKindAudio: AudioBranch(app, f); break;
            case kKindVideo: VideoBranch(app); break;
            default: break;
        }
        EveryTickStep(app);
    } catch (const std::exception& e) {
        // An exception must not escape into the timer that called the tick. The meter level and
        // the slider go to zero, the error is logged, and the next tick starts afresh.
        app.seq.MidiLevel.store(0);
        if (t.view) t.view->SetSliderTime(0);
        app.core.debug.Add("display tick", e.what());
    } catch (...) {
        app.seq.MidiLevel.store(0);
        if (t.view) t.view->SetSliderTime(0);
        app.core.debug.Add("display tick", "unknown error");
    }
}

void SetTimerLedEnabled(App& app, bool enabled) {
    DisplayTickState& t = app.kar.tick;
    auto& timers = app.core.services.timers;
    // The wish is recorded even without a timer service; TimerLedId tells whether a timer really
    // runs, 0 meaning none. Asking twice for the same state therefore neither starts a second
    // timer nor stops one twice.
    t.TimerLedEnabled = enabled;
    if (!timers) return;
    if (enabled && t.TimerLedId == 0) {
        t.TimerLedId = timers->Start(t.TimerLedIntervalMs, true, [&app] { DisplayTick(app); });
    } else if (!enabled && t.TimerLedId != 0) {
        timers->Stop(t.TimerLedId);
        t.TimerLedId = 0;
    }
}

void SetTimerLedInterval(App& app, int intervalMs) {
    DisplayTickState& t = app.kar.tick;
    if (intervalMs <= 0 || intervalMs == t.TimerLedIntervalMs) return;
    t.TimerLedIntervalMs = intervalMs;
    // A running timer keeps the interval it was started with, so it is stopped and started again.
    // A stopped one stays stopped and takes the new value at its next start.
    if (t.TimerLedId != 0) {
        SetTimerLedEnabled(app, false);
        SetTimerLedEnabled(app, true);
    }
}

}  // namespace zv
