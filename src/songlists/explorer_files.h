#pragma once
// The media explorer's files and the pattern of its type boxes:
//   - mediaindex.idx, the last full scan, in the program folder;
//   - zvfav.pathlist, the twenty favourite folders, in the program folder,
//     with the favourites list kept in app.lists.FavoriteFolders and the items
//     of the "Favorites" menu (popFavorite(0..20)) that show it;
//   - the thirteen type boxes and the pattern text they make.
// Both files are line files: Windows-1252 when every character fits, else
// UTF-8 (read back by detection), CR LF written, CR LF or LF read, written to
// a temporary file and renamed into place.

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct App;

// --- the type boxes -----------------------------------------------------------

inline constexpr std::size_t kExplorerTypeCount = 13;
// Captions and patterns of the boxes, by index.
inline constexpr std::array<std::string_view, kExplorerTypeCount> kExplorerTypeCaptions = {
    "MID", "KAR", "MP3", "WAV", "MPG", "AVI", "TXT", "FLV", "MP4", "RTF", "JPG", "BMP", "GIF"};
inline constexpr std::array<std::string_view, kExplorerTypeCount> kExplorerTypePatterns = {
    "*.mid;", "*.kar;", "*.mp3;", "*.wav;", "*.mpg;", "*.avi;", "*.txt;",
    "*.flv;", "*.mp4;", "*.rtf;", "*.jpg;", "*.bmp;", "*.gif;"};

using ExplorerTypeChecks = std::array<bool, kExplorerTypeCount>;

// The ticked boxes' patterns in index order, each with its ";"; "" when none
// is ticked (the value of MediaExplorerPattern, and what the listing parses).
std::string ExplorerPatternFromChecks(const ExplorerTypeChecks& checks);

// The boxes after restoring from a stored pattern: a box is ticked when its
// pattern without the ";" ("*.mid") occurs in the text, compared with case;
// a box already ticked stays ticked.
ExplorerTypeChecks RestoreFileTypeChecks(const ExplorerTypeChecks& current, std::string_view storedPattern);

// --- mediaindex.idx -----------------------------------------------------------

inline constexpr const char* kMediaIndexFileName = "mediaindex.idx";
// The most rows an index gives, whatever count it claims.
inline constexpr std::size_t kMediaIndexRowCap = 1'000'000;

struct MediaIndex {
    std::string folder;              // the folder shown when it was written
    std::vector<std::string> paths;  // the files, in the order written; no blank rows
};

// The file's text: the row count (1 with one empty path when there is no
// file, as the grid then holds its blank row), the folder and each path, each
// in double quotes, each line ended by CR LF. A CR or LF in a text becomes a
// blank, so one path stays one line.
std::string FormatMediaIndex(std::string_view folder, const std::vector<std::string>& paths);

// Reads the text back. The count is a limit only: the rows are the path
// lines that are there, at most the count and at most kMediaIndexRowCap. A
// line's text is what stands between its first and last double quote (so a
// quote inside a path survives); a line without two quotes is taken as it
// stands. Empty paths give no row.
MediaIndex ParseMediaIndex(std::string_view utf8Text);

std::filesystem::path MediaIndexPath(const App& app);

// Whether the text is a whole index as FormatMediaIndex writes it: the count
// a whole number from 1, the folder and exactly that many path lines, each in
// double quotes and each ended by its line feed (CR LF or LF), and no NUL. A
// file cut short, or overwritten with anything else, is not.
bool IsWholeMediaIndex(std::string_view utf8Text);

struct SavedMediaIndex {
    enum class State { Missing, Whole, Damaged };
    State state = State::Missing;
    MediaIndex index;  // the rows of a whole file only
};

// The saved index: missing when the file does not exist, damaged when it
// cannot be read or does not read whole (it then gives no rows at all).
SavedMediaIndex ReadMediaIndex(const std::filesystem::path& file);

// A damaged index is set aside beside itself as "mediaindex.idx.bad"
// (replacing an older one), so the next scan writes a new file and the old
// one stays for a look; false when the rename failed.
bool SetAsideMediaIndex(const std::filesystem::path& file);

// Writes the index to the file through a temporary file and a rename, so a
// failed write leaves the old file as it was. False on failure, quietly.
bool WriteMediaIndex(const std::filesystem::path& file, std::string_view folder,
                     const std::vector<std::string>& paths);
// The failure box's text for the file.
std::string MediaIndexWriteFailureText(const std::string& file);

// Writes the index into the program folder. On failure the old file stays as
// it was and one box says so: "File access error. Cannot save index", CR LF,
// "Cannot save : " and the path, critical, titled "Error!" (UiText 123).
bool SaveMediaIndex(App& app, std::string_view folder, const std::vector<std::string>& paths);

// --- zvfav.pathlist and the favourites ------------------------------------------

inline constexpr const char* kFavoritesFileName = "zvfav.pathlist";
inline constexpr int kFavoriteSlotCount = 20;
// Slots 1 to 20 hold the folders, an empty one is free; slot 0 is not used.
using FavoriteFolderSlots = std::array<std::string, kFavoriteSlotCount + 1>;

// The file's text without its final line end: for each slot 1 to 20, CR LF
// and the slot. The writer adds the last CR LF.
std::string FormatFavoriteFolders(const FavoriteFolderSlots& slots);
// Splits at CR LF or LF: line 1 is ignored, lines 2 to 21 are slots 1 to 20
// (gaps allowed), later lines are ignored.
FavoriteFolderSlots ParseFavoriteFolders(std::string_view utf8Text);

std::filesystem::path FavoritesPath(const App& app);

// Reads zvfav.pathlist into app.lists.FavoriteFolders and makes the menu's
// items: item 0 "/" (the root folder), item i for each used slot i. No file:
// no favourites. A file that cannot be read: the load's message, the list
// stays as it was.
void LoadFavoriteFolders(App& app);
// Writes all twenty slots; false after the write's message.
bool SaveFavoriteFolders(App& app);

// The first slot whose item is missing or empty; 0 when all twenty are used.
int FirstFreeFavoriteSlot(const FavoriteFolderSlots& slots);
// Puts the folder in the first free slot (the same folder may be there
// already, and is not checked) and shows its item; when none is free, shows
// "Max 'Favorites paths' reached..." (UiText 592, information, "Info"). Saves
// in both cases. The slot used, or 0.
int AddFavoriteFolder(App& app, const std::string& folder);
// Empties slot index (1 to 20) and closes the gap: the others keep their
// order in slots 1 to n, the menu's items follow, and the list is saved.
// Index 0 (the root item, or a dismissed menu) changes nothing.
void DeleteFavoriteFolder(App& app, int index);

}  // namespace zv
