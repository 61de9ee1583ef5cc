#pragma once
// The lyric engine: moves the current line and the sung parts of the display
// rows as a MIDI song's events are dispatched or an audio song's position
// advances, and the song-model side of seek and transposition.

#include <cstdint>
#include <string>

namespace zv {

struct App;
struct SongModel;

// One dispatched event of a MIDI song (the display tick passes recording false).
void AdvanceLyrics(App& app, int32_t eventIndex, bool recording);
// Moves to the next lyric line when the current one holds text.
void NextLyricLineSlot(SongModel& song);
// Audio songs: fills the rows for the position and consumes the syllables before it.
void LyricPageForAudio(SongModel& song, int32_t positionMs);
void ResetAudioLyrics(App& app, int32_t positionMs);
// Rebuilds KarLines and the melody-bar marks from SyncText (a syllable's line
// feed starts a new line) and sets KarCurLine to the last line's index.
void RebuildAudioLines(SongModel& song, int offsetKar);

// Seek of a MIDI song to a song time in ms. The Locked twin is what the
// sequencer tick calls while it holds the playback mutex: with fromTick it
// leaves the lyric state alone (the display tick resets it on the UI thread).
void SeekToTick(App& app, int32_t target, bool skipOtherControllers);
void SeekToTickLocked(App& app, int32_t target, bool skipOtherControllers, bool fromTick);

void TransposeUp(App& app);
void TransposeDown(App& app);
void TransposeUpLocked(App& app);
void TransposeDownLocked(App& app);

}  // namespace zv
