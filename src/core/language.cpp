/*
 * Turns the tab-separated text table into the strings the interface shows, and keeps the
 * two-letter language choice in lang.def. LoadLanguageStrings drives the table side: ReadTable
 * loads and parses the candidate files, rows of the program folder's copy are laid over a base
 * table, and FillLanguageState copies one column into app.core.lang. The lang.def functions share
 * only LanguageColumn with that path, so the caller passes the code from one to the other. Bad
 * lines do not stop a load; they are counted while parsing and reported once at the end.
 */
#include "zv_paths.h"
#include "core/language.h"

#include "core/app.h"
#include "core/core_state.h"
#include "platform/atomic_file.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <system_error>

namespace zv {

namespace {

// lang.def holds two letters and a line end; anything much longer is not a
// language file, and reading it whole would only waste time.
constexpr std::streamsize kLangDefReadLimit = 16;
// The table is about 100 KB; a file far beyond that is not ours.
constexpr std::uintmax_t kTableReadLimit = 16u * 1024u * 1024u;

// Compares plain ASCII ranges, so the answer does not depend on the locale and bytes of non-ASCII
// UTF-8 characters fail.
bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.';
}

std::optional<int> ParseSlot(std::string_view field) {
    if (field.empty() || field.size() > 5) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // The number must use up the whole field: "12a" stops at the "a" and is refused, while "007"
    // is slot 7.
    if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
    // from_chars accepts a minus sign, so "-5" gets this far, as does the five-digit "10000".
    if (value < 0 || value > kUiTextMaxSlot) return std::nullopt;
    return value;
}

bool IsName(std::string_view field) {
    if (field.empty() || field.size() > 64) return false;
    // Keeps names and slots apart: a mistyped slot such as "12a" is counted as skipped instead of
    // landing among the named rows.
    if (field[0] >= '0' && field[0] <= '9') return false;
    return std::all_of(field.begin(), field.end(), IsNameChar);
}

// The text of a row for a column, falling back to English and then Italian.
const std::string& Pick(const LanguageTable::Row& row, size_t column) {
    // The reference points into row, so it is good only while the table lives. It can still be
    // empty when all three texts are.
    if (!row[column].empty()) return row[column];
    if (!row[kEnglishColumn].empty()) return row[kEnglishColumn];
    return row[kItalianColumn];
}

// Gives nullopt only when the file cannot be read. A readable file without one good row still
// gives a table, which the loader counts as found.
std::optional<LanguageTable> ReadTable(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    auto bytes = platform::ReadFileBytes(file, kTableReadLimit);
    if (!bytes) return std::nullopt;
    return ParseLanguageTable(*bytes);
}

}  // namespace

int LanguageColumn(std::string_view code) {
    // The match is exact, so "en" gives -1; callers must upper-case first.
    for (size_t i = 0; i < kLanguageCodes.size(); ++i)
        if (kLanguageCodes[i] == code) return static_cast<int>(i);
    return -1;
}

// --- lang.def -------------------------------------------------------------------

std::string ReadLanguageCode(const std::filesystem::path& programFolder) {
    std::ifstream in(programFolder / "lang.def", std::ios::binary);
    if (!in) return "EN";
    std::string head(static_cast<size_t>(kLangDefReadLimit), '\0');
    in.read(head.data(), kLangDefReadLimit);
    // A usual file is shorter than the limit. Without this cut, the zero bytes of the buffer would
    // count as text and an empty file would pass the length test below.
    head.resize(static_cast<size_t>(in.gcount()));
    std::string_view text = head;
    // Editors on other systems may put a byte-order mark first.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (text.size() < 2) return "EN";
    std::string code(text.substr(0, 2));
    for (char& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return LanguageColumn(code) >= 0 ? code : "EN";
}

bool WriteLanguageCode(const std::filesystem::path& programFolder, std::string_view code,
                       std::string* error) {
    // Lower-case codes are refused here, although ReadLanguageCode accepts them from the file.
    if (LanguageColumn(code) < 0) {
        if (error) *error = "not an interface language: " + std::string(code);
        return false;
    }
    return platform::WriteFileAtomic(programFolder / "lang.def", std::string(code) + "\r\n", error);
}

// --- the table --------------------------------------------------------------------

std::string UnescapeTableText(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        // A backslash that ends the field has no partner and is kept as it is.
        if (c != '\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        // Taking both characters at once keeps pairs in step: \\n gives a backslash and the letter
        // n, not a line break.
        char n = field[++i];
        switch (n) {
            case 'n': out += "\r\n"; break;
            case 't': out += '\t'; break;
            case '\\': out += '\\'; break;
            default:  // not an escape we write: keep it as it stands
                out += '\\';
                out += n;
        }
    }
    return out;
}

// The result holds no raw tab or line end, so it fits in one field of one line. UnescapeTableText
// gives the text back, except that a lone CR or LF returns as CR LF.
std::string EscapeTableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += "\\n";
            // Skips the LF of the pair, which would otherwise add a second break.
            ++i;
        } else if (c == '\n' || c == '\r') {
            out += "\\n";  // a lone line end becomes a full line break
        } else {
            out += c;
        }
    }
    return out;
}

LanguageTable ParseLanguageTable(std::string_view bytes) {
    LanguageTable table;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    size_t pos = 0;
    while (pos < bytes.size()) {
        size_t end = bytes.find('\n', pos);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(pos, end - pos);
        // After a last line without LF this lies one past the size, which ends the loop.
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == '#') continue;

        size_t tab = line.find('\t');
        if (tab == std::string_view::npos || !platform::IsValidUtf8(line)) {
            ++table.skippedLines;
            continue;
        }
        std::string_view key = line.substr(0, tab);
        LanguageTable::Row row;
        std::string_view rest = line.substr(tab + 1);
        for (size_t col = 0; col < row.size(); ++col) {
            size_t next = rest.find('\t');
            // Splitting comes before unescaping, so an escaped tab inside a text is not taken for
            // a column border.
            row[col] = UnescapeTableText(rest.substr(0, next));
            // Columns not reached stay empty: a row with only two texts fills Italian and English.
            // Fields after the fifth are ignored.
            if (next == std::string_view::npos) break;
            rest.remove_prefix(next + 1);
        }
        if (auto slot = ParseSlot(key)) {
            table.slots[*slot] = std::move(row);
        } else if (IsName(key)) {
            table.named[std::string(key)] = std::move(row);
        } else {
            ++table.skippedLines;
        }
    }
    return table;
}

std::vector<std::filesystem::path> LanguageTableCandidates(const Paths& paths) {
    std::vector<std::filesystem::path> out;
    if (!paths.ProgramFolder.empty()) out.push_back(paths.ProgramFolder / "lang" / kLanguageTableFile);
    if (!paths.ResFolder.empty()) out.push_back(paths.ResFolder / "lang" / kLanguageTableFile);
    // Added without a condition, so the list is never empty.
    out.push_back(std::filesystem::path(ZV_SOURCE_DIR) / "res" / "lang" / kLanguageTableFile);
    return out;
}

void FillLanguageState(LanguageState& lang, const LanguageTable& table, std::string_view code) {
    int column = LanguageColumn(code);
    if (column < 0) column = static_cast<int>(kEnglishColumn);
    const auto col = static_cast<size_t>(column);
    lang.LanguageCode = std::string(kLanguageCodes[col]);

    int size = kUiTextSlotCount;
    // The map is sorted, so its last key is the highest slot: slot 800 makes 801 entries.
    if (!table.slots.empty()) size = std::max(size, table.slots.rbegin()->first + 1);
    // Clears the previous language's texts and ends the life of references that Ui returned
    // earlier.
    lang.UiText.assign(static_cast<size_t>(size), std::string());
    for (const auto& [slot, row] : table.slots) lang.UiText[static_cast<size_t>(slot)] = Pick(row, col);

    lang.CoverSetNames.clear();
    // Ui reads UiText, so this must follow the loop above. An empty text is pushed too, which
    // keeps each name at its list index.
    for (int slot : kCoverSetSlots) lang.CoverSetNames.push_back(Ui(lang, slot));
    lang.ResetKindNames.clear();
    for (int slot : kResetKindSlots) lang.ResetKindNames.push_back(Ui(lang, slot));

    auto options = table.named.find("options");
    lang.OptionsWord = options != table.named.end() ? Pick(options->second, col) : Ui(lang, 107);
}

bool LoadLanguageStrings(App& app, std::string_view code) {
    const auto candidates = LanguageTableCandidates(app.core.paths);
    // The first candidate is the program folder's own copy, which only
    // overrides; the base is the first installed table that reads.
    std::optional<LanguageTable> own;
    if (!app.core.paths.ProgramFolder.empty()) own = ReadTable(candidates.front());
    std::optional<LanguageTable> base;
    // Starts at 1 when the program folder's copy heads the list, so that copy is not also taken as
    // the base.
    for (size_t i = app.core.paths.ProgramFolder.empty() ? 0 : 1; i < candidates.size() && !base; ++i)
        base = ReadTable(candidates[i]);

    if (!own && !base) {
        // Only the code changes here; UiText and the name lists keep what they held.
        app.core.lang.LanguageCode = LanguageColumn(code) >= 0 ? std::string(code) : "EN";
        app.core.debug.Add("LoadLanguageStrings",
                           "The language table " + std::string(kLanguageTableFile) +
                               " was not found or could not be read; reinstall Zavora.");
        return false;
    }
    LanguageTable table = base ? std::move(*base) : LanguageTable{};
    if (own) {
        // Replaces whole rows, not single texts: a German field left empty in the user's copy
        // hides the base's German text, and Pick then falls back within the user's row.
        for (auto& [slot, row] : own->slots) table.slots[slot] = std::move(row);
        for (auto& [name, row] : own->named) table.named[name] = std::move(row);
        table.skippedLines += own->skippedLines;
    }
    if (table.skippedLines > 0)
        app.core.debug.Add("LoadLanguageStrings", std::to_string(table.skippedLines) +
                                                      " unreadable line(s) in the language table were skipped.");
    FillLanguageState(app.core.lang, table, code);
    return true;
}

}  // namespace zv
