#pragma once
// The import of an old database: reads it through a LegacyTableReader, maps
// every row (legacy_map.h) and hands the results to a sink, which is the
// staging copy of the library. Runs on a worker: progress goes out through
// a callback at most ten times a second, and a cancel flag ends it.

#include "core/dialog_service.h"
#include "database/legacy_map.h"
#include "database/staging.h"
#include "platform/legacydb/legacy_table_reader.h"
#include "platform/time/monotonic_clock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zv::database {

// Where the mapped rows go.
class LegacyImportSink {
public:
    virtual ~LegacyImportSink() = default;
    // One added song of a 4.x, 5.0 or Home 5 file (new ID). False with
    // *error when it could not be stored.
    virtual bool addSong(const LegacySong& song, std::string* error) = 0;
    // One 5.5 song with its own ID, and one 5.5 locator row.
    virtual bool insertSong(const NamedRow& row, std::string* error) = 0;
    virtual bool insertLocator(const NamedRow& row, std::string* error) = 0;
};

struct LegacyImportOptions {
    std::string password;                  // LegacyDbPassword, for 4.x files
    bool skipProgramsAndVolumes = false;   // question 346, 4.x only
    library::FileCheckProbes probes;
};

struct LegacyImportSummary {
    std::int64_t songs = 0;
    std::int64_t locators = 0;
    std::int64_t skipped = 0;
    std::vector<std::string> reasons;  // the first 20: "row n: ..."
    // What was read differently from what we know: 5.5 columns under other
    // names, dropped locator columns, characters outside Windows-1252.
    std::vector<std::string> notes;
};

inline constexpr std::size_t kMaxSummaryReasons = 20;
inline constexpr std::int64_t kProgressIntervalMs = 100;

enum class LegacyImportStatus { Done, Cancelled, Refused, Failed };

struct LegacyImportResult {
    LegacyImportStatus status = LegacyImportStatus::Failed;
    // Refused: the reason the file is not taken. Failed: the engine's message.
    std::string message;
    LegacyImportSummary summary;
};

struct LegacyImportProgress {
    const platform::MonotonicClock* clock = nullptr;  // none: every row reports
    // "n / N : <path>", then for 5.5 "Import LOCATORS :m / M : <ID_Song>".
    std::function<void(const std::string& caption)> onCaption;
};

LegacyImportResult RunLegacyImport(platform::legacydb::LegacyTableReader& reader, LegacyKind kind,
                                   const std::string& path, const LegacyImportOptions& options,
                                   LegacyImportSink& sink, const LegacyImportProgress& progress,
                                   const std::atomic<bool>& cancel);

}  // namespace zv::database

// ---- Into a library file --------------------------------------------------------

namespace SQLite {
class Database;
}

namespace zv::database {

// Writes mapped rows into a library connection (the staging copy): added
// songs through AddDataRow, 5.5 songs and locators by column name with
// their own IDs. Every statement is prepared once; nothing is committed here.
class SqliteLegacySink : public LegacyImportSink {
public:
    explicit SqliteLegacySink(SQLite::Database& db);
    ~SqliteLegacySink() override;
    bool addSong(const LegacySong& song, std::string* error) override;
    bool insertSong(const NamedRow& row, std::string* error) override;
    bool insertLocator(const NamedRow& row, std::string* error) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The whole import into `staging` (a library of our schema, already holding
// the live SongList and SAMPLES) in one transaction: committed when it is
// Done, rolled back otherwise.
LegacyImportResult ImportIntoStaging(SQLite::Database& staging, platform::legacydb::LegacyTableReader& reader,
                                     LegacyKind kind, const std::string& path, const LegacyImportOptions& options,
                                     const LegacyImportProgress& progress, const std::atomic<bool>& cancel);

// ---- The staging library of the file commands -----------------------------------

// What filling the staging library gave: the import's own outcome, and when
// it was a success, the staging file proven and ready to swap in.
struct LegacyStagingOutcome {
    LegacyImportResult import;
    std::string staging;  // "" when no staging file is left
    int code = 0;         // a failure's engine code ("Failed - Error #")
};

// The BuildStaging step of the command on the file commands' staging: a
// fresh library beside liveFile with the live SongList, SAMPLES and ID
// sequence, filled through `fill` in one transaction, then checked (its
// song count) and flushed. Any failure leaves no staging file.
LegacyStagingOutcome BuildLegacyStaging(const std::filesystem::path& liveFile, const LibrarySchema& schema,
                                        IDbFileOps& ops, const DbPointFn& point,
                                        const std::function<LegacyImportResult(LegacyImportSink&)>& fill);

}  // namespace zv::database

// ---- The command (CmdImportFrom47) ------------------------------------------

namespace zv {
struct Services;
struct LanguageState;
class FileCommands;
}  // namespace zv

namespace zv::database {

// UiText slots of the import (project range).
inline constexpr int kUiTextImportedSongs = 975;      // "Imported songs: %1"
inline constexpr int kUiTextImportedLocators = 976;   // "Imported locators: %1"
inline constexpr int kUiTextSkippedRows = 977;        // "Skipped rows: %1"
inline constexpr int kUiTextReplaceWithImport = 978;  // "Replace the current database with the imported songs?"
inline constexpr int kUiTextNothingImported = 979;    // "Nothing was imported: the database is unchanged."


// What the command uses of the file commands and the database window; the
// wiring installs each, none has a body of its own.
struct LegacyImportPeers {
    // Marks a database command running; false (after its own box) while
    // another one runs. EndCommand ends it.
    std::function<bool()> BeginCommand;
    std::function<void()> EndCommand;
    // salvaDB; `then` runs once it has ended, whatever it did.
    std::function<void(std::function<void()> then)> SaveCopy;
    std::function<void(bool locked)> LockDatabaseWindow;
    std::function<void()> MousePause;
    std::function<void()> MouseReady;
    // The busy frame's caption; called from the worker, so it queues.
    std::function<void(const std::string& caption)> PostProgress;
    // On the worker: builds the staging library from our schema with the
    // live SongList, SAMPLES and ID sequence, fills it through `fill`, and
    // proves it (the songs' count); any failure leaves no staging file.
    std::function<LegacyStagingOutcome(const std::function<LegacyImportResult(LegacyImportSink&)>& fill)>
        BuildStaging;
    // On the UI thread: the swap, then the replaced-database hooks
    // (RefreshList, SongListNeedsReload, ...). False and the library as it
    // was when it fails.
    std::function<bool(const std::string& staging, std::string* error)> SwapIn;
    std::function<void(const std::string& staging)> Discard;
    // Runs `work` on a worker and then `done` on the UI thread.
    std::function<void(std::function<void()> work, std::function<void()> done)> RunJob;
};

// The peers on the library's file commands: the import is refused while
// another command runs and runs as one (Busy for live writes), asks salvaDB
// for its copy, builds on the commands' worker into their staging library,
// and swaps in through them (the replaced-database hooks included).
LegacyImportPeers LegacyImportPeersOn(std::shared_ptr<FileCommands> commands);

struct LegacyImportEnv {
    Services* services = nullptr;
    const LanguageState* lang = nullptr;
    std::string programFolder;
    std::function<std::string()> password;  // LegacyDbPassword
    std::function<std::unique_ptr<platform::legacydb::LegacyTableReader>()> makeReader;
    library::FileCheckProbes probes;
    const platform::MonotonicClock* clock = nullptr;  // progress pacing
};

// The file dialog's filter, as the old program offered it.
std::vector<FileFilter> LegacyImportFilters();

class LegacyImportCommand {
public:
    LegacyImportCommand(LegacyImportEnv env, LegacyImportPeers peers);

    // The Click of CmdImportFrom47 (and popDB6): the questions, the file,
    // then the import on a worker; the library changes only at the swap.
    void CmdImportFrom47_Click();
    // The file dialog and the import of the chosen file (skipped when the
    // dialog is cancelled).
    void ImportaDaZavora47();
    // The import of one file, the kind told by its name.
    void ImportFile(const std::string& path);
    // Ends a running import: nothing changes.
    void Cancel();

    bool Running() const { return running_; }

private:
    void Finish(const LegacyStagingOutcome& outcome, const std::string& path);
    std::string Text(int slot) const;
    std::string SummaryText(const LegacyImportSummary& s) const;
    void NothingImported();

    LegacyImportEnv env_;
    LegacyImportPeers peers_;
    bool running_ = false;
    std::atomic<bool> cancel_{false};
    std::mutex readerMutex_;
    std::shared_ptr<platform::legacydb::LegacyTableReader> reader_;
};

}  // namespace zv::database
