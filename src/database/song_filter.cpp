/*
 * Turns the grid's filter and sort choices into parts of a query. BuildSongFilter reduces raw
 * entries to valid ones, and the SongFilter it returns gives the SQL condition through sqlWhere,
 * with params supplying the bound value, or a readable text through displayText. For sorting,
 * OrdinaDbOrder looks header texts up by position and returns ordinals, so the caller's texts do
 * not enter the order terms.
 */
#include "database/song_filter.h"

#include "core/helpers.h"
#include "core/language.h"

namespace zv::db {

// A row's position is its entry number: 1 is the Midi Sequence group, 7 the single code MID.
// Moving a row changes what a given entry means, and S::TypeClause is called with the same
// numbers.
const std::array<TypeEntry, kTypeEntryCount>& TypeFilterTable() {
    static const std::array<TypeEntry, kTypeEntryCount> table{{
        {119, "Supported File", {}, false},
        {122, "Midi Sequence", {"MID", "KAR"}, true},
        {0, "AUDIO", {"MP3", "CDG", "WAV"}, true},
        {0, "VIDEO FILES", {"MPG", "AVI", "FLV", "MP4", "WMV"}, true},
        {0, "TEXT FILES", {"TXT", "RTF"}, true},
        {0, "IMAGE FILES", {"JPG", "BMP", "GIF"}, true},
        {0, "GROOVES", {"MGV", "AGV"}, true},
        {0, "MID", {"MID"}, false},
        {0, "KAR", {"KAR"}, false},
        {0, "MP3", {"MP3"}, false},
        {0, "CDG", {"CDG"}, false},
        {0, "WAV", {"WAV"}, false},
        {0, "MPG", {"MPG"}, false},
        {0, "AVI", {"AVI"}, false},
        {0, "FLV", {"FLV"}, false},
        {0, "MP4", {"MP4"}, false},
        {0, "WMV", {"WMV"}, false},
        {0, "TXT", {"TXT"}, false},
        {0, "RTF", {"RTF"}, false},
        {0, "JPG", {"JPG"}, false},
        {0, "BMP", {"BMP"}, false},
        {0, "GIF", {"GIF"}, false},
        {0, "MGV (Midi Groove)", {"MGV"}, false},
        {0, "AGV (Audio Groove)", {"AGV"}, false},
        {0, "YTB (You Tube Files)", {"YTB"}, false},
    }};
    return table;
}

std::string TypeEntryText(const LanguageState& lang, int entry) {
    if (entry < 0 || entry >= kTypeEntryCount) return {};
    const TypeEntry& e = TypeFilterTable()[static_cast<size_t>(entry)];
    return e.slot > 0 ? Ui(lang, e.slot) : std::string(e.text);
}

// The order matters, since HeaderOrdinal returns position plus one: "Title" at index 2 gives 3.
const std::array<const char*, kGridColumnCount>& GridHeaderTexts() {
    static const std::array<const char*, kGridColumnCount> headers{
        "ID",      "Songlist", "Title",     "Artist", "Author", "File",  "Type",     "Karaoke", "Tempo",
        "ChOff",   "TempoP",   "Transpose", "Volume", "Media",  "TextFile", "Ordine", "Key"};
    return headers;
}

namespace {

constexpr const char* kGroupedByList = "SongList ,";

// Strips blanks only, not tabs, and raises only a to z, so " Desc" becomes "DESC". A text of
// blanks alone comes out empty.
std::string TrimUpper(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    const size_t e = s.find_last_not_of(' ');
    std::string out = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return out;
}

// Entry 5 gives Type IN('JPG','BMP','GIF') and entry 7 gives Type = 'MID'. Entry 0 must not come
// here: it has no codes, and front() on an empty vector is undefined.
std::string JetTypeClause(const TypeEntry& e) {
    auto quoted = [](const char* code) { return "'" + SqlQuote(code) + "'"; };
    if (!e.group) return std::string("Type = ") + quoted(e.codes.front());
    std::string out = "Type IN(";
    for (size_t i = 0; i < e.codes.size(); ++i) out += (i ? "," : "") + quoted(e.codes[i]);
    return out + ")";
}

}  // namespace

int HeaderOrdinal(const std::string& header) {
    const auto& headers = GridHeaderTexts();
    for (size_t i = 0; i < headers.size(); ++i)
        if (header == headers[i]) return static_cast<int>(i) + 1;
    return 0;
}

std::vector<SongDbStatements::OrderTerm> OrdinaDbOrder(std::string& colonna, std::string& colonna2,
                                                       const std::string& other, bool& descending) {
    constexpr int kSonglistOrdinal = 2;
    // The ordinals before the alias rename, so only header texts pass.
    const bool grouped = colonna == kGroupedByList;
    const int first = grouped ? kSonglistOrdinal : HeaderOrdinal(colonna);
    const int second = colonna2.empty() ? 0 : HeaderOrdinal(colonna2);
    // The caller's texts are renamed even if the checks below then refuse them. Renamed texts
    // cannot be passed in again: "Interpreter" is no header text, so it would yield no terms.
    for (std::string* s : {&colonna, &colonna2}) {
        if (*s == "Key") *s = "Extra1";
        else if (*s == "Artist") *s = "Interpreter";
    }
    const std::string dir = TrimUpper(other);
    descending = dir == "DESC";
    // Mended: the texts were spliced into the ORDER BY as they came.
    if (!first || (!colonna2.empty() && !second) || (!dir.empty() && !descending)) return {};
    // The grouped sort needs its second column; a plain one takes none.
    if (grouped == colonna2.empty()) return {};
    // "SongList ,", "Artist" and " Desc" give ordinal 2 ascending, then ordinal 4 descending.
    if (second) return {{first, false}, {second, descending}};
    return {{first, descending}};
}

std::string SongFilter::displayText() const {
    if (empty()) return {};
    std::string w = " where ";
    if (list != 0) w += "SongList = " + std::to_string(list);
    if (typeEntry != 0) {
        if (list != 0) w += " AND ";
        w += JetTypeClause(TypeFilterTable()[static_cast<size_t>(typeEntry)]);
    }
    if (selection.empty()) return w;
    // If w is unchanged, neither the list nor the type wrote a clause and no AND is needed. List
    // 3, type 7 and a kept selection of 12 and 40 give " where SongList = 3 AND Type = 'MID' AND
    // ID IN(12,40)".
    const bool alone = w == " where ";
    if (selectionViewMode == 0)
        w += alone ? "ID IN(" : " AND ID IN(";
    else
        w += alone ? "ID NOT IN(" : " AND ID NOT IN (";
    for (size_t i = 0; i < selection.size(); ++i) w += (i ? "," : "") + std::to_string(selection[i]);
    return w + ")";
}

std::string SongFilter::sqlWhere() const {
    using S = SongDbStatements;
    std::string w;
    // An empty w marks the first clause, which gets WHERE; later ones get AND.
    auto add = [&w](std::string_view clause) { (w += w.empty() ? " WHERE " : " AND ") += clause; };
    if (list != 0) add(S::kListIs);
    if (typeEntry != 0) add(S::TypeClause(typeEntry));
    if (!selection.empty()) add(selectionViewMode == 0 ? S::kInSelection : S::kNotInSelection);
    return w;
}

std::vector<DbValue> SongFilter::params() const {
    // Must agree with sqlWhere, which adds the list clause under the same condition; a value
    // without its marker could not be bound.
    if (list == 0) return {};
    return {DbValue(static_cast<int64_t>(list))};
}

SongFilter BuildSongFilter(int listEntry, int typeEntry, std::vector<std::int64_t> selection,
                           int selectionViewMode) {
    SongFilter f;
    // Lists run from 1 to 40, so -1 or 41 becomes 0 and filters nothing.
    f.list = listEntry > 0 && listEntry <= 40 ? listEntry : 0;
    // This bound also protects displayText, which indexes the type table without a check of its
    // own.
    f.typeEntry = typeEntry > 0 && typeEntry < kTypeEntryCount ? typeEntry : 0;
    f.selection = std::move(selection);
    // Any mode other than 0 becomes -1, so 1 also means dropping the selected rows.
    f.selectionViewMode = selectionViewMode == 0 ? 0 : -1;
    return f;
}

}  // namespace zv::db
