#include "app/songlists_commands.h"

#include "core/app.h"
#include "core/core_state.h"
#include "shell/layout.h"
#include "shell/command_registry.h"
#include "shell/menu_form.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "songlists/f10list_dialogs.h"
#include "songlists/move.h"
#include "songlists/quick_list.h"
#include "songlists/quick_list_ops.h"
#include "songlists/song_grid.h"
#include "songlists/song_grid_folders.h"
#include "songlists/songlists_state.h"
#include "songlists/ui/grid_input.h"
#include "songlists/ui/quick_list_time.h"
#include "songlists/ui/search_ctl.h"
#include "songlists/ui/song_grid_view.h"
#include "songlists/ui/song_list_manager.h"

#include <string>
#include <utility>
#include <vector>

#include <QApplication>

namespace zv {

namespace {

// The menus' song-list captions after the manager saved new names.
void RefreshListCaptions(App& app) {
    std::vector<std::string> names(app.lists.SongListNames.begin(), app.lists.SongListNames.end());
    CompletaSongListName(app, names);
}

}  // namespace

void RegisterSongListCommands(App& app, shell::Mainw& w) {
    CommandRegistry& r = app.shell.commands;
    shell::Mainw* win = &w;
    // The quick list's files, from the grid's entry menu and the File menu.
    for (const char* name : {"PopLoadF10", "FileLoadF10"}) r.RegisterPlain(name, [&app] { OpenF10ListDialog(app); });
    for (const char* name : {"PopSaveF10", "fileSf10"}) r.RegisterPlain(name, [&app] { SaveF10ListDialog(app); });
    // The grid's entry menu: pick and release, the total time, the quick list.
    r.RegisterPlain("PopPick", [&app] { PickEntry(app); });
    r.RegisterPlain("PopRelease", [&app] { ReleasePickedEntry(app); });
    r.RegisterPlain("popTotalTime", [&app] {
        if (app.lists.CurrentSongList == kQuickList) ComputeQuickListTime(app);
        else ComputeGridListTime(app);
    });
    r.RegisterPlain("PopAddToF10", [&app] { AddToQuickList(app, ""); });
    r.RegisterPlain("PopDelFromF10", [&app] { RemoveQuickListEntry(app); });
    r.RegisterPlain("PopSvuotaF10", [&app] { ClearQuickList(app); });
    // The Folder menus (the main pop-up's and the File menu's): a folder asked
    // for and opened as folder list 41 or 42, the lists F11 and F12 open.
    for (const auto& [name, list] : {std::pair{"PopF11", kFolderList1}, std::pair{"PopF12", kFolderList2},
                                     std::pair{"popMenuF11", kFolderList1}, std::pair{"popMenuF12", kFolderList2}})
        r.RegisterPlain(name, [&app, list = list] { OpenBrws(app, list); });
    // The keys of the quick list.
    r.RegisterPlain("AddToQuickList", [&app] { AddToQuickList(app, ""); });
    r.RegisterPlain("RemoveQuickListEntry", [&app] { RemoveQuickListEntry(app); });
    // The Tools menu's song-list manager, modal.
    r.RegisterPlain("SongListEditor", [&app, win] {
        OpenSongListManager(app, win, true, [&app] { RefreshListCaptions(app); });
    });
    // The database window's button: the same manager, modeless over the
    // library screen (the main window is hidden then).
    r.RegisterPlain("CmdSongList", [&app, win] {
        QWidget* over = QApplication::activeWindow();
        OpenSongListManager(app, over ? over : win, false, [&app] { RefreshListCaptions(app); });
    });

    // The search panel takes the place of the window's design panel.
    auto* panel = dynamic_cast<SearchCtl*>(w.control("SearchCtl"));
    if (!panel) return;
    panel->frameListVisible = [win] {
        const Controls& c = win->shell().controls();
        return c.has("FrameList") && c.at("FrameList").visible;
    };
    panel->hidePanel = [win] {
        Controls& c = win->shell().controls();
        if (c.has("SearchCtl")) c.at("SearchCtl").visible = false;
        win->PushControls();
    };
    r.RegisterPlain("cmdRicerca", [&app, win] { cmdRicerca_Click(app, *win); });
    r.Register("SearchCtl.Search", [panel](const CommandArgs& a) {
        if (!a.ints.empty()) panel->Search(a.ints.front());
    });
    if (auto* lists = dynamic_cast<MainwSongListWindow*>(app.lists.window.get())) {
        lists->searchPanelList = [panel](int list) { panel->SongList(list); };
        lists->searchPanelNoResult = [panel] { panel->NO_RESULT(); };
    }
}

}  // namespace zv
