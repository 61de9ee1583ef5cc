#include "playback/transport.h"

#include "core/app.h"
#include "playback/running_order.h"
#include "sequencer/sequencer.h"

#include <cstdint>

namespace zv {

namespace {

IPlaybackPeers& Peers(App& app) { return *app.play.peers; }

// The audio player that plays an audio song's second track.
constexpr int kSecondTrackPlayer = 17;

void FocusWhenVisible(IPlaybackPeers& p) {
    if (p.MainWindowVisible()) p.FocusPicture1();
}

// Four beats forward or back, the clock held still while the position moves.
void WindMidi(App& app, bool forward) {
    IPlaybackPeers& p = Peers(app);
    const bool running = p.ClockRunning();
    if (running) p.StopClock();
    const double step = 4.0 * p.TicksPerBeat();
    const double target = p.SongPos() + (forward ? step : -step);
    const auto t = static_cast<int32_t>(RoundHalfEven(target));
    if (forward)
        p.FastForwardTo(t);
    else
        p.RewindTo(t);
    if (running) p.StartClock();
}

void Wind(App& app, bool forward) {
    IPlaybackPeers& p = Peers(app);
    if (p.LogoVisible()) return;
    switch (app.play.SongKind) {
    case kKindMidi: WindMidi(app, forward); break;
    case kKindAudio: forward ? p.FastForwardAudio() : p.RewindAudio(); break;
    case kKindVideo: forward ? p.VideoForward() : p.VideoRewind(); break;
    default: break;
    }
    FocusWhenVisible(p);
}

void ToggleBackgroundVideo(IPlaybackPeers& p) {
    if (!p.VideoBackgroundActive()) return;
    if (p.VideoOnDirectX()) {
        const int state = p.GetVideoGraphState();
        if (state == 0)
            p.RunVideoGraphs();
        else if (state == 2)
            p.StopVideoGraphs();
        return;
    }
    const int state = p.PlayerState(0);
    if (state == 1)
        p.VideoPause(0);
    else if (state == 2)
        p.VideoResume(0);
}

}  // namespace

void vbkPlay_Click(App& app) {
    PlaybackState& s = app.play;
    IPlaybackPeers& p = Peers(app);
    const int kind = s.SongKind;
    if (kind == kKindAudio && p.SongEditorOpen()) {
        p.EditTestKar();
        p.SeekAudio(0, false);
        pause_resume(app);
        return;
    }
    if (kind == kKindMidi) {
        if (p.SongEditorOpen()) p.EditTestKar();
        // Play restarts a paused song from its start; resuming first would let
        // a few ticks of the paused position and of player 17 sound.
        s.IsPaused = false;
        p.PlaySong();
    } else if (kind == kKindAudio) {
        p.PlayAudio();
    } else if (kind == kKindVideo) {
        if (app.video.VideoStateFlags[1] != 0) p.LoadVideoSong(s.CurrentSong.File, true);
        p.ShowVideoOutputs(false);
    } else if (kind == kKindYoutube) {
        p.PlayYoutubeSong(s.CurrentSong.File, "Youtube PLAY", "");
    }
    app.video.VideoStateFlags[1] = -1;
    if (p.BacktrackActive()) p.StopBacktrack();
    FocusWhenVisible(p);
}

void vbkPause_Click(App& app) {
    pause_resume(app);
    Peers(app).FocusPicture1();
}

void pause_resume(App& app) {
    PlaybackState& s = app.play;
    IPlaybackPeers& p = Peers(app);
    const int deck = s.CurrentDeck;
    switch (s.SongKind) {
    case kKindMidi:
        if (p.LogoVisible()) break;
        if (p.ClockRunning()) {
            if (p.SecondTrackIsAudio()) p.PlayerPause(kSecondTrackPlayer);
            p.StopClock();
            s.IsPaused = true;
            p.SilenceAll();
        } else {
            p.StartClock();
            if (p.SecondTrackIsAudio()) p.PlayerPlay(kSecondTrackPlayer);
            s.IsPaused = false;
        }
        break;
    case kKindAudio: {
        const int state = p.PlayerState(deck);
        if (state == 1) {
            p.PlayerPause(deck);
            s.IsPaused = true;
            if (p.SecondTrackIsAudio()) p.PlayerPause(kSecondTrackPlayer);
            if (p.SecondTrackIsMidi()) {
                p.StopClock();
                p.SilenceAll();
            }
        } else if (state == 2) {
            p.PlayerPlay(deck);
            s.IsPaused = false;
            if (p.SecondTrackIsAudio()) p.PlayerPlay(kSecondTrackPlayer);
            if (p.SecondTrackIsMidi()) p.StartClock();
        }
        break;
    }
    case kKindVideo: {
        const int state = p.PlayerState(deck);
        if (state == 1) {
            if (p.VideoOnDirectX()) p.StopVideoGraphs();
            p.VideoPause(deck);
            s.IsPaused = true;
        } else if (state == 2) {
            p.VideoResume(deck);
            s.IsPaused = false;
            if (p.VideoOnDirectX()) p.RunVideoGraphs();
        }
        break;
    }
    default: break;
    }
    ToggleBackgroundVideo(p);
}

void vbkSTOP_Click(App& app) {
    IPlaybackPeers& p = Peers(app);
    p.StopSong();
    if (p.DrummerVisible()) p.DrummerCommand(99);
}

void vbkNext_Click(App& app) {
    // A direct load during a crossfade would leave two songs sounding.
    if (app.play.IsMixing) return;
    if (app.play.NothingFollows())
        Peers(app).StopSong();
    else
        LoadNextInList(app);
}

void vbkFF_Click(App& app) { Wind(app, true); }
void vbkRw_Click(App& app) { Wind(app, false); }

bool IsAnythingPlaying(App& app) {
    IPlaybackPeers& p = Peers(app);
    const bool deck0 = p.PlayerState(0) == 1;
    const bool clock = p.ClockRunning();
    const bool deck1 = p.PlayerState(1) == 1;
    return deck0 || clock || deck1;
}

void PauseAllPlayback(App& app) {
    PlaybackState& s = app.play;
    IPlaybackPeers& p = Peers(app);
    const int deck = s.CurrentDeck;
    switch (s.SongKind) {
    case kKindMidi:
        if (!p.ClockRunning()) break;
        p.SilenceAll();
        p.StopClock();
        s.IsPaused = true;
        break;
    case kKindAudio:
        if (p.PlayerState(deck) != 1) break;
        p.PlayerPause(deck);
        s.IsPaused = true;
        break;
    case kKindVideo:
        if (p.PlayerState(deck) != 1) break;
        p.VideoPause(deck);
        s.IsPaused = true;
        break;
    default: break;
    }
}

}  // namespace zv
