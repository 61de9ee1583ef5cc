#pragma once
// The menu form's own logic, without widgets: the captions of its items in
// the interface language, the song-list captions, the opening of the main
// pop-up and the File menu, the store entries of "More songs...", the effect
// lists and the docking of the catalogue panel. The shell's item states
// (app.shell.menuItems) hold the results; BrowseW shows them.

#include <map>
#include <string>
#include <vector>

namespace zv {

struct App;
struct MenuItemDef;
struct MenuItemState;
class Controls;

// The store items of "More songs..."; the last one never shows.
constexpr int kMoreSongItems = 9;
// The monitor's base font sizes, in the order of the basekmn items.
const std::vector<int>& MonitorFontSizes();

// The loaded song as the menus' opening logic reads it.
struct LoadedSong {
    std::string file;
    long long id = 0;    // database id; 0 when not from the database
    std::string type;    // three-letter type code ("YTB", ...)
    std::string title;
};

// Every localised item's caption := its slot's text in the interface
// language, for every menu of the table in one pass.
void LocalizeMenus(App& app);

// The song-list items "<name> - F<n>" of the four groups and the group
// submenus' captions. names is indexed by list number (1..40); a missing or
// empty name gives the suffix alone.
void CompletaSongListName(App& app, const std::vector<std::string>& names);

// The hidden file list's pattern: the sixteen kinds the song grid lists.
const std::string& File1Patterns();
// Whether a file name matches one of them, without regard to case.
bool MatchesFile1Patterns(const std::string& fileName);

// The menu form's load: LocalizeMenus, the song-list captions, the File
// menu's opening, then the items hidden for the whole run.
void LoadMenuForm(App& app, const std::vector<std::string>& songListNames);

// "Import to Database" for no song or a database song (the item disabled),
// else the text + " :" + the file name without folder and last four characters.
struct ComposedItem {
    std::string caption;
    bool enabled = false;
};
ComposedItem ImportItem(App& app, const LoadedSong& song);

// The opening logic of the File menu and of the main pop-up.
void PopFile_Click(App& app, const LoadedSong& song);
void PopMen_Click(App& app, const LoadedSong& song);

// Reads the program folder's stores.ini (eight records: caption, https
// link) into MoreSongsNames/Links and shows the entries that have a link.
void FillMoreSongsMenu(App& app);

// The effect presets in preset order.
const std::vector<std::string>& ReverbPresetNames();
const std::vector<std::string>& DelayPresetNames();

// The four effect lists of the main window refilled from scratch (caption:
// the names one per line; value: the selected index, 0), then each list's
// selection handler (the command "<list>_Click") run once.
void FillEffectCombos(App& app, Controls& c);
// The lists' entries as FillEffectCombos left them.
std::vector<std::string> EffectComboEntries(const Controls& c, const std::string& list);

// The fonts of the song labels: Qt fonts carry no character set and fall
// back per script, so nothing changes; the controls must exist.
void ApplyMainFonts(const Controls& c);

// The catalogue panel docked along the client area's bottom at full width.
struct PanelRect {
    int left = 0, top = 0, width = 0;
    bool operator==(const PanelRect&) const = default;
};
PanelRect Catalog_RESIZE(int clientWidth, int clientHeight, int panelHeight);
// The catalogue panel ctrCatalogue placed so, at its own height, and shown.
void Catalog_RESIZE(Controls& c, int clientWidth, int clientHeight);

// Named commands of the given rows that are neither registered nor waiting
// for an owner: connections forgotten.
std::vector<std::string> UnregisteredMenuCommands(const App& app, const std::vector<MenuItemDef>& rows);
std::vector<std::string> UnregisteredMenuCommands(const App& app);

}  // namespace zv
