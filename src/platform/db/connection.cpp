#include "platform/db/connection.h"

#include "platform/db/text_fold.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <mutex>

namespace zv::platform::db {

namespace {

struct ProcessTrace {
    std::mutex m;
    StatementTrace fn;
};

ProcessTrace& GlobalTrace() {
    static ProcessTrace t;
    return t;
}

void Check(sqlite3* h, int rc, const char* what) {
    if (rc != SQLITE_OK) throw SQLite::Exception(std::string(what) + ": " + sqlite3_errstr(rc), rc);
    (void)h;
}

void DbConfig(sqlite3* h, int op, int value) {
    int out = 0;
    Check(h, sqlite3_db_config(h, op, value, &out), "db_config");
}

}  // namespace

void SetStatementTrace(StatementTrace trace) {
    auto& g = GlobalTrace();
    std::lock_guard lock(g.m);
    g.fn = std::move(trace);
}

int Connection::TraceCallback(unsigned type, void* ctx, void* p, void* x) {
    if (type != SQLITE_TRACE_STMT) return 0;
    auto* self = static_cast<Connection*>(ctx);
    // x is the unexpanded text of the statement, or the "-- ..." comment
    // that opens a trigger's program.
    const char* text = static_cast<const char*>(x);
    std::string_view sql;
    if (text && text[0] == '-' && text[1] == '-') {
        sql = text;
    } else {
        const char* s = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
        sql = s ? s : (text ? text : "");
    }
    if (self->trace_) self->trace_(sql);
    auto& g = GlobalTrace();
    std::lock_guard lock(g.m);
    if (g.fn) g.fn(sql);
    return 0;
}

Connection::Connection(const std::filesystem::path& path, OpenMode mode, const char* vfs)
    : path_(path), mode_(mode) {
    int flags = SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX;
    if (mode == OpenMode::Outside) {
        flags |= SQLITE_OPEN_READONLY;
    } else if (mode == OpenMode::WorkerRead || mode == OpenMode::Ui) {
        // The live library is made by our schema code only, never by an open
        // (a reader still needs write access for the WAL's -shm).
        flags |= SQLITE_OPEN_READWRITE;
    } else {
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    }
    // The native bytes of the path: a name that is not UTF-8 still opens.
    db_ = std::make_unique<SQLite::Database>(path.native().c_str(), flags, 0, vfs);
    sqlite3* h = db_->getHandle();
    Check(h, sqlite3_extended_result_codes(h, 1), "result codes");
    Check(h, RegisterTextFold(h), "text folds");
    DbConfig(h, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0);
    DbConfig(h, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0);
    DbConfig(h, SQLITE_DBCONFIG_DEFENSIVE, 1);
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, &Connection::TraceCallback, this);
    if (mode == OpenMode::Outside) {
        DbConfig(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0);
        DbConfig(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0);
        DbConfig(h, SQLITE_DBCONFIG_ENABLE_VIEW, 0);
    } else {
        // The search index's triggers write through our functions and FTS5.
        DbConfig(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 1);
    }
    sqlite3_busy_timeout(h, busyMs_);
    db_->exec("PRAGMA cell_size_check=ON");
    db_->exec("PRAGMA temp_store=MEMORY");
    // The grid's counts and its sorts by a column without an index read every
    // row of the library: mapped pages spare a system call and a copy each.
    if (mode == OpenMode::Ui || mode == OpenMode::WorkerRead) db_->exec("PRAGMA mmap_size=1073741824");
    // A write touches one page of each of Songs' twenty-odd indexes, spread
    // over the whole file: with the default 2 MB cache a long import or copy
    // spills and reads back pages all the time. The cache grows only as used.
    if (mode == OpenMode::Ui || mode == OpenMode::WorkerWrite) db_->exec("PRAGMA cache_size=-65536");
    if (mode != OpenMode::Outside) db_->exec("PRAGMA synchronous=FULL");
    // The live library goes to WAL only once its schema check passed
    // (enableWal): switching journal modes writes the file's header.
    if (mode == OpenMode::WorkerWrite || mode == OpenMode::WorkerRead) enableWal();
    if (mode == OpenMode::WorkerRead || mode == OpenMode::Outside) db_->exec("PRAGMA query_only=ON");
}

Connection::~Connection() {
    if (db_) sqlite3_trace_v2(db_->getHandle(), 0, nullptr, nullptr);
}

void Connection::enableWal() { db_->exec("PRAGMA journal_mode=WAL"); }

void Connection::setTrace(StatementTrace trace) { trace_ = std::move(trace); }

Connection::BusyTimeoutGuard::BusyTimeoutGuard(Connection& c, int ms) : c_(c), old_(c.busyMs_) {
    c_.busyMs_ = ms;
    sqlite3_busy_timeout(c_.handle(), ms);
}

Connection::BusyTimeoutGuard::~BusyTimeoutGuard() {
    c_.busyMs_ = old_;
    sqlite3_busy_timeout(c_.handle(), old_);
}

bool Connection::checkpointTruncate() {
    int log = 0, done = 0;
    return sqlite3_wal_checkpoint_v2(handle(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &done) == SQLITE_OK;
}

std::unique_ptr<Connection> OpenConnection(const std::filesystem::path& path, OpenMode mode,
                                           std::string* error, const char* vfs) {
    try {
        return std::make_unique<Connection>(path, mode, vfs);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

void InTransaction(SQLite::Database& db, const std::function<void()>& fn) {
    db.exec("BEGIN IMMEDIATE");
    try {
        fn();
        db.exec("COMMIT");
    } catch (...) {
        try {
            db.exec("ROLLBACK");
        } catch (...) {
        }
        throw;
    }
}

}  // namespace zv::platform::db
