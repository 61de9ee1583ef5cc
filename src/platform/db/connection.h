#pragma once
// The one way the program opens an SQLite file.
//
// Every connection gets the text folds first (collations and functions the
// schema names), then: WAL, synchronous=FULL, a 5 s busy time-out, the
// defensive flag, cell_size_check, temp_store=MEMORY; extension loading and
// the FTS3 tokenizer function stay off. A connection belongs to one thread:
// the UI thread has one, each worker opens its own.
//
// Files from outside (a chosen file, the backup) open read-only on a
// connection of their own with trusted_schema off and triggers and views
// disabled, so nothing their schema holds runs in our process.

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace zv::platform::db {

enum class OpenMode {
    Ui,           // the UI thread's connection to the live library (never creates it)
    WorkerWrite,  // a worker's connection that writes (imports, file commands, staging)
    WorkerRead,   // a worker's connection that only reads (query_only)
    Outside,      // a file from outside: read-only, trusted_schema off, no triggers or views
};

// Receives the text of each statement as prepared (unexpanded: parameters
// stay "?"), and the "-- " comment of each trigger program run.
using StatementTrace = std::function<void(std::string_view sql)>;

// A trace every connection reports to, on top of its own; for the tests that
// look at the SQL of a whole run. Empty to remove.
void SetStatementTrace(StatementTrace trace);

inline constexpr int kDefaultBusyTimeoutMs = 5000;

class Connection {
public:
    // Throws SQLite::Exception when the file cannot be opened or set up.
    Connection(const std::filesystem::path& path, OpenMode mode, const char* vfs = nullptr);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    SQLite::Database& db() { return *db_; }
    sqlite3* handle() const { return db_->getHandle(); }
    const std::filesystem::path& path() const { return path_; }
    OpenMode mode() const { return mode_; }

    // Switches the file to WAL (the worker connections do it when opened; the
    // UI connection once the file proved ours). Throws on failure.
    void enableWal();

    // This connection's own trace (beside the process-wide one).
    void setTrace(StatementTrace trace);

    // Shortens (or lengthens) the busy time-out for the statements run while
    // the returned guard lives; the old time-out comes back with it.
    class BusyTimeoutGuard {
    public:
        BusyTimeoutGuard(Connection& c, int ms);
        ~BusyTimeoutGuard();
        BusyTimeoutGuard(const BusyTimeoutGuard&) = delete;
        BusyTimeoutGuard& operator=(const BusyTimeoutGuard&) = delete;

    private:
        Connection& c_;
        int old_;
    };
    BusyTimeoutGuard busyTimeout(int ms) { return BusyTimeoutGuard(*this, ms); }
    int busyTimeoutMs() const { return busyMs_; }

    // Commits nothing by itself: checkpoints the WAL into the file and
    // truncates it, so a close leaves no -wal behind. False on failure.
    bool checkpointTruncate();

private:
    static int TraceCallback(unsigned type, void* ctx, void* p, void* x);
    std::filesystem::path path_;
    OpenMode mode_;
    std::unique_ptr<SQLite::Database> db_;
    StatementTrace trace_;
    int busyMs_ = kDefaultBusyTimeoutMs;
};

// Opens a connection; nullptr with the reason when it cannot be opened.
std::unique_ptr<Connection> OpenConnection(const std::filesystem::path& path, OpenMode mode,
                                           std::string* error = nullptr, const char* vfs = nullptr);

// Runs fn inside BEGIN IMMEDIATE ... COMMIT; a throw rolls back and passes on.
void InTransaction(SQLite::Database& db, const std::function<void()>& fn);

}  // namespace zv::platform::db
