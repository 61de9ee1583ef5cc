/*
 * Builds a replacement library in a staging file beside the live one, checks and flushes it, and
 * swaps it in by a rename. The Build functions fill the staging file from an outside library, the
 * live one or both, then pass it to FinishStaging; SwapInStaging is the later, separate step that
 * gives it the main name. WriteCompactCopy takes the same road for a copy elsewhere, and
 * CopyJetLibrary turns a Jet file into plain SQLite tables. Conn and Stmt carry the last error
 * code and text along this path, and the named points tell the caller how far the work has come.
 */
#include "database/staging.h"

#include "platform/fs/write_journal.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <unistd.h>

namespace zv {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it has to be called right after the failing call, before another one can change
// it.
std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// Ten characters out of 36 give about 3.7e15 tags. No caller looks whether the name is free; they
// rely on a repeat being this unlikely. The generator is per thread, so it needs no lock.
std::string RandomTag() {
    static thread_local std::mt19937_64 gen{std::random_device{}()};
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string tag;
    for (int i = 0; i < 10; ++i) tag += kDigits[gen() % 36];
    return tag;
}

// Opens the path anew just to flush it, which works because fsync covers the file's data whichever
// descriptor wrote it. The error pointer may be null.
bool SyncPath(const fs::path& p, int flags, std::string* error) {
    const int fd = ::open(p.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = ErrnoText("open for sync");
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    // The text is taken before close, which may change errno.
    if (!ok && error) *error = ErrnoText("fsync");
    ::close(fd);
    return ok;
}

// RemoveInterruptedCopies finds leftovers by these prefixes and kStagingPrefix, so a temporary
// name made with any other prefix would stay on disk after a crash.
const char* const kPreviousTempPrefix = ".zv6-previous-";
const char* const kTempPrefix = ".zv6-tmp-";

}  // namespace

std::string dbpoints::Row(long long n) { return "row " + std::to_string(n); }

bool PosixDbFileOps::SyncFile(const fs::path& file, std::string* error) {
    return SyncPath(file, O_RDWR, error);
}

// A rename is an entry in the folder, so it is the folder that must be flushed to make one
// durable. O_DIRECTORY makes the open fail on anything else.
bool PosixDbFileOps::SyncFolder(const fs::path& folder, std::string* error) {
    return SyncPath(folder, O_RDONLY | O_DIRECTORY, error);
}

// Unlike rename, link fails when the new name exists, so it cannot replace a file by itself.
bool PosixDbFileOps::Link(const fs::path& existing, const fs::path& newName, std::string* error) {
    if (::link(existing.c_str(), newName.c_str()) == 0) return true;
    if (error) *error = ErrnoText("link");
    return false;
}

// An existing target is replaced in one step. Both paths must be on the same file system, which is
// why the temporary names in this code sit beside their targets.
bool PosixDbFileOps::Rename(const fs::path& from, const fs::path& to, std::string* error) {
    if (::rename(from.c_str(), to.c_str()) == 0) return true;
    if (error) *error = ErrnoText("rename");
    return false;
}

// A file that is not there counts as removed, so callers can go through all possible side files
// without looking first.
bool PosixDbFileOps::Remove(const fs::path& file) {
    return ::unlink(file.c_str()) == 0 || errno == ENOENT;
}

fs::path NewStagingPath(const fs::path& mainFile, std::string_view op) {
    return mainFile.parent_path() / (std::string(kStagingPrefix) + std::string(op) + "-" + RandomTag());
}

// For a target named Songs.db the name is .zv6-tmp-, the tag and then -Songs.db; the prefix has to
// come first for the clean-up to recognise it.
fs::path NewTempPathBeside(const fs::path& target) {
    return target.parent_path() / (kTempPrefix + RandomTag() + "-" + target.filename().string());
}

// Deletes by name alone and cannot tell a leftover from a file in use, so no build or copy may be
// running in these folders. Returns how many files went; one that cannot be deleted is passed
// over.
int RemoveInterruptedCopies(const fs::path& mainFile) {
    int removed = 0;
    // Staging files and link names sit beside the main file; the backup's
    // temporary file in the program folder above it.
    for (const fs::path& folder : {mainFile.parent_path(), mainFile.parent_path().parent_path()}) {
        std::error_code ec;
        // The error_code forms keep this from throwing: a folder that cannot be read ends its own
        // loop and the next one is tried.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // A prefix match also takes the side files, since -journal, -wal and -shm are added at
            // the end of the name.
            if (name.rfind(kStagingPrefix, 0) == 0 || name.rfind(kPreviousTempPrefix, 0) == 0 ||
                name.rfind(kTempPrefix, 0) == 0) {
                std::error_code rm;
                if (fs::remove(it->path(), rm)) ++removed;
            }
        }
    }
    return removed;
}

void DiscardStaging(IDbFileOps& ops, const fs::path& staging) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ops.Remove(staging.string() + suffix);
}

// Expects a staging file that is checked and flushed, and a main file with no open connection and
// no content left in its WAL, because the WAL is deleted here. False means the rename failed and
// the staging file is still there for the caller to discard. True can come with a text in error,
// when the folder flush failed after the swap.
bool SwapInStaging(IDbFileOps& ops, const fs::path& staging, const fs::path& mainFile, const DbPointFn& point,
                   std::string* error) {
    const fs::path folder = mainFile.parent_path();
    // The previous generation costs no copy: a second name for the old inode,
    // made under a temporary name and renamed, so ZV6.previous.zv6pro is
    // always a whole file.
    std::error_code ec;
    // Keeping the previous generation is a best effort: a failed link or rename is dropped and the
    // swap goes on. Without a main file there is nothing to keep.
    if (fs::exists(mainFile, ec)) {
        const fs::path temp = folder / (std::string(kPreviousTempPrefix) + RandomTag());
        std::string ignored;
        if (ops.Link(mainFile, temp, &ignored)) {
            if (!ops.Rename(temp, folder / kPreviousLibraryName, &ignored)) ops.Remove(temp);
        }
    }
    if (point) point(dbpoints::kLinked);
    // Journal files of the main name would be applied to the new file.
    ops.Remove(mainFile.string() + "-shm");
    ops.Remove(mainFile.string() + "-wal");
    // Until this line the main name still means the old file, and after it the new one; nobody can
    // open a half-written library under that name.
    if (!ops.Rename(staging, mainFile, error)) return false;
    if (point) point(dbpoints::kRenamed);
    std::string syncError;
    if (!ops.SyncFolder(folder, &syncError)) {
        // The rename happened; only its durability is in doubt.
        if (error) *error = syncError;
    }
    return true;
}

}  // namespace zv

// --- building and copying library files ---------------------------------------

#include "database/file_format.h"
#include "database/legacy_map.h"
#include "platform/legacydb/legacy_table_reader.h"
#include "platform/text_codec.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace zv {

namespace staging_sql {

namespace fs = std::filesystem;

// One connection, closed on every path out.
class Conn {
public:
    Conn() = default;
    Conn(const Conn&) = delete;
    Conn& operator=(const Conn&) = delete;
    ~Conn() { Close(); }
    // Drops an earlier connection first, so one Conn can be reused. SQLITE_OPEN_URI is needed for
    // the file: names SqliteUri makes, and NOMUTEX means one thread at a time may use the
    // connection.
    bool Open(const std::string& uri, int flags) {
        Close();
        try {
            own_ = std::make_unique<SQLite::Database>(uri, flags | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
        } catch (const SQLite::Exception& e) {
            // A failed open must not leave a code of 0, which would read as SQLITE_OK.
            rc_ = e.getExtendedErrorCode() ? e.getExtendedErrorCode() : SQLITE_CANTOPEN;
            error_ = e.what();
            return false;
        }
        db_ = own_->getHandle();
        sqlite3_extended_result_codes(db_, 1);
        return true;
    }
    void Close() {
        own_.reset();
        db_ = nullptr;
    }
    // Valid after a successful Open; before that, or after Close, there is nothing to dereference.
    SQLite::Database& database() { return *own_; }
    sqlite3* db() const { return db_; }
    // Runs statements without results; false keeps the code and message.
    bool Exec(const char* sql) {
        char* msg = nullptr;
        rc_ = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
        if (rc_ != SQLITE_OK) {
            error_ = msg ? msg : sqlite3_errstr(rc_);
            sqlite3_free(msg);
            return false;
        }
        return true;
    }
    // Takes the connection's most recent error, so it must follow the failing call directly. It
    // returns false so that callers can return its result.
    bool Fail() {
        rc_ = sqlite3_extended_errcode(db_);
        error_ = sqlite3_errmsg(db_);
        return false;
    }
    int rc() const { return rc_; }
    const std::string& error() const { return error_; }
    DbFileResult Failed() const { return DbFileResult::Failed(rc_ ? rc_ : SQLITE_ERROR, error_); }

private:
    std::unique_ptr<SQLite::Database> own_;
    sqlite3* db_ = nullptr;
    int rc_ = SQLITE_OK;
    std::string error_;
};

// A prepared statement that reports its errors to its Conn, which therefore has to outlive it. A
// failed prepare leaves it null with the error set, so test it before binding or stepping.
class Stmt {
public:
    Stmt(Conn& c, const std::string& sql) : c_(c) {
        if (sqlite3_prepare_v2(c.db(), sql.c_str(), -1, &st_, nullptr) != SQLITE_OK) {
            c.Fail();
            st_ = nullptr;
        }
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(st_); }
    explicit operator bool() const { return st_ != nullptr; }
    sqlite3_stmt* get() const { return st_; }
    // SQLITE_ROW: true with a row; SQLITE_DONE: false; an error: false with
    // the connection's error set (check ok()).
    bool Step() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        // Remembers whether the rows ended or broke off, since Step returns false for both.
        ok_ = rc == SQLITE_DONE;
        if (!ok_) c_.Fail();
        return false;
    }
    bool ok() const { return ok_; }
    void Reset() {
        // A statement has to be reset before it can be bound again; clearing the bindings keeps a
        // value of one row from reaching the next.
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    std::string Text(int i) const {
        // The text is fetched before its length, because the fetch may convert the value and
        // change the byte count. NULL comes back as an empty string.
        const auto* p = sqlite3_column_text(st_, i);
        return p ? std::string(reinterpret_cast<const char*>(p), sqlite3_column_bytes(st_, i)) : std::string();
    }
    long long Int(int i) const { return sqlite3_column_int64(st_, i); }

private:
    Conn& c_;
    sqlite3_stmt* st_ = nullptr;
    bool ok_ = true;
};

// Identifiers cannot be bound as parameters, so they are quoted and any quote inside is doubled:
// a"b becomes "a""b".
std::string Quoted(const std::string& identifier) {
    std::string q = "\"";
    for (char ch : identifier) {
        if (ch == '"') q += '"';
        q += ch;
    }
    return q + "\"";
}

// Folds ASCII letters alone, as SQLite does when it compares column names; the bytes of other
// UTF-8 characters pass unchanged.
std::string Lower(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

struct Column {
    std::string name;
    bool bytes = false;  // declared BLOB: byte-coded
};

// The columns of a table in definition order; empty when there is no such table.
std::vector<Column> Columns(Conn& c, const std::string& schemaName, const std::string& table) {
    std::vector<Column> cols;
    Stmt st(c, "SELECT name, upper(type) FROM " + Quoted(schemaName) + ".pragma_table_info(?)");
    if (!st) return cols;
    sqlite3_bind_text(st.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    while (st.Step()) cols.push_back({st.Text(0), st.Text(1) == "BLOB"});
    return cols;
}

// True when `table` is a real (not virtual) table of the connection's main schema.
bool IsRealTable(Conn& c, const std::string& table) {
    Stmt st(c, "SELECT type, coalesce(sql, '') FROM sqlite_schema WHERE name = ? COLLATE NOCASE");
    if (!st) return false;
    sqlite3_bind_text(st.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    if (!st.Step()) return false;
    if (st.Text(0) != "table") return false;
    const std::string sql = Lower(st.Text(1));
    // sqlite_schema lists a virtual table with type table as well, so its CREATE text has to tell
    // the two apart.
    return sql.rfind("create virtual", 0) != 0;
}

long long PragmaInt(Conn& c, const char* pragma, bool* ok) {
    Stmt st(c, std::string("PRAGMA ") + pragma);
    if (!st || !st.Step()) {
        if (ok) *ok = false;
        return 0;
    }
    return st.Int(0);
}

// Gives -1 when the count fails, a value no table can have.
long long CountRows(Conn& c, const std::string& table) {
    Stmt st(c, "SELECT count(*) FROM " + Quoted(table));
    return st && st.Step() ? st.Int(0) : -1;
}

bool QuickCheckOk(Conn& c) {
    Stmt st(c, "PRAGMA quick_check");
    if (!st) return false;
    bool ok = true;
    int rows = 0;
    while (st.Step()) {
        ++rows;
        if (st.Text(0) != "ok") ok = false;
    }
    // A sound file gives the single row ok, a damaged one a row for each problem found. No row at
    // all, or a check that broke off, is also a failure.
    return ok && st.ok() && rows > 0;
}

// Our application id and version, as the schema code writes them into a
// fresh file (read back, so this file holds no copy of them).
struct Stamp {
    long long appId = 0;
    long long version = 0;
};

// Makes the whole schema in memory to read two numbers. If that fails both stay 0, and
// CheckOutsideLibrary then refuses a file that has an id or a higher version.
Stamp OurStamp(const LibrarySchema& schema) {
    Conn mem;
    Stamp s;
    if (!mem.Open("file::memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return s;
    if (schema.registerFunctions) schema.registerFunctions(mem.db());
    std::string ignored;
    if (!schema.create || !schema.create(mem.database(), &ignored)) return s;
    s.appId = PragmaInt(mem, "application_id", nullptr);
    s.version = PragmaInt(mem, "user_version", nullptr);
    return s;
}

// An outside file: read-only, its schema untrusted, its triggers and views off.
// Without a journal beside it the file alone is its content, and it is read
// as immutable: a read-only connection to a file whose header says WAL would
// otherwise create the -wal and -shm files beside the chosen file and leave
// them there. A journal beside it holds content (or a transaction to roll
// back), so such a file is read as SQLite reads any other.
bool OpenOutside(Conn& c, const fs::path& path, const LibrarySchema& schema) {
    bool journal = false;
    for (const char* suffix : {"-wal", "-journal"}) {
        std::error_code ec;
        // A lookup that fails counts as a journal found: reading a file as immutable while a
        // journal holds part of its content would give wrong rows.
        journal = journal || fs::exists(path.string() + suffix, ec) || ec;
    }
    if (!c.Open(SqliteUri(path, journal ? "mode=ro" : "mode=ro&immutable=1"), SQLITE_OPEN_READONLY)) return false;
    sqlite3_db_config(c.db(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(c.db(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(c.db(), SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    sqlite3_db_config(c.db(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Waits up to five seconds for another connection's lock before giving up with SQLITE_BUSY.
    sqlite3_busy_timeout(c.db(), 5000);
    if (schema.registerFunctions) schema.registerFunctions(c.db());
    return c.Exec("PRAGMA query_only = 1");
}

// The live library, read on a connection of the worker's own. VACUUM INTO
// counts as a write for query_only, so the copies open it without.
bool OpenLiveReader(Conn& c, const fs::path& path, const LibrarySchema& schema, bool queryOnly = true) {
    // Opened for writing although it is a reader, so that SQLite can handle a WAL or an unfinished
    // journal as usual; query_only is what then stops changes.
    if (!c.Open(SqliteUri(path, ""), SQLITE_OPEN_READWRITE)) return false;
    sqlite3_busy_timeout(c.db(), 5000);
    if (schema.registerFunctions) schema.registerFunctions(c.db());
    return !queryOnly || c.Exec("PRAGMA query_only = 1");
}

// A new staging file: written fast, since a crash only leaves a file to delete;
// it is flushed as a whole once complete.
bool OpenStaging(Conn& c, const fs::path& path, const LibrarySchema& schema, bool create) {
    // Without create the file must exist already, as it does after VACUUM INTO in
    // BuildMergeStaging.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE : 0);
    if (!c.Open(SqliteUri(path, ""), flags)) return false;
    if (schema.registerFunctions) schema.registerFunctions(c.db());
    // With the journal off there is nothing to roll back to. After a failed statement the staging
    // file cannot be repaired and has to be thrown away, which is what Abandon does.
    return c.Exec("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; PRAGMA temp_store = MEMORY");
}

// Copies the rows of `table` from `from` (schema name in the same connection)
// into main's table of that name, by column name. Only main's columns that
// the source has are named; byte-coded columns turn text into 1252 bytes.
// `skipId` leaves `ID` to the destination (new IDs).
struct CopyOptions {
    bool skipId = false;
    // Needs an ID column in the source; otherwise the rows come in rowid order.
    bool orderById = false;
    const DbPointFn* rowPoint = nullptr;
    const DbCopyProgress* progress = nullptr;
    std::string fileColumn;  // the column the progress shows
};

// False means a failure or a cancel, and *cancelled tells which. copied may be null and is set
// after a complete copy alone. There is no transaction here: the caller opens one, or every insert
// would commit by itself.
bool CopyTable(Conn& dst, Conn& src, const std::string& table, const CopyOptions& o, long long* copied,
               bool* cancelled) {
    const std::vector<Column> ours = Columns(dst, "main", table);
    std::set<std::string> theirs;
    for (const Column& c : Columns(src, "main", table)) theirs.insert(Lower(c.name));
    std::vector<Column> cols;
    // Names are matched without regard to case. If ours are ID, Title and File and the source has
    // title, FILE and Extra, then Title and File are copied, Extra is ignored, and ID is left to
    // the destination.
    for (const Column& c : ours) {
        if (o.skipId && Lower(c.name) == "id") continue;
        if (theirs.count(Lower(c.name))) cols.push_back(c);
    }
    // Without a shared column there is nothing to copy, and that is no failure.
    if (cols.empty()) return true;
    std::string names, marks;
    int fileIndex = -1;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        // The same name list serves the SELECT and the INSERT, so result column i belongs to
        // parameter i + 1.
        names += (i ? ", " : "") + Quoted(cols[i].name);
        marks += i ? ", ?" : "?";
        if (!o.fileColumn.empty() && Lower(cols[i].name) == Lower(o.fileColumn)) fileIndex = static_cast<int>(i);
    }
    long long total = 0;
    // The count is an extra pass over the table, so it is made just when someone shows the
    // progress.
    if (o.progress && o.progress->step) total = CountRows(src, table);
    Stmt read(src, "SELECT " + names + " FROM " + Quoted(table) + (o.orderById ? " ORDER BY ID" : " ORDER BY rowid"));
    if (!read) return dst.Fail(), false;
    Stmt write(dst, "INSERT INTO " + Quoted(table) + " (" + names + ") VALUES (" + marks + ")");
    if (!write) return false;
    long long n = 0;
    while (read.Step()) {
        // Asked before each row, so a cancel takes effect within one row. Relaxed order is enough,
        // because the flag guards no other data.
        if (o.progress && o.progress->cancel && o.progress->cancel->load(std::memory_order_relaxed)) {
            *cancelled = true;
            return false;
        }
        for (std::size_t i = 0; i < cols.size(); ++i) {
            const int k = static_cast<int>(i);
            sqlite3_value* v = sqlite3_column_value(read.get(), k);
            // Text alone is converted. A value that is a blob already holds coded bytes, and nulls
            // and numbers pass through as they are.
            if (cols[i].bytes && sqlite3_value_type(v) == SQLITE_TEXT) {
                const std::string text(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                       sqlite3_value_bytes(v));
                const std::string bytes = platform::Utf8ToCp1252(text);
                // SQLITE_TRANSIENT makes SQLite take its own copy, since bytes is gone before the
                // insert runs.
                sqlite3_bind_blob(write.get(), k + 1, bytes.data(), static_cast<int>(bytes.size()),
                                  SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_value(write.get(), k + 1, v);
            }
        }
        write.Step();
        if (!write.ok()) return false;
        write.Reset();
        ++n;
        // Reported after the row is stored, so n starts at 1. The file name comes from the read
        // statement and is valid until its next step.
        if (o.progress && o.progress->step)
            o.progress->step(n, total, fileIndex >= 0 ? read.Text(fileIndex) : std::string());
        if (o.rowPoint && *o.rowPoint) (*o.rowPoint)(dbpoints::Row(n));
    }
    // The loop also ends on a read error, so without this test a broken read would pass for a full
    // copy.
    if (!read.ok()) {
        dst.Fail();
        return false;
    }
    if (copied) *copied = n;
    return true;
}

}  // namespace staging_sql

using namespace staging_sql;

// In a file: URI the characters ?, # and % have a meaning, so all but a few plain ones are written
// as hex: /a b?.db becomes file:/a%20b%3F.db. The query is added unescaped and must be well
// formed.
std::string SqliteUri(const fs::path& path, std::string_view query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // The bytes are unsigned so that ch >> 4 stays within 0 to 15 above 127 too: the UTF-8 letter
    // é gives %C3%A9.
    for (unsigned char ch : path.native()) {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~';
        if (plain) {
            uri += static_cast<char>(ch);
        } else {
            uri += '%';
            uri += kHex[ch >> 4];
            uri += kHex[ch & 15];
        }
    }
    if (!query.empty()) uri += "?" + std::string(query);
    return uri;
}

// Refused is a verdict on the chosen file, Failed an error on our side. The tests on header and
// columns come first because they are quick; the integrity check, which goes through the whole
// file, comes last.
DbFileResult CheckOutsideLibrary(const fs::path& source, const LibrarySchema& schema) {
    Conn src;
    if (!OpenOutside(src, source, schema)) return DbFileResult::Refused(kReasonUnreadable);
    bool ok = true;
    const long long appId = PragmaInt(src, "application_id", &ok);
    const long long version = PragmaInt(src, "user_version", &ok);
    if (!ok) return DbFileResult::Refused(src.rc() == SQLITE_NOTADB ? kReasonForeign : kReasonDamaged);
    const Stamp our = OurStamp(schema);
    // An id of 0 means the file was not stamped; it is let through and judged by its Songs table
    // instead.
    if (appId != 0 && appId != our.appId) return DbFileResult::Refused(kReasonForeign);
    if (version > our.version) return DbFileResult::Refused(kReasonNewer);
    if (!IsRealTable(src, "Songs")) return DbFileResult::Refused(kReasonForeign);
    std::set<std::string> theirs;
    for (const Column& c : Columns(src, "main", "Songs")) theirs.insert(Lower(c.name));
    Conn mem;
    if (!mem.Open("file::memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE))
        return DbFileResult::Failed(mem.rc(), mem.error());
    if (schema.registerFunctions) schema.registerFunctions(mem.db());
    std::string error;
    if (!schema.create || !schema.create(mem.database(), &error)) return DbFileResult::Failed(SQLITE_ERROR, error);
    // Songs must have every column of ours, while extra ones are allowed. The other tables are not
    // asked for, as BuildStagingFromSource copes without them.
    for (const Column& c : Columns(mem, "main", "Songs"))
        if (!theirs.count(Lower(c.name))) return DbFileResult::Refused(kReasonForeign);
    if (!QuickCheckOk(src)) return DbFileResult::Refused(kReasonDamaged);
    return DbFileResult::Ok(CountRows(src, "Songs"));
}

// Opens the file on a connection of its own, so the builder has to commit and close first. A
// negative songs skips the comparison of the count. The schema's check returns a reason, empty
// when it is content.
DbFileResult CheckStaging(const fs::path& staging, const LibrarySchema& schema, long long songs) {
    Conn c;
    if (!c.Open(SqliteUri(staging, ""), SQLITE_OPEN_READWRITE)) return c.Failed();
    if (schema.registerFunctions) schema.registerFunctions(c.db());
    if (!QuickCheckOk(c)) return DbFileResult::Failed(SQLITE_CORRUPT, kReasonDamaged);
    if (schema.check) {
        const std::string why = schema.check(c.database());
        if (!why.empty()) return DbFileResult::Failed(SQLITE_SCHEMA, why);
    }
    if (songs >= 0 && CountRows(c, "Songs") != songs)
        return DbFileResult::Failed(SQLITE_MISMATCH, "the copy holds a different number of songs");
    return DbFileResult::Ok(songs);
}

namespace {

// Steps shared by every staging build once its rows are in: the checks, the
// flush, the points; the staging file is deleted on any failure.
DbFileResult FinishStaging(Conn& st, const fs::path& staging, const LibrarySchema& schema, IDbFileOps& ops,
                           const DbPointFn& point, long long songs) {
    st.Close();
    if (point) point(dbpoints::kFilled);
    DbFileResult checked = CheckStaging(staging, schema, songs);
    if (!checked.ok) {
        DiscardStaging(ops, staging);
        return checked;
    }
    if (point) point(dbpoints::kChecked);
    std::string error;
    // The builds write with synchronous off, so this is the first forced write to disk. It has to
    // come before any swap, or a power cut could leave the main name on a file whose data had not
    // arrived.
    if (!ops.SyncFile(staging, &error)) {
        DiscardStaging(ops, staging);
        return DbFileResult::Failed(SQLITE_IOERR_FSYNC, error);
    }
    if (point) point(dbpoints::kSynced);
    return DbFileResult::Ok(songs);
}

// The connection is closed before its files are deleted. The caller has already made r from the
// connection's error, and it passes through unchanged.
DbFileResult Abandon(Conn& st, const fs::path& staging, IDbFileOps& ops, DbFileResult r) {
    st.Close();
    DiscardStaging(ops, staging);
    return r;
}

// After false the file may exist half made, so the callers abandon it in either case.
bool CreateStagingSchema(Conn& st, const fs::path& staging, const LibrarySchema& schema, std::string* error) {
    if (!OpenStaging(st, staging, schema, true)) {
        *error = st.error();
        return false;
    }
    if (!schema.create || !schema.create(st.database(), error)) return false;
    return true;
}

// Replaces a seeded table of the fresh schema by another file's rows.
bool ReplaceTable(Conn& st, Conn& from, const std::string& table) {
    bool cancelled = false;
    // The seeded rows go first, or they would mix or collide with the copied ones. The default
    // options hold no cancel flag, so a false here is a real failure.
    return st.Exec(("DELETE FROM " + Quoted(table)).c_str()) &&
           CopyTable(st, from, table, CopyOptions{}, nullptr, &cancelled);
}

long long LastSongId(Conn& c) {
    Stmt st(c, "SELECT coalesce(max(ID), 0) FROM Songs");
    return st && st.Step() ? st.Int(0) : 0;
}

// The songs of `src` into the staging file in source ID order (their own IDs,
// or new ones after the last), with Songs' indexes and the search index built
// once after them, not kept row by row. Nothing when done; else the outcome to abandon
// the staging file with (a failure, or the cancel).
std::optional<DbFileResult> CopySongs(Conn& st, Conn& src, bool newIds, const LibrarySchema& schema,
                                      const DbPointFn& point, const DbCopyProgress& progress, long long* copied) {
    // Taken before any row goes in: if the last ID is 120, restoreUpkeep is told 120 and can deal
    // with the rows after it. In a fresh file it is 0.
    const long long afterId = LastSongId(st);
    std::string error;
    // Suspended here and restored after the copy. A failure or cancel in between skips the
    // restoring, as the callers then throw the staging file away.
    if (schema.suspendUpkeep && !schema.suspendUpkeep(st.database(), &error))
        return DbFileResult::Failed(SQLITE_ERROR, error);
    CopyOptions o;
    o.skipId = newIds;
    o.orderById = true;
    // A pointer to the caller's function, which lives longer than the copy; CopyTable also accepts
    // an empty one.
    o.rowPoint = &point;
    o.progress = &progress;
    o.fileColumn = "File";
    bool cancelled = false;
    if (!CopyTable(st, src, "Songs", o, copied, &cancelled)) {
        if (!cancelled) return st.Failed();
        DbFileResult r;
        r.cancelled = true;
        return r;
    }
    if (schema.restoreUpkeep && !schema.restoreUpkeep(st.database(), afterId, &error))
        return DbFileResult::Failed(SQLITE_ERROR, error);
    return std::nullopt;
}

}  // namespace

// The new library takes its songs from the source and fills gaps from the live file. Until the
// source is accepted and open nothing has been staged, so the first returns need no clean-up;
// every later one goes through Abandon or FinishStaging.
DbFileResult BuildStagingFromSource(const fs::path& source, const fs::path& liveFile, const fs::path& staging,
                                    const LibrarySchema& schema, IDbFileOps& ops, const DbPointFn& point,
                                    const DbCopyProgress& progress) {
    DbFileResult accepted = CheckOutsideLibrary(source, schema);
    if (!accepted.ok) return accepted;
    Conn src, live, st;
    if (!OpenOutside(src, source, schema)) return DbFileResult::Refused(kReasonUnreadable);
    std::string error;
    if (!CreateStagingSchema(st, staging, schema, &error))
        return Abandon(st, staging, ops, DbFileResult::Failed(st.rc() ? st.rc() : SQLITE_ERROR, error));
    if (point) point(dbpoints::kStagingCreated);
    if (!st.Exec("BEGIN")) return Abandon(st, staging, ops, st.Failed());
    long long songs = 0;
    // The songs keep their own IDs here, so that the source's Locatori rows copied below still fit
    // them.
    if (auto stop = CopySongs(st, src, false, schema, point, progress, &songs))
        return Abandon(st, staging, ops, *stop);
    bool liveOpen = false;
    for (const char* table : {"Locatori", "SongList", "SAMPLES"}) {
        Conn* from = &src;
        const bool ownRows = std::string(table) == "Locatori";
        if (!IsRealTable(src, table)) {
            // Not in the source: no locators (they belong to the source's
            // songs), and the live list names and sample pads stay.
            if (ownRows) continue;
            // The live file is opened at the first table that needs it and kept for the next. If
            // it cannot be opened, the table keeps the rows of the fresh schema and the build goes
            // on.
            if (!liveOpen && !OpenLiveReader(live, liveFile, schema)) continue;
            liveOpen = true;
            if (!IsRealTable(live, table)) continue;
            from = &live;
        }
        if (!ReplaceTable(st, *from, table)) return Abandon(st, staging, ops, st.Failed());
    }
    if (!st.Exec("COMMIT")) return Abandon(st, staging, ops, st.Failed());
    live.Close();
    src.Close();
    return FinishStaging(st, staging, schema, ops, point, songs);
}

// Makes a library without songs that carries over the live one's SongList and SAMPLES rows. A
// table the live file lacks keeps the seeded rows.
DbFileResult BuildEmptyStaging(const fs::path& liveFile, const fs::path& staging, const LibrarySchema& schema,
                               IDbFileOps& ops, const DbPointFn& point) {
    Conn live, st;
    if (!OpenLiveReader(live, liveFile, schema)) return live.Failed();
    std::string error;
    if (!CreateStagingSchema(st, staging, schema, &error))
        return Abandon(st, staging, ops, DbFileResult::Failed(st.rc() ? st.rc() : SQLITE_ERROR, error));
    if (point) point(dbpoints::kStagingCreated);
    if (!st.Exec("BEGIN")) return Abandon(st, staging, ops, st.Failed());
    for (const char* table : {"SongList", "SAMPLES"}) {
        if (IsRealTable(live, table) && !ReplaceTable(st, live, table)) return Abandon(st, staging, ops, st.Failed());
    }
    // The old songs' IDs stay taken: they name the pictures of their locators.
    long long last = 0;
    {
        // sqlite_sequence remembers the highest ID given out even after its song is deleted. With
        // 500 there and 480 as the highest present, last is 500 and the next song gets 501. Each
        // part falls back to 0, because max of two values is NULL when either is.
        Stmt seq(live, "SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'Songs'), 0), "
                       "coalesce((SELECT max(ID) FROM Songs), 0))");
        if (!seq || !seq.Step()) return Abandon(st, staging, ops, live.Failed());
        last = seq.Int(0);
    }
    // With 0 a fresh file already numbers from 1. Otherwise the entry is deleted and written anew,
    // because the table has no unique key that would turn an insert into a replacement.
    if (last > 0) {
        Stmt del(st, "DELETE FROM sqlite_sequence WHERE name = 'Songs'");
        if (!del) return Abandon(st, staging, ops, st.Failed());
        del.Step();
        Stmt put(st, "INSERT INTO sqlite_sequence (name, seq) VALUES ('Songs', ?)");
        if (!put) return Abandon(st, staging, ops, st.Failed());
        sqlite3_bind_int64(put.get(), 1, last);
        put.Step();
        if (!put.ok()) return Abandon(st, staging, ops, st.Failed());
    }
    if (!st.Exec("COMMIT")) return Abandon(st, staging, ops, st.Failed());
    live.Close();
    return FinishStaging(st, staging, schema, ops, point, 0);
}

// Starts from a full copy of the live library and adds the source's songs under new IDs, so none
// can collide. Songs is the one table merged; the source's lists, samples and locators are not
// read.
DbFileResult BuildMergeStaging(const fs::path& source, const fs::path& liveFile, const fs::path& staging,
                               const LibrarySchema& schema, IDbFileOps& ops, const DbPointFn& point,
                               const DbCopyProgress& progress) {
    DbFileResult accepted = CheckOutsideLibrary(source, schema);
    if (!accepted.ok) return accepted;
    Conn src, live, st;
    if (!OpenOutside(src, source, schema)) return DbFileResult::Refused(kReasonUnreadable);
    if (!OpenLiveReader(live, liveFile, schema, false)) return live.Failed();
    long long before = CountRows(live, "Songs");
    {
        // Writes one consistent state of the live library, WAL content included, into a file that
        // must not exist yet or be empty. The block ends the statement before the connection is
        // closed.
        Stmt vacuum(live, "VACUUM INTO ?");
        if (!vacuum) return live.Failed();
        sqlite3_bind_text(vacuum.get(), 1, staging.c_str(), -1, SQLITE_TRANSIENT);
        vacuum.Step();
        if (!vacuum.ok()) return Abandon(st, staging, ops, live.Failed());
    }
    live.Close();
    if (point) point(dbpoints::kStagingCreated);
    if (!OpenStaging(st, staging, schema, false)) return Abandon(st, staging, ops, st.Failed());
    if (!st.Exec("BEGIN")) return Abandon(st, staging, ops, st.Failed());
    long long added = 0;
    if (auto stop = CopySongs(st, src, true, schema, point, progress, &added)) return Abandon(st, staging, ops, *stop);
    if (!st.Exec("COMMIT")) return Abandon(st, staging, ops, st.Failed());
    src.Close();
    // The check wants the sum, the caller the gain: 200 songs before and 30 added must give 230 in
    // the file, and rows then reports 30.
    DbFileResult r = FinishStaging(st, staging, schema, ops, point, before + added);
    if (r.ok) r.rows = added;
    return r;
}

// Runs the same checks and flush as a staging build, but on a temporary file beside the target.
// The target is not touched before the rename, so a failure up to there leaves an older copy under
// that name as it was.
DbFileResult WriteCompactCopy(const fs::path& liveFile, const fs::path& target, const LibrarySchema& schema,
                              IDbFileOps& ops, const DbPointFn& point) {
    const fs::path temp = NewTempPathBeside(target);
    // The copy is made beside the chosen destination, outside the program
    // folder, where nothing else would find what a kill leaves: its names
    // (and the side files SQLite may give it) are in a journal first.
    platform::fsops::WriteJournal journal;
    for (const char* side : {"", "-journal", "-wal", "-shm"})
        if (!journal.Temp(temp.string() + side)) return DbFileResult::Failed(SQLITE_CANTOPEN, "cannot write the journal");
    Conn live;
    if (!OpenLiveReader(live, liveFile, schema, false)) return live.Failed();
    {
        Stmt vacuum(live, "VACUUM INTO ?");
        if (!vacuum) return live.Failed();
        sqlite3_bind_text(vacuum.get(), 1, temp.c_str(), -1, SQLITE_TRANSIENT);
        vacuum.Step();
        if (!vacuum.ok()) {
            DbFileResult r = live.Failed();
            ops.Remove(temp);
            return r;
        }
    }
    const long long songs = CountRows(live, "Songs");
    live.Close();
    if (point) point(dbpoints::kTempFilled);
    DbFileResult checked = CheckStaging(temp, schema, songs);
    if (!checked.ok) {
        DiscardStaging(ops, temp);
        return checked;
    }
    std::string error;
    if (!ops.SyncFile(temp, &error)) {
        DiscardStaging(ops, temp);
        return DbFileResult::Failed(SQLITE_IOERR_FSYNC, error);
    }
    if (point) point(dbpoints::kTempSynced);
    if (!ops.Rename(temp, target, &error)) {
        DiscardStaging(ops, temp);
        return DbFileResult::Failed(SQLITE_CANTOPEN, error);
    }
    if (point) point(dbpoints::kTempRenamed);
    // The copy is in place by now, so a failed folder flush does not change the result. A bare
    // file name has an empty parent, which stands for the current folder.
    ops.SyncFolder(target.parent_path().empty() ? fs::path(".") : target.parent_path(), &error);
    return DbFileResult::Ok(songs);
}

// --- old Jet libraries ------------------------------------------------------------

namespace {

// What the copying of all the tables shares. It keeps three ways to fail apart: cancelled, the
// reader's text in error, and otherwise the error held by dst. The references must outlive it.
struct JetCopy {
    platform::legacydb::LegacyTableReader& reader;
    Conn& dst;
    const DbCopyProgress& progress;
    bool cancelled = false;
    std::string error;
};

// k counts from 1, as SQLite's parameters do. bytes matters for text alone, which then goes in as
// 1252 bytes; a date is stored as the text the reader gives.
void BindJetValue(sqlite3_stmt* st, int k, const platform::legacydb::LegacyValue& v, bool bytes) {
    using platform::legacydb::LegacyValueKind;
    switch (v.kind) {
    case LegacyValueKind::Null: sqlite3_bind_null(st, k); return;
    // Jet's true is -1; any non-zero flag reads as set.
    case LegacyValueKind::Bool: sqlite3_bind_int64(st, k, v.i ? -1 : 0); return;
    case LegacyValueKind::Integer: sqlite3_bind_int64(st, k, v.i); return;
    case LegacyValueKind::Double: sqlite3_bind_double(st, k, v.d); return;
    case LegacyValueKind::Bytes:
        sqlite3_bind_blob(st, k, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
        return;
    case LegacyValueKind::Text:
        if (bytes) {
            const std::string b = database::UnicodeTo1252Bytes(v.s);
            sqlite3_bind_blob(st, k, b.data(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            return;
        }
        [[fallthrough]];
    case LegacyValueKind::Date:
        sqlite3_bind_text(st, k, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
        return;
    }
}

// One table of the Jet file into the copy, under our name, with the columns
// of ours it has. False on a failure (the copy's error, the reader's, or the
// cancel); *rows counts what went in.
bool CopyJetTable(JetCopy& j, const platform::legacydb::LegacyTableInfo& info, const std::string& table,
                  const std::vector<Column>& ours, long long* rows) {
    // from is the column's place in the reader's row, which may differ from its place in the
    // INSERT, given by the position in cells.
    struct Cell {
        std::string name;
        std::size_t from;
        bool bytes;
    };
    std::vector<Cell> cells;
    for (const Column& c : ours) {
        const int from = platform::legacydb::FindLegacyColumn(info, c.name);
        if (from >= 0) cells.push_back({c.name, static_cast<std::size_t>(from), c.bytes});
    }
    if (cells.empty()) return true;
    std::string names, marks;
    std::size_t fileFrom = SIZE_MAX;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        names += (i ? ", " : "") + Quoted(cells[i].name);
        marks += i ? ", ?" : "?";
        if (Lower(cells[i].name) == "file") fileFrom = cells[i].from;
    }
    // The columns get no types, keys or constraints, so a null or duplicate in the old file cannot
    // stop the copy, and SQLite stores each value in the form it was bound.
    if (!j.dst.Exec(("CREATE TABLE " + Quoted(table) + " (" + names + ")").c_str())) return false;
    Stmt write(j.dst, "INSERT INTO " + Quoted(table) + " (" + names + ") VALUES (" + marks + ")");
    if (!write) return false;
    const bool songs = table == "Songs";
    // Tells a failed insert from a failed read, because the callback returns false in both the
    // insert and the cancel case.
    bool stored = true;
    long long n = 0;
    const bool read = j.reader.readRows(
        info.name,
        [&](const platform::legacydb::LegacyRow& row) {
            if (j.progress.cancel && j.progress.cancel->load(std::memory_order_relaxed)) {
                j.cancelled = true;
                return false;
            }
            static const platform::legacydb::LegacyValue kMissing;
            // A row may be shorter than the column list; the missing places are bound from
            // kMissing, not read past its end.
            for (std::size_t i = 0; i < cells.size(); ++i)
                BindJetValue(write.get(), static_cast<int>(i) + 1,
                             cells[i].from < row.size() ? row[cells[i].from] : kMissing, cells[i].bytes);
            write.Step();
            if (!write.ok()) {
                stored = false;
                return false;
            }
            write.Reset();
            ++n;
            // Progress follows the songs alone, with the row count from the table's description as
            // the total.
            if (songs && j.progress.step)
                j.progress.step(n, info.rowCount, fileFrom < row.size() ? row[fileFrom].asText() : std::string());
            return true;
        },
        &j.error);
    *rows = n;
    // All three are tested, so the outcome does not depend on what readRows returns after the
    // callback has stopped it.
    return read && stored && !j.cancelled;
}

}  // namespace

DbFileResult CopyJetLibrary(platform::legacydb::LegacyTableReader& reader, const fs::path& source,
                            const fs::path& copy, const LibrarySchema& schema, const DbCopyProgress& progress) {
    std::string error;
    // Only the 4.x files had the built-in password.
    if (!reader.open(source.string(), std::string(), &error)) return DbFileResult::Refused(kReasonUnreadable);
    const std::vector<platform::legacydb::LegacyTableInfo> tables = reader.tables();
    if (!platform::legacydb::FindLegacyTable(tables, "Songs")) return DbFileResult::Refused(kReasonForeign);
    // Our columns, as the schema code makes them, say which are byte-coded.
    Conn ours;
    if (!ours.Open("file::memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return ours.Failed();
    if (schema.registerFunctions) schema.registerFunctions(ours.db());
    if (!schema.create || !schema.create(ours.database(), &error)) return DbFileResult::Failed(SQLITE_ERROR, error);

    DbFileResult outcome;
    long long songs = 0;
    {
        Conn dst;
        JetCopy j{reader, dst, progress, false, {}};
        // Once ok is false, the remaining tables and the COMMIT are passed over and the error that
        // caused it is kept.
        bool ok = OpenStaging(dst, copy, schema, true) && dst.Exec("BEGIN");
        for (const char* table : {"Songs", "Locatori", "SongList", "SAMPLES"}) {
            if (!ok) break;
            const auto* info = platform::legacydb::FindLegacyTable(tables, table);
            long long rows = 0;
            // A table the old file lacks is left out of the copy and is no failure; only Songs was
            // required above.
            if (info) ok = CopyJetTable(j, *info, table, Columns(ours, "main", table), &rows);
            if (std::string(table) == "Songs") songs = rows;
        }
        ok = ok && dst.Exec("COMMIT");
        // A cancel is looked at before the reader's text, so a message left by the stopped read
        // does not turn it into a refusal. Without either, the error lies with the copy's own
        // connection.
        if (ok) {
            outcome = DbFileResult::Ok(songs);
        } else if (j.cancelled) {
            outcome.cancelled = true;
        } else if (!j.error.empty()) {
            outcome = DbFileResult::Refused(kReasonUnreadable);
        } else {
            outcome = dst.Failed();
        }
    }
    // The block above has closed the copy by now, so its files can go. Names that do not exist are
    // simply passed over.
    if (!outcome.ok)
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) ::unlink((copy.string() + suffix).c_str());
    return outcome;
}

}  // namespace zv
