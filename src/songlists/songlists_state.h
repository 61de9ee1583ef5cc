#pragma once
// The song lists' state: the song grid's contents, column by column, the list
// shown, the flags of each list and the quick list (list 10). App owns it.

#include "playback/song_entry.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv {

inline constexpr int kQuickList = 10;
inline constexpr size_t kQuickListCap = 2000;
// The list tables cover every list number: 0 (none open), 1-40 (the
// database's lists, 10 the quick list), 41 and 42 (the folder lists), 43 (the
// whole database) and 44 (the demo songs).
inline constexpr int kSongListCount = 45;

struct SongListsState {
    // Column-major: the entry of (col, row) is SongGrid[col * rows + row].
    std::vector<SongEntry> SongGrid;
    int Columns = 1;
    int RowsPerColumn = 1;
    // A played entry's underline, by cell.
    std::vector<bool> PlayedMark;
    int CurrentSongList = kQuickList;
    std::array<std::string, kSongListCount> SongListNames{};
    std::array<bool, kSongListCount> SongListStop{};    // the list stops after each song
    std::array<bool, kSongListCount> SongListMelody{};  // the list plays with the melody
    // The list's sort order code, 0 to 12 (0: the general list order; any
    // other code reads as 0 where the order is chosen).
    std::array<std::uint8_t, kSongListCount> SongListOrder{};
    std::vector<SongEntry> QuickList;
};

}  // namespace zv
