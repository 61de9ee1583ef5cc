#pragma once
// The library's file commands: open another library (cambiaDB), save a copy
// (salvaDB), new database (CMD_SVUOTA → ClearAndCompactDatabase), backup
// (BackUpDB), restore (CmdRestore) and the merge (PopDBadd → MergeDatabase).
//
// Each runs on the UI thread up to its questions and dialogs, builds its new
// file on a worker (staging.h), and swaps it in back on the UI thread. The
// library is replaced only after the new file is proven; any refusal or
// failure leaves it open and byte-identical. While one runs, the others are
// refused and the library refuses live writes (Busy).

#include "database/file_format.h"
#include "database/staging.h"

#include <QDate>
#include <QLocale>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zv {

class HookCheck;
class SongDb;
struct Services;
struct LanguageState;

// The owners the commands reach around them: the open library (closing and
// reopening its connections), and the database window's effects. Each is
// installed by the wiring; none has a body of its own.
struct FileCommandHooks {
    // The live library: stop a running import, refuse live writes, commit,
    // checkpoint and close every connection (true when closed) ...
    std::function<bool(std::string* error)> CloseLibrary;
    // ... and open it again (after a swap, or unchanged after a failure).
    std::function<bool(std::string* error)> ReopenLibrary;
    // Live writes get Busy while true.
    std::function<void(bool busy)> SetLibraryBusy;
    // After a replacement: the replaced-database hooks (song-list names, the
    // grid's query, the song lists' reload, and what others registered).
    std::function<void()> LibraryReplaced;

    // The database window.
    std::function<void()> MousePause;
    std::function<void()> MouseReady;
    std::function<void(const std::string& text)> LabelInfoWait;
    std::function<void(bool locked)> LockDatabaseWindow;
    std::function<void(bool visible)> SetGridVisible;
    std::function<void(bool suspended)> SuspendGridDrawing;
    std::function<void()> RefreshList;
    std::function<void()> AddSongListName;
    std::function<void()> ShowDatabaseStats;
    std::function<void()> ClearGridSelection;
    std::function<void(int mode)> SetSelectionViewMode;
    std::function<void(const std::string& name)> ShowDbName;  // LabelDBName

    // The view options: CurrentDbName and their save (DBSalvaOpzioni).
    std::function<std::string()> CurrentDbName;
    std::function<void(const std::string& name)> SetCurrentDbName;
    std::function<void()> SaveViewOptions;

    void Check(HookCheck& check) const;
};

// Runs `work` away from the UI thread and then `done` on it. Tests and the
// crash driver run both at once.
using DbJobRunner = std::function<void(std::function<void()> work, std::function<void()> done)>;
// The production runner: a thread per job, `done` queued to the Qt event loop.
DbJobRunner ThreadDbJobRunner();
// Both at once, in the caller's thread.
DbJobRunner InlineDbJobRunner();

struct FileCommandsEnv {
    std::filesystem::path programFolder;  // the backup sits here
    std::filesystem::path mainFile;       // <program folder>/Database/ZV6.zv6pro
    Services* services = nullptr;         // message boxes and dialogs
    const LanguageState* lang = nullptr;
    LibrarySchema schema;
    std::shared_ptr<IDbFileOps> ops;
    DbJobRunner runner;
    DbPointFn point;  // the named points (the crash driver), may be empty
    // The new database's name comes from the date in the system's short format.
    std::function<QDate()> today;
    std::function<QLocale()> locale;
    // Reads a chosen library still in the old Jet format (open and merge);
    // empty: such a file cannot be read.
    std::function<std::unique_ptr<platform::legacydb::LegacyTableReader>()> makeLegacyReader;
};

// The schema code as the copies use it: CreateSchema, CheckSchema and the
// text folds every connection needs.
LibrarySchema OurLibrarySchema();

// The library hooks on SongDb: close (checkpointed), bind the main file
// again, Busy, and the replaced-database hooks.
void InstallSongDbHooks(SongDb& db, const std::filesystem::path& mainFile, FileCommandHooks& hooks);

inline constexpr const char* kBackupFileName = "backupDB.zv60bk";
inline constexpr const char* kMergeCancelledText = "Cancelled / Cannot merge with internal DATABASE!";

// UiText slots of these commands (project range).
inline constexpr int kUiTextDbCommandRunning = 960;

class FileCommands {
public:
    FileCommands(FileCommandsEnv env, FileCommandHooks hooks);

    // cambiaDB: open another library; its content replaces the main file.
    void cambiaDB();
    // salvaDB: save a compacted copy under a chosen name. `then` runs when it
    // has ended, whatever its outcome (the new-database command goes on).
    void salvaDB(std::function<void()> then = {});
    // The buttons' Clicks and their menu twins.
    void CommandSAVECOPY_Click();
    void CMD_SVUOTA_Click();
    void ClearAndCompactDatabase(std::function<void()> then = {});
    void BackUpDB();
    void CmdRestore_Click();
    void PopDBadd_Click();
    void MergeDatabase(const std::string& path);
    // Cancels a running merge (its copy stops within a row).
    void CancelMerge() { cancel_.store(true); }

    bool Running() const { return running_; }
    std::filesystem::path BackupPath() const;
    FileCommandHooks& hooks() { return hooks_; }
    const FileCommandsEnv& env() const { return env_; }

    // A replacement built elsewhere (the old-database import) runs as one of
    // these commands: refused (with the box) while another runs, and the
    // library refuses live writes from BeginReplacement to EndReplacement.
    bool BeginReplacement();
    void EndReplacement();
    // Swaps a proven staging file in and runs the replaced-database hooks;
    // on failure the staging file is gone and the old library is open again.
    DbFileResult SwapInReplacement(const std::filesystem::path& staging);
    // LabelInfoWait for a worker: the caption crosses to the UI thread, at
    // most ten times a second (`last` always shows).
    std::function<void(const std::string& caption, bool last)> ProgressCaption() const;

private:
    // Refuses (with a box) when a command is running; else marks one running.
    bool Begin();
    void End();
    // Builds on the worker, then swaps in on the UI thread and calls `after`
    // with the outcome (refusal, failure or success).
    void RunReplacement(const std::string& op, std::function<DbFileResult(const std::filesystem::path& staging)> build,
                        std::function<void(const DbFileResult&, const std::string& sourcePath)> after,
                        const std::string& sourcePath);
    // Close, swap, reopen. On failure the old library is opened again.
    DbFileResult SwapIn(const std::filesystem::path& staging);
    // Ends a command before any work: the refusal's box when there is a
    // reason, the grid drawn again, and no command running.
    void StopUnchanged(const std::string& path = {}, const std::string& refusal = {});
    // The staging build of open and merge from a chosen file of either format.
    using SourceBuild = std::function<DbFileResult(const std::filesystem::path& source,
                                                   const std::filesystem::path& staging, const DbCopyProgress&)>;
    std::function<DbFileResult(const std::filesystem::path& staging)> FromChosenFile(
        const std::string& chosen, DbFileKind kind, const DbCopyProgress& progress, SourceBuild build) const;
    void ShowOutcomeBox(const DbFileResult& r, const std::string& path);
    std::string Text(int slot) const;

    FileCommandsEnv env_;
    FileCommandHooks hooks_;
    bool running_ = false;
    std::atomic<bool> cancel_{false};
};

}  // namespace zv
