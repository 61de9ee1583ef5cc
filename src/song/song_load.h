#pragma once
// Loading a Standard MIDI File into the song model, and the table operations
// around it: clearing, time conversion, beat table, melody line, lyric lines
// and chord list, sorting and rebuilding the lyric events.

#include "platform/midifile/midi_file.h"

#include <cstdint>
#include <string>

namespace zv {

struct App;
struct SongModel;

// What the reading pipeline reports besides the table itself.
struct LoadReport {
    platform::SmfResult read;
    bool partial = false;    // a limit cut events, lines, chords or melody notes
};

// Options the load pipeline reads, taken from the settings model in one place.
struct SongLoadOptions {
    int IgnoreChannelOnLoad = 0;
    bool ChordTextEvents = false;
    int FontCharset = 1;
    bool StartAtFirstNote = true;
    int Autostart = 1;
    int ClockPeriod = 10;
    int OFFSETKAR = 0;
};
SongLoadOptions ReadSongLoadOptions(const App& app);

// --- the pipeline (no hooks; the benchmark and fuzz targets drive it) ---

// Fills the event table from a read file: tracks merged by tick (ties in
// track order, then file order), EvTime and EvDelta the absolute tick. With
// `markersToLocators` the first ten markers become locators 1..10 once the
// times are converted.
bool ReadMidiFileEvents(SongModel& song, const platform::SmfFile& file, const SongLoadOptions& opt,
                        LoadReport& report);
// Converts EvTime from ticks to ms, fills the tempo map, the time signature,
// the melody line.
void ConvertTicksToMs(SongModel& song);
void MarkersToLocators(SongModel& song);
// Chooses the lyric carrier, builds syllables, KarLines and the chord list.
void CollectLyricsAndChords(SongModel& song, const SongLoadOptions& opt, LoadReport& report);
// The whole pipeline from bytes: returns false when the file is refused.
bool LoadSongFromBytes(SongModel& song, std::string_view bytes, const SongLoadOptions& opt,
                       LoadReport& report, bool markersToLocators = true);

// --- operations on the model ---
void ClearSongEvents(SongModel& song);
void ClearLyrics(SongModel& song);
void ClearLyricLines(SongModel& song);
void ClearLyricLineBuffers(SongModel& song);
void ResetLyricProgress(SongModel& song);
void ResetTempoMap(SongModel& song);
void ClearMelody(SongModel& song);
int32_t FirstNoteTick(const SongModel& song);
void BuildBeatTable(SongModel& song);
void MergeSortEvents(SongModel& song, int first, int last);
bool RebuildLyricEvents(SongModel& song);
void ExtractLyrics(App& app);
// Exact song time in ms of a tick through the tempo map (SMPTE aware).
double TickToMs(const SongModel& song, double tick);
// The tick of a song time, the inverse of TickToMs.
double MsToTick(const SongModel& song, double ms);

void ReloadMidiFileForm(App& app);

// LoadSong(file, loadOnly, secondTrack) and its twin for callers that hold
// the playback mutex.
void LoadSong(App& app, const std::string& path, bool loadOnly, bool secondTrack);
void LoadSongLocked(App& app, const std::string& path, bool loadOnly, bool secondTrack);

// Reads a song file as LoadSong does, before anything changes: false, with
// the loader's own message in the status line ("File Not Found. -<path>",
// "Not a Standard MIDI File -<path>", "Damaged MIDI file (...) -<path>"),
// when LoadSong would refuse it.
bool CheckSongFile(App& app, const std::string& path);

// 0 none, 1 lyric events, 2 text events (at least five lines).
uint8_t DetectMidiLyricsKind(App& app, const std::string& path);
// The same detection on a file already read (the import check reads each
// file once), with the loader's options given: touches no state of the
// program, so a worker may call it.
uint8_t DetectMidiLyricsKind(const platform::SmfFile& file, const SongLoadOptions& opt);
// The same, reading the events into `scratch` (whose events are replaced):
// a model is large to build, so a caller that checks many files keeps one.
uint8_t DetectMidiLyricsKind(const platform::SmfFile& file, const SongLoadOptions& opt, SongModel& scratch);

// The status text for a limit hit ("Only part of the song was loaded").
inline constexpr const char* kPartialLoadText = "Only part of the song was loaded";

}  // namespace zv
