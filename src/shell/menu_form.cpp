/*
 * Keeps the captions, marks and enabled states in app.shell.menuItems in step with the language,
 * the options and the loaded song. LoadMenuForm makes the first fill; afterwards PopFile_Click and
 * PopMen_Click rework only the items that depend on the song or on a switch. Effect combo boxes
 * are filled here too, their entries joined in one caption string that EffectComboEntries takes
 * apart again. The rest fills the stores' menu from a file, places the catalogue panel and reports
 * visible items that have no registered command.
 */
#include "shell/menu_form.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/line_record.h"
#include "media/media_state.h"
#include "shell/layout.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"

#include <QUrl>

#include <algorithm>
#include <cctype>
#include <set>

namespace zv {

namespace {

// Indexing creates a missing entry, so an unknown or misspelt name makes a new state instead of
// failing.
MenuItemState& ItemState(App& app, const std::string& name) { return app.shell.menuItems[name]; }

// Works byte by byte; the cast to unsigned char is needed because toupper is undefined for
// negative values other than EOF.
std::string Upper(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// The stores' file is edited by hand; anything larger is not a list of eight links.
constexpr std::uintmax_t kStoresFileMaxBytes = 1u << 20;

bool IsHttpsLink(const std::string& link) {
    const QUrl url(QString::fromStdString(link), QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

}  // namespace

void LocalizeMenus(App& app) {
    const LanguageState& lang = app.core.lang;
    for (const MenuItemDef& d : MenuTable()) {
        // Rows without a language slot or a name are passed over, as is a row that names its own
        // menu.
        if (d.slot <= 0 || d.name.empty() || d.menu == d.name) continue;
        MenuItemState& st = ItemState(app, d.name);
        if (d.submenu) st.visible = d.visible;  // a submenu's entry is made here
        st.caption = EscapeMenuCaption(Ui(lang, d.slot));
    }
}

// The names are indexed by list number. A list without a name still gets its key, so its caption
// is just " - F3".
void CompletaSongListName(App& app, const std::vector<std::string>& names) {
    auto name = [&names](int list) {
        return list >= 0 && static_cast<size_t>(list) < names.size() ? names[static_cast<size_t>(list)]
                                                                     : std::string();
    };
    auto set = [&app](const std::string& item, const std::string& text) {
        ItemState(app, item).caption = EscapeMenuCaption(text);
    };
    // Each group lies ten lists after the one before: for i = 3 the four items show lists 3, 13,
    // 23 and 33, all with " - F3".
    for (int i = 1; i <= 9; ++i) {
        const std::string suffix = " - F" + std::to_string(i);
        set(ArrayName("PopOpSonglist", i), name(i) + suffix);
        set(ArrayName("PopOpSonglistS", i), name(i + 10) + suffix);
        set(ArrayName("PopOpSonglistC", i), name(i + 20) + suffix);
        set(ArrayName("PopOpSonglistSC", i), name(i + 30) + suffix);
    }
    // List 10 of the plain group is the quick list, so only the other groups
    // have a tenth item, lists 20, 30 and 40.
    set(ArrayName("PopOpSonglistS", 10), name(20) + " - F10");
    set(ArrayName("PopOpSonglistC", 10), name(30) + " - F10");
    set(ArrayName("PopOpSonglistSC", 10), name(40) + " - F10");
    const Settings& o = app.core.opt;
    set("SLnormal", o.GroupNameF);
    set("SLshift", o.GroupNameShiftF);
    set("SLcontrol", o.GroupNameCtrlF);
    set("SLshiftcontrol", o.GroupNameShiftCtrlF);
}

const std::string& File1Patterns() {
    static const std::string patterns =
        "*.mid;*.kar;*.mp3;*.cdg;*.wav;*.mpg;*.avi;*.flv;*.mp4;*.wmv;*.txt;*.rtf;*.gif;*.jpg;*.bmp;*.ytb";
    return patterns;
}

// Compares the end of the name with each pattern's extension, ignoring case.
bool MatchesFile1Patterns(const std::string& fileName) {
    const std::string name = Upper(fileName);
    const std::string all = Upper(File1Patterns());
    size_t start = 0;
    while (start <= all.size()) {
        // After the last pattern find gives npos, which min turns into the string's length.
        const size_t end = std::min(all.find(';', start), all.size());
        // Skips the star: in "*.MID;*.KAR" the first pass has start 0 and end 5 and takes the 4
        // characters from position 1, and the next pass starts at 6.
        const std::string ext = all.substr(start + 1, end - start - 1);  // ".MID"
        // The name must be longer than the extension, so a file called just ".mid" does not match.
        if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) return true;
        start = end + 1;
    }
    return false;
}

// The language texts go in first, so that a caption composed by a later step stands over the plain
// text. The empty song stands for nothing loaded yet.
void LoadMenuForm(App& app, const std::vector<std::string>& songListNames) {
    LocalizeMenus(app);
    CompletaSongListName(app, songListNames);
    PopFile_Click(app, LoadedSong{});
    // The tree's mark; the window-size commands move it.
    ItemState(app, "PopDimMax").checked = true;
    // No companion programs or plug-in hosts exist here.
    for (const char* hidden : {"popZavoraDP", "popVsti", "popSynthZSE", "PopZVCDP"})
        ItemState(app, hidden).visible = false;
}

// Composes the caption and state shared by the File menu's import item and the one PopMen_Click
// sets. Only a song with id 0 and a file name of at least 3 characters can be imported.
ComposedItem ImportItem(App& app, const LoadedSong& song) {
    const std::string& text = Ui(app.core.lang, 161);
    if (song.file.size() < 3 || song.id != 0) return {EscapeMenuCaption(text), false};
    // Either kind of slash ends the folder part; a path without one is used whole.
    const size_t slash = song.file.find_last_of("/\\");
    std::string name = slash == std::string::npos ? song.file : song.file.substr(slash + 1);
    // Drops the last four characters, the length of an extension like ".mid": "kar/song.mid"
    // becomes "song". A name of four characters or fewer leaves nothing after the colon.
    name = name.size() > 4 ? name.substr(0, name.size() - 4) : std::string();
    return {EscapeMenuCaption(text + " :" + name), true};
}

void PopFile_Click(App& app, const LoadedSong& song) {
    const ComposedItem import = ImportItem(app, song);
    MenuItemState& item = ItemState(app, "popImportPerfFile");
    item.caption = import.caption;
    item.enabled = import.enabled;
    const Settings& o = app.core.opt;
    // Inverted on purpose of the item's sense: it is marked while AutoNext is off.
    ItemState(app, "PopStopAll").checked = !o.AutoNext;
    ItemState(app, "PopStopIfBook").checked = o.StopAtSongEnd;
    ItemState(app, "PopRandom").checked = o.NextRandom;
    ItemState(app, "popAutoLockK").checked = app.core.derived.lockFiles.AutoLockKeys;
}

void PopMen_Click(App& app, const LoadedSong& song) {
    const int kind = app.media.SongKind;
    ItemState(app, "PopExpSongBook").enabled = kind == 1 || kind == 2;
    const ComposedItem import = ImportItem(app, song);
    MenuItemState& item = ItemState(app, "popImportPerf");
    item.caption = import.caption;
    item.enabled = import.enabled;
    MenuItemState& ytb = ItemState(app, "PopStartYtb");
    const std::string& startText = Ui(app.core.lang, 728);
    // This item needs an id other than 0 and the import item needs 0, so the two are not enabled
    // for the same song.
    if (Upper(song.type) == "YTB" && song.id != 0) {
        ytb.caption = EscapeMenuCaption(startText + " :" + song.title);
        ytb.enabled = true;
    } else {
        // Disabled, it reads the plain text rather than an older title.
        ytb.caption = EscapeMenuCaption(startText);
        ytb.enabled = false;
    }
    ItemState(app, "popNotSiae").checked = app.core.opt.SiaeDoNotInsert;
}

// Names and links are emptied before the file is read, so a file that is absent or can't be read
// hides the whole menu instead of showing older entries.
void FillMoreSongsMenu(App& app) {
    MenuState& m = app.shell.menus;
    m.MoreSongsNames.assign(11, std::string());
    m.MoreSongsLinks.assign(11, std::string());
    const auto text = ReadLineFile(app.core.paths.ProgramFolder / "stores.ini", kStoresFileMaxBytes);
    if (text) {
        const auto lines = SplitLines(*text);
        // Line number and item number correspond: a line that doesn't parse or has fewer than two
        // fields leaves its own slot empty and moves no other.
        for (size_t i = 0; i < 8 && i < lines.size(); ++i) {
            const auto rec = ParseRecord(lines[i]);
            if (!rec || rec->size() < 2) continue;
            m.MoreSongsNames[i] = (*rec)[0].AsText();
            m.MoreSongsLinks[i] = (*rec)[1].AsText();
        }
    }
    for (int i = 0; i < kMoreSongItems; ++i) {
        MenuItemState& st = ItemState(app, ArrayName("popMoreSongItems", i));
        // The link alone decides whether an item shows; the i < 8 test comes first and keeps items
        // past the eighth hidden.
        const bool entry = i < 8 && IsHttpsLink(m.MoreSongsLinks[static_cast<size_t>(i)]);
        st.visible = entry;
        st.enabled = entry;
        if (entry) {
            const std::string& name = m.MoreSongsNames[static_cast<size_t>(i)];
            // An entry without a name shows its link instead.
            st.caption = EscapeMenuCaption(name.empty() ? m.MoreSongsLinks[static_cast<size_t>(i)] : name);
        }
    }
}

const std::vector<std::string>& ReverbPresetNames() {
    static const std::vector<std::string> names = {"Vocal",   "Small reverb", "Med. reverb", "Large reverb",
                                                   "Concert", "Gate 1",       "Gate 2",      "Dubbler"};
    return names;
}

const std::vector<std::string>& DelayPresetNames() {
    static const std::vector<std::string> names = {
        "Vocal Delay",    "Stereo Delay",   "Small echo",        "Stereo small echo",
        "Med. small echo", "Delay master 1", "Delay master 2",   "Stereo master Dly",
        "Mono repeat",    "Stereo repeat",  "Dubbling stereo",   "Dubbler"};
    return names;
}

// Looks each combo up with at, so a control table that lacks one of them throws std::out_of_range.
void FillEffectCombos(App& app, Controls& c) {
    const std::pair<const char*, const std::vector<std::string>*> lists[] = {
        {"Comboefxa", &DelayPresetNames()},  {"ComboefxB", &ReverbPresetNames()},
        {"Comboefxc", &DelayPresetNames()},  {"Comboefxd", &ReverbPresetNames()}};
    // Emptied first, refilled in preset order with the first entry selected,
    // all without their handlers.
    for (const auto& [list, names] : lists) {
        Control& combo = c.at(list);
        combo.caption.clear();
        // Entries are joined by line breaks with none before the first: "Vocal\nSmall reverb\n..."
        // for the reverb lists.
        for (const std::string& n : *names) combo.caption += (combo.caption.empty() ? "" : "\n") + n;
        combo.value = 0;
    }
    // Then the selection counts as the performer's: each handler runs once,
    // in the order the lists were filled (B, d, a, c).
    for (const char* list : {"ComboefxB", "Comboefxd", "Comboefxa", "Comboefxc"})
        app.shell.commands.Run(std::string(list) + "_Click", {0});
}

// Reverses the join made by FillEffectCombos: "a\nb" gives two entries. An empty caption gives no
// entries rather than a single empty one.
std::vector<std::string> EffectComboEntries(const Controls& c, const std::string& list) {
    std::vector<std::string> out;
    const std::string& text = c.at(list).caption;
    if (text.empty()) return out;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

void ApplyMainFonts(const Controls& c) {
    for (const char* name : {"LbList", "LabelTitle", "LabelAuthor", "LabelInterpreter", "labelTitleNext",
                             "LabelAuthor2", "LabelInterpreter2", "MSfilesGrid", "LabelCurrent"})
        (void)c.at(name);
}

// Computes the rectangle only: in a client area 600 high, a panel of height 150 gets top 450. The
// result goes negative when the panel is taller than the window.
PanelRect Catalog_RESIZE(int clientWidth, int clientHeight, int panelHeight) {
    return {0, clientHeight - panelHeight, clientWidth};
}

// Applies that rectangle and shows the panel. Its height is kept; only the copy used for the top
// is cut to a whole number.
void Catalog_RESIZE(Controls& c, int clientWidth, int clientHeight) {
    Control& panel = c.at("ctrCatalogue");
    const PanelRect r = Catalog_RESIZE(clientWidth, clientHeight, static_cast<int>(panel.height));
    panel.left = r.left;
    panel.top = r.top;
    panel.width = r.width;
    panel.visible = true;
}

// Returns the commands in table order, each once, however many items of a control array share it.
std::vector<std::string> UnregisteredMenuCommands(const App& app, const std::vector<MenuItemDef>& rows) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const MenuItemDef& d : rows) {
        // Submenus, hidden items and notices (disabled by design) carry no
        // command of their own.
        if (d.submenu || d.name.empty() || !d.visible || !d.enabled || !d.waitsFor.empty()) continue;
        const std::string command = SplitArrayName(d.name).first;
        // The name is added to the seen set only if it isn't registered, and a failed insert means
        // it was already reported.
        if (app.shell.commands.Has(command) || !seen.insert(command).second) continue;
        out.push_back(command);
    }
    return out;
}

std::vector<std::string> UnregisteredMenuCommands(const App& app) { return UnregisteredMenuCommands(app, MenuTable()); }

}  // namespace zv
