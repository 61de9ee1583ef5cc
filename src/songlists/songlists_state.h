#pragma once
// The song lists' state: the song grid's contents, column by column, the list
// shown, the flags of each list and the quick list (list 10). App owns it.

#include "playback/song_entry.h"

#include <array>
#include <cstddef>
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

}  // namespace zv
