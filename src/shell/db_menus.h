#pragma once
// The database menus: opening the database window, the export dialog of the
// database grid, the multi-edit question, and the two pop-ups that serve as
// small dialogs (locator number, favourite folder).

#include <functional>
#include <optional>
#include <string>

namespace zv {

struct App;

// What opening the database window needs of the layers above the shell.
struct OpenDatabaseSteps {
    std::function<void(bool shown)> waitWindow;   // the wait window, 292/296
    std::function<void()> loadWindow;             // DataBaseW loaded and shown
    std::function<void()> clearShownList;         // CurrentSongList := 0
};
// ApriDB: while something plays, the performer confirms first (No repaints
// the lyrics under the box and ends it); then the song stops, the wait window
// shows while the database window opens, and the shown list is forgotten so
// the grid fills again on return. A step that fails is skipped.
void ApriDB(App& app, const OpenDatabaseSteps& steps);

// What the export of the database grid is given once the performer chose a
// file: the separator, the format word and the path.
struct GridExport {
    std::string separator;
    std::string format;
    std::string path;
    bool operator==(const GridExport&) const = default;
};
// The save dialog of PopExcel(index) (0 tab-separated ".xls", 1 ".csv"), with
// the overwrite question. Nothing when cancelled or not confirmed; an old
// file is left in place for the export to replace.
std::optional<GridExport> AskGridExport(App& app, int index);

// The column a multi-edit item writes ("PopMultiTit" → "TITLE"); "" for
// another name.
std::string MultiEditColumn(const std::string& item);
// The text for a multi-edit item, asked with the item's caption; nothing on
// Cancel (an empty answer is a text).
std::optional<std::string> AskMultiEditText(App& app, const std::string& item);

// Shows the locator menu through `show` (which runs the chosen item's
// command, or nothing when the menu closes without a choice) and returns
// the choice: 0..9, 99 (remove), 100 none.
int AskLocatorMenu(App& app, const std::function<void()>& show);

// Registers PopJumpto and popFavorite.
void RegisterDbMenuCommands(App& app);

}  // namespace zv
