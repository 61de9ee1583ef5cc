#include "database/song_filter.h"

#include "core/helpers.h"
#include "core/language.h"

namespace zv::db {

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

const std::array<const char*, kGridColumnCount>& GridHeaderTexts() {
    static const std::array<const char*, kGridColumnCount> headers{
        "ID",      "Songlist", "Title",     "Artist", "Author", "File",  "Type",     "Karaoke", "Tempo",
        "ChOff",   "TempoP",   "Transpose", "Volume", "Media",  "TextFile", "Ordine", "Key"};
    return headers;
}

const std::array<const char*, kGridColumnCount>& GridColumnNames() {
    static const std::array<const char*, kGridColumnCount> names{
        "ID",    "Songlist", "Title",     "Interpreter", "Author", "File",     "Type",   "Karaoke", "Tempo",
        "ChOff", "TempoP",   "Transpose", "Volume",      "Media",  "TextFile", "Ordine", "Extra1"};
    return names;
}

const char* SortColumnName(int column) {
    if (column < 1 || column > kGridColumnCount) return "ID";
    return GridColumnNames()[static_cast<size_t>(column - 1)];
}

namespace {

std::string JetTypeClause(const TypeEntry& e) {
    auto quoted = [](const char* code) { return "'" + SqlQuote(code) + "'"; };
    if (!e.group) return std::string("Type = ") + quoted(e.codes.front());
    std::string out = "Type IN(";
    for (size_t i = 0; i < e.codes.size(); ++i) out += (i ? "," : "") + quoted(e.codes[i]);
    return out + ")";
}

std::string SqlTypeClause(const TypeEntry& e) {
    if (!e.group) return "Type = ?";
    std::string out = "Type IN (";
    for (size_t i = 0; i < e.codes.size(); ++i) out += i ? ", ?" : "?";
    return out + ")";
}

constexpr const char* kGroupedByList = "SongList ,";

// The header text's column, or nullptr for any other text. Exact and
// case-sensitive: the texts come from the grid's header row.
const char* HeaderColumn(const std::string& header) {
    const auto& headers = GridHeaderTexts();
    for (size_t i = 0; i < headers.size(); ++i)
        if (header == headers[i]) return GridColumnNames()[i];
    return nullptr;
}

std::string TrimUpper(const std::string& s) {
    size_t b = s.find_first_not_of(' ');
    size_t e = s.find_last_not_of(' ');
    std::string out = b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    for (char& c : out) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return out;
}

}  // namespace

std::string OrdinaDbOrderBy(std::string& colonna, std::string& colonna2, const std::string& other,
                            bool& descending) {
    auto mapAlias = [](std::string& s) {
        if (s == "Key") s = "Extra1";
        else if (s == "Artist") s = "Interpreter";
    };
    // The header's column before the alias rename, so only header texts pass.
    const char* first = colonna == kGroupedByList ? "Songlist" : HeaderColumn(colonna);
    const char* second = colonna2.empty() ? nullptr : HeaderColumn(colonna2);
    mapAlias(colonna);
    mapAlias(colonna2);
    const std::string dir = TrimUpper(other);
    descending = dir == "DESC";
    if (!first || (!colonna2.empty() && !second) || (!dir.empty() && !descending)) return {};
    // The grouped sort needs its second column; a plain one takes none.
    if ((colonna == kGroupedByList) == colonna2.empty()) return {};
    const char* suffix = descending ? " DESC" : "";
    std::string order = " ORDER BY ";
    if (second)
        order += std::string(first) + ", " + second + suffix;
    else
        order += std::string(first) + suffix;
    return order + ", ID" + suffix;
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
    const bool alone = w == " where ";
    if (selectionViewMode == 0)
        w += alone ? "ID IN(" : " AND ID IN(";
    else
        w += alone ? "ID NOT IN(" : " AND ID NOT IN (";
    for (size_t i = 0; i < selection.size(); ++i) w += (i ? "," : "") + std::to_string(selection[i]);
    return w + ")";
}

std::string SongFilter::sqlWhere() const {
    if (empty()) return {};
    std::string w;
    auto add = [&w](const std::string& clause) { w += (w.empty() ? " WHERE " : " AND ") + clause; };
    if (list != 0) add("Songlist = ?");
    if (typeEntry != 0) add(SqlTypeClause(TypeFilterTable()[static_cast<size_t>(typeEntry)]));
    if (!selection.empty())
        add(selectionViewMode == 0 ? "ID IN (SELECT ID FROM temp.DbSel)" : "ID NOT IN (SELECT ID FROM temp.DbSel)");
    return w;
}

std::vector<SqlValue> SongFilter::binds() const {
    std::vector<SqlValue> out;
    if (list != 0) out.emplace_back(static_cast<std::int64_t>(list));
    if (typeEntry != 0)
        for (const char* code : TypeFilterTable()[static_cast<size_t>(typeEntry)].codes) out.emplace_back(code);
    return out;
}

SongFilter BuildSongFilter(int listEntry, int typeEntry, std::vector<std::int64_t> selection,
                           int selectionViewMode) {
    SongFilter f;
    f.list = listEntry > 0 && listEntry <= 40 ? listEntry : 0;
    f.typeEntry = typeEntry > 0 && typeEntry < kTypeEntryCount ? typeEntry : 0;
    f.selection = std::move(selection);
    f.selectionViewMode = selectionViewMode == 0 ? 0 : -1;
    return f;
}

}  // namespace zv::db
