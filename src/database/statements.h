#pragma once
// The statement catalogue: every SQL text the program runs on the song
// library. Identifiers come from the enums and constants here only, and
// every value is bound, so no title, path, search text, number or ID ever
// becomes SQL. Selections of rows go through temp.DbSel, filled from
// integers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

namespace zv {

// A bound value: null, an integer, a real, UTF-8 text, or bytes (a BLOB of
// exactly those bytes).
struct DbBytes {
    std::string bytes;
    bool operator==(const DbBytes&) const = default;
};
using DbValue = std::variant<std::monostate, int64_t, double, std::string, DbBytes>;

// Binds values to ?1, ?2, ... from `first`.
void BindValues(SQLite::Statement& q, const std::vector<DbValue>& values, int first = 1);
// Reads a column as a DbValue of its stored type.
DbValue ColumnValue(SQLite::Statement& q, int index);

// A condition other queries combine with their own: SQL made from the
// catalogue's pieces, with its values to bind in order.
struct SqlCondition {
    std::string sql;
    std::vector<DbValue> params;
};

// The columns of Songs a single-cell write may name (every column but ID).
enum class SongsColumn {
    Songlist = 1, Title, Interpreter, Author, File, Type, Karaoke, Tempo, ChOff, TempoP, Transpose, Volume,
    Media, TextFile, Ordine, Extra1, Extra2, Locators, Extra3, VolEx1, VolEx2, DrumEx1, TrackVol, TrackOut,
    TrackPan, TrackRev, TrackCho, TrackKey, TrackTim, TrackCut, TrackAtk, TrackRel, TrackDec, TrackMod,
    TrackMDL, TrackMFQ, TrackPCG, TrackBANK, DrumEdit,
};
std::string_view SongsColumnName(SongsColumn c);

// The grid's 17 terms by ordinal (1 ID ... 4 Interpreter "Artist" ... 17
// Extra1 "Key"); "" outside 1-17.
std::string_view GridColumnName(int ordinal);
inline constexpr int kGridColumnCount = 17;

// The kinds of the per-song settings save (one UPDATE per kind).
enum class SettingsSaveKind {
    Midi,             // 23 columns
    MidiWithoutPorts, // 22: TrackOut stays as stored unless several MIDI outputs are allowed
    Audio,            // 9
    Video,            // 7
};

struct SongDbStatements {
    // S1: the MIDI load's 31 columns; S2: the whole row (40 named columns);
    // S4: the next-song information's 10; S5: the other songs' load's 16.
    static const char* const kLoadMidi;
    static const char* const kWholeRow;
    static const char* const kNextSong;
    static const char* const kLoadMedia;
    // S3: the columns each save kind writes, in the save's order, and the
    // one UPDATE (values ?1..?n, the ID last).
    static std::vector<std::string_view> SaveColumns(SettingsSaveKind kind);
    static std::string Save(SettingsSaveKind kind);
    // S6: a song's locators (24 named columns).
    static const char* const kLocators;
    // S7: emptying the library (on a staging copy).
    static const char* const kDeleteAllSongs;
    static const char* const kDeleteAllLocators;
    // S9: the list names.
    static const char* const kSongLists;       // ID, Nome, OPZIONI ORDER BY ID
    static const char* const kSaveSongList;    // Nome = ?1, OPZIONI = ?2 WHERE ID = ?3
    // S10, S11: the grid's ID vector. `where` is "" or " WHERE " + conditions
    // built from the pieces below; the order terms are grid ordinals (1-17)
    // and ties go by ID in the last term's direction. An ordinal outside 1-17
    // sorts by ID.
    struct OrderTerm {
        int ordinal = 1;
        bool descending = false;
    };
    static std::string GridIds(const std::string& where, const std::vector<OrderTerm>& order);
    // The same for a where that picks few rows through an index of its own
    // (the search index): the order's columns are sorted after the rows are
    // found, instead of walking the sort's index over every song and
    // testing each one against the where.
    static std::string FoundGridIds(const std::string& where, const std::vector<OrderTerm>& order);
    static const char* const kListIs;            // "Songlist = ?"
    static const char* const kInSelection;       // "ID IN (SELECT ID FROM temp.DbSel)"
    static const char* const kNotInSelection;    // "ID NOT IN (SELECT ID FROM temp.DbSel)"
    // The type filter's clauses by entry (0: none; 1-24 as the grid's table).
    static std::string_view TypeClause(int entry);
    // The page statement: the 17 grid columns of the rows whose IDs are in
    // the bound JSON array (?1, e.g. "[4,9,12]").
    static const char* const kPage;
    // S13's walk: every stored File with its ID, in the File index's order
    // (paths compare without regard to case), then by ID. DuplicateFileIds
    // keeps the runs of equal paths.
    static const char* const kFilesInOrder;
    // The import's duplicate test: every stored File, read once per run.
    static const char* const kAllFiles;
    // S14, S15: one cell.
    static std::string UpdateCell(SongsColumn c);  // SET c = ?1 WHERE ID = ?2
    // S16: the muted channels of the selected MIDI rows.
    static const char* const kMuteSelectedMidi;    // ChOff = ?1
    // S17: total, karaoke, audio, video, MIDI, text.
    static const char* const kStats;
    // S18: a merged row by name (39 columns, the ID given anew), and S20-S22:
    // a row with its ID kept (40 columns).
    static std::string InsertRow(bool withId);
    // S19: AddDataRow's row.
    static const char* const kAddDataRow;
    // S20-S22: a locator row by name (24 columns).
    static const char* const kInsertLocators;
    // S23: a compacted copy (?1 = the target path).
    static const char* const kVacuumInto;
    // S24: one column of the selected rows (the text cut to 128 characters).
    static std::string UpdateSelected(SongsColumn c);  // SET c = ?1
    static std::string CutTo128(std::string_view utf8);
    // S25: the selected rows and their locators; a song's locator row copied
    // to another song (?1 the new ID_Song, ?2 the source's).
    static const char* const kDeleteSelectedSongs;
    static const char* const kDeleteSelectedLocators;
    static const char* const kCopyLocators;
    // The selection table (a temporary table of the connection).
    static const char* const kCreateSelection;
    static const char* const kClearSelection;
    static const char* const kAddToSelection;  // ?1

    // Every fixed text above with its number of parameters, for the
    // conformance test and the trace checks.
    struct Entry {
        std::string name;
        std::string sql;
        int params;
    };
    static std::vector<Entry> All();
};

// Replaces temp.DbSel's rows by ids.
void FillSelection(SQLite::Database& db, const std::vector<int64_t>& ids);

// Runs S3 for one song in one transaction: values in SaveColumns(kind)'s
// order. Throws SQLite::Exception on failure (the row is then unchanged).
void SaveSongSettings(SQLite::Database& db, SettingsSaveKind kind, int64_t id, const std::vector<DbValue>& values);

// Runs an ID query (S10, S11, S13, a search) and returns the IDs in order.
std::vector<int64_t> QueryIds(SQLite::Database& db, const std::string& sql, const std::vector<DbValue>& params = {});
// S13: the IDs of the rows whose File occurs more than once (paths compare
// without regard to case, never accents), by File then ID.
std::vector<int64_t> DuplicateFileIds(SQLite::Database& db);

// S17's counts.
struct LibraryStats {
    int64_t total = 0, karaoke = 0, audio = 0, video = 0, midi = 0, text = 0;
};
LibraryStats ReadLibraryStats(SQLite::Database& db);

}  // namespace zv
