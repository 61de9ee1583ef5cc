/*
 * Keeps the Explorer's media index and favourite folders in line-based text files in the program
 * folder, and converts the file type boxes to and from a pattern string. The format and parse
 * functions work on strings alone; the functions around them add file access, messages and menu
 * updates. A saved index is parsed by ReadMediaIndex only after a strict check of its shape. The
 * favourites live in app.lists, and adding or deleting one updates the menu before the list is
 * saved.
 */
#include "songlists/explorer_files.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/line_record.h"
#include "core/services.h"
#include "shell/layout.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"
#include "songlists/songlists_state.h"

#include <algorithm>
#include <system_error>

namespace zv {

namespace {

// Language text slots: the first two serve as message titles, the last as the message itself.
constexpr int kSlotError = 123;
constexpr int kSlotInfo = 128;
constexpr int kSlotFavoritesFull = 592;

// Limits the index file read into memory: a million paths of a few hundred
// bytes each fit well below it.
constexpr std::uintmax_t kMediaIndexMaxBytes = 512u << 20;

// Both files hold one entry per line, so a line break inside a name would shift all entries after
// it. Each CR and each LF becomes one blank.
std::string OneLineText(std::string_view text) {
    std::string out(text);
    std::replace(out.begin(), out.end(), '\r', ' ');
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

std::string_view TrimIndexBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The text between the first and the last double quote; a line without two
// quotes as it stands.
std::string IndexLineText(std::string_view line) {
    const auto first = line.find('"');
    const auto last = line.rfind('"');
    // Taking the outermost quotes keeps inner ones: "a"b" yields a"b. A single quote makes first
    // equal last and falls through to the bare text, where it is removed.
    if (first != std::string_view::npos && last != first) return std::string(line.substr(first + 1, last - first - 1));
    std::string bare(TrimIndexBlanks(line));
    bare.erase(std::remove(bare.begin(), bare.end(), '"'), bare.end());
    return bare;
}

// The count line as a limit: a whole number, else no limit.
std::size_t IndexCountLimit(std::string_view line) {
    line = TrimIndexBlanks(line);
    // Eighteen digits stay below 10^18, so the sum cannot overflow a 64-bit size_t.
    if (line.empty() || line.size() > 18) return kMediaIndexRowCap;
    std::size_t n = 0;
    for (char c : line) {
        if (c < '0' || c > '9') return kMediaIndexRowCap;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return std::min(n, kMediaIndexRowCap);
}

// Lines split at CR LF or LF; a lone CR stays inside its line. A final line
// end does not start another line.
std::vector<std::string_view> SplitAtLineFeeds(std::string_view text) {
    // The views point into text, so the caller must keep its buffer alive while using them. For
    // example "a\r\n\r\nb\n" gives "a", an empty line and "b".
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos) break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

// Must run after each change to FavoriteFolders, because the menu holds its own captions. Menu
// item i shows slot i and is hidden while that slot is empty; item 0 is the root "/".
void ShowFavoriteItems(App& app) {
    MenuItemState& root = app.shell.menuItems[ArrayName("popFavorite", 0)];
    root.caption = "/";
    root.visible = true;
    for (int i = 1; i <= kFavoriteSlotCount; ++i) {
        MenuItemState& item = app.shell.menuItems[ArrayName("popFavorite", i)];
        const std::string& folder = app.lists.FavoriteFolders[static_cast<std::size_t>(i)];
        item.visible = !folder.empty();
        item.caption = EscapeMenuCaption(folder);
    }
}

}  // namespace

// --- the type boxes -----------------------------------------------------------

std::string ExplorerPatternFromChecks(const ExplorerTypeChecks& checks) {
    std::string pattern;
    for (std::size_t i = 0; i < kExplorerTypeCount; ++i)
        if (checks[i]) pattern += kExplorerTypePatterns[i];
    return pattern;
}

// Only adds checks: a box already checked in current stays checked even when its pattern is not
// stored.
ExplorerTypeChecks RestoreFileTypeChecks(const ExplorerTypeChecks& current, std::string_view storedPattern) {
    ExplorerTypeChecks checks = current;
    for (std::size_t i = 0; i < kExplorerTypeCount; ++i) {
        std::string_view part = kExplorerTypePatterns[i];
        // Without the separator, a stored last pattern that does not end in ";" is still found.
        part.remove_suffix(1);  // the ";"
        if (storedPattern.find(part) != std::string_view::npos) checks[i] = true;
    }
    return checks;
}

// --- mediaindex.idx -----------------------------------------------------------

std::string FormatMediaIndex(std::string_view folder, const std::vector<std::string>& paths) {
    // An empty list is written as count 1 with one empty quoted line. That gives the three lines
    // IsWholeMediaIndex requires, and ParseMediaIndex drops the empty path again.
    std::string text = std::to_string(std::max<std::size_t>(paths.size(), 1)) + "\r\n";
    text += "\"" + OneLineText(folder) + "\"\r\n";
    if (paths.empty()) text += "\"\"\r\n";
    for (const std::string& p : paths) text += "\"" + OneLineText(p) + "\"\r\n";
    return text;
}

// Tolerant by itself: a first line that is not a number only removes the limit, and absent lines
// leave fields empty. Strictness comes from IsWholeMediaIndex, which ReadMediaIndex calls first.
MediaIndex ParseMediaIndex(std::string_view utf8Text) {
    MediaIndex index;
    const std::vector<std::string_view> lines = SplitAtLineFeeds(utf8Text);
    if (lines.empty()) return index;
    const std::size_t limit = IndexCountLimit(lines[0]);
    if (lines.size() > 1) index.folder = IndexLineText(lines[1]);
    // Paths start at the third line. An empty one is skipped but still uses up one of the count.
    for (std::size_t i = 2; i < lines.size() && i - 2 < limit; ++i) {
        std::string path = IndexLineText(lines[i]);
        if (!path.empty()) index.paths.push_back(std::move(path));
    }
    return index;
}

std::filesystem::path MediaIndexPath(const App& app) { return app.core.paths.ProgramFolder / kMediaIndexFileName; }

bool IsWholeMediaIndex(std::string_view utf8Text) {
    // FormatMediaIndex ends every line with a line feed, so a text without a final one was cut
    // off.
    if (utf8Text.empty() || utf8Text.back() != '\n' || utf8Text.find('\0') != std::string_view::npos) return false;
    const std::vector<std::string_view> lines = SplitAtLineFeeds(utf8Text);
    if (lines.size() < 3) return false;
    const std::string_view count = lines[0];
    // Digits only, and at most seven of them, so stoul below cannot throw.
    if (count.empty() || count.size() > 7 || count.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    const std::size_t n = std::stoul(std::string(count));
    // The count must match the lines after count and folder: a count of 2 needs exactly four
    // lines, so a lost or extra line is noticed.
    if (n < 1 || n > kMediaIndexRowCap || lines.size() - 2 != n) return false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // The length test keeps a lone quote from passing as both the opening and the closing one.
        if (line.size() < 2 || line.front() != '"' || line.back() != '"') return false;
    }
    return true;
}

SavedMediaIndex ReadMediaIndex(const std::filesystem::path& file) {
    SavedMediaIndex saved;
    std::error_code ec;
    // A failed existence check also returns false, so it is reported like an absent file, with the
    // state SavedMediaIndex starts with.
    if (!std::filesystem::exists(file, ec)) return saved;
    // Set in advance, so that both an unreadable text and one with the wrong shape return as
    // Damaged.
    saved.state = SavedMediaIndex::State::Damaged;
    const std::optional<std::string> text = ReadLineFile(file, kMediaIndexMaxBytes);
    if (!text || !IsWholeMediaIndex(*text)) return saved;
    saved.state = SavedMediaIndex::State::Whole;
    saved.index = ParseMediaIndex(*text);
    return saved;
}

bool SetAsideMediaIndex(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path bad = file;
    // Appends to the name itself, giving "mediaindex.idx.bad" in the same folder, so the rename
    // stays within one file system.
    bad += ".bad";
    std::filesystem::rename(file, bad, ec);
    return !ec;
}

bool WriteMediaIndex(const std::filesystem::path& file, std::string_view folder,
                     const std::vector<std::string>& paths) {
    return WriteLineFile(file, FormatMediaIndex(folder, paths), LineFileEncoding::Cp1252UnlessItDoesNotFit);
}

std::string MediaIndexWriteFailureText(const std::string& file) {
    return "File access error. Cannot save index\r\nCannot save : " + file;
}

// Shows a message only on failure; success is silent.
bool SaveMediaIndex(App& app, std::string_view folder, const std::vector<std::string>& paths) {
    const std::filesystem::path file = MediaIndexPath(app);
    if (WriteMediaIndex(file, folder, paths)) return true;
    ShowMessage(app.core.services, Ui(app.core.lang, kSlotError), MediaIndexWriteFailureText(file.string()),
                MsgIcon::Critical);
    return false;
}

// --- zvfav.pathlist and the favourites ------------------------------------------

std::string FormatFavoriteFolders(const FavoriteFolderSlots& slots) {
    std::string text;
    for (int i = 1; i <= kFavoriteSlotCount; ++i) text += "\r\n" + OneLineText(slots[static_cast<std::size_t>(i)]);
    return text;
}

FavoriteFolderSlots ParseFavoriteFolders(std::string_view utf8Text) {
    FavoriteFolderSlots slots{};
    const std::vector<std::string_view> lines = SplitAtLineFeeds(utf8Text);
    for (std::size_t i = 1; i < lines.size() && i <= static_cast<std::size_t>(kFavoriteSlotCount); ++i)
        slots[i] = std::string(lines[i]);
    return slots;
}

std::filesystem::path FavoritesPath(const App& app) { return app.core.paths.ProgramFolder / kFavoritesFileName; }

void LoadFavoriteFolders(App& app) {
    const std::filesystem::path file = FavoritesPath(app);
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        std::string text;
        // When the file is absent or cannot be loaded, the slots in memory stay as they are, and
        // the menu is still refreshed from them.
        if (LoadTextFile(app.core, file.string(), text)) app.lists.FavoriteFolders = ParseFavoriteFolders(text);
    }
    ShowFavoriteItems(app);
}

bool SaveFavoriteFolders(App& app) {
    return SaveTextFile(app.core, FavoritesPath(app).string(), FormatFavoriteFolders(app.lists.FavoriteFolders));
}

// Slots count from 1, which leaves 0 free to mean that none is available.
int FirstFreeFavoriteSlot(const FavoriteFolderSlots& slots) {
    for (int i = 1; i <= kFavoriteSlotCount; ++i)
        if (slots[static_cast<std::size_t>(i)].empty()) return i;
    return 0;
}

// Returns the slot used, or 0 when the folder is empty or all slots are taken. The result does not
// tell whether saving worked.
int AddFavoriteFolder(App& app, const std::string& folder) {
    if (folder.empty()) return 0;  // an empty slot is a free one: nothing to keep
    const int slot = FirstFreeFavoriteSlot(app.lists.FavoriteFolders);
    if (slot == 0) {
        ShowMessage(app.core.services, Ui(app.core.lang, kSlotInfo), Ui(app.core.lang, kSlotFavoritesFull),
                    MsgIcon::Information);
    } else {
        app.lists.FavoriteFolders[static_cast<std::size_t>(slot)] = folder;
        ShowFavoriteItems(app);
    }
    SaveFavoriteFolders(app);
    return slot;
}

void DeleteFavoriteFolder(App& app, int index) {
    if (index < 1 || index > kFavoriteSlotCount) return;
    FavoriteFolderSlots& slots = app.lists.FavoriteFolders;
    slots[static_cast<std::size_t>(index)].clear();
    // Rebuilds the list without gaps and in the same order: with A, B and C in slots 1 to 3,
    // deleting 2 leaves A and C in slots 1 and 2. Later slot numbers therefore change, and an
    // index taken before the call may name another folder afterwards.
    FavoriteFolderSlots compact{};
    std::size_t n = 1;
    for (std::size_t i = 1; i < slots.size(); ++i)
        if (!slots[i].empty()) compact[n++] = std::move(slots[i]);
    slots = std::move(compact);
    ShowFavoriteItems(app);
    SaveFavoriteFolders(app);
}

}  // namespace zv
