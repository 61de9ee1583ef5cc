/*
 * Lets tests run library file commands on real files while checking the order of disk steps and
 * application callbacks. The file operations note each step and pass it on to the POSIX ones
 * unless a failure is injected; the hooks write to a separate list of their own. A small schema
 * takes the place of the full one, and the helpers at the end build a library with it and read
 * files back as strings, so a test can compare contents before and after a command. Both recorders
 * keep plain public state that a test sets before the command and reads after it.
 */
#pragma once
// The library file commands' test back ends: file operations that record
// their order (and can fail one), and file-command hooks that log each call.

#include "core/hook_check.h"
#include "database/file_commands.h"
#include "database/staging.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <functional>
#include <string>
#include <vector>

namespace zv::test {

// Runs the real operations and records "fsync <name>", "fsync folder",
// "link <name>", "rename <from> -> <to>", "remove <name>" (file names only).
// failOn names a recorded verb ("rename", "fsync", "link") whose failOnCount-th
// call (1-based) fails without touching anything.
class RecordingDbFileOps : public IDbFileOps {
public:
    // An entry is written before the real operation runs, so it shows that the step was tried, not
    // that it succeeded.
    std::vector<std::string> log;
    // Matched against the whole verb: "fsync" fails file syncs only, and a folder sync needs
    // "fsync folder". Left empty, it matches no verb and nothing is injected.
    std::string failOn;
    int failOnCount = 1;

    bool SyncFile(const std::filesystem::path& file, std::string* error) override {
        if (Fails("fsync", error)) return false;
        log.push_back("fsync " + Name(file));
        return real_.SyncFile(file, error);
    }
    bool SyncFolder(const std::filesystem::path& folder, std::string* error) override {
        if (Fails("fsync folder", error)) return false;
        log.push_back("fsync folder");
        return real_.SyncFolder(folder, error);
    }
    bool Link(const std::filesystem::path& existing, const std::filesystem::path& newName,
              std::string* error) override {
        if (Fails("link", error)) return false;
        log.push_back("link " + Name(existing));
        return real_.Link(existing, newName, error);
    }
    bool Rename(const std::filesystem::path& from, const std::filesystem::path& to, std::string* error) override {
        if (Fails("rename", error)) return false;
        log.push_back("rename " + Name(from) + " -> " + Name(to));
        return real_.Rename(from, to, error);
    }
    // Takes no part in failure injection. Only a file that exists is logged, so cleaning up
    // something already gone leaves no entry, but the real removal is called either way.
    bool Remove(const std::filesystem::path& file) override {
        std::error_code ec;
        if (std::filesystem::exists(file, ec)) log.push_back("remove " + Name(file));
        return real_.Remove(file);
    }

    // Staging and temporary names carry a random part: "staging" and "tmp" stand for them.
    static std::string Name(const std::filesystem::path& p) {
        // Replacing the random names with fixed words lets a test compare whole log lines:
        // ".zv6-tmp-ab12" becomes "tmp". Each prefix must stand at the very start of the file
        // name.
        const std::string n = p.filename().string();
        if (n.rfind(kStagingPrefix, 0) == 0) return "staging";
        if (n.rfind(".zv6-tmp-", 0) == 0) return "tmp";
        if (n.rfind(".zv6-previous-", 0) == 0) return "previous-tmp";
        return n;
    }

private:
    bool Fails(const std::string& verb, std::string* error) {
        if (verb != failOn) return false;
        // Only calls of the chosen verb are counted, and just one of them fails. With failOn
        // "fsync" and failOnCount 2, the first sync passes, the second fails and the third passes
        // again. The count is not reset when failOn changes.
        if (++seen_ != failOnCount) return false;
        if (error) *error = "injected " + verb + " failure";
        log.push_back("FAILED " + verb);
        return true;
    }
    PosixDbFileOps real_;
    int seen_ = 0;
};

// File-command hooks that log "<Hook>" or "<Hook> <argument>" into one list,
// keep CurrentDbName, and close or reopen the library by the functions given.
struct RecordingFileCommandHooks {
    std::vector<std::string> log;
    std::string dbName = "start.zv6pro";
    std::string savedName;  // what the last SaveViewOptions saved
    // By default closing and reopening succeed without doing anything. Both functions are looked
    // up when the hook is called, so a test may replace them even after Make.
    std::function<bool(std::string*)> close = [](std::string*) { return true; };
    std::function<bool(std::string*)> reopen = [](std::string*) { return true; };

    // The hooks returned point back to this object, directly or through say, so it must outlive
    // them and stay at the same address; a copy of the struct would not receive their entries.
    FileCommandHooks Make() {
        FileCommandHooks h;
        auto say = [this](std::string s) { log.push_back(std::move(s)); };
        // Logged before close runs, so a failed attempt is in the list too; the result and the
        // error text go back to the caller unchanged.
        h.CloseLibrary = [this, say](std::string* e) {
            say("CloseLibrary");
            return close(e);
        };
        h.ReopenLibrary = [this, say](std::string* e) {
            say("ReopenLibrary");
            return reopen(e);
        };
        h.SetLibraryBusy = [say](bool b) { say(std::string("SetLibraryBusy ") + (b ? "true" : "false")); };
        h.LibraryReplaced = [say] { say("LibraryReplaced"); };
        h.MousePause = [say] { say("mousePause"); };
        h.MouseReady = [say] { say("mouseReady"); };
        h.LabelInfoWait = [say](const std::string& t) { say("LabelInfoWait " + t); };
        h.LockDatabaseWindow = [say](bool b) { say(std::string("LockDatabaseWindow ") + (b ? "true" : "false")); };
        h.SetGridVisible = [say](bool b) { say(std::string("GridVisible ") + (b ? "true" : "false")); };
        h.SuspendGridDrawing = [say](bool b) { say(std::string("SuspendGridDrawing ") + (b ? "true" : "false")); };
        h.RefreshList = [say] { say("RefreshList"); };
        h.AddSongListName = [say] { say("AddSongListName"); };
        h.ShowDatabaseStats = [say] { say("ShowDatabaseStats"); };
        h.ClearGridSelection = [say] { say("ClearGridSelection"); };
        h.SetSelectionViewMode = [say](int m) { say("SelectionViewMode " + std::to_string(m)); };
        h.ShowDbName = [say](const std::string& n) { say("LabelDBName " + n); };
        // Reading the name leaves no entry in the log; only setting it does.
        h.CurrentDbName = [this] { return dbName; };
        h.SetCurrentDbName = [this, say](const std::string& n) {
            dbName = n;
            say("CurrentDbName " + n);
        };
        // Copies the name as it is at this moment, which shows whether the new name was set before
        // or after the options were saved.
        h.SaveViewOptions = [this, say] {
            savedName = dbName;
            say("DBSalvaOpzioni");
        };
        HookCheck check;
        h.Check(check);
        return h;
    }

    // Compares whole entries, argument included: "CurrentDbName" alone does not find
    // "CurrentDbName a.zv6pro". For order or repeats, look at log itself.
    bool Logged(const std::string& entry) const {
        for (const auto& l : log)
            if (l == entry) return true;
        return false;
    }
};

// A stand-in for the library schema: the four tables with a byte-coded
// column, the autoincrement key and a header stamp; the check compares the
// objects with what create makes.
inline constexpr const char* kStandInSchemaSql =
    "CREATE TABLE Songs (ID INTEGER PRIMARY KEY AUTOINCREMENT, Songlist INTEGER DEFAULT 0, Title TEXT DEFAULT '', "
    "File TEXT DEFAULT '', Ordine REAL DEFAULT 0, Locators INTEGER DEFAULT 0, TrackVol BLOB DEFAULT x'FFFF');"
    "CREATE TABLE Locatori (ID_Song INTEGER, Loc1 INTEGER DEFAULT 0);"
    "CREATE TABLE SongList (Nome TEXT, ID INTEGER PRIMARY KEY, OPZIONI BLOB DEFAULT x'FFFFFF');"
    "CREATE TABLE SAMPLES (Bank INTEGER, Chan INTEGER, Vol INTEGER, Perc TEXT DEFAULT '');"
    "CREATE INDEX SongsTitle ON Songs (Title);"
    "PRAGMA application_id = 1515599440; PRAGMA user_version = 1;";

inline std::string StandInSchemaObjects(SQLite::Database& db) {
    std::string all;
    // Only kind and name enter the text, such as "table Songs;", sorted so that creation order
    // does not matter. SQLite's own objects are left out, among them the sqlite_sequence table
    // that AUTOINCREMENT brings.
    SQLite::Statement q(db, "SELECT type || ' ' || name FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%' ORDER BY 1");
    while (q.executeStep()) all += q.getColumn(0).getString() + ";";
    return all;
}

inline LibrarySchema StandInLibrarySchema() {
    LibrarySchema s;
    // Turns a thrown SQLite error into false plus a message; error is written without a null test,
    // so callers must pass a string. Besides the tables it adds two song lists and two SAMPLES
    // rows, so a new library is not quite empty.
    s.create = [](SQLite::Database& db, std::string* error) {
        try {
            db.exec(kStandInSchemaSql);
            db.exec("INSERT INTO SongList (Nome, ID) VALUES ('Song list 1', 1), ('Song list 2', 2);"
                    "INSERT INTO SAMPLES VALUES (0, 0, 100, ''), (0, 1, 100, '')");
            return true;
        } catch (const std::exception& e) {
            *error = e.what();
            return false;
        }
    };
    // Builds a fresh reference in memory on each call and returns an empty string for a match. The
    // header stamp is not part of this comparison.
    s.check = [](SQLite::Database& db) -> std::string {
        SQLite::Database ref(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        ref.exec(kStandInSchemaSql);
        return StandInSchemaObjects(db) == StandInSchemaObjects(ref) ? "" : "not a database of this program";
    };
    s.registerFunctions = [](sqlite3*) {};
    return s;
}

// Every table's rows with their types and bytes, in key order.
inline std::string LibraryContentHash(const std::filesystem::path& file) {
    // Opened read-only, so a missing file throws instead of being created. The result is the full
    // dump rather than a digest.
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    std::string all;
    for (const char* q : {"SELECT * FROM Songs ORDER BY ID", "SELECT * FROM Locatori ORDER BY rowid",
                          "SELECT * FROM SongList ORDER BY ID", "SELECT * FROM SAMPLES ORDER BY rowid"}) {
        SQLite::Statement st(db, q);
        while (st.executeStep()) {
            for (int i = 0; i < st.getColumnCount(); ++i) {
                const SQLite::Column c = st.getColumn(i);
                // The pointer is null for NULL and for empty values, hence the test below. The
                // length is passed explicitly because TrackVol starts with a 00 byte, which would
                // end a plain C string.
                const char* bytes = static_cast<const char*>(c.getBlob());
                all += std::to_string(c.getType()) + ":" + (bytes ? std::string(bytes, c.getBytes()) : std::string()) + "|";
            }
            all += "\n";
        }
        // Marks the end of each table, so a row cannot count as belonging to the next one.
        all += "#\n";
    }
    return all;
}

inline std::string FileBytes(const std::filesystem::path& p) {
    // A file that cannot be opened reads as an empty string, the same as an empty file.
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A library file of the stand-in schema with `songs` rows (list = ID % 40 + 1,
// File "/m/<ID>.mid", TrackVol 00 <ID % 256>) and a locator row for song 1.
inline void MakeStandInLibrary(const std::filesystem::path& file, int songs, long long firstId = 1, long long appId = 1515599440) {
    // The file must be new or empty: on an existing library the CREATE TABLE statements fail and
    // the error is thrown below.
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    std::string error;
    if (!StandInLibrarySchema().create(db, &error)) throw std::runtime_error(error);
    // Overwrites the stamp set by the schema, so a caller can make a file that carries another
    // application id.
    db.exec("PRAGMA application_id = " + std::to_string(appId));
    // One transaction spares a commit per row, and an exception before commit rolls the rows back;
    // the tables and the stamp are already written by then.
    SQLite::Transaction t(db);
    SQLite::Statement ins(db, "INSERT INTO Songs (ID, Songlist, Title, File, Ordine, Locators, TrackVol) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?)");
    // For example, ID 300 gets list 21 (300 % 40 + 1), Ordine 150 and TrackVol 00 2C, since 300 %
    // 256 is 44.
    for (long long id = firstId; id < firstId + songs; ++id) {
        const unsigned char vol[2] = {0, static_cast<unsigned char>(id % 256)};
        ins.bind(1, static_cast<int64_t>(id));
        ins.bind(2, static_cast<int>(id % 40 + 1));
        ins.bind(3, "Song " + std::to_string(id));
        ins.bind(4, "/m/" + std::to_string(id) + ".mid");
        ins.bind(5, static_cast<double>(id) / 2);
        // Only the first song is flagged, to agree with the single Locatori row added after the
        // loop; both follow firstId, not the number 1.
        ins.bind(6, id == firstId ? 1 : 0);
        ins.bind(7, vol, 2);
        ins.exec();
        // A statement that has been run must be reset before SQLite accepts new bindings for the
        // next row.
        ins.reset();
    }
    db.exec("INSERT INTO Locatori VALUES (" + std::to_string(firstId) + ", 500)");
    t.commit();
}

}  // namespace zv::test
