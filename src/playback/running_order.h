#pragma once
// Loading a song by its type code, reserving the one that follows, and the
// hand-off of a file passed by a second start.

#include "core/handoff.h"

#include <cstdint>
#include <string>

namespace zv {

struct App;
struct SongEntry;

// The running order's current song. The sequencer, below it, keeps its own
// copy of the song's ID, which PlaySong marks as played: every change of the
// current song goes through these, so a MIDI song from a list is marked as
// an audio song is.
void SetCurrentSong(App& app, const SongEntry& song);
void SetCurrentSongId(App& app, std::int64_t id);

// The entry selected in the song grid becomes the loaded song (double click,
// Enter, the tablet's Enter). Nothing while a crossfade runs.
void loadFromList(App& app);
// The reserved next song becomes the loaded song. While TickLock is set the
// call waits (once) for RunDeferredLoadNext.
void LoadNextInList(App& app);
// Runs a LoadNextInList that arrived under TickLock, once TickLock is clear.
// The key timer calls it on every tick.
void RunDeferredLoadNext(App& app);
// Loads a local file by its last three letters, outside every list; nothing
// follows it. Nothing while a crossfade runs.
void PlayFileByType(App& app, const std::string& path);
// The current song stands outside the database and nothing follows it:
// no load of the next song is pending and "STOP" is reserved.
void StandAlone(App& app);

// Reservation.
void PrenotaSong(App& app, bool fromFile);
void SelectFollowingEntry(App& app);
void ReserveFollowingSong(App& app);
// Rows per column of the grid: RowsSlist in the several-columns layout, the
// grid's row count otherwise; never below 1.
int GridRowsPerColumn(App& app);

// What a loader does once it has found the file: the list's stop flag (or the
// DJ panel) decides whether "STOP" follows this song.
void NoteSongFileFound(App& app);

// Path with "\" separators turned into "/".
std::string NormalisePath(const std::string& path);
// The audio file a ".cdg" path plays: the same name with "mp3", found in its
// folder regardless of case; the "mp3" path itself when there is none.
std::string AudioPathOfCdg(const std::string& cdgPath);

// The hand-off from a second start.
class PlaybackPassedFileOpener : public IPassedFileOpener {
public:
    explicit PlaybackPassedFileOpener(App& app) : app_(app) {}
    void OpenPassedFile(const std::string& path) override;

private:
    App& app_;
};

}  // namespace zv
