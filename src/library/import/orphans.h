#pragma once
// The orphan check's engine: which of the songs the database window shows
// have lost their file, which missing folders they sit under (an unplugged
// disk or share shows as one missing folder holding many songs), and the
// two changes it may make: deleting the songs by their IDs, or giving them
// all a new folder.
//
// The scan runs on a worker with its own read connection and a stop flag; it
// touches no widget and no global. The deletion and the new folder run on
// the UI connection, each in one transaction with every ID bound.

#include "database/song_db.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv {
struct App;
struct LanguageState;
}  // namespace zv

namespace zv::db {
class DbWindowHooks;
class DbGridController;
}  // namespace zv::db

namespace zv::library {

// At most this many orphans are listed at a time.
inline constexpr int kOrphanListCap = 5000;
// A missing folder holding this many orphans asks before anything is deleted.
inline constexpr int kMissingFolderWarnAt = 20;

struct OrphanRow {
    std::int64_t id = 0;
    std::string file;
    bool operator==(const OrphanRow&) const = default;
};

// A song is an orphan when it is not a YouTube item (its type, in upper
// case, is not "YTB") and no file exists at its path; an empty path is one.
bool IsOrphan(std::string_view type, const std::string& file,
              const std::function<bool(const std::string&)>& fileExists);

struct OrphanScanCalls {
    // Whether a regular file exists at the path (the worker's own test).
    std::function<bool(const std::string&)> fileExists;
    // Rows looked at so far, of the total; called every few hundred rows.
    std::function<void(int done, int total)> progress;
};

struct OrphanScan {
    std::vector<OrphanRow> orphans;  // in grid order, at most kOrphanListCap
    int shown = 0;                   // the rows the scan was given
    bool capped = false;             // one more orphan was found past the cap
    bool stopped = false;            // the stop flag ended the scan early
    std::string error;               // the rows could not be read ("" when they could)
};

// Looks at the songs of shownIds (the grid's IDs, in grid order) on db.
// What was found before a stop or a failure is kept.
OrphanScan ScanOrphans(SQLite::Database& db, const std::vector<std::int64_t>& shownIds,
                       const std::atomic<bool>& stop, const OrphanScanCalls& calls);

// The IDs as the database window's selection text: each followed by ",".
std::string OrphanIdList(const std::vector<OrphanRow>& orphans);

// A missing folder and the number of orphans under it.
struct MissingFolder {
    std::string folder;
    int songs = 0;
    bool operator==(const MissingFolder&) const = default;
};
// Groups the orphans by the missing folder closest to the existing part of
// their path (for /media/usb/K/a/x.mp3 with /media/usb present and K gone:
// /media/usb/K). Orphans whose own folder exists belong to no group. Paths
// split at either separator, so stored "C:\..." rows group too. Largest
// group first, then by folder.
std::vector<MissingFolder> GroupByMissingFolder(const std::vector<OrphanRow>& orphans,
                                                const std::function<bool(const std::string&)>& folderExists);
// Whether any group is large enough to warn about.
bool NeedsMissingFolderWarning(const std::vector<MissingFolder>& groups);
// The warning's text: the heading, one line per group, the question.
std::string MissingFolderWarningText(const LanguageState& lang, const std::vector<MissingFolder>& groups);

// A song's path under a new folder: the folder and the old file name (after
// the last "/" or "\"), joined with one "/".
std::string RelocatedPath(const std::string& folder, const std::string& oldFile);

// The outcome of the deletion and of the new folder.
enum class OrphanEdit { Declined, Done, Busy, Failed };

// DELETE_fromDB with the selection list: asks "Delete the selected songs
// from the database?" (Yes/No, "Warning!") and on Yes deletes the listed
// songs and their locator rows in one transaction, then re-queries the grid.
// In every case select-all and the Ctrl selection end and the selection
// count is shown again. Reports what happened (the answer included).
OrphanEdit DeleteSelectedSongs(App& app, db::DbWindowHooks& window, db::DbGridController& grid,
                               std::string* error = nullptr);

// NEWPERC_fromDB: the listed songs become the grid's rows (in ID order);
// unless showOnly, each song's File becomes RelocatedPath(folder, File), all
// in one transaction. showOnly writes nothing.
OrphanEdit RelocateSelectedSongs(App& app, db::DbWindowHooks& window, const std::string& folder, bool showOnly,
                                 std::string* error = nullptr);

}  // namespace zv::library
