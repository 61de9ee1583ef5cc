// Starting and stopping a MIDI song, the count-in and the performer's SysEx list.

#include "sequencer/sequencer.h"
#include "sequencer/ui_texts.h"

#include "core/app.h"
#include "core/core_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_load.h"
#include "song/song_model.h"

#include <cmath>

namespace zv {

namespace {

constexpr int kUiTextStartDelay = 8;  // "Milliseconds to wait before the start"

// Waits on the UI thread; true when the wait was cut short (Esc, or a stop
// made meanwhile by a timer).
bool PlayWait(App& app, int ms, bool escAborts) {
    // Even without a wait, a stop requested earlier is still reported.
    if (ms <= 0) return app.seq.StopRequested.load();
    bool esc = BlockingWait(app.core.services, ms, escAborts);
    return esc || app.seq.StopRequested.load();
}

}  // namespace

void SendUserSysExList(App& app) {
    SequencerState& s = app.seq;
    const std::string& list = app.core.opt.SysExlist;
    std::vector<std::string> msgs;
    std::size_t start = 0;
    // "A|B|" gives the pieces "A", "B" and "", and an empty list gives one empty piece. The pieces
    // are copies, so a change of the option during the pauses below doesn't reach them.
    for (;;) {
        std::size_t bar = list.find('|', start);
        msgs.push_back(list.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    auto sendAll = [&](int dev, bool report) {
        for (const std::string& m : msgs) {
            if (m.find_first_not_of(" \t") == std::string::npos) continue;  // empty piece: no pause
            // The send comes first in the condition, so it is tried whether or not failures are
            // reported.
            if (!SendSysExHex(s, dev, m) && report) {
                std::string text = Ui(app.core.lang, kUiTextSysExInvalid);
                auto at = text.find("%1");
                if (at != std::string::npos) text.replace(at, 2, m);
                ShowStatus(app.core.services, text);
            }
            BlockingWait(app.core.services, s.settings.SysExSleep, false);
        }
    };
    const int mode = s.settings.SysexMode;
    if (mode == 0) {
        sendAll(s.settings.DefaultPort, true);
    } else if (mode == 1) {
        const int count = s.MidiOutCount;
        // Failures are reported for device 0 alone, so a malformed message isn't announced again
        // for every output.
        for (int d = 0; d < count; ++d) sendAll(d, d == 0);
    }
}

void StopAudioPlayers(App& app) {
    if (app.seq.peers.IsMixing) return;
    RunHook(app.seq.hooks.StopAudioPlayers);
    RunHook(app.seq.hooks.CloseCdg);
}

void StopClockAndReset(App& app) {
    SequencerState& s = app.seq;
    // With no clock running, the position, the channels and the notes stay as they are and
    // TickLock alone is cleared.
    if (s.ClockRunning.load()) {
        // Stop first, then lock: a running tick may be waiting for the mutex.
        StopClock(s);
        PlaybackLock g(s);
        s.SongPos = 0.0;
        for (int ch = 1; ch <= 16; ++ch) {
            s.ChActive[ch] = 0;
            s.ChVolume[ch] = 127;
        }
        SilenceForStop(s);
        s.peers.IsPaused = false;
        if (s.peers.BallBnc && s.window) s.window->BallHidden();
    }
    s.TickLock = false;
}

void StopSong(App& app) {
    SequencerState& s = app.seq;
    s.peers.JustStopped = true;
    // Ends the waits of a PlaySong in progress.
    s.StopRequested = true;
    // A locator jump asked for while this song played dies with it.
    s.LocatorJumpPending = false;
    if (s.peers.IsFading) RunHook(s.hooks.StopFade);
    // While mixing, the stop flags above are set and a fade is ended, but the song's own state is
    // left alone.
    if (s.peers.IsMixing) return;
    app.song.lyric.SyncLoaded = 0;
    RunHook(s.hooks.HideLyricPanels);
    StopAudioPlayers(app);
    StopClockAndReset(app);
    RunHook(s.hooks.StopVideo);
    ClearLyricLines(app.song);
    app.song.lyric.LyricLineStarted = 0;
    s.EvCursor = 0;
    s.SongPos = 0.0;
    RunHook(s.hooks.ClearPlaybackDisplay);
    s.BarCounter = 0;
    s.BeatInBar = 0;
    s.NextBeatTick = 0.0;
    if (s.window) {
        s.window->ShowBarLabel("0 : 0");
        s.window->FocusAfterStop();
    }
    // Published last, so the snapshot is taken after the cursor, position and beat state have been
    // reset.
    PublishSnapshot(s);
}

bool CountInWait(App& app, int bars, float tempo) {
    SequencerState& s = app.seq;
    if (s.peers.IsMixing) return true;
    // A tempo of 0 or less has no beat to count.
    if (!(tempo > 0.0f)) return true;
    // Length of one beat in ms: a tempo of 120 with a BeatUnit of 1 gives 60 / 120 * 1000 = 500.
    const long beat = RoundHalfEven(60.0 / tempo * 1000.0 * app.song.BeatUnit);
    if (beat <= 0) return true;
    // At least 1, because the bar length beat * bpb is a divisor below.
    const int bpb = std::max<int>(1, s.BeatsPerBar);
    // The start in real milliseconds: song time divided by the speed factor.
    const double startMs = s.StartTick / s.TickFactor.load();
    // How far the start lies inside its beat. With a start at 1250 ms, a beat of 500 and 4 beats a
    // bar, phase is 250 and startBeat is 1250 / 500 + 1 = 3.
    long phase = static_cast<long>(startMs) % beat;
    // The value 1 marks a start on the beat, for which the loop below counts whole bars.
    if (phase == 0) phase = 1;
    int startBeat = static_cast<int>((RoundHalfEven(startMs) % (beat * bpb)) / beat) + 1;
    // The loop's j never reaches bpb + 1, so this turns the shortened last bar off.
    if (!s.settings.MetronomeMetricCheck) startBeat = bpb + 1;

    const int method = s.settings.MetronomeMethod;
    auto click = [&](int b, long waitMs) -> bool {
        // Returns true when the wait was cut short.
        if (method == 1 || method == 2) {
            RunHook(s.hooks.PlayClickSample, b == 1 ? 16 : 15);
            return PlayWait(app, static_cast<int>(waitMs), true);
        }
        // Any other method counts the beats in silence.
        if (method != 0) return PlayWait(app, static_cast<int>(waitMs), true);
        const int note = b == 1 ? s.settings.MetronomeBellNote : s.settings.MetronomeClickNote;
        const int vel = b == 1 ? s.settings.MetronomeBellVelocity : s.settings.MetronomeClickVelocity;
        const int port = s.settings.MetronomeDevice;
        SendMetronomeNote(s, 0x99, note, vel, port);
        // A click of zero length may not sound at all: its release comes
        // 50 ms into the wait.
        const long first = std::min<long>(50, waitMs);
        bool cut = PlayWait(app, static_cast<int>(first), true);
        // The release goes out before the cut is looked at, so an aborted count-in leaves no click
        // sounding.
        SendMetronomeNote(s, 0x99, note, 0, port);
        if (cut) return true;
        return PlayWait(app, static_cast<int>(waitMs - first), true);
    };

    for (int i = 1; i <= bars; ++i) {
        // The caption counts down: with two bars it shows -2, then -1.
        if (s.window) s.window->ShowCountInCaption(" Wait  -" + std::to_string(bars - i + 1));
        for (int j = 1; j <= bpb; ++j) {
            // The last bar ends inside the start beat. In the example above beats 1 and 2 last 500
            // ms each, then beat 3 clicks and waits 250 ms plus MetronomeShift, so the song enters
            // 250 ms into that beat. A negative shift can't bring the wait below 1 ms.
            if (i == bars && j == startBeat && phase != 1) {
                long w = phase + s.settings.MetronomeShift;
                if (w <= 0) w = 1;
                return !click(j, w);
            }
            if (click(j, beat)) return false;
        }
    }
    // PlaySong switched the metronome on for the count-in; unless its button is checked, it goes
    // off again here.
    if (!s.MetronomeButtonChecked.load()) s.MetronomeOn = 0;
    return true;
}

void PlaySong(App& app) {
    SequencerState& s = app.seq;
    SongModel& song = app.song;
    if (song.EvCount < 2) return;
    // A play asked for during this one's waits is ignored.
    if (s.PlayInProgress.exchange(true)) return;
    // Clears PlayInProgress on every way out, the early returns included; otherwise no later play
    // could start.
    struct Done {
        SequencerState& s;
        ~Done() { s.PlayInProgress = false; }
    } done{s};
    // Cleared only once this play holds PlayInProgress, so an ignored second call can't erase a
    // stop meant for the first.
    s.StopRequested = false;
    const SequencerHooks& h = s.hooks;
    SequencerWindow* w = s.window.get();

    if (s.ClockRunning.load()) StopClockAndReset(app);
    if (w) w->HideLogo();
    ClearLyricLineBuffers(song);
    {
        PlaybackLock g(s);
        s.EvCursor = 0;
        s.TempoIndex = 0;
        s.TicksPerBeat = song.TempoMsPerQuarter[0];
        // Song time covered by one clock call: a period of 10 ms at a factor of 1.25 gives 12.5.
        s.TicksPerPeriod.store(s.settings.ClockPeriod * s.TickFactor.load());
    }
    ResetLyricProgress(song);

    if (app.core.opt.SysexDtail) SendUserSysExList(app);
    if (s.StopRequested.load()) return;

    // Start delay, counted from the song's load.
    const std::int64_t loaded = s.peers.SongLoadTick;
    const int delay = s.settings.StartDelayMs;
    if (loaded != 0 && delay != 0 && app.core.services.clock) {
        for (;;) {
            const std::int64_t now = app.core.services.clock->NowMs();
            // Loaded at 10'000 with a delay of 3'000 and now at 12'940, 60 ms are left: one wait
            // of 50, then one of about 10. The short slices keep the countdown on screen moving.
            const std::int64_t left = loaded + delay - now;
            if (left <= 0) break;
            if (w) w->ShowStartDelay(Ui(app.core.lang, kUiTextStartDelay) + "  - " + std::to_string(left));
            if (PlayWait(app, static_cast<int>(std::min<std::int64_t>(left, 50)), true)) {
                if (w) w->ShowStartDelay("");
                StopSong(app);
                return;
            }
        }
        if (w) w->ShowStartDelay("");
        // Zero means no delay is pending, so playing the same load again starts without this wait.
        s.peers.SongLoadTick = 0;
    }

    RunHook(h.LoadBackgroundVideo);
    if (s.peers.CdgPresent) {
        RunHook(h.RestartCdg);
        if (w) w->ShowCdgPicture();
    }
    // The seek comes before the count-in because it rebuilds the tempo and metre at StartTick,
    // which the count-in then uses.
    SeekToTick(s, song, s.StartTick, false);
    RunHook(h.ShowChannelDevices);
    // Esc doesn't end this wait; a true result means StopSong has already run, so nothing is left
    // to undo.
    if (s.settings.MidiStartWaitMs > 0 && PlayWait(app, s.settings.MidiStartWaitMs, false)) return;
    if (s.settings.CountInBars > 0) {
        s.MetronomeOn = -1;
        // The tempo is multiplied by the speed factor so that the count-in runs at the speed the
        // song will be heard at.
        if (!CountInWait(app, s.settings.CountInBars, static_cast<float>(s.CurrentBpm * s.TickFactor.load()))) {
            // False comes from Esc or from a StopSong made during the wait. In the second case the
            // stop has already been done and isn't repeated.
            if (!s.StopRequested.load()) StopSong(app);
            return;
        }
    }
    // Last look at the stop flag before the clock starts, for a stop that arrived outside the
    // waits checked above.
    if (s.StopRequested.load()) return;
    if (!s.ClockRunning.load()) StartClock(app);
    if (s.peers.SecondTrackIsAudio) RunHook(h.StartSecondTrack);
    s.SongPlayed.insert(s.peers.CurrentSongId);
    s.peers.IsPaused = false;
    for (int row = 0; row < 4; ++row) SetKarRowDirty(song.lyric, row, true);
    RunHook(h.ResetCdgShown);
    if (w) w->ShowBackgroundPicture();
    BuildBeatTable(song);
    RunHook(h.LoadLyricSheet);
    if (w) w->HideSongListFrame();
}

}  // namespace zv
