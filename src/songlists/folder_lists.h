#pragma once
// Folder song lists (41 and 42, the F11 and F12 folders, and 44, the demo
// songs): the song files directly inside one folder, listed afresh at every
// fill, shown as a song list. Nothing of them is kept in the database.

#include "song/song_entry.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zv {

// The sixteen file types a folder list shows.
const std::vector<std::string>& FolderListExtensions();

// A ".ytb" item's title (line 1) and artist (line 2), read from at most the
// file's first 64 KB; both empty when the file holds fewer than three lines.
struct YtbLines {
    bool readable = false;
    std::string title;
    std::string artist;
};
YtbLines ReadYtbLines(const std::filesystem::path& path);

struct FolderScan {
    bool listed = false;              // false: the folder could not be listed
    std::vector<SongEntry> entries;   // in listing order, after the CD+G pairing
    std::string unreadableYtb;        // the first .ytb file that could not be read
};

// Lists the folder and makes its entries:
// - Title: the name less its last four characters (the dot and extension);
//   a .ytb item's title line when that is longer than one character.
// - Type: the name's last three characters in their own case.
// - File: the path; a .cdg file plays the MP3 of the same stem (any case):
//   that file's real path when it is listed, else the stem + ".mp3". That MP3
//   gets no entry of its own, wherever it sorts. A .ytb item's video
//   reference is not read here, so its File stays empty.
// - Info: empty; a .ytb item's artist line.
// - ID 0, not karaoke, ListNo 0.
FolderScan ScanFolderList(const std::filesystem::path& folder);

// The grid shape of a folder list of n entries: in the multi-column layout,
// rowsPerColumn rows and as many columns as the entries fill; in the
// one-column layouts one column of n + 1 rows (the last one empty).
struct ListShape {
    int columns = 1;
    int rows = 1;
    bool operator==(const ListShape&) const = default;
};
ListShape FolderListShape(std::size_t entries, bool multiColumn, int rowsPerColumn);

// The demo songs' folder: the program folder + "/demosongs".
std::string DemoSongsFolder(const std::filesystem::path& programFolder);

}  // namespace zv
