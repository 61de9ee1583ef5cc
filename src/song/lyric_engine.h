#pragma once
// The lyric engine: moves the current line and the sung parts of the display
// rows as a MIDI song's events are dispatched or an audio song's position
// advances, and the lyric side of a seek.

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

// The lyric side of a seek of a MIDI song: the rows start again from the
// first line, unsung, all to be redrawn (the sequencer's seek calls it; the
// lyrics then follow the events dispatched from the new place).
void RestartLyricsForSeek(SongModel& song);

}  // namespace zv
