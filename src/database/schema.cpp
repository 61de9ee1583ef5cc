#include "database/schema.h"

#include "platform/db/connection.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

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

// The statements that make the schema, in order. Their text is what
// sqlite_schema keeps, and so what the check compares: change one only with
// a new user_version step.
const char* const kCreate[] = {
    "CREATE TABLE Songs ("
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
    "DrumEdit BLOB DEFAULT x'" ZV_FF32 "')",

    "CREATE TABLE Locatori ("
    "ID_Song INTEGER, "
    "Loc1 INTEGER DEFAULT 0, Loc2 INTEGER DEFAULT 0, Loc3 INTEGER DEFAULT 0, Loc4 INTEGER DEFAULT 0, "
    "Loc5 INTEGER DEFAULT 0, Loc6 INTEGER DEFAULT 0, Loc7 INTEGER DEFAULT 0, Loc8 INTEGER DEFAULT 0, "
    "Loc9 INTEGER DEFAULT 0, Loc10 INTEGER DEFAULT 0, "
    "Name1 TEXT DEFAULT '', Name2 TEXT DEFAULT '', Name3 TEXT DEFAULT '', Name4 TEXT DEFAULT '', "
    "Name5 TEXT DEFAULT '', Name6 TEXT DEFAULT '', Name7 TEXT DEFAULT '', Name8 TEXT DEFAULT '', "
    "Name9 TEXT DEFAULT '', Name10 TEXT DEFAULT '', "
    "StartLoc INTEGER DEFAULT 0, EndLoc INTEGER DEFAULT 0, "
    "LocStruct TEXT)",
    // Not unique: the batch copy inserts a row and then changes its ID_Song.
    "CREATE INDEX Locatori_ID_Song ON Locatori(ID_Song)",

    "CREATE TABLE SongList (Nome TEXT COLLATE ZVFOLD, ID INTEGER PRIMARY KEY, OPZIONI BLOB DEFAULT x'FFFFFF')",

    "CREATE TABLE SAMPLES (Bank INTEGER, Chan INTEGER, Vol INTEGER, Perc TEXT DEFAULT '')",
    "CREATE UNIQUE INDEX SAMPLES_Bank_Chan ON SAMPLES(Bank, Chan)",

    // The database window's sorts.
    "CREATE INDEX Songs_Title ON Songs(Title)",
    "CREATE INDEX Songs_Interpreter_Title ON Songs(Interpreter, Title)",
    "CREATE INDEX Songs_Author_Title ON Songs(Author, Title)",
    "CREATE INDEX Songs_File ON Songs(File)",
    "CREATE INDEX Songs_Type_Title ON Songs(Type, Title)",
    "CREATE INDEX Songs_Tempo_Title ON Songs(Tempo, Title)",
    // The song lists' sort kinds.
    "CREATE INDEX Songs_List_Ordine ON Songs(Songlist, Ordine)",
    "CREATE INDEX Songs_List ON Songs(Songlist)",
    "CREATE INDEX Songs_List_Title ON Songs(Songlist, Title)",
    "CREATE INDEX Songs_List_Interpreter ON Songs(Songlist, Interpreter)",
    "CREATE INDEX Songs_List_Author ON Songs(Songlist, Author)",
    "CREATE INDEX Songs_List_Type ON Songs(Songlist, Type)",
    "CREATE INDEX Songs_List_Type_Title ON Songs(Songlist, Type, Title)",
    "CREATE INDEX Songs_List_Type_Interpreter ON Songs(Songlist, Type, Interpreter)",
    "CREATE INDEX Songs_List_Type_Author ON Songs(Songlist, Type, Author)",
    "CREATE INDEX Songs_List_Interpreter_Title ON Songs(Songlist, Interpreter, Title)",
    "CREATE INDEX Songs_List_Author_Title ON Songs(Songlist, Author, Title)",
    "CREATE INDEX Songs_List_Tempo_Title ON Songs(Songlist, Tempo, Title)",

    // The search index: the folds of the four searched columns, and the
    // trigrams of the three human-text folds with every blank removed.
    "CREATE TABLE SongFold (ID INTEGER PRIMARY KEY, Title, Interpreter, Author, File)",
    "CREATE VIRTUAL TABLE SongSearch USING fts5(Title, Interpreter, Author, content='', "
    "tokenize='trigram case_sensitive 1')",

    "CREATE TRIGGER Songs_fold_insert AFTER INSERT ON Songs BEGIN "
    "INSERT INTO SongFold(ID, Title, Interpreter, Author, File) VALUES "
    "(new.ID, zvfold(new.Title), zvfold(new.Interpreter), zvfold(new.Author), zvfold(new.File)); END",
    "CREATE TRIGGER Songs_fold_update AFTER UPDATE OF ID, Title, Interpreter, Author, File ON Songs BEGIN "
    "UPDATE SongFold SET ID = new.ID, Title = zvfold(new.Title), Interpreter = zvfold(new.Interpreter), "
    "Author = zvfold(new.Author), File = zvfold(new.File) WHERE ID = old.ID; END",
    "CREATE TRIGGER Songs_fold_delete AFTER DELETE ON Songs BEGIN "
    "DELETE FROM SongFold WHERE ID = old.ID; END",

    // A contentless FTS5 table forgets a row only when given its old values.
    "CREATE TRIGGER SongFold_search_insert AFTER INSERT ON SongFold BEGIN "
    "INSERT INTO SongSearch(rowid, Title, Interpreter, Author) VALUES "
    "(new.ID, replace(new.Title, ' ', ''), replace(new.Interpreter, ' ', ''), replace(new.Author, ' ', '')); END",
    "CREATE TRIGGER SongFold_search_delete AFTER DELETE ON SongFold BEGIN "
    "INSERT INTO SongSearch(SongSearch, rowid, Title, Interpreter, Author) VALUES "
    "('delete', old.ID, replace(old.Title, ' ', ''), replace(old.Interpreter, ' ', ''), "
    "replace(old.Author, ' ', '')); END",
    "CREATE TRIGGER SongFold_search_update AFTER UPDATE ON SongFold BEGIN "
    "INSERT INTO SongSearch(SongSearch, rowid, Title, Interpreter, Author) VALUES "
    "('delete', old.ID, replace(old.Title, ' ', ''), replace(old.Interpreter, ' ', ''), "
    "replace(old.Author, ' ', '')); "
    "INSERT INTO SongSearch(rowid, Title, Interpreter, Author) VALUES "
    "(new.ID, replace(new.Title, ' ', ''), replace(new.Interpreter, ' ', ''), replace(new.Author, ' ', '')); END",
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

// What our code creates, read once from a schema made in memory.
const std::vector<SchemaRow>& ExpectedSchema() {
    static std::once_flag once;
    static std::vector<SchemaRow> rows;
    std::call_once(once, [] {
        platform::db::Connection mem(":memory:", platform::db::OpenMode::WorkerWrite);
        CreateSchema(mem.db());
        rows = ReadSchemaRows(mem.db());
    });
    return rows;
}

int PragmaInt(SQLite::Database& db, const char* pragma) {
    SQLite::Statement q(db, pragma);
    return q.executeStep() ? q.getColumn(0).getInt() : 0;
}

}  // namespace

void CreateSchema(SQLite::Database& db) {
    platform::db::InTransaction(db, [&db] {
        for (const char* sql : kCreate) db.exec(sql);
        db.exec("PRAGMA application_id = 1515599440");  // kApplicationId
        db.exec("PRAGMA user_version = 1");              // kUserVersion
    });
}

static_assert(kApplicationId == 1515599440 && kUserVersion == 1, "keep the pragmas above in step");

namespace {

// The trigger statements of kCreate with their names.
std::vector<std::pair<std::string, const char*>> SearchTriggers() {
    static constexpr std::string_view kPrefix = "CREATE TRIGGER ";
    std::vector<std::pair<std::string, const char*>> out;
    for (const char* sql : kCreate) {
        const std::string_view text(sql);
        if (!text.starts_with(kPrefix)) continue;
        const std::string_view rest = text.substr(kPrefix.size());
        out.emplace_back(std::string(rest.substr(0, rest.find(' '))), sql);
    }
    return out;
}

}  // namespace

void DropSearchTriggers(SQLite::Database& db) {
    for (const auto& [name, sql] : SearchTriggers()) db.exec("DROP TRIGGER IF EXISTS " + name);
}

void FillSearchIndex(SQLite::Database& db, long long afterId) {
    // What the triggers do for one row, for every song above afterId: the
    // folds first, then the trigrams of the folds without blanks.
    static const char* const kFill[] = {
        "INSERT INTO SongFold(ID, Title, Interpreter, Author, File) "
        "SELECT ID, zvfold(Title), zvfold(Interpreter), zvfold(Author), zvfold(File) "
        "FROM Songs WHERE ID > ? ORDER BY ID",
        "INSERT INTO SongSearch(rowid, Title, Interpreter, Author) "
        "SELECT ID, replace(Title, ' ', ''), replace(Interpreter, ' ', ''), "
        "replace(Author, ' ', '') FROM SongFold WHERE ID > ? ORDER BY ID",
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
        if (version != kUserVersion || ReadSchemaRows(db) != ExpectedSchema()) {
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

}  // namespace zv
