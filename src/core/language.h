#pragma once
// The user-interface texts in the chosen language.
//
// The texts live in one UTF-8 table, res/lang/uitext.tsv, one row per slot:
//   slot <TAB> Italian <TAB> English <TAB> German <TAB> French <TAB> Spanish
// Inside a text "\n" stands for a line break (CR LF once loaded), "\t" for a
// tab and "\\" for a backslash. Lines starting with '#' are comments. Rows
// whose first field is a name (letters, digits, '_' or '.') instead of a slot
// number hold other localised words ("options"). A missing trailing field is
// an empty one.
//
// An empty field means the slot has no text in that language: the loader then
// takes the English text, and when that is empty too the Italian one. Slot 659
// has an Italian text only, so every language shows the Italian text there.

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct App;
struct Paths;

struct LanguageState {
    std::string LanguageCode = "EN";   // IT, EN, DE, FR or ES
    std::vector<std::string> UiText;   // by slot number; 730 documented slots, new ones from 730 up

    // Names of the cover sound sets of ComboCover, by CoverSet index 0..10.
    std::vector<std::string> CoverSetNames;
    // The reset kinds of SysCombo ("Device GS" ... "USER"), by ResetMode 0..5.
    std::vector<std::string> ResetKindNames;
    // The interface word for options ("Opzioni", "Options", "Optionen", ...).
    std::string OptionsWord;
};

// The text of a slot in the current language; "" for a slot that does not exist.
inline const std::string& Ui(const LanguageState& lang, int slot) {
    static const std::string empty;
    if (slot < 0 || static_cast<size_t>(slot) >= lang.UiText.size()) return empty;
    return lang.UiText[static_cast<size_t>(slot)];
}

inline constexpr int kUiTextSlotCount = 730;       // the documented slots 0..729
inline constexpr int kUiTextItalianOnlySlot = 659;  // the older-database import prompt
// Slot numbers above this are refused, so a stray row cannot make the table huge.
inline constexpr int kUiTextMaxSlot = 9999;

// The five interface languages, in the column order of the table.
inline constexpr std::array<std::string_view, 5> kLanguageCodes = {"IT", "EN", "DE", "FR", "ES"};
inline constexpr size_t kEnglishColumn = 1;
inline constexpr size_t kItalianColumn = 0;

// Column of a language code in the table; -1 when it is not one of the five.
int LanguageColumn(std::string_view code);

// The slots ComboCover and SysCombo read, in list order.
inline constexpr std::array<int, 11> kCoverSetSlots = {197, 198, 199, 200, 201, 202,
                                                       203, 388, 389, 443, 444};
inline constexpr std::array<int, 6> kResetKindSlots = {10, 365, 367, 366, 368, 369};

// --- lang.def -------------------------------------------------------------------

// The language code stored in <programFolder>/lang.def: its first two
// characters (upper-cased; a UTF-8 byte-order mark is skipped). A missing or
// unreadable file, or anything other than the five codes, gives "EN".
std::string ReadLanguageCode(const std::filesystem::path& programFolder);

// Writes code and CR LF to <programFolder>/lang.def, replacing the file
// atomically. False (with a reason) when the code is not one of the five or
// the file cannot be written; the old file is then kept.
bool WriteLanguageCode(const std::filesystem::path& programFolder, std::string_view code,
                       std::string* error = nullptr);

// --- the table --------------------------------------------------------------------

struct LanguageTable {
    using Row = std::array<std::string, 5>;  // texts by column (IT, EN, DE, FR, ES)
    std::map<int, Row> slots;
    std::map<std::string, Row, std::less<>> named;
    int skippedLines = 0;  // lines that were neither a row nor a comment
};

// Parses the table text. Never fails: lines that cannot be read (a bad slot
// number, invalid UTF-8, no tab) are skipped and counted. A later row for
// the same slot replaces the earlier one.
LanguageTable ParseLanguageTable(std::string_view bytes);

// Escape and unescape of one text as the table writes it.
std::string UnescapeTableText(std::string_view field);
std::string EscapeTableText(std::string_view text);

// Where the table is read from, in order of preference: the program folder's
// own copy (<program folder>/lang), then the installed res/lang, then the
// source tree's res/lang (a build tree run without installing).
inline constexpr const char* kLanguageTableFile = "uitext.tsv";
std::vector<std::filesystem::path> LanguageTableCandidates(const Paths& paths);

// Fills the language state from a parsed table for one language (an unknown
// code means English): UiText sized to 730 or to the highest slot + 1, empty
// texts taken from English and then Italian, and the other localised words.
void FillLanguageState(LanguageState& lang, const LanguageTable& table, std::string_view code);

// Reads the table and fills app.core.lang for the code. The installed table is
// the base; a program-folder copy overrides the slots it holds, so slots added
// by a newer installation still show when the user keeps an older copy.
// False when no table could be read: the state is then left with the
// language code set and an error in the debug log.
bool LoadLanguageStrings(App& app, std::string_view code);

}  // namespace zv
