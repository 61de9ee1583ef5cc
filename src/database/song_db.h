#pragma once
// The song library service: where the library lives, its creation at the
// first start, the UI thread's connection to it, worker connections, write
// transactions that a running file command refuses (`Busy`), and the hooks
// that run after the library file was replaced.
//
// The library is one SQLite file, <program folder>/Database/ZV6.zv6pro. It is
// made by our own schema code only: at the first start (its folder missing
// or empty) an empty library is built in a hidden staging file and renamed
// into place, so no half-made file can ever sit under the main name.

#include "platform/db/connection.h"

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace zv {

struct App;
struct LanguageState;

inline constexpr const char* kDatabaseFolderName = "Database";
inline constexpr const char* kLibraryFileName = "ZV6.zv6pro";
// Staging files of commands that replace the library: hidden, in the
// library's folder, "<prefix><operation>-<random>".
inline constexpr const char* kStagingPrefix = ".zv6-staging-";

// The outcome of a write on the live library.
enum class DbResult { Ok, Busy, Failed };

class SongDb {
public:
    SongDb();
    ~SongDb();
    SongDb(const SongDb&) = delete;
    SongDb& operator=(const SongDb&) = delete;

    // Opens the UI connection to file and runs the schema check. A file that
    // is missing or fails the check is not bound: false with the reason
    // (fixed English), and the file is left as it was.
    bool bind(const std::filesystem::path& file, std::string* reason = nullptr);
    bool isBound() const { return ui_ != nullptr; }
    // The bound file ("" while unbound).
    const std::filesystem::path& file() const { return file_; }
    // The UI thread's connection; only while bound.
    platform::db::Connection& ui();
    // Checkpoints the WAL into the file and closes the UI connection, so no
    // -wal or -shm stays behind (the worker connections must be closed by
    // their owners first).
    void close();

    // A worker's own connection to the bound file: a read connection
    // (query_only) for a worker that only reads, or a write connection.
    // nullptr with the reason when it cannot be opened.
    std::unique_ptr<platform::db::Connection> openWorker(bool write, std::string* error = nullptr) const;

    // While a file command, a merge or an import replaces the library, live
    // writes are refused.
    bool busy() const { return busy_.load(); }
    void setBusy(bool on) { busy_.store(on); }

    // Runs fn in one write transaction on the UI connection: Busy (nothing
    // run) while a command holds the library, Failed (rolled back, with the
    // engine's message) on any error, else Ok.
    DbResult write(const std::function<void(SQLite::Database&)>& fn, std::string* error = nullptr);

    // The replaced-database hooks, run in registration order after a file
    // command put another file in place and reopened it. The wiring registers
    // AddSongListName, RefreshList and SongListNeedsReload first; other
    // owners add theirs after.
    void addReplacedHook(std::string name, std::function<void()> fn);
    std::vector<std::string> replacedHookNames() const;
    void runReplacedHooks();

    // A trace on the UI connection and on every worker connection opened
    // from here afterwards (for the tests that count statements).
    void setStatementTrace(platform::db::StatementTrace trace);

private:
    std::filesystem::path file_;
    std::unique_ptr<platform::db::Connection> ui_;
    std::atomic<bool> busy_{false};
    struct Hook {
        std::string name;
        std::function<void()> fn;
    };
    std::vector<Hook> replacedHooks_;
    platform::db::StatementTrace trace_;
};

// <program folder>/Database/ZV6.zv6pro. When the file is missing, the box
// "Database not found please resinstall zavora." comes once per run.
std::filesystem::path percDATABASE(App& app);

// The 40 default list names in the language in force: "Song list n" from the
// language table, list 10 "Song list TEMP" in every language.
std::array<std::string, 40> DefaultSongListNames(const LanguageState& lang);

// Builds an empty library (schema, the 40 lists, the 100 sample pads) in a
// staging file and renames it to target, which must not exist. False with the
// reason on failure; nothing is left behind then.
bool CreateEmptyLibrary(const std::filesystem::path& target, const std::array<std::string, 40>& listNames,
                        std::string* error = nullptr);

// The first step of the start-up's database check: leftovers of interrupted
// commands are removed (RemoveInterruptedCopies, staging.h), and when the
// Database folder is missing or empty an empty library is created there.
// True when the main file exists afterwards.
bool OpenLibraryAtStartup(App& app);

// The start's cleaning of what killed writes left (platform/fs/write_journal.h):
// every journal in the program folder's journal folder is read and removed
// with the files it names (an import's copies only when their row is not in
// the library they were placed for); then new writes journal there.
// OpenLibraryAtStartup runs it first.
struct JournalCleanupSummary {
    int removed = 0;
    int kept = 0;
};
JournalCleanupSummary CleanWriteJournals(const std::filesystem::path& programFolder);

// Binds the UI connection to file (the start-up's step 28). A refused file
// gives "Not supported file -<path>" + CR LF + reason (title 123) and stays
// unbound.
bool BindDatabase(App& app, const std::filesystem::path& file);

// Flushes a file or a folder to disk; false when it cannot.
bool SyncPath(const std::filesystem::path& p);

}  // namespace zv
