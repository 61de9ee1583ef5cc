#pragma once
// The song grid's contents: the entries of the list shown, column by column,
// the flags of each list, and the quick list (list 10). The grid's current
// cell and scroll position belong to its view, not to this model.

#include "playback/song_entry.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace zv {

inline constexpr int kQuickList = 10;
inline constexpr size_t kQuickListCap = 2000;
inline constexpr int kSongListCount = 11;  // lists 0 to 10

struct SongListsState {
    // Column-major: the entry of (col, row) is SongGrid[col * rows + row].
    std::vector<SongEntry> SongGrid;
    int Columns = 1;
    int RowsPerColumn = 1;
    // A played entry's underline, by cell.
    std::vector<bool> PlayedMark;
    int CurrentSongList = kQuickList;
    std::array<bool, kSongListCount> SongListStop{};    // the list stops after each song
    std::array<bool, kSongListCount> SongListMelody{};  // the list plays with the melody
    std::vector<SongEntry> QuickList;
};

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
