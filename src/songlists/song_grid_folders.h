#pragma once
// Folder song lists: the media files of one folder shown as a list (41 and
// 42, the F11 and F12 folders; 44, the demo songs), and the folder question.

#include "song/song_entry.h"

#include <string>
#include <vector>

namespace zv {

struct App;

// The folder a folder list shows: FolderListPath1/2 (the program folder when
// empty) or <program folder>/demosongs.
std::string FolderOfList(App& app, int list);

// The entries of a folder: its own media files (one level, no folders,
// no names that are not UTF-8 or hold control characters), sorted by their
// case-folded names; a CD+G file takes the place of its MP3 sibling. False
// when the folder cannot be listed.
bool ListFolderEntries(const std::string& folder, std::vector<SongEntry>& out);

// Fills the grid with a folder list. A folder that cannot be listed shows
// one box and one folder question; a chosen folder is filled (and kept for
// 41 and 42). False when nothing could be listed.
bool Aggiornafiles(App& app, const std::string& folder, int list);

// Asks for the folder of list 41 or 42, fills and keeps it, then shows the list.
void OpenBrws(App& app, int list);

}  // namespace zv
