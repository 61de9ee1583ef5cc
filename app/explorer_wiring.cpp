#include "app/explorer_wiring.h"

#include "core/app.h"
#include "core/core_state.h"
#include "shell/command_registry.h"
#include "shell/layout.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "songlists/explorer_files.h"
#include "songlists/songlists_state.h"
#include "songlists/ui/media_explorer_ctl.h"

#include <QWidget>

#include <algorithm>

namespace zv {

void WireExplorerEngines(App& app) {
    // The main window's load step "30 voice names" reads the favourites.
    app.shell.commands.RegisterPlain("LoadFavoriteFolders", [&app] { LoadFavoriteFolders(app); });
}

void WireExplorerWindow(App& app, shell::Mainw& w) {
    auto* panel = dynamic_cast<MediaExplorerCtl*>(w.control("MediaExplorer"));
    if (!panel) return;
    shell::Mainw* win = &w;
    MediaExplorerHost& host = panel->host;
    host.arrangeMainWindow = [win, panel] {
        win->Move_barraAccordi();
        Shell& s = win->shell();
        Controls& c = s.controls();
        c.at("FrameList").visible = false;
        c.at("MelodyBarPICALL").visible = false;
        // The panel sits on the bottom bar, as the other panels along the
        // bottom do: docked to the window's edge, its lower rows (the
        // favourites, the type boxes, the search and the buttons) lay under
        // the bar and could not be clicked.
        Control& panelPlace = c.at("MediaExplorer");
        const Control& bottom = c.at("FrameBottom");
        const double floor = bottom.visible ? std::min<double>(s.size().H, bottom.top) : s.size().H;
        panelPlace.top = std::max(0.0, floor - panelPlace.height);
        c.at("ImageCDG").height = panelPlace.top;
        win->PushControls();
        if (QWidget* video = win->control("antvideo")) video->lower();
        (void)panel;
    };
    host.minimiseMainWindow = [win] { win->showMinimized(); };
    host.popUpMenu = [win](const std::string& menu, int x, int y) {
        win->PushControls();  // the menu items' captions and states
        Shell& s = win->shell();
        const std::string chosen = s.menuPresenter().PopUp(menu, x, y);
        if (!chosen.empty()) s.state().commands.RunItem(chosen);
        return chosen;
    };
    host.shortcutKey = [win](int keyCode, int shift) {
        win->PullControls();
        win->shell().Form_KeyDown(keyCode, shift);
    };

    CommandRegistry& r = app.shell.commands;
    r.RegisterPlain("MediaExplorerCtl.Search", [panel] { panel->Search(); });
    r.RegisterPlain("MediaExplorerCtl.InserisciInF10Media", [panel] { panel->InserisciInF10Media(); });
    r.RegisterPlain("MediaExplorerCtl.FOCAL", [panel] { panel->FOCAL(); });
    r.Register("MediaExplorerCtl.SCROLL_FLEX", [panel](const CommandArgs& a) {
        if (!a.ints.empty()) panel->SCROLL_FLEX(a.ints.front());
    });
    panel->Initialise();
}

}  // namespace zv
