/*
 * Switches the main window between its working views by editing the shared control table and the
 * view flags together, then calling ControlsChanged on the view. A view command stops the explorer
 * scan, moves the check mark, posts its message and leaves at most one bottom panel visible before
 * the main panels are laid out. The commands reach the registry through a wrapper that first runs
 * the caller's callback, so they work on a table that callback has refreshed.
 */
#include "shell/views.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "karaoke/main_layout.h"
#include "shell/layout.h"
#include "shell/shell.h"
#include "songlists/songlists_state.h"

#include <memory>

namespace zv {

namespace {

// Compares by content, so exactly the named item ends up checked; a name outside kViewItems clears
// all five.
void CheckView(Shell& shell, const std::string& on) {
    for (const char* item : kViewItems) shell.menuItems()[item].checked = on == item;
}

// A view change stops a running listing of the media explorer.
void StopExplorerScan(Shell& shell) { shell.app().lists.explorer.StopScan = true; }

void ShowViewMessage(Shell& shell, int slot) { shell.ShowStatusMessage(Ui(shell.app().core.lang, slot)); }

void Hide(Controls& c, std::initializer_list<const char*> names) {
    for (const char* n : names) c.at(n).visible = false;
}

}  // namespace

// The top is derived from the height the panel already has, so set the height before calling: 320
// in a client 600 high gives top 280. A panel taller than the client gets a negative top and keeps
// its bottom edge in place.
void DockToClientBottom(Controls& c, const std::string& panel, const LayoutSize& client) {
    Control& p = c.at(panel);
    p.left = 0;
    p.top = client.H - p.height;
    p.visible = true;
    p.width = client.W;
}

void PopPerformanceView(Shell& shell, IMainView& view) {
    App& app = shell.app();
    Controls& c = shell.controls();
    ShellViewFlags& v = shell.view();
    StopExplorerScan(shell);
    CheckView(shell, "PopPerformanceView");
    ShowViewMessage(shell, kPerformanceViewSlot);
    Hide(c, {"ctrCatalogue"});
    v.CatalogueVisible = false;
    // With no panel docked at the bottom, this picture gets the full client height.
    c.at("ImageCDG").height = shell.size().H;
    Hide(c, {"EditControl", "MediaExplorer", "W_DJ"});
    v.EditViewVisible = false;
    v.MediaExplorerVisible = false;
    v.DjPanelVisible = false;
    view.ControlsChanged();
    // Focus is moved only when the table shows Picture1 and the window itself is on screen, so a
    // switch made before the window appears leaves the focus alone.
    if (c.at("Picture1").visible && view.WindowVisible()) view.Focus("Picture1");
    ResetLyricLines(app);
    LayoutLyricArea(app, 9);
    shell.Move_barraAccordi();
    LayoutMainPanels(app);
}

void PopEditView(Shell& shell, IMainView& view) {
    App& app = shell.app();
    Controls& c = shell.controls();
    ShellViewFlags& v = shell.view();
    StopExplorerScan(shell);
    ShowViewMessage(shell, kEditViewSlot);
    Hide(c, {"FrameMixer"});
    PlaceSongListBesideMixer(c, app.core.opt);
    CheckView(shell, "PopEditView");
    // Docking also makes the editor visible, and hiding the other three panels right after leaves
    // it alone at the bottom edge.
    DockToClientBottom(c, "EditControl", shell.size());
    Hide(c, {"MediaExplorer", "ctrCatalogue", "W_DJ"});
    v.CatalogueVisible = false;
    v.EditViewVisible = true;
    v.MediaExplorerVisible = false;
    v.DjPanelVisible = false;
    view.ControlsChanged();
    ResetLyricLines(app);
    LayoutMainPanels(app);
    shell.Move_barraAccordi();
}

// Unlike the other views, this one leaves its own flag as it was. Until the panel sets
// MediaExplorerVisible, MouseWheel still passes over the explorer and tests the song grid.
void PopExplorer(Shell& shell, IMainView& view) {
    App& app = shell.app();
    Controls& c = shell.controls();
    ShellViewFlags& v = shell.view();
    StopExplorerScan(shell);
    CheckView(shell, "PopExplorer");
    ShowViewMessage(shell, kExplorerViewSlot);
    Hide(c, {"FrameMixer"});
    PlaceSongListBesideMixer(c, app.core.opt);
    DockToClientBottom(c, "MediaExplorer", shell.size());
    Hide(c, {"EditControl", "ctrCatalogue", "W_DJ"});
    v.CatalogueVisible = false;
    v.DjPanelVisible = false;
    v.EditViewVisible = false;
    // MediaExplorerVisible is the explorer panel's own: it sets it when it shows.
    view.ControlsChanged();
    ResetLyricLines(app);
    LayoutMainPanels(app);
}

void PopCatalogue(Shell& shell, IMainView& view) {
    App& app = shell.app();
    Controls& c = shell.controls();
    ShellViewFlags& v = shell.view();
    StopExplorerScan(shell);
    CheckView(shell, "popCatalogue");
    ShowViewMessage(shell, kCatalogueViewSlot);
    Hide(c, {"FrameMixer", "FrameList"});
    // The editor stays out of a view that says it is off: keys and resizes
    // read EditViewVisible, so a visible editor would be one they ignore.
    Hide(c, {"EditControl", "MediaExplorer", "W_DJ"});
    v.DjPanelVisible = false;
    v.EditViewVisible = false;
    v.MediaExplorerVisible = false;
    // The first of two ControlsChanged calls: this one covers the hidden panels, the second the
    // catalogue once it is docked.
    view.ControlsChanged();
    ResetLyricLines(app);
    LayoutMainPanels(app);
    Control& cat = c.at("ctrCatalogue");
    // Restored before docking, because DockToClientBottom computes the top from it.
    cat.height = kCatalogueHeight;
    DockToClientBottom(c, "ctrCatalogue", shell.size());
    // Set only after LayoutMainPanels has run, so when coming from one of the other three views
    // the layout still sees this flag false.
    v.CatalogueVisible = true;
    view.ControlsChanged();
}

// Flips the value in the table, not the widget's own state, so the table must be current; the
// registered command makes it so through beforeEach.
void PopChdBar(Shell& shell, IMainView& view) {
    Control& bar = shell.controls().at("ChordFlex");
    bar.visible = !bar.visible;
    view.ControlsChanged();
}

// The commands keep plain pointers to the shell and the view, so both must outlive their
// registration; the MainwViews destructor unregisters them for that reason. Only the check mark is
// set here, no view command is run.
void RegisterViewCommands(Shell& shell, IMainView& view, std::function<void()> beforeEach) {
    CommandRegistry& r = shell.state().commands;
    Shell* s = &shell;
    IMainView* v = &view;
    // One shared copy of the callback serves all the commands made by reg and lives as long as any
    // of them.
    auto pull = std::make_shared<std::function<void()>>(std::move(beforeEach));
    auto reg = [&r, pull](const char* name, void (*fn)(Shell&, IMainView&), Shell* s, IMainView* v) {
        // The callback is tested first because calling an empty std::function throws.
        r.RegisterPlain(name, [pull, fn, s, v] {
            if (*pull) (*pull)();
            fn(*s, *v);
        });
    };
    // The program starts in the Performance view.
    CheckView(shell, "PopPerformanceView");
    reg("PopPerformanceView", &PopPerformanceView, s, v);
    reg("PopEditView", &PopEditView, s, v);
    reg("PopExplorer", &PopExplorer, s, v);
    reg("popCatalogue", &PopCatalogue, s, v);
    reg("PopChdBar", &PopChdBar, s, v);
    // The database window is the database menu's command, run by its name.
    r.RegisterPlain("PopVisDB", [s] { s->state().commands.Run("ApriDB"); });
}

}  // namespace zv
