#pragma once
// The song lists' state: the song grid's contents, the list shown, the flags
// of each list and the quick list (list 10). App owns it (app.lists); it is
// touched on the UI thread only.

#include "song/song_entry.h"
#include "songlists/explorer_model_state.h"
#include "songlists/move.h"
#include "songlists/pre_listen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv {

class ISongListWindow;
struct SongListCache;

inline constexpr int kNoList = 0;
inline constexpr int kQuickList = 10;
inline constexpr int kFolderList1 = 41;   // F11
inline constexpr int kFolderList2 = 42;   // F12
inline constexpr int kWholeDatabase = 43;
inline constexpr int kDemoSongs = 44;
// Adding to the quick list stops at 2,000 entries; a quick-list file may fill
// all 2,031 slots.
inline constexpr size_t kQuickListCap = 2000;
inline constexpr size_t kQuickListSlots = 2031;
// The list tables cover every list number: 0 (none open), 1-40 (the
// database's lists, 10 the quick list), 41 and 42 (the folder lists), 43 (the
// whole database) and 44 (the demo songs).
inline constexpr int kSongListCount = 45;
// The most songs a grid shows: 120,002 in the multi-column layout, 120,001 in
// the one column (whose last row stays blank).
inline constexpr size_t kMaxGridSongs = 120002;
inline constexpr size_t kMaxOneColumnSongs = 120001;

// Which filler gave the grid its entries: each has its own text and icon rule.
enum class GridFiller {
    None,        // the empty grid of the window's load
    Database,    // a database list or a search: Info lines, karaoke and YouTube icons
    Cache,       // the preloaded lists: as Database, the YouTube icon only for karaoke songs
    QuickList,   // titles; YouTube icon, else the karaoke icon
    FolderIcons, // the demo songs: titles with the icons
    Folder,      // the folder lists: titles, no icons
};

struct SongListsState {
    // The entries shown, in list order: entry k stands in column
    // k / RowsPerColumn, row k % RowsPerColumn. Only filled entries are held;
    // every other cell of the bounds reads as empty.
    std::vector<SongEntry> SongGrid;
    // The logical bounds: Columns x RowsPerColumn (GridColumnCount and
    // GridRowsPerColumn of the layout).
    int Columns = 1;
    int RowsPerColumn = 1;
    // The shape the grid widget shows (its Rows and Cols).
    int GridRows = 1;
    int GridCols = 1;
    GridFiller Filler = GridFiller::None;
    // A played entry's underline, by entry.
    std::vector<bool> PlayedMark;

    int CurrentSongList = kNoList;
    int SongGridCols = 1;          // the grid's column count after the last fill
    bool SongListEmpty = false;    // the last database fill found nothing or failed
    int GridListNo = 0;            // the list the search panel names for the grid's content
    bool SongListFilling = false;  // OpenSongList is running
    bool SongListNeedsReload = false;
    bool SongListLocked = false;   // the lock-list button is down
    int64_t QuickEditSongId = 0;
    bool GridEdgeArmed = false;    // a grid key went down and no cell was left since
    // The media explorer's favourite folders: slots 1 to 20, an empty one free
    // (src/songlists/explorer_files.h).
    std::array<std::string, 21> FavoriteFolders{};

    std::array<std::string, kSongListCount> SongListNames{};
    std::array<bool, kSongListCount> SongListStop{};    // the list stops after each song
    std::array<bool, kSongListCount> SongListMelody{};  // the list plays with the melody
    // The list's sort order code, 0 to 12 (0: the general list order; any
    // other code reads as 0 where the order is chosen).
    std::array<std::uint8_t, kSongListCount> SongListOrder{};

    // The quick list (F10List): its entries in order; F10Count is its size.
    std::vector<SongEntry> QuickList;
    int F10Count() const { return static_cast<int>(QuickList.size()); }
    // The song in hand between "Pick" and "Release" (any change to the quick
    // list drops one made there).
    SongListPick Pick;

    // The preloaded lists (PreloadSongLists), built by BuildSongListTable.
    std::shared_ptr<SongListCache> cache;

    // The main window's grid, frame and labels; unset before the window loads.
    std::shared_ptr<ISongListWindow> window;
    // The media explorer: its stop request and its hooks.
    ExplorerState explorer;

    // The pre-listen panel's state and slot 2.
    PreListenState preListen;
};

}  // namespace zv
