#pragma once
// How the rows of the old program's databases become rows of ours:
//   4.x (".zv45", ".zv46", ".zv47")  tblSongs by field position
//   5.0 (".zv5pdb"), Home 5 (".zv5db")  Songs by column name
//   5.5 (".zv5pro")  Songs fields 0-35 by position, Locatori by name
// Pure functions: a row in, a row out or the reason it is skipped. The
// import (legacy_import.h) runs them over a reader and writes the results.

#include "library/file_check.h"
#include "platform/legacydb/legacy_table_reader.h"
#include "platform/legacydb/legacy_value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv::database {

using platform::legacydb::LegacyRow;
using platform::legacydb::LegacyTableInfo;
using platform::legacydb::LegacyValue;

enum class LegacyKind { None, V4x, V50, Home5, V55 };

// The kind told by the upper-cased last four characters of the file name;
// None for any other (".zv6pro" included).
LegacyKind LegacyKindOfPath(const std::string& path);

// ---- Text to the old byte codes ---------------------------------------------

inline constexpr char kUnset = '\xFF';

// Each character of a Unicode text as its Windows-1252 code: U+20AC -> 0x80,
// and the five codes 1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// come back from the C1 controls of the same value. A character outside the
// code page (or a damaged UTF-8 sequence) gives nullopt.
std::vector<std::optional<std::uint8_t>> UnicodeTo1252Codes(std::string_view utf8);

// The same as one byte string, such characters as FF (unset); *lost counts them.
std::string UnicodeTo1252Bytes(std::string_view utf8, int* lost = nullptr);

// ---- One mapped song --------------------------------------------------------

// The arguments of one added row (AddDataRow): per-channel cells are byte
// strings of exactly 16 (32 for TrackBANK) codes, FF meaning unset.
struct LegacySong {
    int list = 0;
    std::string title, author, interpreter, file;
    std::string karaoke = "N";
    std::string type;
    int tempo = 0;   // written only when above 0
    int tempoP = 0;  // written only when above 0
    std::string chOff;
    int transpose = 0;
    double ordine = 0;
    std::string trackPCG, trackBANK, trackVol, trackRev, trackCho, trackMDL;
};

struct LegacyMapNote {
    bool skipped = false;  // the row is not imported
    std::string reason;    // "list number out of range", "not a number in field 3", ...
};

// ---- 4.x --------------------------------------------------------------------

// Old list i (0..39) -> (i mod 4) * 10 + i div 4 + 1; 40 -> 0; else none.
std::optional<int> Map4xListNumber(std::int64_t oldList);

// One per-channel character code to its new code, by column (FF = unset).
std::uint8_t Map4xProgramOrBank(std::optional<std::uint8_t> c);
std::uint8_t Map4xVolume(std::optional<std::uint8_t> c);
std::uint8_t Map4xDynamics(std::optional<std::uint8_t> c);

struct Map4xOptions {
    bool skipProgramsAndVolumes = false;  // the answer to question 346
    library::FileCheckProbes probes;
};

// Maps one tblSongs row. nullopt with note->reason when it is skipped;
// note->reason also names characters outside Windows-1252 (left unset) on
// a row that is kept.
std::optional<LegacySong> Map4xRow(const LegacyRow& row, const Map4xOptions& opt, LegacyMapNote* note);

// ---- 5.0 and Home 5 ---------------------------------------------------------

// The twelve columns read by name; the positions in the old table.
struct V50Columns {
    int songlist = -1, title = -1, author = -1, interpreter = -1, file = -1, karaoke = -1, type = -1, tempo = -1,
        tempoP = -1, chOff = -1, transpose = -1, id = -1;
};
// The positions, or nullopt with the first missing column's name.
std::optional<V50Columns> FindV50Columns(const LegacyTableInfo& songs, std::string* missing);

// The number at the start of a text, as the old Val() read it ("98 bpm" ->
// 98, "abc" -> 0).
double LeadingNumber(std::string_view text);

std::optional<LegacySong> MapV50Row(const LegacyRow& row, const V50Columns& cols, LegacyMapNote* note);

// ---- 5.5 --------------------------------------------------------------------

// One cell of a row written by column name.
struct DbCell {
    enum class Kind { Null, Integer, Real, Text, Blob } kind = Kind::Null;
    std::int64_t i = 0;
    double d = 0;
    std::string s;  // Text (UTF-8) or Blob bytes
    friend bool operator==(const DbCell&, const DbCell&) = default;
};
struct NamedRow {
    std::vector<std::pair<std::string, DbCell>> cells;
    const DbCell* find(std::string_view column) const;
};

// Our Songs columns 0..35 (ID .. TrackMDL), which 5.5 fills by position.
std::span<const std::string_view> V55SongColumns();

// The old Songs table's names against ours at positions 0..35: the
// differences as "position: old / ours"; nullopt when it has fewer than 36
// columns.
std::optional<std::vector<std::string>> CheckV55SongColumns(const LegacyTableInfo& songs);

std::optional<NamedRow> MapV55SongRow(const LegacyRow& row, LegacyMapNote* note);

// The 24 Locatori columns we know: position in the old table per column
// (-1 when it lacks it), and the old columns dropped.
struct V55LocatorColumns {
    std::vector<std::pair<std::string_view, int>> known;
    std::vector<std::string> dropped;
};
V55LocatorColumns FindV55LocatorColumns(const LegacyTableInfo& locatori);
std::optional<NamedRow> MapV55LocatorRow(const LegacyRow& row, const V55LocatorColumns& cols, LegacyMapNote* note);

}  // namespace zv::database
