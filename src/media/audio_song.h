#pragma once
// Audio songs: loading into the next of the two decks (with the song's
// settings and second track), starting at the cue, start locator or after
// the leading silence, and opening the reserved next song ahead of time.
// UI thread.

#include <cstdint>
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
// Fills the lyric and chord model for the audio file `path`: the STORE side
// files (".ztl", ".zcl", found whatever their case) before the blocks inside
// the file, which a WAV gives only with ForceWaveKar; a CD+G song takes no
// lyrics of its own; then the ".ztx" side file; chords are normalised and
// put in the song's key.
void LoadAudioLyrics(App& app, const std::string& path);
// Shows SongTextFile on the reading desk when it is a TXT or RTF file (any
// case); a name of no existing file is cleared. True when it was shown.
bool LoadLyricSheet(App& app);
// Called by the handler of the load-complete event, after it hid the
// status label: shows the messages the load left behind.
void ShowPendingAudioNotices(App& app);

// The steps audio and video songs share at their start: the start
// locator's position (0 when none), the song marked as played, the lyric
// model and melody line erased, the audio lyric position set.
int64_t StartLocatorMs(const App& app);
void MarkSongPlayed(App& app);
void ClearSongLyrics(App& app);
void ResetAudioLyricsAt(App& app, int64_t positionMs);

// "105%" for 1.05, "-" for exactly 1.
std::string TempoLabel(double factor);

}  // namespace zv
