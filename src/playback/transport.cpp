/*
 * Runs play, pause, stop, next and winding for the loaded song, choosing by SongKind between the
 * sequencer clock, an audio deck and the video object. Whether something is playing is read from
 * the clock or the deck itself; IsPaused is written to match and does not decide the next step
 * here. The Deck helpers accept a missing player and then do nothing or report idle. A second
 * track is paused and resumed together with its song in pause_resume.
 */
#include "playback/transport.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/audio_controls.h"
#include "media/audio_song.h"
#include "media/media_state.h"
#include "media/video/video_engine.h"
#include "media/video/video_object.h"
#include "media/video/video_songs.h"
#include "media/video/video_state.h"
#include "playback/fade.h"
#include "playback/playback_state.h"
#include "playback/reading_desk.h"
#include "playback/running_order.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"

#include <cstdint>

namespace zv {

namespace {

// The audio player that plays an audio song's second track.
constexpr int kSecondTrackPlayer = 17;
// The melody part is carried on MIDI channel 4 by convention.
constexpr int kMelodyChannel = 4;
// The player's "opening in the background" state; callers treat it as idle.
constexpr int kPlayerOpening = 3;
constexpr int kPlayerPaused = 2;

// No window counts as no logo, so winding and pausing still work without one.
bool LogoShown(App& app) { return app.play.window && app.play.window->LogoVisible(); }

void FocusWhenVisible(App& app) {
    IPlaybackWindow* w = app.play.window.get();
    if (w && w->MainWindowVisible()) w->FocusPicture1();
}

void VideoPause(App& app, int slot) {
    if (IVideoObject* video = app.video.videoObject) video->Pause(slot);
}

void VideoResume(App& app, int slot) {
    if (IVideoObject* video = app.video.videoObject) video->Resume(slot);
}

// Four beats forward or back, the clock held still while the position moves.
void WindMidi(App& app, bool forward) {
    // Remembered so that the clock restarts only if it was running; a paused song stays paused at
    // its new place.
    const bool running = ClockRunning(app.seq);
    if (running) StopClock(app.seq);
    // With 480 ticks per beat a step is 1920 ticks, so position 5000 goes to 6920 or 3080. Near
    // the start the target can fall below zero: 1000 winds back to -920.
    const double step = 4.0 * app.seq.TicksPerBeat;
    const double target = app.seq.SongPos.load() + (forward ? step : -step);
    // The sequencer may clamp the target in place.
    auto t = static_cast<int32_t>(RoundHalfEven(target));
    if (forward)
        FastForwardTo(app, t);
    else
        RewindTo(app, t);
    if (running) StartClock(app);
}

void Wind(App& app, bool forward) {
    if (LogoShown(app)) return;
    switch (app.media.SongKind) {
    case kKindMidi: WindMidi(app, forward); break;
    case kKindAudio: forward ? FastForwardAudio(app) : RewindAudio(app); break;
    case kKindVideo: forward ? VideoForward(app) : VideoRewind(app); break;
    default: break;
    }
    FocusWhenVisible(app);
}

void ToggleBackgroundVideo(App& app) {
    if (!app.play.window || !app.play.window->VideoBackgroundActive()) return;
    if (app.core.opt.VideoOnDirectX) {
        // The graph's numbers differ from a deck's: here 0 is started and 2 is stopped, while in
        // the deck branch below 1 is paused and 2 is resumed.
        const int state = GetVideoGraphState(app);
        if (state == 0)
            RunVideoGraphs(app, true, true);
        else if (state == 2)
            StopVideoGraphs(app, true, true);
        return;
    }
    const int state = DeckState(app, 0);
    if (state == 1)
        VideoPause(app, 0);
    else if (state == 2)
        VideoResume(app, 0);
}

}  // namespace

// Shared by the Stop button, by Next when nothing follows, and by the loaders of text and picture
// songs. Because it hides the reading desks, a loader has to call it before showing its own sheet.
void StopPlayback(App& app) {
    StopFade(app);
    StopSong(app);
    HideReadingDesks(app);
}

int DeckState(App& app, int slot) {
    platform::IAudioPlayer* player = app.media.Amp3dj.get();
    if (!player) return 0;
    const int state = player->GetState(slot);
    // Callers thus see 1 for playing, 2 for paused and 0 for idle. A deck that is still opening is
    // neither paused nor resumed by pause_resume.
    return state == kPlayerOpening ? 0 : state;
}

void DeckPlay(App& app, int slot) {
    platform::IAudioPlayer* player = app.media.Amp3dj.get();
    if (!player) return;
    // Play is kept for a deck that is not paused; a paused one is resumed instead.
    if (player->GetState(slot) == kPlayerPaused)
        player->Resume(slot);
    else
        player->Play(slot);
}

void DeckPause(App& app, int slot) {
    if (platform::IAudioPlayer* player = app.media.Amp3dj.get()) player->Pause(slot);
}

void DeckClose(App& app, int slot) {
    if (platform::IAudioPlayer* player = app.media.Amp3dj.get()) player->Close(slot);
}

bool MelodyChannelMuted(const App& app) { return app.seq.ChMute[kMelodyChannel] != 0; }

void vbkPlay_Click(App& app) {
    PlaybackState& s = app.play;
    const int kind = app.media.SongKind;
    if (kind == kKindMidi) {
        // Play restarts a paused song from its start; resuming first would let
        // a few ticks of the paused position and of player 17 sound.
        app.seq.peers.IsPaused = false;
        PlaySong(app);
    } else if (kind == kKindAudio) {
        PlayAudio(app);
    } else if (kind == kKindVideo) {
        // The flag is set to -1 at the end of each Play, whatever the song's kind, so a later Play
        // of a video loads the file again. Only a flag that was put back to 0 in between skips the
        // load and just shows the outputs.
        if (app.video.VideoStateFlags[1] != 0) LoadVideoSong(app, s.CurrentSong.File, true);
        ShowVideoOutputs(app, 0);
    }
    app.video.VideoStateFlags[1] = -1;
    FocusWhenVisible(app);
}

void vbkPause_Click(App& app) {
    pause_resume(app);
    if (app.play.window) app.play.window->FocusPicture1();
}

// A toggle: what plays is paused, what is paused resumes. ResetTone calls it twice around a
// video's key change and relies on the second call undoing the first.
void pause_resume(App& app) {
    const bool secondAudio = app.seq.peers.SecondTrackIsAudio;
    const bool secondMidi = app.seq.peers.SecondTrackIsMidi.load();
    const int deck = app.media.CurrentDeck;
    switch (app.media.SongKind) {
    case kKindMidi:
        if (LogoShown(app)) break;
        if (ClockRunning(app.seq)) {
            if (secondAudio) DeckPause(app, kSecondTrackPlayer);
            StopClock(app.seq);
            app.seq.peers.IsPaused = true;
            // Notes sounding when the clock stops have their note-offs still ahead, so without
            // this they would ring on through the pause.
            SilenceAll(app.seq);
        } else {
            StartClock(app);
            if (secondAudio) DeckPlay(app, kSecondTrackPlayer);
            app.seq.peers.IsPaused = false;
        }
        break;
    case kKindAudio: {
        const int state = DeckState(app, deck);
        // An idle or opening deck, state 0, matches neither branch: the song and IsPaused stay as
        // they are.
        if (state == 1) {
            DeckPause(app, deck);
            app.seq.peers.IsPaused = true;
            if (secondAudio) DeckPause(app, kSecondTrackPlayer);
            // A MIDI second track runs on the sequencer clock, so beside an audio song the clock
            // is stopped and started only when there is such a track.
            if (secondMidi) {
                StopClock(app.seq);
                SilenceAll(app.seq);
            }
        } else if (state == 2) {
            DeckPlay(app, deck);
            app.seq.peers.IsPaused = false;
            if (secondAudio) DeckPlay(app, kSecondTrackPlayer);
            if (secondMidi) StartClock(app);
        }
        break;
    }
    case kKindVideo: {
        const int state = DeckState(app, deck);
        if (state == 1) {
            if (app.core.opt.VideoOnDirectX) StopVideoGraphs(app, true, true);
            VideoPause(app, deck);
            app.seq.peers.IsPaused = true;
        } else if (state == 2) {
            VideoResume(app, deck);
            app.seq.peers.IsPaused = false;
            if (app.core.opt.VideoOnDirectX) RunVideoGraphs(app, true, true);
        }
        break;
    }
    default: break;
    }
    // Reached for every kind of song, also for a sheet and for a MIDI song held back by the logo,
    // so a background video toggles even when the song itself did not change.
    ToggleBackgroundVideo(app);
}

void vbkSTOP_Click(App& app) { StopPlayback(app); }

void vbkNext_Click(App& app) {
    // A direct load during a crossfade would leave two songs sounding.
    if (app.seq.peers.IsMixing) return;
    if (app.play.NothingFollows())
        StopPlayback(app);
    else
        LoadNextInList(app);
}

void vbkFF_Click(App& app) { Wind(app, true); }
void vbkRw_Click(App& app) { Wind(app, false); }

bool IsAnythingPlaying(App& app) {
    // Looks at decks 0 and 1 and the clock only. A paused or opening deck does not count as
    // playing.
    return DeckState(app, 0) == 1 || ClockRunning(app.seq) || DeckState(app, 1) == 1;
}

// Pauses but never resumes, unlike pause_resume. Each case first checks that its clock or deck is
// running, so a second call changes nothing and IsPaused is set only when something was really
// paused.
void PauseAllPlayback(App& app) {
    const int deck = app.media.CurrentDeck;
    switch (app.media.SongKind) {
    case kKindMidi:
        if (!ClockRunning(app.seq)) break;
        SilenceAll(app.seq);
        StopClock(app.seq);
        app.seq.peers.IsPaused = true;
        break;
    case kKindAudio:
        if (DeckState(app, deck) != 1) break;
        DeckPause(app, deck);
        app.seq.peers.IsPaused = true;
        break;
    case kKindVideo:
        if (DeckState(app, deck) != 1) break;
        VideoPause(app, deck);
        app.seq.peers.IsPaused = true;
        break;
    default: break;
    }
}

}  // namespace zv
