/*
 * Decides what the grid's entry pop-up allows for the list on show and the pick in hand, and turns
 * song-list menu items into list numbers. The pop-up's answer is written into the shared
 * app.shell.menuItems, where it stays until the next opening works it out again. A menu choice
 * travels from the command registry through SongListOfItem to the OpenSongList hook, with 0 as the
 * number that opens nothing.
 */
#include "shell/list_menus.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"

namespace zv {

namespace {

constexpr int kQuick = 10;
constexpr int kSlotPick = 664, kSlotRelease = 665;

}  // namespace

// Works by elimination: lists that never allow picking leave first, then the captions and states
// are set from the pick, and the order test at the end may still take both items back.
void OpenGridEntryMenu(App& app, const GridEntryMenuInput& in) {
    auto& items = app.shell.menuItems;
    MenuItemState& pick = items["PopPick"];
    MenuItemState& release = items["PopRelease"];
    items["PopDelFromF10"].enabled = in.currentList == kQuick;

    // Only the enabled flags change here; the captions keep the text of the last opening.
    if (in.currentList > 40 || in.preloadLists) {
        pick.enabled = false;
        release.enabled = false;
        return;
    }
    const std::string& pickText = Ui(app.core.lang, kSlotPick);
    const std::string& releaseText = Ui(app.core.lang, kSlotRelease);
    pick.caption = EscapeMenuCaption(pickText + in.clickedTitle);
    // A list that allows picking offers it whether or not something is in
    // hand, so a refusal in another list is not carried over.
    pick.enabled = true;
    // Index 0 is a real entry in the quick list, so position 0 with pickedList 10 counts as a
    // pick, while position 0 with pickedList 3 does not.
    const bool picked = in.pickedPos != 0 || in.pickedList == kQuick;
    if (!picked) {
        release.caption = EscapeMenuCaption(releaseText);
        release.enabled = false;
    } else {
        release.caption = EscapeMenuCaption(releaseText + in.pickedTitle + " (list " +
                                            std::to_string(in.pickedList) + ")");
        // Both sides must be the quick list or neither: a pick from list 3 can be released in list
        // 7, but not in list 10.
        release.enabled = (in.currentList == kQuick) == (in.pickedList == kQuick);
    }

    // The quick list is exempt from the order test below.
    if (in.currentList == kQuick) return;
    // Order kind 0 falls back on the default order and 11 is manual; another kind gives an empty
    // string, which disables both items.
    const std::string order = in.orderKind == 0 ? in.listOrder : in.orderKind == 11 ? "ORDINE" : "";
    if (order != "ORDINE") {
        pick.enabled = false;
        release.enabled = false;
    }
}

std::optional<int> QuickListPickPosition(int gridLayout, int col, int row, int rowsPerColumn, int quickListCount) {
    // With 20 rows per column, column 2 and row 3 give 2 * 20 + 3 = 43; layouts 0 and 2 ignore the
    // column.
    const int index = gridLayout == 0 || gridLayout == 2 ? row : col * rowsPerColumn + row;
    if (index < 0 || index >= quickListCount) return std::nullopt;
    return index;
}

int SongListOfItem(const std::string& array, int index) {
    // The index range is inclusive and the offset is added to an index inside it: PopOpSonglistSC,
    // 10 gives 40.
    struct Group {
        const char* array;
        int first, last, offset;
    } groups[] = {{"PopOpSonglist", 1, 9, 0},      {"PopOpSonglistS", 1, 10, 10},  {"PopOpSonglistC", 1, 10, 20},
                  {"PopOpSonglistSC", 1, 10, 30},  {"PopOpSonglistTemp", 10, 10, 0},
                  {"PopOpSonglistF11", 41, 41, 0}, {"PopOpSonglistF12", 42, 42, 0}};
    // A matching array name settles the answer, so an index outside its range gives 0 without
    // trying the other groups.
    for (const Group& g : groups)
        if (array == g.array) return index >= g.first && index <= g.last ? index + g.offset : 0;
    if (array == "PopALLDATABASE") return 43;
    return 0;
}

void RegisterSongListMenuCommands(App& app) {
    for (const char* array : {"PopOpSonglist", "PopOpSonglistS", "PopOpSonglistC", "PopOpSonglistSC",
                              "PopOpSonglistTemp", "PopOpSonglistF11", "PopOpSonglistF12"}) {
        const std::string name = array;
        // The handler owns a copy of the name but refers to app, which must outlive the registry.
        app.shell.commands.Register(name, [&app, name](const CommandArgs& a) {
            const int list = a.ints.empty() ? 0 : SongListOfItem(name, a.ints[0]);
            // The hook is tested when the item is chosen, so it may be set after registration.
            if (list != 0 && app.shell.hooks.OpenSongList) app.shell.hooks.OpenSongList(list);
        });
    }
    app.shell.commands.RegisterPlain("PopALLDATABASE", [&app] {
        if (app.shell.hooks.OpenSongList) app.shell.hooks.OpenSongList(43);
    });
}

}  // namespace zv
