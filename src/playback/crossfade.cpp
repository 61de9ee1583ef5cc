/*
 * Crossfades from the playing song to the next one. Mix_now decides whether a mix is possible,
 * picks a mode from the two song kinds, loads the incoming song unless both are MIDI, and starts a
 * repeating timer. MixStep then moves the levels along the mix curves until the time is used up,
 * and EndStep stops the outgoing side and starts a settle wait, after which SettleOver ends the
 * mix. IsMixing stays set through all of this, while MixEnding marks the wait, so a second mix or
 * a late step backs out.
 */
#include "playback/crossfade.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/display_tick.h"
#include "karaoke/karaoke_state.h"
#include "media/audio_controls.h"
#include "media/audio_song.h"
#include "media/media_state.h"
#include "media/video/video_object.h"
#include "media/video/video_state.h"
#include "playback/fade.h"
#include "playback/mix_presets.h"
#include "playback/mix_state.h"
#include "playback/playback_state.h"
#include "playback/running_order.h"
#include "playback/song_type_labels.h"
#include "playback/transport.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/song_load.h"
#include "shell/shell_state.h"
#include "songlists/pre_listen.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <string>

namespace zv {

namespace {

constexpr int kSecondTrackPlayer = 17;

platform::TimerService* Timers(App& app) { return app.core.services.timers.get(); }

void PlayerStop(App& app, int slot) {
    if (auto* amp = app.media.Amp3dj.get()) amp->Stop(slot);
}

void VideoStop(App& app, int slot) {
    if (IVideoObject* video = app.video.videoObject) video->Stop(slot);
}

// An id of 0 means no timer. The id is cleared even without a timer service, so a repeated call
// does nothing.
void StopTimer(App& app, platform::TimerId& id) {
    if (id)
        if (auto* t = Timers(app)) t->Stop(id);
    id = 0;
}

// One sub-step of the end step: whatever it does, the end step goes on and
// the wait still starts; a failure goes to the debug list.
void Guarded(App& app, const char* name, const std::function<void()>& run) {
    // An exception let through here would leave EndStep before the settle wait starts, and
    // IsMixing would stay set.
    try {
        run();
    } catch (const std::exception& e) {
        app.core.debug.Add(std::string("MixStep ") + name, e.what());
    } catch (...) {
        app.core.debug.Add(std::string("MixStep ") + name, "unknown error");
    }
}

// "Mixed!": the display back to normal once the new song has settled.
void FinishMix(App& app) {
    MixState& mix = app.mix;
    mix.IsManualMix = false;
    mix.MixEnding = false;
    ShowMixMessage(app, kMixedText, true);
    if (mix.window) mix.window->CountdownYellow();
    // Turns back on what Mix_now switched off under the same option.
    if (app.core.opt.Frameskip) SetTimerLedEnabled(app, true);
    ShowSongTypeLabels(app, "");
}

void SettleOver(App& app) {
    // The one-shot timer has fired, or was never started, so the id is dropped without a Stop.
    app.mix.SettleTimer = 0;
    // A MIDI song whose load had to wait for the tick may have loaded while
    // the mix still held its scales at 0.
    if (app.play.MixMode == kMixMidiMidi) SetAllVelocityScales(app, 1.0);
    // Cleared here and not in EndStep, so Mix_now and CheckAutoMix go on refusing during the wait.
    app.seq.peers.IsMixing = false;
    FinishMix(app);
}

void EndStep(App& app) {
    MixState& mix = app.mix;
    PlaybackState& play = app.play;
    // Copied before the sub-steps run, so the tail below handles the mode that was mixed even if a
    // load changes play.MixMode.
    const int mode = play.MixMode;
    auto stopTest = [&] {
        if (play.NothingFollows())
            StopPlayback(app);
        else
            mix.MixRemainingMs = app.core.opt.MixTimeMs;
    };
    auto lyrics = [&] {
        if (app.core.opt.Frameskip) LoadAudioLyrics(app, app.media.AudioFilePath);
    };
    switch (mode) {
    case kMixMidiMidi:
        // This mode has no overlap: the steps only fade the outgoing song, and the incoming one is
        // loaded here, once the clock stands still.
        Guarded(app, "StopClock", [&] { StopClock(app.seq); });
        Guarded(app, "LoadNextInList", [&] {
            if (!play.NothingFollows()) {
                LoadNextInList(app);
            } else {
                StopPlayback(app);
                SetAllVelocityScales(app, 1.0);
            }
        });
        break;
    case kMixMidiAudio:
        Guarded(app, "StopClockAndReset", [&] { StopClockAndReset(app); });
        Guarded(app, "LoadPendingSecondTrackMidi", [&] { LoadPendingSecondTrackMidi(app); });
        Guarded(app, "STOP", stopTest);
        Guarded(app, "ReserveFollowingSong", [&] { ReserveFollowingSong(app); });
        Guarded(app, "LoadAudioLyrics", lyrics);
        break;
    case kMixAudioAudio: {
        // CurrentDeck names the incoming deck by now, so the outgoing song is on the other one of
        // decks 0 and 1. The number is taken before the sub-steps, which might change CurrentDeck.
        const int outgoing = 1 - app.media.CurrentDeck;
        Guarded(app, "STOP", stopTest);
        Guarded(app, "PlayerStop", [&] {
            PlayerStop(app, outgoing);
            VideoStop(app, outgoing);
        });
        Guarded(app, "LoadPendingSecondTrackMidi", [&] { LoadPendingSecondTrackMidi(app); });
        Guarded(app, "ReserveFollowingSong", [&] { ReserveFollowingSong(app); });
        Guarded(app, "LoadAudioLyrics", lyrics);
        break;
    }
    case kMixAudioMidi:
        // The incoming song is MIDI and took no deck, so CurrentDeck is still the outgoing one.
        Guarded(app, "PlayerStop", [&] { PlayerStop(app, app.media.CurrentDeck); });
        Guarded(app, "STOP", stopTest);
        Guarded(app, "ReserveFollowingSong", [&] { ReserveFollowingSong(app); });
        break;
    default: break;
    }
    // Always reached: the mix ends even when a sub-step failed.
    mix.MixEnding = true;
    // A manual mix starts no repeating timer; with an id of 0 this does nothing.
    StopTimer(app, mix.MixingTimer);
    mix.MixRemainingMs = app.core.opt.MixTimeMs;
    // The steps left the scales at the outgoing song's last level, so they go back to full for the
    // song just loaded.
    if (mode == kMixMidiMidi) SetAllVelocityScales(app, 1.0);
    const int waitMs = mode == kMixMidiMidi ? kSettleMidiMs : kSettleOtherMs;
    // An earlier wait is dropped first, so that two timers cannot both run SettleOver.
    StopTimer(app, mix.SettleTimer);
    if (auto* t = Timers(app))
        mix.SettleTimer = t->Start(waitMs, false, [&app] { SettleOver(app); });
    else
        SettleOver(app);
}

}  // namespace

// Any other pair of kinds gives 0, which Mix_now takes as a refusal.
int MixModeOf(int songKind, int nextKind) {
    if (songKind == kKindMidi && nextKind == kKindMidi) return kMixMidiMidi;
    if (songKind == kKindMidi && nextKind == kKindAudio) return kMixMidiAudio;
    if (songKind == kKindAudio && nextKind == kKindAudio) return kMixAudioAudio;
    if (songKind == kKindAudio && nextKind == kKindMidi) return kMixAudioMidi;
    return 0;
}

// Percent of the mix time used, rounded down: 7500 ms left of 10000 gives 25. A total of 0 or less
// falls back to the default time, and a remaining time below 0 still gives 100.
int MixProgress(double remainingMs, int totalMs) {
    const double total = totalMs > 0 ? totalMs : kDefaultMixTimeMs;
    const double p = std::floor(100.0 - remainingMs / total * 100.0);
    // A NaN would get through the clamp, and converting it to int is undefined, so it is caught
    // here.
    if (!std::isfinite(p)) return 0;
    return static_cast<int>(std::clamp(p, 0.0, 100.0));
}

// The caller gets no result: a refusal, a fade and a groove exit all return without setting
// IsMixing, which is how Manual_MIX tells them from a mix. With manual set the pairing is the
// same, but no timer drives it.
void Mix_now(App& app, bool manual) {
    PlaybackState& play = app.play;
    MixState& mix = app.mix;
    const int kind = app.media.SongKind;

    // 1. Refusals.
    if (kind == kKindSheet || kind == kKindYoutube) return;
    if (app.seq.peers.IsMixing || app.media.AudioOpening || (play.window && play.window->VideoBackgroundActive())) return;
    if (play.settings.SongMediaIsVideo && play.settings.SongMediaIsVideo()) return;
    if (FadeRunning(app)) return;
    // 2. A video on either side fades instead.
    if (kind == kKindVideo || play.NextSongKind == kKindVideo) {
        Fade_now(app);
        return;
    }
    // 3. Grooves end their pass and the ordinary song end loads the next one.
    if (app.seq.peers.IsMidiGroove) {
        app.seq.peers.LoopAllowed = false;
        ShowMixMessage(app, kGrooveExitText, false);
        return;
    }
    if (app.media.IsAudioGroove) {
        if (auto* amp = app.media.Amp3dj.get()) amp->LeaveLoop(app.media.CurrentDeck);
        ShowMixMessage(app, kGrooveExitText, false);
        return;
    }
    // 4. Nothing to mix into, or paused: no side effect at all.
    if (play.NothingFollows() || app.seq.peers.IsPaused) return;
    const int mode = MixModeOf(kind, play.NextSongKind);
    if (mode == 0) return;
    if (app.seq.peers.SecondTrackIsAudio) PlayerStop(app, kSecondTrackPlayer);
    play.LoadingNextSong = true;
    // A running pre-listen is settled: its player left paused at the cue,
    // its panel closed, the cue kept for the incoming song's start.
    if (app.shell.view.PreListenActive) {
        PreListenPLAY(app);
        PreListenPAUSEPLAY(app);
        PreListenFINISHED(app);
    }
    // 5. Pairing.
    app.core.opt.MixTimeMs = ValidMixTime(app.core.opt.MixTimeMs);
    // Mode and flag are set before the loads below, because the song load asks for both through
    // its hooks.
    play.MixMode = mode;
    app.seq.peers.IsMixing = true;
    mix.MixEnding = false;
    mix.MixRemainingMs = app.core.opt.MixTimeMs;
    // Read before the load and again after it, since the load may leave another AudioVol; the
    // outgoing song must fade from its own volume.
    mix.OutgoingBase = std::clamp(app.core.opt.AudioVol, 0, 100);
    mix.IncomingBase = mix.OutgoingBase;
    if (mode == kMixMidiAudio || mode == kMixAudioAudio) {
        const double first = std::floor(static_cast<float>(MixInLevel(app.core.opt, 0.0f)));
        const int before = ScaledDeckVolume(first, mix.OutgoingBase);
        // The deck about to be used gets the curve's starting level before the load, so the
        // incoming song does not begin at the deck's previous volume.
        SetPlayerVolume(app, 1 - app.media.CurrentDeck, before);
        SetCurrentSong(app, play.NextSong);
        LoadAudio(app, play.CurrentSong.File);
        mix.IncomingBase = std::clamp(app.core.opt.AudioVol, 0, 100);
        const int after = ScaledDeckVolume(first, mix.IncomingBase);
        // Needed only when the load changed the base volume. CurrentDeck now names the deck that
        // was 1 - CurrentDeck above.
        if (after != before) SetPlayerVolume(app, app.media.CurrentDeck, after);
    } else if (mode == kMixAudioMidi) {
        // The current song changes first, because the load's hooks read its type and title.
        SetCurrentSong(app, play.NextSong);
        LoadSong(app, play.CurrentSong.File, false, false);
    }
    // 6. Common tail.
    if (app.core.opt.Frameskip) SetTimerLedEnabled(app, false);
    if (!manual) {
        StopTimer(app, mix.MixingTimer);
        if (auto* t = Timers(app)) mix.MixingTimer = t->Start(kMixStepMs, true, [&app] { MixStep(app); });
    }
    ShowSongTypeLabels(app, play.CurrentSong.File);
}

void MixStep(App& app) {
    PlaybackState& play = app.play;
    MixState& mix = app.mix;
    // A step belongs to a pairing that Mix_now set up, and never to the wait.
    if (!app.seq.peers.IsMixing || mix.MixEnding) {
        StopTimer(app, mix.MixingTimer);
        return;
    }
    // Progress counts steps, not measured time: each call takes off kMixStepMs, whether it comes
    // from the timer or from Manual_MIX.
    mix.MixRemainingMs -= kMixStepMs;
    const int p = MixProgress(mix.MixRemainingMs, app.core.opt.MixTimeMs);
    const float in = static_cast<float>(MixInLevel(app.core.opt, static_cast<float>(p)));
    const float out = static_cast<float>(MixOutLevel(app.core.opt, static_cast<float>(p)));
    ShowMixMessage(app, kMixingText + std::to_string(p) + "%", false);
    // Decks get the level rounded down and scaled by their song's own base volume. MIDI takes it
    // as a plain fraction instead, so a level of 40 becomes a scale of 0.4.
    const int incomingVol = ScaledDeckVolume(std::floor(in), mix.IncomingBase);
    const int outgoingVol = ScaledDeckVolume(std::floor(out), mix.OutgoingBase);
    switch (play.MixMode) {
    case kMixMidiMidi: SetAllVelocityScales(app, out / 100.0); break;
    case kMixMidiAudio:
        SetAllVelocityScales(app, out / 100.0);
        SetPlayerVolume(app, app.media.CurrentDeck, incomingVol);
        break;
    case kMixAudioAudio:
        SetPlayerVolume(app, app.media.CurrentDeck, incomingVol);
        SetPlayerVolume(app, 1 - app.media.CurrentDeck, outgoingVol);
        break;
    case kMixAudioMidi:
        SetAllVelocityScales(app, in / 100.0);
        // No audio was loaded in this mode, so CurrentDeck is the outgoing deck here, while in the
        // two modes above it is the incoming one.
        SetPlayerVolume(app, app.media.CurrentDeck, outgoingVol);
        break;
    default: break;
    }
    // The last levels are set before the end step. The remaining time can pass below 0 when the
    // mix time is not a multiple of the step.
    if (mix.MixRemainingMs <= 0) EndStep(app);
}

// The first call sets up the pairing and takes a step at once; each later call takes one more.
// During an automatic mix it adds a step to those of the timer.
void Manual_MIX(App& app) {
    MixState& mix = app.mix;
    if (mix.MixEnding) return;
    if (!app.seq.peers.IsMixing) Mix_now(app, true);
    if (!app.seq.peers.IsMixing || mix.MixEnding) return;
    mix.IsManualMix = true;
    MixStep(app);
}

void CheckAutoMix(App& app) {
    PlaybackState& play = app.play;
    if (app.seq.peers.IsMixing) return;
    const int a = app.media.SongKind, b = play.NextSongKind;
    auto midiOrAudio = [](int k) { return k == kKindMidi || k == kKindAudio; };
    // 1 mixes audio into audio only, 2 any pairing of MIDI and audio; other values leave automatic
    // mixing off.
    switch (app.core.opt.AutoMix) {
    case 1:
        if (!(a == kKindAudio && b == kKindAudio)) return;
        break;
    case 2:
        if (!(midiOrAudio(a) && midiOrAudio(b))) return;
        break;
    default: return;
    }
    // RemainingMs is negative while time is left: -8000 gives 8000, which is below a mix time of
    // 10000 and starts the mix. It is widened before the sign is turned, so the negation cannot
    // overflow an int.
    const long long left = -static_cast<long long>(app.kar.tick.RemainingMs);
    if (left < app.core.opt.MixTimeMs && play.window && play.window->MainWindowVisible()) Mix_now(app, false);
}

void vbkMix_Click(App& app) { Mix_now(app, false); }

void labelmixt_MouseDown(App& app, int button) {
    if (button == 1)
        SelectMixPreset(app, -1);
    else if (button == 2 && app.mix.window)
        app.mix.window->OpenMixingEditor();
}

// autoHide reaches only the mix window; the status line has its own timing.
void ShowMixMessage(App& app, const std::string& text, bool autoHide) {
    if (app.mix.window)
        app.mix.window->ShowMixMessage(text, autoHide);
    else
        ShowStatus(app.core.services, text);  // the status line hides it after 3 s
}

}  // namespace zv
