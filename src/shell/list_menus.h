#pragma once
// The song-list menu and the song grid's entry pop-up: which list each item
// opens, and what the entry pop-up offers each time it opens.

#include <optional>
#include <string>

namespace zv {

struct App;

// What the entry pop-up's opening reads: the list shown, how it is served and
// ordered, the pick in hand and the entry under the mouse.
struct GridEntryMenuInput {
    int currentList = 0;        // CurrentSongList
    bool preloadLists = false;  // PreloadSongLists
    std::string listOrder;      // the default order (option ListOrder)
    int orderKind = 0;          // SongListOrder of the shown list: 0 default, 11 manual
    int pickedPos = 0;          // PickedPos: 0 nothing (but see pickedList)
    std::string pickedTitle;
    int pickedList = 0;         // 10: picked in the quick list, even at index 0
    std::string clickedTitle;   // the entry under the mouse
};

// The opening logic of popOnList: the states and captions of PopDelFromF10,
// PopPick and PopRelease. An entry moves only within its kind of list and
// only in a list shown in its manual order.
void OpenGridEntryMenu(App& app, const GridEntryMenuInput& in);

// The pick position in the quick list of a grid cell: column-major when the
// grid has several columns (layout 1), else the row; nothing for a cell
// below the list's last entry (the pick is then cleared).
std::optional<int> QuickListPickPosition(int gridLayout, int col, int row, int rowsPerColumn, int quickListCount);

// The list a song-list menu item opens ("PopOpSonglistS", 10 → 20); 0 for an
// item that opens none.
int SongListOfItem(const std::string& array, int index);

// Registers the song-list menu's list items: each opens its list in the grid.
void RegisterSongListMenuCommands(App& app);

}  // namespace zv
