#pragma once
// The quick list in the running program: adds, removals and the grid that
// shows it, keeping the performer's view.

#include "song/song_entry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zv {

struct App;

// Fills the grid from the quick list (list 10): its entries column by column
// and one empty cell after them.
void aggiornaF10(App& app);
// Appends the file at path, or with an empty path the grid's selected entry
// (a copy, unless the cell is empty). While the grid shows the quick list
// (and the media explorer does not cover it) the grid follows, keeping its
// view. False when nothing was added: a full list, an empty cell, a path a
// list file could not store.
bool AddToQuickList(App& app, const std::string& path);
// Removes the entry under the grid's current cell while the grid shows the
// quick list; the empty cell after the last entry removes nothing. The grid
// follows either way, keeping its view, and takes the focus.
void RemoveQuickListEntry(App& app);
// Empties the quick list; the grid follows while it shows it.
void ClearQuickList(App& app);
// The quick-list index of the grid's current cell.
std::int64_t QuickListPickPosition(App& app);
// Replaces the quick list (a file read): a pick in the old list goes.
void ReplaceQuickList(App& app, std::vector<SongEntry> entries);

}  // namespace zv
