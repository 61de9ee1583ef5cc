#pragma once
// The song grid's contents: the entries of the list shown, column by column,
// the flags of each list, and the quick list (list 10). The grid's current
// cell and scroll position belong to its view, not to this model.

#include "songlists/songlists_state.h"

#include <cstdint>
#include <set>
#include <string>

namespace zv {

// Empties the grid and sizes it columns x rows (each at least 1).
void RecreateSongGrid(SongListsState& s, int columns, int rowsPerColumn);
// The entry of a cell; an empty entry outside the grid.
SongEntry GridCell(const SongListsState& s, int col, int row);
// Cells holding an entry (a path longer than 3 characters).
int CountGridSongs(const SongListsState& s);
// Marks the cells whose database song has been played; the number marked.
int MarkPlayedEntries(SongListsState& s, const std::set<std::int64_t>& played);
// Adds a file to the quick list; false when it already holds kQuickListCap
// entries. The title is the file's name without its folder and extension.
bool AddToQuickList(SongListsState& s, const std::string& path);
// Shows a list in the grid (the quick list from its entries; the other lists'
// contents come from their files, read by the song-list work).
void OpenSongList(SongListsState& s, int list);

}  // namespace zv
