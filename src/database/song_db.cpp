/*
 * Creates, opens and writes the SQLite song library, and clears what interrupted work left behind.
 * OpenLibraryAtStartup cleans up and, in an empty folder, builds a new library; BindDatabase opens
 * the UI connection through SongDb::bind. While bound, write runs transactions on that connection
 * and openWorker opens separate ones to the same file. The busy flag is what makes write refuse.
 */
#include "database/song_db.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/schema.h"
#include "database/staging.h"
#include "database/statements.h"
#include "platform/db/connection.h"
#include "platform/fs/write_journal.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <random>
#include <system_error>

namespace zv {

namespace fs = std::filesystem;
using platform::db::Connection;
using platform::db::OpenMode;

SongDb::SongDb() = default;

SongDb::~SongDb() { close(); }

bool SongDb::bind(const fs::path& file, std::string* reason) {
    // The old library is closed before the new file is checked, so a failed bind leaves the object
    // unbound, not on the old file.
    close();
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        if (reason) *reason = kReasonUnreadable;
        return false;
    }
    std::string error;
    auto c = platform::db::OpenConnection(file, OpenMode::Ui, &error);
    if (!c) {
        if (reason) *reason = kReasonUnreadable;
        return false;
    }
    // Attached before the schema upgrade, so that the upgrade's statements can be traced as well.
    if (trace_) c->setTrace(trace_);
    // A library of one of our older versions gains what the current one adds.
    const SchemaCheck check = UpgradeSchema(c->db());
    if (!check.ok) {
        if (reason) *reason = check.reason;
        return false;
    }
    try {
        // Selections of the grid and the batch tools: integers only.
        c->enableWal();
        c->db().exec(SongDbStatements::kCreateSelection);
    } catch (const std::exception&) {
        if (reason) *reason = kReasonUnreadable;
        return false;
    }
    // The members change only after every step has succeeded. On the earlier returns c closes its
    // connection and ui_ and file_ stay empty.
    ui_ = std::move(c);
    file_ = file;
    return true;
}

Connection& SongDb::ui() {
    if (!ui_) throw SQLite::Exception("the song library is not open", -1);
    return *ui_;
}

void SongDb::close() {
    // The destructor and bind call close whatever the state, so being unbound already is no error.
    if (!ui_) return;
    ui_->checkpointTruncate();
    ui_.reset();
    file_.clear();
}

std::unique_ptr<Connection> SongDb::openWorker(bool write, std::string* error) const {
    // file_ is set and cleared together with ui_, so an empty path means that nothing is bound.
    if (file_.empty()) {
        if (error) *error = "the song library is not open";
        return nullptr;
    }
    auto c = platform::db::OpenConnection(file_, write ? OpenMode::WorkerWrite : OpenMode::WorkerRead, error);
    if (c && trace_) c->setTrace(trace_);
    return c;
}

DbResult SongDb::write(const std::function<void(SQLite::Database&)>& fn, std::string* error) {
    // Busy is tested before the connection, so it is also the answer while unbound, and error is
    // left untouched then.
    if (busy()) return DbResult::Busy;
    if (!ui_) {
        if (error) *error = "the song library is not open";
        return DbResult::Failed;
    }
    try {
        SQLite::Database& db = ui_->db();
        // fn reports failure by throwing. Only exceptions derived from std::exception become
        // Failed; others pass on to the caller.
        platform::db::InTransaction(db, [&] { fn(db); });
        return DbResult::Ok;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return DbResult::Failed;
    }
}

void SongDb::addReplacedHook(std::string name, std::function<void()> fn) {
    replacedHooks_.push_back({std::move(name), std::move(fn)});
}

std::vector<std::string> SongDb::replacedHookNames() const {
    std::vector<std::string> names;
    for (const auto& h : replacedHooks_) names.push_back(h.name);
    return names;
}

void SongDb::runReplacedHooks() {
    // A hook must not call addReplacedHook: growing the vector would invalidate this loop's
    // iterators. An empty function is skipped because calling it would throw.
    for (const auto& h : replacedHooks_)
        if (h.fn) h.fn();
}

void SongDb::setStatementTrace(platform::db::StatementTrace trace) {
    trace_ = std::move(trace);
    if (ui_) ui_->setTrace(trace_);
}

// --- the library file --------------------------------------------------------------

fs::path percDATABASE(App& app) {
    const fs::path file = app.core.paths.ProgramFolder / kDatabaseFolderName / kLibraryFileName;
    std::error_code ec;
    if (!fs::exists(file, ec) && !app.db.LibraryMissingShown) {
        // Set before the box is shown, so a call made while it is open does not bring up a second
        // one.
        app.db.LibraryMissingShown = true;
        ShowMessage(app.core.services, "", "Database not found please resinstall zavora.", MsgIcon::None);
    }
    return file;
}

std::array<std::string, 40> DefaultSongListNames(const LanguageState& lang) {
    constexpr int kSongListNameSlot = 950;
    std::string pattern = Ui(lang, kSongListNameSlot);
    // The replace below relies on the marker: with find giving npos it would throw
    // std::out_of_range.
    if (pattern.find("%1") == std::string::npos) pattern = "Song list %1";
    std::array<std::string, 40> names;
    for (int n = 1; n <= 40; ++n) {
        std::string name = pattern;
        name.replace(name.find("%1"), 2, std::to_string(n));
        names[static_cast<size_t>(n - 1)] = n == 10 ? std::string("Song list TEMP") : name;
    }
    return names;
}

bool SyncPath(const fs::path& p) {
    // A read-only descriptor is enough for fsync, and it is the only kind a folder can be opened
    // with.
    const int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

namespace {

std::string RandomSuffix() {
    std::random_device rd;
    static const char* kDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s;
    for (int i = 0; i < 10; ++i) s.push_back(kDigits[rd() % 36]);
    return s;
}

// SQLite keeps its write-ahead log, shared memory and rollback journal beside the database under
// these suffixes; the empty suffix stands for the database itself. A missing file is no error for
// fs::remove, and other failures are dropped with ec.
void RemoveWithCompanions(const fs::path& p) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(fs::path(p.native() + suffix), ec);
}

}  // namespace

bool CreateEmptyLibrary(const fs::path& target, const std::array<std::string, 40>& listNames, std::string* error) {
    const fs::path folder = target.parent_path();
    // Staged in the target's own folder, so the rename stays within one directory and needs no
    // copy between file systems.
    const fs::path staging = folder / (std::string(kStagingPrefix) + "create-" + RandomSuffix());
    try {
        {
            // The inner block closes this connection before the file is flushed and renamed.
            Connection c(staging, OpenMode::WorkerWrite);
            CreateSchema(c.db());
            platform::db::InTransaction(c.db(), [&] { FillDefaultRows(c.db(), listNames); });
            // The rename moves the main file alone, so pages still in the write-ahead log would be
            // left behind. A failed checkpoint therefore ends the creation.
            if (!c.checkpointTruncate()) throw SQLite::Exception("checkpoint failed", -1);
        }
        // The content must reach the disk before the rename, or a power cut could leave the final
        // name on an incomplete file.
        if (!SyncPath(staging)) throw SQLite::Exception("cannot flush the new library", -1);
        std::error_code ec;
        // A file that appeared meanwhile is never replaced by an empty one.
        if (fs::exists(target, ec)) throw SQLite::Exception("the library file exists", -1);
        fs::rename(staging, target, ec);
        if (ec) throw SQLite::Exception(ec.message(), -1);
        // Makes the rename itself durable. The result is not checked, since the library is already
        // in place.
        SyncPath(folder);
        // The staging file has its final name by now, so only companions can still be found here.
        RemoveWithCompanions(staging);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        RemoveWithCompanions(staging);
        return false;
    }
}

JournalCleanupSummary CleanWriteJournals(const fs::path& programFolder) {
    // A copy placed by an import goes unless the library it was placed for
    // holds its row. A library that cannot be read keeps its copies.
    std::map<std::string, std::unique_ptr<platform::db::Connection>> libraries;
    // Answers true or false when the library could be queried, and nullopt when it could not be
    // opened or the query threw, so an unreadable library is not mistaken for one that lacks the
    // row. The map keeps connections open until the function returns, for further questions about
    // the same library.
    const platform::fsops::RowLookup rowThere = [&libraries](const std::string& library,
                                                             const std::string& rowFile) -> std::optional<bool> {
        auto it = libraries.find(library);
        if (it == libraries.end()) {
            std::error_code ec;
            std::unique_ptr<platform::db::Connection> c;
            if (fs::is_regular_file(library, ec))
                c = platform::db::OpenConnection(library, platform::db::OpenMode::WorkerRead);
            // A null connection is stored as well, so a library that failed to open is not tried
            // again for the next row.
            it = libraries.emplace(library, std::move(c)).first;
        }
        if (!it->second) return std::nullopt;
        try {
            SQLite::Statement q(it->second->db(), "SELECT 1 FROM Songs WHERE File = ? LIMIT 1");
            q.bind(1, rowFile);
            return q.executeStep();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const fs::path journals = programFolder / platform::fsops::kJournalFolderName;
    const platform::fsops::JournalCleanup c = platform::fsops::CleanJournals(journals, rowThere);
    std::error_code ec;
    fs::create_directories(journals, ec);
    // The folder is set after the cleanup and becomes an empty path when it could not be created.
    platform::fsops::SetJournalFolder(ec ? fs::path() : journals);
    return {c.removed, c.kept};
}

bool OpenLibraryAtStartup(App& app) {
    const fs::path folder = app.core.paths.ProgramFolder / kDatabaseFolderName;
    const fs::path file = folder / kLibraryFileName;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // What a kill left of the writes in progress (their journals), then of a
    // command that replaced or copied the library.
    CleanWriteJournals(app.core.paths.ProgramFolder);
    // Must come before the emptiness test below: a leftover staging file would make the folder
    // count as filled and prevent the creation.
    RemoveInterruptedCopies(file);
    if (fs::exists(file, ec)) return true;
    // A folder that holds other files but no library is left alone. If it cannot be read, ec is
    // set and the result is false too.
    if (!fs::is_empty(folder, ec) || ec) return false;
    return CreateEmptyLibrary(file, DefaultSongListNames(app.core.lang));
}

bool BindDatabase(App& app, const fs::path& file) {
    std::string reason;
    if (app.db.songDb.bind(file, &reason)) return true;
    ShowMessage(app.core.services, Ui(app.core.lang, 123), "Not supported file -" + file.string() + "\r\n" + reason,
                MsgIcon::Critical);
    return false;
}

}  // namespace zv
