#include "database/schema.h"

#include "platform/db/connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <map>
#include <set>
#include <string>
#include <mutex>
#include <tuple>
#include <vector>

namespace zv {

const std::array<std::string_view, kSongsColumnCount> kSongsColumns = {
    "ID",       "Songlist", "Title",    "Interpreter", "Author",   "File",     "Type",     "Karaoke",
    "Tempo",    "ChOff",    "TempoP",   "Transpose",   "Volume",   "Media",    "TextFile", "Ordine",
    "Extra1",   "Extra2",   "Locators", "Extra3",      "VolEx1",   "VolEx2",   "DrumEx1",  "TrackVol",
    "TrackOut", "TrackPan", "TrackRev", "TrackCho",    "TrackKey", "TrackTim", "TrackCut", "TrackAtk",
    "TrackRel", "TrackDec", "TrackMod", "TrackMDL",    "TrackMFQ", "TrackPCG", "TrackBANK", "DrumEdit"};

const std::array<std::string_view, kLocatoriColumnCount> kLocatoriColumns = {
    "ID_Song", "Loc1",  "Loc2",  "Loc3",  "Loc4",  "Loc5",  "Loc6",     "Loc7",
    "Loc8",    "Loc9",  "Loc10", "Name1", "Name2", "Name3", "Name4",    "Name5",
    "Name6",   "Name7", "Name8", "Name9", "Name10", "StartLoc", "EndLoc", "LocStruct"};

const std::array<ByteColumn, 18> kByteColumns = {{
    {"DrumEx1", 32},  {"TrackVol", 16}, {"TrackOut", 16}, {"TrackPan", 16}, {"TrackRev", 16},
    {"TrackCho", 16}, {"TrackKey", 16}, {"TrackTim", 16}, {"TrackCut", 16}, {"TrackAtk", 16},
    {"TrackRel", 16}, {"TrackDec", 16}, {"TrackMod", 16}, {"TrackMDL", 16}, {"TrackMFQ", 16},
    {"TrackPCG", 16}, {"TrackBANK", 32}, {"DrumEdit", 32},
}};

namespace {

#define ZV_FF16 "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"
#define ZV_FF32 ZV_FF16 ZV_FF16

// The statements that make the schema, in order, each with the version that
// brought it. Their text is what sqlite_schema keeps, and so what the check
// compares: a statement is never changed, only added with a new version, and
// an older library gains exactly the statements above its version. A fill
// (an INSERT ... SELECT) makes no object: it brings an older library's rows
// into what its version adds, and finds nothing on a new library.
struct SchemaStatement {
    int since;
    const char* sql;
};

const SchemaStatement kCreate[] = {
    {1, "CREATE TABLE Songs ("
    "ID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "Songlist INTEGER DEFAULT 0, "
    "Title TEXT DEFAULT '' COLLATE ZVFOLD, "
    "Interpreter TEXT DEFAULT '' COLLATE ZVFOLD, "
    "Author TEXT DEFAULT '' COLLATE ZVFOLD, "
    "File TEXT DEFAULT '' COLLATE ZVCASE, "
    "Type TEXT DEFAULT '' COLLATE ZVFOLD, "
    "Karaoke TEXT DEFAULT 'N' COLLATE ZVFOLD, "
    "Tempo INTEGER, "
    "ChOff TEXT DEFAULT '', "
    "TempoP INTEGER, "
    "Transpose INTEGER DEFAULT 0, "
    "Volume INTEGER DEFAULT 100, "
    "Media TEXT DEFAULT '' COLLATE ZVCASE, "
    "TextFile TEXT DEFAULT '' COLLATE ZVCASE, "
    "Ordine REAL DEFAULT 0, "
    "Extra1 BLOB DEFAULT x'FFFFFFFF', "
    "Extra2 INTEGER DEFAULT 0, "
    "Locators INTEGER DEFAULT 0, "
    "Extra3, "
    "VolEx1, "
    "VolEx2, "
    "DrumEx1 BLOB DEFAULT x'" ZV_FF32 "', "
    "TrackVol BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackOut BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackPan BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackRev BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackCho BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackKey BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackTim BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackCut BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackAtk BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackRel BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackDec BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackMod BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackMDL BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackMFQ BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackPCG BLOB DEFAULT x'" ZV_FF16 "', "
    "TrackBANK BLOB DEFAULT x'" ZV_FF32 "', "
    "DrumEdit BLOB DEFAULT x'" ZV_FF32 "')"},

    {1, "CREATE TABLE Locatori ("
    "ID_Song INTEGER, "
    "Loc1 INTEGER DEFAULT 0, Loc2 INTEGER DEFAULT 0, Loc3 INTEGER DEFAULT 0, Loc4 INTEGER DEFAULT 0, "
    "Loc5 INTEGER DEFAULT 0, Loc6 INTEGER DEFAULT 0, Loc7 INTEGER DEFAULT 0, Loc8 INTEGER DEFAULT 0, "
    "Loc9 INTEGER DEFAULT 0, Loc10 INTEGER DEFAULT 0, "
    "Name1 TEXT DEFAULT '', Name2 TEXT DEFAULT '', Name3 TEXT DEFAULT '', Name4 TEXT DEFAULT '', "
    "Name5 TEXT DEFAULT '', Name6 TEXT DEFAULT '', Name7 TEXT DEFAULT '', Name8 TEXT DEFAULT '', "
    "Name9 TEXT DEFAULT '', Name10 TEXT DEFAULT '', "
    "StartLoc INTEGER DEFAULT 0, EndLoc INTEGER DEFAULT 0, "
    "LocStruct TEXT)"},
    // Not unique: the batch copy inserts a row and then changes its ID_Song.
    {1, "CREATE INDEX Locatori_ID_Song ON Locatori(ID_Song)"},

    {1, "CREATE TABLE SongList (Nome TEXT COLLATE ZVFOLD, ID INTEGER PRIMARY KEY, OPZIONI BLOB DEFAULT x'FFFFFF')"},

    {1, "CREATE TABLE SAMPLES (Bank INTEGER, Chan INTEGER, Vol INTEGER, Perc TEXT DEFAULT '')"},
    {1, "CREATE UNIQUE INDEX SAMPLES_Bank_Chan ON SAMPLES(Bank, Chan)"},

    // The database window's sorts.
    {1, "CREATE INDEX Songs_Title ON Songs(Title)"},
    {1, "CREATE INDEX Songs_Interpreter_Title ON Songs(Interpreter, Title)"},
    {1, "CREATE INDEX Songs_Author_Title ON Songs(Author, Title)"},
    {1, "CREATE INDEX Songs_File ON Songs(File)"},
    {1, "CREATE INDEX Songs_Type_Title ON Songs(Type, Title)"},
    {1, "CREATE INDEX Songs_Tempo_Title ON Songs(Tempo, Title)"},
    // The sorts that read every row of the table without them (each index
    // ends in ID, as the grid's ties do), and the karaoke count of the
    // statistics.
    {2, "CREATE INDEX Songs_Karaoke ON Songs(Karaoke)"},
    {2, "CREATE INDEX Songs_TempoP ON Songs(TempoP)"},
    {2, "CREATE INDEX Songs_Transpose ON Songs(Transpose)"},
    {2, "CREATE INDEX Songs_Volume ON Songs(Volume)"},
    // The song lists' sort kinds.
    {1, "CREATE INDEX Songs_List_Ordine ON Songs(Songlist, Ordine)"},
    {1, "CREATE INDEX Songs_List ON Songs(Songlist)"},
    {1, "CREATE INDEX Songs_List_Title ON Songs(Songlist, Title)"},
    {1, "CREATE INDEX Songs_List_Interpreter ON Songs(Songlist, Interpreter)"},
    {1, "CREATE INDEX Songs_List_Author ON Songs(Songlist, Author)"},
    {1, "CREATE INDEX Songs_List_Type ON Songs(Songlist, Type)"},
    {1, "CREATE INDEX Songs_List_Type_Title ON Songs(Songlist, Type, Title)"},
    {1, "CREATE INDEX Songs_List_Type_Interpreter ON Songs(Songlist, Type, Interpreter)"},
    {1, "CREATE INDEX Songs_List_Type_Author ON Songs(Songlist, Type, Author)"},
    {1, "CREATE INDEX Songs_List_Interpreter_Title ON Songs(Songlist, Interpreter, Title)"},
    {1, "CREATE INDEX Songs_List_Author_Title ON Songs(Songlist, Author, Title)"},
    {1, "CREATE INDEX Songs_List_Tempo_Title ON Songs(Songlist, Tempo, Title)"},

    // The search index: the folds of the four searched columns, and the
    // trigrams of the three human-text folds with every blank removed.
    {1, "CREATE TABLE SongFold (ID INTEGER PRIMARY KEY, Title, Interpreter, Author, File)"},
    {1, "CREATE VIRTUAL TABLE SongSearch USING fts5(Title, Interpreter, Author, content='', "
    "tokenize='trigram case_sensitive 1')"},

    {1, "CREATE TRIGGER Songs_fold_insert AFTER INSERT ON Songs BEGIN "
    "INSERT INTO SongFold(ID, Title, Interpreter, Author, File) VALUES "
    "(new.ID, zvfold(new.Title), zvfold(new.Interpreter), zvfold(new.Author), zvfold(new.File)); END"},
    {1, "CREATE TRIGGER Songs_fold_update AFTER UPDATE OF ID, Title, Interpreter, Author, File ON Songs BEGIN "
    "UPDATE SongFold SET ID = new.ID, Title = zvfold(new.Title), Interpreter = zvfold(new.Interpreter), "
    "Author = zvfold(new.Author), File = zvfold(new.File) WHERE ID = old.ID; END"},
    {1, "CREATE TRIGGER Songs_fold_delete AFTER DELETE ON Songs BEGIN "
    "DELETE FROM SongFold WHERE ID = old.ID; END"},

    // A contentless FTS5 table forgets a row only when given its old values.
    {1, "CREATE TRIGGER SongFold_search_insert AFTER INSERT ON SongFold BEGIN "
    "INSERT INTO SongSearch(rowid, Title, Interpreter, Author) VALUES "
    "(new.ID, replace(new.Title, ' ', ''), replace(new.Interpreter, ' ', ''), replace(new.Author, ' ', '')); END"},
    {1, "CREATE TRIGGER SongFold_search_delete AFTER DELETE ON SongFold BEGIN "
    "INSERT INTO SongSearch(SongSearch, rowid, Title, Interpreter, Author) VALUES "
    "('delete', old.ID, replace(old.Title, ' ', ''), replace(old.Interpreter, ' ', ''), "
    "replace(old.Author, ' ', '')); END"},
    {1, "CREATE TRIGGER SongFold_search_update AFTER UPDATE ON SongFold BEGIN "
    "INSERT INTO SongSearch(SongSearch, rowid, Title, Interpreter, Author) VALUES "
    "('delete', old.ID, replace(old.Title, ' ', ''), replace(old.Interpreter, ' ', ''), "
    "replace(old.Author, ' ', '')); "
    "INSERT INTO SongSearch(rowid, Title, Interpreter, Author) VALUES "
    "(new.ID, replace(new.Title, ' ', ''), replace(new.Interpreter, ' ', ''), replace(new.Author, ' ', '')); END"},

    // The trigrams of the three human-text folds as they stand, blanks kept:
    // a phrase of the trigrams of a folded text matches exactly the rows
    // whose fold contains it, so the search needs no row-by-row check. The
    // fill brings an older library's songs in; on a new one it finds none.
    {3, "CREATE VIRTUAL TABLE SongContains USING fts5(Title, Interpreter, Author, content='', "
    "tokenize='trigram case_sensitive 1')"},
    {3, "INSERT INTO SongContains(rowid, Title, Interpreter, Author) "
    "SELECT ID, Title, Interpreter, Author FROM SongFold ORDER BY ID"},
    {3, "CREATE TRIGGER SongFold_contains_insert AFTER INSERT ON SongFold BEGIN "
    "INSERT INTO SongContains(rowid, Title, Interpreter, Author) VALUES "
    "(new.ID, new.Title, new.Interpreter, new.Author); END"},
    {3, "CREATE TRIGGER SongFold_contains_delete AFTER DELETE ON SongFold BEGIN "
    "INSERT INTO SongContains(SongContains, rowid, Title, Interpreter, Author) VALUES "
    "('delete', old.ID, old.Title, old.Interpreter, old.Author); END"},
    {3, "CREATE TRIGGER SongFold_contains_update AFTER UPDATE ON SongFold BEGIN "
    "INSERT INTO SongContains(SongContains, rowid, Title, Interpreter, Author) VALUES "
    "('delete', old.ID, old.Title, old.Interpreter, old.Author); "
    "INSERT INTO SongContains(rowid, Title, Interpreter, Author) VALUES "
    "(new.ID, new.Title, new.Interpreter, new.Author); END"},
};

#undef ZV_FF32
#undef ZV_FF16

using SchemaRow = std::tuple<std::string, std::string, std::string, std::string>;

std::vector<SchemaRow> ReadSchemaRows(SQLite::Database& db) {
    std::vector<SchemaRow> rows;
    SQLite::Statement q(db,
                        "SELECT type, name, tbl_name, coalesce(sql, '') FROM sqlite_schema "
                        "WHERE substr(name, 1, 11) <> 'sqlite_stat' ORDER BY type, name");
    while (q.executeStep())
        rows.emplace_back(q.getColumn(0).getString(), q.getColumn(1).getString(), q.getColumn(2).getString(),
                          q.getColumn(3).getString());
    return rows;
}

void RunCreateStatements(SQLite::Database& db, int above, int upTo) {
    for (const SchemaStatement& s : kCreate)
        if (s.since > above && s.since <= upTo) db.exec(s.sql);
}

void SetVersionPragmas(SQLite::Database& db, int version) {
    db.exec("PRAGMA application_id = 1515599440");  // kApplicationId
    // A pragma takes no bound value; the version is one of our constants.
    db.exec("PRAGMA user_version = " + std::to_string(version));
}

// What our code creates for each version, read once from a schema made in
// memory.
const std::vector<SchemaRow>& ExpectedSchema(int version) {
    static std::mutex m;
    static std::map<int, std::vector<SchemaRow>> made;
    std::lock_guard lock(m);
    auto it = made.find(version);
    if (it != made.end()) return it->second;
    platform::db::Connection mem(":memory:", platform::db::OpenMode::WorkerWrite);
    CreateSchema(mem.db(), version);
    return made.emplace(version, ReadSchemaRows(mem.db())).first->second;
}

int PragmaInt(SQLite::Database& db, const char* pragma) {
    SQLite::Statement q(db, pragma);
    return q.executeStep() ? q.getColumn(0).getInt() : 0;
}

}  // namespace

void CreateSchema(SQLite::Database& db, int version) {
    platform::db::InTransaction(db, [&db, version] {
        RunCreateStatements(db, 0, version);
        SetVersionPragmas(db, version);
    });
}

static_assert(kApplicationId == 1515599440, "keep the pragma above in step");

namespace {

// The named objects of kCreate that start with `prefix` (up to the current
// version), with their statements in creation order.
std::vector<std::pair<std::string, const char*>> NamedStatements(std::string_view prefix, std::string_view table) {
    std::vector<std::pair<std::string, const char*>> out;
    for (const SchemaStatement& s : kCreate) {
        const std::string_view text(s.sql);
        if (!text.starts_with(prefix)) continue;
        const std::string_view rest = text.substr(prefix.size());
        const std::string_view name = rest.substr(0, rest.find(' '));
        if (!table.empty() && rest.find(" ON " + std::string(table) + "(") == std::string_view::npos) continue;
        out.emplace_back(std::string(name), s.sql);
    }
    return out;
}

std::vector<std::pair<std::string, const char*>> SearchTriggers() { return NamedStatements("CREATE TRIGGER ", {}); }
std::vector<std::pair<std::string, const char*>> SongsIndexes() { return NamedStatements("CREATE INDEX ", "Songs"); }

}  // namespace

void SuspendBulkUpkeep(SQLite::Database& db) {
    for (const auto& [name, sql] : SearchTriggers()) db.exec("DROP TRIGGER IF EXISTS " + name);
    for (const auto& [name, sql] : SongsIndexes()) db.exec("DROP INDEX IF EXISTS " + name);
}

bool BulkUpkeepSuspended(SQLite::Database& db) {
    SQLite::Statement q(db, "SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' AND name = ?");
    q.bind(1, SearchTriggers().front().first);
    return q.executeStep() && q.getColumn(0).getInt() == 0;
}

long long LastFoldedSongId(SQLite::Database& db) {
    SQLite::Statement q(db, "SELECT coalesce(max(ID), 0) FROM SongFold");
    return q.executeStep() ? q.getColumn(0).getInt64() : 0;
}

void FillSongFolds(SQLite::Database& db, long long afterId) {
    SQLite::Statement fill(db,
                           "INSERT INTO SongFold(ID, Title, Interpreter, Author, File) "
                           "SELECT ID, zvfold(Title), zvfold(Interpreter), zvfold(Author), zvfold(File) "
                           "FROM Songs WHERE ID > ? ORDER BY ID");
    fill.bind(1, static_cast<int64_t>(afterId));
    fill.exec();
}

void RestoreBulkUpkeep(SQLite::Database& db, long long afterId) {
    // Each index is built once by sorting the whole table, far cheaper than
    // one descent per row and index.
    for (const auto& [name, sql] : SongsIndexes()) db.exec(sql);
    // What the triggers do for one row, for every song above afterId: the
    // folds first, then the trigrams of the folds without and with blanks.
    FillSongFolds(db, afterId);
    static const char* const kFill[] = {
        "INSERT INTO SongSearch(rowid, Title, Interpreter, Author) "
        "SELECT ID, replace(Title, ' ', ''), replace(Interpreter, ' ', ''), "
        "replace(Author, ' ', '') FROM SongFold WHERE ID > ? ORDER BY ID",
        "INSERT INTO SongContains(rowid, Title, Interpreter, Author) "
        "SELECT ID, Title, Interpreter, Author FROM SongFold WHERE ID > ? ORDER BY ID",
    };
    for (const char* sql : kFill) {
        SQLite::Statement fill(db, sql);
        fill.bind(1, static_cast<int64_t>(afterId));
        fill.exec();
    }
    for (const auto& [name, sql] : SearchTriggers()) db.exec(sql);
}

void FillDefaultRows(SQLite::Database& db, const std::array<std::string, 40>& listNames) {
    SQLite::Statement list(db, "INSERT INTO SongList(Nome, ID, OPZIONI) VALUES (?, ?, x'FFFFFF')");
    for (int n = 1; n <= 40; ++n) {
        list.bind(1, listNames[static_cast<size_t>(n - 1)]);
        list.bind(2, n);
        list.exec();
        list.reset();
    }
    SQLite::Statement pad(db, "INSERT INTO SAMPLES(Bank, Chan, Vol, Perc) VALUES (?, ?, 100, '')");
    for (int b = 1; b <= 10; ++b)
        for (int p = 1; p <= 10; ++p) {
            pad.bind(1, b);
            pad.bind(2, p);
            pad.exec();
            pad.reset();
        }
}

namespace {

bool HoldsSchemaOf(SQLite::Database& db, int version) { return ReadSchemaRows(db) == ExpectedSchema(version); }

// The current schema as SuspendBulkUpkeep leaves it: without the indexes of
// Songs and the search triggers.
bool HoldsSuspendedSchema(SQLite::Database& db) {
    std::vector<SchemaRow> want = ExpectedSchema(kUserVersion);
    std::set<std::string> gone;
    for (const auto& [name, sql] : SearchTriggers()) gone.insert(name);
    for (const auto& [name, sql] : SongsIndexes()) gone.insert(name);
    std::erase_if(want, [&gone](const SchemaRow& r) { return gone.count(std::get<1>(r)) > 0; });
    return ReadSchemaRows(db) == want;
}

}  // namespace

SchemaCheck CheckSchema(SQLite::Database& db) {
    SchemaCheck r;
    try {
        if (PragmaInt(db, "PRAGMA application_id") != kApplicationId) {
            r.reason = kReasonForeign;
            return r;
        }
        const int version = PragmaInt(db, "PRAGMA user_version");
        if (version > kUserVersion) {
            r.reason = kReasonNewer;
            return r;
        }
        if (version != kUserVersion || !HoldsSchemaOf(db, kUserVersion)) {
            r.reason = kReasonForeign;
            return r;
        }
    } catch (const std::exception&) {
        r.reason = kReasonUnreadable;
        return r;
    }
    r.ok = true;
    return r;
}

SchemaCheck UpgradeSchema(SQLite::Database& db) {
    SchemaCheck r;
    bool strayed = false;
    try {
        if (PragmaInt(db, "PRAGMA application_id") != kApplicationId) return CheckSchema(db);
        const int version = PragmaInt(db, "PRAGMA user_version");
        if (version == kUserVersion) {
            // An import that did not reach its end left the upkeep suspended:
            // it comes back before anything searches.
            if (!HoldsSuspendedSchema(db)) return CheckSchema(db);
            platform::db::InTransaction(db, [&] {
                if (!HoldsSuspendedSchema(db)) return;
                RestoreBulkUpkeep(db, LastFoldedSongId(db));
                if (!HoldsSchemaOf(db, kUserVersion)) throw SQLite::Exception("the restored schema is not ours", -1);
            });
            return CheckSchema(db);
        }
        if (version < kFirstUserVersion || version >= kUserVersion) return CheckSchema(db);
        bool upgraded = false;
        // One transaction: the older schema is proven ours first, and what
        // the steps made is checked before it commits, so a library is
        // either upgraded whole or left exactly as it was.
        platform::db::InTransaction(db, [&] {
            if (PragmaInt(db, "PRAGMA user_version") != version || !HoldsSchemaOf(db, version)) return;
            RunCreateStatements(db, version, kUserVersion);
            SetVersionPragmas(db, kUserVersion);
            if (!HoldsSchemaOf(db, kUserVersion)) {
                strayed = true;
                throw SQLite::Exception("the upgraded schema is not ours", -1);
            }
            upgraded = true;
        });
        if (!upgraded) {
            r.reason = kReasonForeign;
            return r;
        }
    } catch (const std::exception&) {
        r.reason = strayed ? kReasonForeign : kReasonUnreadable;
        return r;
    }
    return CheckSchema(db);
}

}  // namespace zv
