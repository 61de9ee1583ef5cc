/*
 * Holds the SQL the program runs against the Songs, Locatori and SongList tables, some as fixed
 * text and some assembled from column lists, with the helpers that bind, run and read it. Values
 * travel as DbValue: BindValues puts them into a statement by position and ColumnValue turns a
 * result column back into one, so the order of a column list is also the order its values must
 * have. Statements about a chosen set of songs read the IDs from temp.DbSel, which FillSelection
 * has to fill first on the same connection. Grid queries return ordered IDs only, and kPage then
 * fetches the visible columns for a batch of them.
 */
#include "database/statements.h"

#include "database/schema.h"
#include "platform/db/connection.h"
#include "platform/db/text_fold.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <array>

namespace zv {

namespace {

// The separator goes between items only, which Save relies on: it joins with " = ?, " and adds the
// last " = ?" itself. An empty list gives an empty string.
std::string Joined(const std::vector<std::string_view>& cols, std::string_view sep) {
    std::string s;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i) s += sep;
        s += cols[i];
    }
    return s;
}

// Placeholders(3) gives "?, ?, ?", and 0 gives an empty string.
std::string Placeholders(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += i ? ", ?" : "?";
    return s;
}

// Ordinals start at 1, so position 0 is a blank filler. Ordinals 1 to 17 follow the column order
// of kPage: ordinal 3, Title, is result column 2 there. Changing one list without the other would
// make sorting and display disagree.
constexpr std::array<std::string_view, 18> kGridColumns = {
    "",      "ID",     "Songlist",  "Title",  "Interpreter", "Author", "File",     "Type",  "Karaoke",
    "Tempo", "ChOff",  "TempoP",    "Transpose", "Volume",   "Media",  "TextFile", "Ordine", "Extra1"};

// The position is the filter entry passed to TypeClause. Entry 0 sets no condition, 1 to 6 cover
// groups of types and 7 to 24 a single type each, so inserting a clause in the middle renumbers
// those after it.
constexpr std::array<std::string_view, 25> kTypeClauses = {
    "",
    "Type IN ('MID','KAR')",
    "Type IN ('MP3','CDG','WAV')",
    "Type IN ('MPG','AVI','FLV','MP4','WMV')",
    "Type IN ('TXT','RTF')",
    "Type IN ('JPG','BMP','GIF')",
    "Type IN ('MGV','AGV')",
    "Type = 'MID'", "Type = 'KAR'", "Type = 'MP3'", "Type = 'CDG'", "Type = 'WAV'", "Type = 'MPG'",
    "Type = 'AVI'", "Type = 'FLV'", "Type = 'MP4'", "Type = 'WMV'", "Type = 'TXT'", "Type = 'RTF'",
    "Type = 'JPG'", "Type = 'BMP'", "Type = 'GIF'", "Type = 'MGV'", "Type = 'AGV'", "Type = 'YTB'",
};

}  // namespace

// --- values ---------------------------------------------------------------------

void BindValues(SQLite::Statement& q, const std::vector<DbValue>& values, int first) {
    // SQLite numbers parameters from 1. Each value takes the next position, NULLs included, so a
    // monostate still uses up its place.
    int i = first;
    for (const DbValue& v : values) {
        if (std::holds_alternative<std::monostate>(v)) q.bind(i);
        else if (auto n = std::get_if<int64_t>(&v)) q.bind(i, static_cast<int64_t>(*n));
        else if (auto d = std::get_if<double>(&v)) q.bind(i, *d);
        else if (auto t = std::get_if<std::string>(&v)) q.bind(i, *t);
        else {
            const auto& b = std::get<DbBytes>(v).bytes;
            q.bind(i, b.data(), static_cast<int>(b.size()));
        }
        ++i;
    }
}

// Goes by the type stored in this row, not the one the column was declared with, so a value read
// here and bound again with BindValues keeps its type. Unlike parameters, result columns are
// counted from 0.
DbValue ColumnValue(SQLite::Statement& q, int index) {
    SQLite::Column c = q.getColumn(index);
    if (c.isNull()) return std::monostate{};
    if (c.isInteger()) return static_cast<int64_t>(c.getInt64());
    if (c.isFloat()) return c.getDouble();
    // The explicit byte length keeps text that contains a zero byte whole.
    if (c.isText()) return std::string(c.getText(), static_cast<size_t>(c.getBytes()));
    return DbBytes{std::string(static_cast<const char*>(c.getBlob()), static_cast<size_t>(c.getBytes()))};
}

// Position 0 is the ID, for which the result is empty just as for a number out of range. The
// update statements built from this name therefore cannot address the ID.
std::string_view SongsColumnName(SongsColumn c) {
    const int i = static_cast<int>(c);
    return (i >= 1 && i < kSongsColumnCount) ? kSongsColumns[static_cast<size_t>(i)] : std::string_view();
}

std::string_view GridColumnName(int ordinal) {
    return (ordinal >= 1 && ordinal <= kGridColumnCount) ? kGridColumns[static_cast<size_t>(ordinal)]
                                                          : std::string_view();
}

// --- the catalogue --------------------------------------------------------------------

const char* const SongDbStatements::kLoadMidi =
    "SELECT Title, Interpreter, Author, Tempo, TempoP, Transpose, ChOff, Volume, Media, TextFile, TrackVol, "
    "TrackOut, TrackPan, TrackRev, TrackCho, TrackKey, TrackTim, TrackCut, TrackAtk, TrackRel, TrackDec, "
    "TrackMod, TrackMDL, TrackMFQ, TrackPCG, TrackBANK, DrumEdit, Locators, Extra2, Extra1, DrumEx1 "
    "FROM Songs WHERE ID = ?";
const char* const SongDbStatements::kWholeRow =
    "SELECT ID, Songlist, Title, Interpreter, Author, File, Type, Karaoke, Tempo, ChOff, TempoP, Transpose, "
    "Volume, Media, TextFile, Ordine, Extra1, Extra2, Locators, Extra3, VolEx1, VolEx2, DrumEx1, TrackVol, "
    "TrackOut, TrackPan, TrackRev, TrackCho, TrackKey, TrackTim, TrackCut, TrackAtk, TrackRel, TrackDec, "
    "TrackMod, TrackMDL, TrackMFQ, TrackPCG, TrackBANK, DrumEdit FROM Songs WHERE ID = ?";
const char* const SongDbStatements::kNextSong =
    "SELECT Title, Interpreter, Author, Tempo, TempoP, Transpose, ChOff, Media, Locators, Extra1 "
    "FROM Songs WHERE ID = ?";
const char* const SongDbStatements::kLoadMedia =
    "SELECT Title, Interpreter, Author, Transpose, Volume, Media, TextFile, Locators, TrackVol, TrackOut, "
    "TrackPan, TrackRev, TrackCho, TempoP, Extra1, DrumEx1 FROM Songs WHERE ID = ?";

// The order returned here is both the order of the SET list and the order in which
// SaveSongSettings expects its values. Reordering it means reordering the values at every caller.
std::vector<std::string_view> SongDbStatements::SaveColumns(SettingsSaveKind kind) {
    switch (kind) {
        case SettingsSaveKind::Midi:
        case SettingsSaveKind::MidiWithoutPorts: {
            std::vector<std::string_view> cols = {
                "TempoP",   "ChOff",    "Transpose", "Volume",   "TrackVol", "TrackOut", "TrackPan", "TrackRev",
                "TrackCho", "TrackPCG", "TrackKey",  "TrackCut", "TrackTim", "TrackAtk", "TrackRel", "TrackDec",
                "TrackMod", "TrackMDL", "TrackMFQ",  "TrackBANK", "DrumEdit", "Extra2",  "DrumEx1"};
            // Position 5 is TrackOut, so this kind leaves the stored TrackOut as it is and has 22
            // columns instead of 23. A column inserted before TrackOut in the list requires a new
            // offset here.
            if (kind == SettingsSaveKind::MidiWithoutPorts) cols.erase(cols.begin() + 5);
            return cols;
        }
        case SettingsSaveKind::Audio:
            return {"Transpose", "Volume", "TrackVol", "TrackOut", "TrackPan", "TrackRev", "TrackCho", "TempoP",
                    "DrumEx1"};
        case SettingsSaveKind::Video:
            return {"Transpose", "Volume", "TrackVol", "TrackOut", "TrackPan", "TrackRev", "TrackCho"};
    }
    return {};
}

// For Video, with 7 columns, this gives "UPDATE Songs SET Transpose = ?, ... TrackCho = ? WHERE ID
// = ?": parameters 1 to 7 are the values and 8 is the song's ID.
std::string SongDbStatements::Save(SettingsSaveKind kind) {
    return "UPDATE Songs SET " + Joined(SaveColumns(kind), " = ?, ") + " = ? WHERE ID = ?";
}

const char* const SongDbStatements::kLocators =
    "SELECT ID_Song, Loc1, Loc2, Loc3, Loc4, Loc5, Loc6, Loc7, Loc8, Loc9, Loc10, Name1, Name2, Name3, Name4, "
    "Name5, Name6, Name7, Name8, Name9, Name10, StartLoc, EndLoc, LocStruct FROM Locatori WHERE ID_Song = ?";
const char* const SongDbStatements::kDeleteAllSongs = "DELETE FROM Songs";
const char* const SongDbStatements::kDeleteAllLocators = "DELETE FROM Locatori";
const char* const SongDbStatements::kSongLists = "SELECT ID, Nome, OPZIONI FROM SongList ORDER BY ID";
// Changes an existing row only; an ID that is not in SongList updates nothing and raises no error.
const char* const SongDbStatements::kSaveSongList = "UPDATE SongList SET Nome = ?, OPZIONI = ? WHERE ID = ?";

namespace {

// Builds the ORDER BY from grid ordinals and always ends it with the ID, so songs with equal sort
// values keep one fixed order. Example: {{2, false}, {3, true}} gives "ORDER BY Songlist, Title
// DESC, ID DESC". `where` is either empty or starts with " WHERE ", leading space included,
// because it is appended directly to the table name.
std::string GridIdsOrdered(const std::string& where, const std::vector<SongDbStatements::OrderTerm>& order,
                           bool sortAfter) {
    // A unary + keeps the column's collation but no index can give its
    // order, so the rows come from the where's own lookup.
    const char* prefix = sortAfter ? "+" : "";
    std::string sql = "SELECT ID FROM Songs" + where + " ORDER BY ";
    bool lastDesc = false;
    bool any = false;
    for (const SongDbStatements::OrderTerm& t : order) {
        const std::string_view col = GridColumnName(t.ordinal);
        if (col.empty() || col == "ID") continue;  // ID comes last in any case
        if (any) sql += ", ";
        sql += prefix;
        sql += col;
        if (t.descending) sql += " DESC";
        // The closing ID takes the direction of the last real column. An index on that column
        // holds equal values in ID order, so one walk, forwards or backwards, can deliver both.
        lastDesc = t.descending;
        any = true;
    }
    // Reached when the terms held nothing but the ID or unknown ordinals: {{1, true}} has to give
    // "ORDER BY ID DESC". With no terms at all the order is ascending ID.
    if (!any && !order.empty()) lastDesc = order.back().descending;
    if (any) sql += ", ";
    sql += lastDesc ? "ID DESC" : "ID";
    return sql;
}

}  // namespace

std::string SongDbStatements::GridIds(const std::string& where, const std::vector<OrderTerm>& order) {
    return GridIdsOrdered(where, order, false);
}

// Meant for a where that already narrows the songs by its own lookup: the matches are collected
// first and sorted afterwards, instead of walking a whole sort index and testing every song.
std::string SongDbStatements::FoundGridIds(const std::string& where, const std::vector<OrderTerm>& order) {
    return GridIdsOrdered(where, order, true);
}

// These three are bare conditions: the caller supplies " WHERE " and " AND ". This one brings a
// parameter with it, which has to be bound in its place.
const char* const SongDbStatements::kListIs = "Songlist = ?";
const char* const SongDbStatements::kInSelection = "ID IN (SELECT ID FROM temp.DbSel)";
// With an empty DbSel this matches every song, while kInSelection matches none.
const char* const SongDbStatements::kNotInSelection = "ID NOT IN (SELECT ID FROM temp.DbSel)";

// Entry 0 and an entry out of range both give an empty text, so the caller must then leave out the
// WHERE altogether.
std::string_view SongDbStatements::TypeClause(int entry) {
    return (entry >= 0 && entry < static_cast<int>(kTypeClauses.size())) ? kTypeClauses[static_cast<size_t>(entry)]
                                                                         : std::string_view();
}

// The IDs arrive as one JSON array such as [5,9], so a single prepared statement serves any number
// of them. The rows come in no promised order, an ID listed twice gives one row and an unknown ID
// none; match rows to the grid by their first column.
const char* const SongDbStatements::kPage =
    "SELECT ID, Songlist, Title, Interpreter, Author, File, Type, Karaoke, Tempo, ChOff, TempoP, Transpose, "
    "Volume, Media, TextFile, Ordine, Extra1 FROM Songs WHERE ID IN (SELECT value FROM json_each(?))";
// One walk of the File index, which holds File then ID: no row is read.
const char* const SongDbStatements::kFilesInOrder =
    "SELECT ID, File FROM Songs WHERE File IS NOT NULL ORDER BY File, ID";

const char* const SongDbStatements::kAllFiles = "SELECT File FROM Songs WHERE File IS NOT NULL";

// `c` must be a column that SongsColumnName can name; an empty name leaves "SET  = ?", which
// SQLite refuses to prepare.
std::string SongDbStatements::UpdateCell(SongsColumn c) {
    return "UPDATE Songs SET " + std::string(SongsColumnName(c)) + " = ? WHERE ID = ?";
}

const char* const SongDbStatements::kMuteSelectedMidi =
    "UPDATE Songs SET ChOff = ? WHERE ID IN (SELECT ID FROM temp.DbSel) AND Type IN ('MID','KAR')";
// Type codes are folded, trimmed and upper-cased, and "y" is as good as "Y":
// the counts judge the kinds as the window's filters do. Nothing here reads
// the table's wide rows: the karaoke count is a range of the Karaoke index,
// and the kinds come from one walk of the Type index, one group per folded
// code, each group's code judged once.
const char* const SongDbStatements::kStats =
    "SELECT (SELECT count(*) FROM Songs), "
    "(SELECT count(*) FROM Songs WHERE Karaoke = 'Y' COLLATE ZVFOLD), "
    "coalesce(sum(Copies) FILTER (WHERE Kind IN ('MP3','WAV')), 0), "
    "coalesce(sum(Copies) FILTER (WHERE Kind IN ('AVI','MPG','FLV','MP4','WMV')), 0), "
    "coalesce(sum(Copies) FILTER (WHERE Kind IN ('MID','KAR')), 0), "
    "coalesce(sum(Copies) FILTER (WHERE Kind IN ('TXT','RTF')), 0) "
    "FROM (SELECT upper(trim(zvfold(Type))) AS Kind, count(*) AS Copies FROM Songs GROUP BY Type)";

// Without the ID the list starts at position 1 of kSongsColumns and SQLite assigns the new ID;
// with it, the ID is parameter 1 and every other value moves up by one.
std::string SongDbStatements::InsertRow(bool withId) {
    std::vector<std::string_view> cols(kSongsColumns.begin() + (withId ? 0 : 1), kSongsColumns.end());
    return "INSERT INTO Songs (" + Joined(cols, ", ") + ") VALUES (" + Placeholders(cols.size()) + ")";
}

const char* const SongDbStatements::kAddDataRow =
    "INSERT INTO Songs (Songlist, File, Title, Interpreter, Author, Karaoke, Type, TrackPCG, TrackBANK, "
    "TrackVol, Ordine, TrackRev, TrackCho, TrackMDL, Tempo, TempoP, ChOff, Transpose) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const SongDbStatements::kInsertLocators =
    "INSERT INTO Locatori (ID_Song, Loc1, Loc2, Loc3, Loc4, Loc5, Loc6, Loc7, Loc8, Loc9, Loc10, Name1, Name2, "
    "Name3, Name4, Name5, Name6, Name7, Name8, Name9, Name10, StartLoc, EndLoc, LocStruct) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// The path is a bound parameter, so quotes in a folder name need no escaping. SQLite refuses this
// inside an open transaction, and also when the target exists and is not empty.
const char* const SongDbStatements::kVacuumInto = "VACUUM INTO ?";

std::string SongDbStatements::UpdateSelected(SongsColumn c) {
    return "UPDATE Songs SET " + std::string(SongsColumnName(c)) + " = ? WHERE ID IN (SELECT ID FROM temp.DbSel)";
}

// Counts characters, not bytes: decode is called only to move `pos` past one character at a time,
// so the cut never splits one. A text of 200 two-byte letters is cut at byte 256; one of up to 128
// characters comes back whole.
std::string SongDbStatements::CutTo128(std::string_view utf8) {
    size_t pos = 0;
    for (int n = 0; n < 128 && pos < utf8.size(); ++n) platform::db::TextFold::decode(utf8, pos);
    return std::string(utf8.substr(0, pos));
}

const char* const SongDbStatements::kDeleteSelectedSongs = "DELETE FROM Songs WHERE ID IN (SELECT ID FROM temp.DbSel)";
const char* const SongDbStatements::kDeleteSelectedLocators =
    "DELETE FROM Locatori WHERE ID_Song IN (SELECT ID FROM temp.DbSel)";
// Parameter 1 is the song that receives the copy and parameter 2 the song it is read from. A
// source without locators inserts nothing.
const char* const SongDbStatements::kCopyLocators =
    "INSERT INTO Locatori (ID_Song, Loc1, Loc2, Loc3, Loc4, Loc5, Loc6, Loc7, Loc8, Loc9, Loc10, Name1, Name2, "
    "Name3, Name4, Name5, Name6, Name7, Name8, Name9, Name10, StartLoc, EndLoc, LocStruct) "
    "SELECT ?, Loc1, Loc2, Loc3, Loc4, Loc5, Loc6, Loc7, Loc8, Loc9, Loc10, Name1, Name2, Name3, Name4, Name5, "
    "Name6, Name7, Name8, Name9, Name10, StartLoc, EndLoc, LocStruct FROM Locatori WHERE ID_Song = ?";
// A temporary table belongs to one connection and is not part of the library file. IF NOT EXISTS
// keeps the rows of an earlier selection, which is why clearing is a separate step.
const char* const SongDbStatements::kCreateSelection = "CREATE TEMP TABLE IF NOT EXISTS DbSel(ID INTEGER PRIMARY KEY)";
const char* const SongDbStatements::kClearSelection = "DELETE FROM temp.DbSel";
// OR IGNORE lets a list name the same ID twice without failing on the primary key.
const char* const SongDbStatements::kAddToSelection = "INSERT OR IGNORE INTO temp.DbSel (ID) VALUES (?)";

// Lists statements with a label and the number of parameters each takes; that number must change
// along with the SQL. Several of them name temp.DbSel, so the table must exist on a connection
// before they can be prepared there, and the entry that creates it stands near the end of the
// fixed part.
std::vector<SongDbStatements::Entry> SongDbStatements::All() {
    using S = SongDbStatements;
    std::vector<Entry> all = {
        {"S1 load MIDI", kLoadMidi, 1},
        {"S2 whole row", kWholeRow, 1},
        {"S4 next song", kNextSong, 1},
        {"S5 load media", kLoadMedia, 1},
        {"S6 locators", kLocators, 1},
        {"S7 songs", kDeleteAllSongs, 0},
        {"S7 locators", kDeleteAllLocators, 0},
        {"S9 read", kSongLists, 0},
        {"S9 write", kSaveSongList, 3},
        {"page", kPage, 1},
        {"S13 duplicates", kFilesInOrder, 0},
        {"import stored files", kAllFiles, 0},
        {"S16 mutes", kMuteSelectedMidi, 1},
        {"S17 stats", kStats, 0},
        {"S18 merged row", S::InsertRow(false), kSongsColumnCount - 1},
        {"S19 AddDataRow", kAddDataRow, 18},
        {"S20 row with ID", S::InsertRow(true), kSongsColumnCount},
        {"S22 locators", kInsertLocators, kLocatoriColumnCount},
        {"S23 compact", kVacuumInto, 1},
        {"S25 delete songs", kDeleteSelectedSongs, 0},
        {"S25 delete locators", kDeleteSelectedLocators, 0},
        {"S25 copy locators", kCopyLocators, 2},
        {"selection create", kCreateSelection, 0},
        {"selection clear", kClearSelection, 0},
        {"selection add", kAddToSelection, 1},
    };
    // The extra parameter is the ID in the WHERE.
    for (SettingsSaveKind k : {SettingsSaveKind::Midi, SettingsSaveKind::MidiWithoutPorts, SettingsSaveKind::Audio,
                               SettingsSaveKind::Video})
        all.push_back({"S3 save " + std::to_string(static_cast<int>(k)), S::Save(k),
                       static_cast<int>(S::SaveColumns(k).size()) + 1});
    for (int c = 1; c < kSongsColumnCount; ++c) {
        const auto col = static_cast<SongsColumn>(c);
        all.push_back({"S14 " + std::string(SongsColumnName(col)), S::UpdateCell(col), 2});
        all.push_back({"S24 " + std::string(SongsColumnName(col)), S::UpdateSelected(col), 1});
    }
    // Starts at 1 because clause 0 is empty and would leave a WHERE with no condition.
    for (int t = 1; t <= 24; ++t)
        all.push_back({"S10 type " + std::to_string(t), S::GridIds(" WHERE " + std::string(S::TypeClause(t)), {}), 0});
    // Each grid column is covered as a plain sort within one list and a selection, and as a
    // descending sort inside groups by Songlist (ordinal 2). The first takes one parameter, the
    // list, and the second none.
    for (int o = 1; o <= kGridColumnCount; ++o) {
        all.push_back({"S11 sort " + std::to_string(o),
                       S::GridIds(" WHERE " + std::string(kListIs) + " AND " + kInSelection, {{o, false}}), 1});
        all.push_back({"S11 grouped " + std::to_string(o),
                       S::GridIds(" WHERE " + std::string(kNotInSelection), {{2, false}, {o, true}}), 0});
    }
    return all;
}

// --- running them ------------------------------------------------------------------------

void FillSelection(SQLite::Database& db, const std::vector<int64_t>& ids) {
    db.exec(SongDbStatements::kCreateSelection);
    db.exec(SongDbStatements::kClearSelection);
    SQLite::Statement add(db, SongDbStatements::kAddToSelection);
    for (int64_t id : ids) {
        add.bind(1, id);
        add.exec();
        // SQLite rejects a new binding on a statement that has been stepped and not reset.
        add.reset();
    }
}

void SaveSongSettings(SQLite::Database& db, SettingsSaveKind kind, int64_t id, const std::vector<DbValue>& values) {
    const size_t n = SongDbStatements::SaveColumns(kind).size();
    // Checked before anything is written: a parameter left unbound counts as NULL, so a list that
    // is too short would wipe the remaining columns.
    if (values.size() != n) throw SQLite::Exception("settings save: wrong number of values", -1);
    platform::db::InTransaction(db, [&] {
        SQLite::Statement q(db, SongDbStatements::Save(kind));
        BindValues(q, values);
        q.bind(static_cast<int>(n) + 1, id);
        q.exec();
    });
}

// Reads the first result column only and keeps the order of the rows, so the grid queries come
// back already sorted. `params` fill the placeholders from the first one on.
std::vector<int64_t> QueryIds(SQLite::Database& db, const std::string& sql, const std::vector<DbValue>& params) {
    std::vector<int64_t> ids;
    SQLite::Statement q(db, sql);
    BindValues(q, params);
    while (q.executeStep()) ids.push_back(q.getColumn(0).getInt64());
    return ids;
}

// Returns one flat list, group after group, without marking where a group ends. With "a.mid" as ID
// 3, "A.MID" as 7 and "b.mid" as 9 the result is 3, 7. Songs with a NULL File are left out by the
// query.
std::vector<int64_t> DuplicateFileIds(SQLite::Database& db) {
    // Equal paths lie side by side in the index's order, so each run of
    // paths equal to their neighbour is one group of copies. Comparing
    // neighbours here costs one fold per row; SQL's grouping of the same
    // walk compared every row again for its window and its sort.
    std::vector<int64_t> ids;
    SQLite::Statement q(db, SongDbStatements::kFilesInOrder);
    std::string previous;
    int64_t previousId = 0;
    // SQLite's type codes start at 1, so the first row can never equal this and is not taken for a
    // copy of the empty `previous`.
    int previousType = 0;  // none yet
    bool inRun = false;
    while (q.executeStep()) {
        const int64_t id = q.getColumn(0).getInt64();
        const SQLite::Column file = q.getColumn(1);
        // The type is read before the bytes, because fetching a number as bytes converts it and
        // its reported type is then no longer reliable.
        const int type = file.getType();
        // A value of zero length comes back as a null pointer, hence the fallback to "" below. The
        // length is asked for after this call so that it describes the converted bytes.
        const char* bytes = static_cast<const char*>(file.getBlob());
        const std::string_view path(bytes ? bytes : "", static_cast<size_t>(file.getBytes()));
        // The collation orders text only; values of other types are equal
        // when their bytes are, as SQL compares them.
        const bool same = type == previousType &&
                          (type == SQLite::TEXT ? platform::db::CompareCaseFolded(previous, path) == 0 : previous == path);
        if (same) {
            // The first member of a group is recognised only once its second turns up, so it is
            // added late; a third copy adds just itself.
            if (!inRun) ids.push_back(previousId);
            ids.push_back(id);
        }
        inRun = same;
        // A copy is needed, since the row's own bytes are gone after the next step.
        previous.assign(path);
        previousId = id;
        previousType = type;
    }
    return ids;
}

// The connection needs the ZVFOLD collation and the zvfold function registered, or the query
// cannot be prepared. Columns are read by position and must follow the order of kStats. Type codes
// differing only in case or outer spaces are added together: 3 songs with "mid" and 4 with "MID "
// make 7 in `midi`. An empty library gives zeros, because the query turns the NULL of an empty sum
// into 0.
LibraryStats ReadLibraryStats(SQLite::Database& db) {
    SQLite::Statement q(db, SongDbStatements::kStats);
    LibraryStats s;
    if (q.executeStep()) {
        s.total = q.getColumn(0).getInt64();
        s.karaoke = q.getColumn(1).getInt64();
        s.audio = q.getColumn(2).getInt64();
        s.video = q.getColumn(3).getInt64();
        s.midi = q.getColumn(4).getInt64();
        s.text = q.getColumn(5).getInt64();
    }
    return s;
}

}  // namespace zv
