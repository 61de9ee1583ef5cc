#pragma once
// Replacing the library file without ever losing it. A command builds its new
// library in a hidden staging file beside the main one, proves it, flushes it,
// and only then swaps it in: a hard link keeps the old file as
// ZV6.previous.zv6pro, a rename puts the staging file in place, and a flush
// of the folder makes the rename durable. A crash at any point leaves either
// the old or the new library, never a mix; staging files left by a crash are
// deleted at the next open.
//
// The file operations go through IDbFileOps so tests can record their order
// and make one of them fail; production uses PosixDbFileOps.

#include "database/song_db.h"  // kStagingPrefix

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

struct sqlite3;
namespace SQLite {
class Database;
}
namespace zv::platform::legacydb {
class LegacyTableReader;
}

namespace zv {

class IDbFileOps {
public:
    virtual ~IDbFileOps() = default;
    // fsync of a file's data, and of a folder (which makes a rename in it durable).
    virtual bool SyncFile(const std::filesystem::path& file, std::string* error) = 0;
    virtual bool SyncFolder(const std::filesystem::path& folder, std::string* error) = 0;
    // A second name for an existing file (hard link); false where the file
    // system has none.
    virtual bool Link(const std::filesystem::path& existing, const std::filesystem::path& newName,
                      std::string* error) = 0;
    // Atomic replacement of `to` by `from`.
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                        std::string* error) = 0;
    // Deletes a file; a missing file counts as deleted.
    virtual bool Remove(const std::filesystem::path& file) = 0;
};

class PosixDbFileOps : public IDbFileOps {
public:
    bool SyncFile(const std::filesystem::path& file, std::string* error) override;
    bool SyncFolder(const std::filesystem::path& folder, std::string* error) override;
    bool Link(const std::filesystem::path& existing, const std::filesystem::path& newName,
              std::string* error) override;
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string* error) override;
    bool Remove(const std::filesystem::path& file) override;
};

// Named points of a command, in the order they are reached. The crash driver
// stops the process at one of them; the commands call it where set.
using DbPointFn = std::function<void(std::string_view point)>;

namespace dbpoints {
inline constexpr const char* kStagingCreated = "staging created";
inline constexpr const char* kFilled = "filled";
inline constexpr const char* kChecked = "checked";
inline constexpr const char* kSynced = "synced";
inline constexpr const char* kLiveClosed = "live closed";
inline constexpr const char* kLinked = "linked";
inline constexpr const char* kRenamed = "renamed";
inline constexpr const char* kReopened = "reopened";
// Backup and save copy: their temporary file.
inline constexpr const char* kTempFilled = "temp filled";
inline constexpr const char* kTempSynced = "temp synced";
inline constexpr const char* kTempRenamed = "temp renamed";
// "row <n>" is reached after row n of a copy (1-based).
std::string Row(long long n);
}  // namespace dbpoints

inline constexpr const char* kPreviousLibraryName = "ZV6.previous.zv6pro";

// <folder>/.zv6-staging-<op>-<random>: hidden, unique, in the main file's folder.
std::filesystem::path NewStagingPath(const std::filesystem::path& mainFile, std::string_view op);
// <folder>/.zv6-tmp-<random>-<name>: the temporary file of a copy written
// into a chosen folder (save copy, backup).
std::filesystem::path NewTempPathBeside(const std::filesystem::path& target);

// Deletes staging files (with their journals), temporary link names and
// copy files that a crash left in the main file's folder and the program
// folder above it; returns how many files went. The start-up runs it once
// before the library is opened: nothing of this run's commands is left over.
int RemoveInterruptedCopies(const std::filesystem::path& mainFile);

// Deletes a staging file and its journal files.
void DiscardStaging(IDbFileOps& ops, const std::filesystem::path& staging);

// Steps 4 and 5 of a replacement, with every connection to the main file
// closed: keep the old file as ZV6.previous.zv6pro (skipped where links do
// not work), rename the staging file over the main one, flush the folder.
// False (and the main file untouched) when the rename fails.
bool SwapInStaging(IDbFileOps& ops, const std::filesystem::path& staging,
                   const std::filesystem::path& mainFile, const DbPointFn& point, std::string* error);

// --- building and copying library files --------------------------------------

// What the copies need of the schema code: our objects in a fresh file, the
// check that a file holds exactly them ("" when it does, else the reason), and
// the functions and collations every connection to a library file needs.
struct LibrarySchema {
    std::function<bool(SQLite::Database& db, std::string* error)> create;
    std::function<std::string(SQLite::Database& db)> check;
    std::function<void(sqlite3* db)> registerFunctions;
    // A schema whose indexes and search index are kept row by row builds
    // them once after a bulk copy instead: they go before the songs are
    // copied, and come back with every song above `afterId` in the search
    // index. Both empty for a schema without such upkeep.
    std::function<bool(SQLite::Database& db, std::string* error)> suspendUpkeep;
    std::function<bool(SQLite::Database& db, long long afterId, std::string* error)> restoreUpkeep;
};

// The outcome of a file step. `refused` with a reason: the chosen file was
// not accepted ("Not supported file -"); otherwise `ok` false is a failure
// after acceptance ("Failed - Error #" code + message).
struct DbFileResult {
    bool ok = false;
    bool refused = false;
    bool cancelled = false;
    std::string reason;   // a refusal's reason
    int code = 0;         // a failure's engine code
    std::string message;  // a failure's engine message
    long long rows = 0;   // songs copied
    static DbFileResult Ok(long long rows = 0) { DbFileResult r; r.ok = true; r.rows = rows; return r; }
    static DbFileResult Refused(std::string why) { DbFileResult r; r.refused = true; r.reason = std::move(why); return r; }
    static DbFileResult Failed(int code, std::string message) { DbFileResult r; r.code = code; r.message = std::move(message); return r; }
};

// Progress and cancel of a long copy, called from the worker.
struct DbCopyProgress {
    std::function<void(long long n, long long total, const std::string& file)> step;  // may be empty
    const std::atomic<bool>* cancel = nullptr;
};

// Checks a chosen SQLite file as an outside source: a real `Songs` table with
// every column of ours, no foreign application id, no newer version, a clean
// quick_check. Its views and triggers are never read.
DbFileResult CheckOutsideLibrary(const std::filesystem::path& source, const LibrarySchema& schema);

// Open, restore: a fresh staging file from our schema code holding the
// source's rows copied by column name (`Songs` in ID order, IDs kept; text in
// byte-coded columns turned into Windows-1252 bytes). `Locatori`, `SongList`
// and `SAMPLES` come from the source when they are real tables there, else
// from the live library. Checked and flushed; on failure the staging file is gone.
DbFileResult BuildStagingFromSource(const std::filesystem::path& source, const std::filesystem::path& liveFile,
                                    const std::filesystem::path& staging, const LibrarySchema& schema,
                                    IDbFileOps& ops, const DbPointFn& point, const DbCopyProgress& progress);

// New database: a fresh schema with the live `SongList`, `SAMPLES` and the
// `Songs` sequence, so new IDs never reuse old ones.
DbFileResult BuildEmptyStaging(const std::filesystem::path& liveFile, const std::filesystem::path& staging,
                               const LibrarySchema& schema, IDbFileOps& ops, const DbPointFn& point);

// Backup, save copy: a compacted copy of the live file (VACUUM INTO a
// temporary file beside the target, checked, flushed, renamed over the
// target, folder flushed). The target is untouched unless all of it worked.
DbFileResult WriteCompactCopy(const std::filesystem::path& liveFile, const std::filesystem::path& target,
                              const LibrarySchema& schema, IDbFileOps& ops, const DbPointFn& point);

// Merge: a staging copy of the live file (VACUUM INTO) to which the source's
// songs are appended by column name in source ID order, with new IDs above
// every old one; no locator rows. One transaction; cancel leaves nothing.
DbFileResult BuildMergeStaging(const std::filesystem::path& source, const std::filesystem::path& liveFile,
                               const std::filesystem::path& staging, const LibrarySchema& schema,
                               IDbFileOps& ops, const DbPointFn& point, const DbCopyProgress& progress);

// An old Jet library (a current-format library still in Jet) read through
// `reader` into a plain SQLite file at `copy`, from which the commands then
// copy as from any chosen file: each of our four tables the Jet file has,
// with the columns of ours it has (by name, regardless of case), text of
// byte-coded columns as its Windows-1252 bytes. Refused when the reader
// cannot read the file or it has no `Songs`; `progress` sees the songs.
// The copy is deleted on every failure.
DbFileResult CopyJetLibrary(platform::legacydb::LegacyTableReader& reader, const std::filesystem::path& source,
                            const std::filesystem::path& copy, const LibrarySchema& schema,
                            const DbCopyProgress& progress);

// The checks a staging file passes before it may replace the library:
// quick_check, the schema check and the number of songs.
DbFileResult CheckStaging(const std::filesystem::path& staging, const LibrarySchema& schema, long long songs);

// "file:" URI of a path (every byte outside the unreserved set escaped, so
// "?", "#" and non-UTF-8 names pass), with the query appended.
std::string SqliteUri(const std::filesystem::path& path, std::string_view query);

}  // namespace zv
