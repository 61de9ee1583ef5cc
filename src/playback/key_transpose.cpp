/*
 * Moves the loaded song's key by one semitone, with the song kind choosing the path in StepKey. A
 * MIDI song steps the sequencer's SongTranspose, while audio and video step AudioTranspose and
 * then apply the pitch. Both paths test the limit before they change anything, so a refused step
 * leaves the label and the sound alone.
 */
#include "playback/key_transpose.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/audio_controls.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "platform/audio/audio_player.h"
#include "playback/tempo_key_state.h"
#include "playback/transport.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"

#include <string>

namespace zv {

namespace {

// Only the step's own direction is blocked: at 12 a step up is refused, while a step down still
// goes to 11.
bool AtLimit(int value, int step) { return step > 0 ? value >= 12 : value <= -12; }

void ShowKey(App& app, int value) { app.controls.window->SetCaption("labelTonalita", std::to_string(value)); }

void StepMidiKey(App& app, int step) {
    SequencerState& s = app.seq;
    if (AtLimit(s.SongTranspose.load(), step)) return;
    if (step > 0)
        TransposeUp(s);
    else
        TransposeDown(s);
    // Read back after the step, so label and second track follow the sequencer's value; key 2 with
    // AudioTuning 50 gives a pitch of 2.5.
    const int key = s.SongTranspose.load();
    ShowKey(app, key);
    // The audio second track (player 17) follows, keyed the way its load keys it.
    if (s.peers.SecondTrackIsAudio && app.media.Amp3dj)
        app.media.Amp3dj->SetPitch(platform::kSlotSecondTrack,
                                   static_cast<float>(key + app.core.opt.AudioTuning / 100.0));
}

void StepAudioKey(App& app, int step, bool video) {
    int& key = app.media.AudioTranspose;
    if (AtLimit(key, step)) return;
    key += step;
    ShowKey(app, key);
    // A video changes key while it is paused.
    if (video) pause_resume(app);
    ApplyAudioPitch(app);
    if (video) pause_resume(app);
}

void StepKey(App& app, int step) {
    switch (app.media.SongKind) {
    case kKindMidi: StepMidiKey(app, step); break;
    case kKindAudio: StepAudioKey(app, step, false); break;
    case kKindVideo: StepAudioKey(app, step, true); break;
    default: break;
    }
}

}  // namespace

void TransposeUp(App& app) { StepKey(app, +1); }
void TransposeDown(App& app) { StepKey(app, -1); }

}  // namespace zv
