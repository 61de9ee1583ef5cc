/*
 * Manages the life of the database window and its ties to the main window. An owner object, a
 * child of the main window, creates the database window on demand, shows it again if it is still
 * loaded, and fills the shared file command hooks for as long as it stays so. Menu commands, the
 * shutdown step and the hook for a replaced library find the window through that owner at the
 * moment they run. An unloaded window may exist a little longer while it waits for deletion, so
 * lookups treat it as absent.
 */
#include "app/database_window_wiring.h"

#include "app/commands_dbfiles.h"
#include "core/app.h"
#include "core/core_state.h"
#include "core/hooks.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/file_commands.h"
#include "database/grid_controller.h"
#include "database/grid_model.h"
#include "database/song_filter.h"
#include "database/song_list_names.h"
#include "database/ui/data_grid.h"
#include "database/ui/database_window.h"
#include "database/ui/dbsetupw.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/ui/display_tick_ui.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"
#include "shell/ui/app_shell_calls.h"
#include "shell/ui/mainw.h"

#include <QPointer>

#include <memory>

namespace zv {

namespace {

// The main window as the database window's host.
class MainwDatabaseHost : public db::IDatabaseWindowHost {
public:
    MainwDatabaseHost(App& app, shell::Mainw& w) : app_(app), w_(w) {}

    db::MainFrameGeometry MainGeometry() override {
        db::MainFrameGeometry g;
        const QRect frame = w_.frameGeometry();
        g.outerWidth = frame.width();
        g.outerHeight = frame.height();
        g.innerWidth = w_.width();
        g.innerHeight = w_.height();
        // Half the extra width is one side's border: a frame 816 wide around a window 800 wide
        // gives 8. The lower bound keeps the result from going negative.
        g.frameThickness = std::max(0, (frame.width() - w_.width()) / 2);
        g.borderless = (w_.windowFlags() & Qt::FramelessWindowHint) != 0;
        g.maximised = w_.isMaximized();
        g.minimised = false;  // the main window is hidden, not minimised, while the database shows
        return g;
    }
    void HideMainWindow() override { w_.hide(); }
    void ShowMainWindow() override {
        w_.show();
        if (QWidget* p = w_.control("Picture1")) p->setFocus();
    }
    void ApplyMainLayout() override { w_.ApplyMainLayout(); }
    void SetHandoffs(bool on) override {
        // Without the shell calls there is nothing to hook, and the request is dropped.
        if (shell::AppShellCalls* calls = w_.appCalls()) {
            if (on) calls->HookRemoteMessages();
            else calls->UnhookRemoteMessages();
        }
    }
    bool KarMonitorShown() override { return app_.kar.monitor.KarMonVisible; }
    void ToggleKarMonitor() override { zv::ToggleKarMonitor(w_, app_); }
    void SyncMonitorChecks() override {
        const bool shown = app_.kar.monitor.KarMonVisible;
        // Both menu items take their mark from the one visibility flag, and PushControls comes
        // last so that it sees the new marks.
        app_.shell.menuItems["KaraMon"].checked = shown;
        app_.shell.menuItems["KarMon2"].checked = shown;
        w_.PushControls();
    }
    void ShowDbSetup(IDbViewTargets& window, QWidget* parent) override { zv::ShowDbSetup(app_, window, parent); }
    IMenuPresenter& Menus(QWidget& window) override {
        // The presenter is tied to one window, so it is reused while the same window asks and
        // rebuilt for another.
        if (!menus_ || menuWindow_ != &window) {
            menus_ = std::make_unique<shell::QtMenuPresenter>(w_.browse(), window);
            menuWindow_ = &window;
        }
        return *menus_;
    }

private:
    App& app_;
    shell::Mainw& w_;
    std::unique_ptr<shell::QtMenuPresenter> menus_;
    QWidget* menuWindow_ = nullptr;
};

// Lives with the main window and owns the database window while it is
// loaded.
class DatabaseWindowOwner : public QObject {
public:
    // As a Qt child it is deleted with the main window; the object name set here is what Owner
    // searches for.
    DatabaseWindowOwner(App& app, shell::Mainw& w) : QObject(&w), app_(app), host_(app, w) {
        setObjectName("DatabaseWindowOwner");
    }
    ~DatabaseWindowOwner() override {
        // The effects hold raw pointers to the window, so they are cleared before it is deleted.
        // The deletion happens in this body, while host_, which the window was given by reference,
        // still exists.
        ClearFileCommandEffects();
        delete window_.data();
    }

    db::DataBaseW* window() const { return window_.data(); }

    void Load() {
        if (window_ && !window_->Unloaded()) {
            window_->Show();
            return;
        }
        // An unloaded window whose deletion has not come round yet goes now.
        delete window_.data();
        auto* dbw = new db::DataBaseW(app_, host_, app_.db.fileCommands.get());
        window_ = dbw;
        // The window calls this from its own code, so it can't be deleted on the spot; deleteLater
        // waits for the event loop. The effects go at once, so no command reaches the window in
        // between.
        dbw->onUnloaded = [this, dbw] {
            ClearFileCommandEffects();
            dbw->deleteLater();
        };
        // Parts and effects go in before Load, so that they are already in place when the window
        // loads its contents.
        for (const auto& part : app_.db.window.windowParts) part(*dbw);
        InstallFileCommandEffects(*dbw);
        dbw->Load();
        dbw->Show();
    }

    void UnloadAtExit() {
        // The Unloaded test avoids a second unload of a window that is only waiting for its
        // deletion.
        if (window_ && !window_->Unloaded()) window_->Unload(true);
    }

private:
    void InstallFileCommandEffects(db::DataBaseW& dbw) {
        FileCommandHooks* side = app_.db.fileCommandsWindow.get();
        // Empty until RegisterDbFileCommands has run; the window then works without these effects.
        if (!side) return;
        db::DataBaseW* w = &dbw;
        App* a = &app_;
        side->MousePause = [w] { w->mousePause(); };
        side->MouseReady = [w] { w->mouseReady(); };
        side->LabelInfoWait = [w](const std::string& t) { w->LabelInfoWait(t); };
        side->LockDatabaseWindow = [w](bool locked) { w->LockDatabaseWindow(locked); };
        side->SetGridVisible = [w](bool visible) { w->SetGridVisible(visible); };
        // The sense is reversed: suspending the drawing, true, means redraw false.
        side->SuspendGridDrawing = [w](bool suspended) { w->SetGridRedraw(!suspended); };
        side->RefreshList = [w] { w->controller().RefreshList(); };
        side->AddSongListName = [a] { db::AddSongListName(*a); };
        side->ShowDatabaseStats = [w] { w->ShowDatabaseStats(); };
        side->ClearGridSelection = [w] { w->ClearGridSelection(); };
        side->SetSelectionViewMode = [a](int mode) { a->db.window.SelectionViewMode = mode; };
        side->ShowDbName = [w](const std::string& name) { w->SetDbNameLabel(name); };
        // Both name effects set the same label; for this one the command's hook has already stored
        // the name in the view options.
        side->SetCurrentDbName = [w](const std::string& name) { w->SetDbNameLabel(name); };
    }
    // The window's side carries nothing but what the install above puts
    // there, so a fresh one clears every effect it set.
    void ClearFileCommandEffects() {
        // Assigned in place, as the commands hold a pointer to this same object.
        if (FileCommandHooks* side = app_.db.fileCommandsWindow.get()) *side = FileCommandHooks{};
    }

    App& app_;
    MainwDatabaseHost host_;
    QPointer<db::DataBaseW> window_;
};

DatabaseWindowOwner* Owner(shell::Mainw& w) {
    return w.findChild<DatabaseWindowOwner*>("DatabaseWindowOwner", Qt::FindDirectChildrenOnly);
}

// The grid's sort items by the current column's header.
void Sort(shell::Mainw& w, int kind) {
    db::DataBaseW* dbw = LoadedDatabaseWindow(w);
    if (!dbw) return;
    const int col = dbw->grid().Col();
    const auto& headers = db::GridHeaderTexts();
    // Grid columns count from 1 and the headers from 0, so column 3 takes headers[2]. A column
    // outside 1 to kGridColumnCount takes the fallback instead of reading past the array.
    std::string header = col >= 1 && col <= db::kGridColumnCount ? headers[static_cast<size_t>(col - 1)] : "";
    std::string none, desc = " Desc", byList = "SongList ,";
    bool ok = false;
    // Kind 0 sorts by the column, kind 1 does so with " Desc" added, and kind 2 puts the song list
    // first and the column second.
    if (kind == 0) ok = dbw->controller().ordinaDB(header, none, none);
    else if (kind == 1) ok = dbw->controller().ordinaDB(header, none, desc);
    else ok = dbw->controller().ordinaDB(byList, header, none);
    // Only a successful plain sort records its column; the other two kinds leave DbSortColumn as
    // it was.
    if (ok && kind == 0) dbw->sort().DbSortColumn = col;
}

}  // namespace

// Null when there is no owner, no window, or one already unloaded, so callers need a single test.
db::DataBaseW* LoadedDatabaseWindow(shell::Mainw& w) {
    DatabaseWindowOwner* o = Owner(w);
    db::DataBaseW* dbw = o ? o->window() : nullptr;
    return dbw && !dbw->Unloaded() ? dbw : nullptr;
}

void LoadDatabaseWindow(App& app, shell::Mainw& w) {
    DatabaseWindowOwner* o = Owner(w);
    // Makes the owner if the wiring has not done so yet; the main window then owns it.
    if (!o) o = new DatabaseWindowOwner(app, w);
    o->Load();
}

void UnloadDatabaseWindowAtExit(shell::Mainw& w) {
    if (DatabaseWindowOwner* o = Owner(w)) o->UnloadAtExit();
}

void WireDatabaseWindow(App& app, shell::Mainw& w) {
    if (!Owner(w)) new DatabaseWindowOwner(app, w);
    // The registry and hooks belong to app and may outlast the main window; the guard turns null
    // when that window is destroyed, and the commands then do nothing.
    QPointer<shell::Mainw> guard(&w);
    app.core.hooks.shutdownSteps.push_back({"exit window", [guard](App&) {
                                                if (guard) UnloadDatabaseWindowAtExit(*guard);
                                            }});
    // A replaced library: the cached pages belong to the old file, and an open
    // editor's song may be gone. The command's own RefreshList refills the grid.
    app.db.songDb.addReplacedHook("DataBaseW cache", [guard] {
        if (!guard) return;
        if (db::DataBaseW* dbw = LoadedDatabaseWindow(*guard)) {
            dbw->HideCellEditors();
            dbw->model().DropCache();
        }
    });

    CommandRegistry& r = app.shell.commands;
    // Turns a member function of the window into a command that finds the loaded window at each
    // run, so it stays valid when the window is unloaded and built again.
    auto onWindow = [guard](void (db::DataBaseW::*fn)()) {
        return [guard, fn] {
            if (!guard) return;
            if (db::DataBaseW* dbw = LoadedDatabaseWindow(*guard)) (dbw->*fn)();
        };
    };
    r.RegisterPlain("popSelTutti", onWindow(&db::DataBaseW::Cmd_ALLsel_Click));
    r.RegisterPlain("popSelNone", onWindow(&db::DataBaseW::Cmd_resetSel_Click));
    r.RegisterPlain("popStpDB", onWindow(&db::DataBaseW::CmdSetup_Click));
    r.RegisterPlain("popDB8", onWindow(&db::DataBaseW::LabelClose_Click));
    r.RegisterPlain("PopDoppioni", [guard] {
        if (!guard) return;
        if (db::DataBaseW* dbw = LoadedDatabaseWindow(*guard)) dbw->controller().CmdDuplicati_Click();
    });
    // The number is the kind that Sort takes: 0 plain, 1 descending, 2 by song list first.
    for (auto [name, kind] : {std::pair{"PopOrdina", 0}, std::pair{"PopOrdinaDec", 1}, std::pair{"PopOrdina2", 2}})
        r.RegisterPlain(name, [guard, kind] {
            if (guard) Sort(*guard, kind);
        });
}

}  // namespace zv
