#pragma once
// Audio songs: loading into the next of the two decks (with the song's
// settings and second track), starting at the cue, start locator or after
// the leading silence, and opening the reserved next song ahead of time.
// UI thread.

#include <string>

namespace zv {

struct App;

void LoadAudio(App& app, const std::string& path);
void PlayAudio(App& app);
void QueueSong(App& app, const std::string& path);
// keyMode -1: keyed by the MIDI song's transpose `songTranspose`; 0: by
// AudioTranspose; anything else: no key. False when the file is missing.
bool LoadSecondTrackAudio(App& app, int keyMode, int songTranspose = 0);
bool LoadSecondTrackMidi(App& app);
// Called by the crossfade once the outgoing song stopped: loads a MIDI
// second track that had to wait, puts it at the deck's position and starts
// its clock when the deck plays.
void LoadPendingSecondTrackMidi(App& app);
// Called by the handler of the load-complete event, after it hid the
// status label: shows the messages the load left behind.
void ShowPendingAudioNotices(App& app);

// "105%" for 1.05, "-" for exactly 1.
std::string TempoLabel(double factor);

}  // namespace zv
