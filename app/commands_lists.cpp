/*
 * Registers the list, database, channel and toggle commands: four groups come from the shell, and
 * those that need the main window, the playback or the database window are added here. Each added
 * command captures app, and the window where needed, by reference, so both must outlive its last
 * run.
 */
#include "app/commands_lists.h"

#include "app/database_window_wiring.h"
#include "core/app.h"
#include "core/ui/wait_window.h"
#include "core/language.h"
#include "core/core_state.h"
#include "karaoke/ui/display_tick_ui.h"
#include "playback/running_order.h"
#include "shell/channel_menus.h"
#include "shell/db_menus.h"
#include "shell/list_menus.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/toggles.h"
#include "shell/ui/mainw.h"
#include "songlists/songlists_state.h"

namespace zv {

namespace {

// Language table slots for the two texts of the wait window, looked up each time it is shown or
// hidden.
constexpr int kSlotPleaseWait = 292, kSlotOpeningDatabase = 296;

}  // namespace

void RegisterListCommands(App& app, shell::Mainw& w) {
    RegisterSongListMenuCommands(app);
    RegisterDbMenuCommands(app);
    RegisterChannelMenuCommands(app);
    RegisterToggleCommands(app);

    CommandRegistry& r = app.shell.commands;
    r.RegisterPlain("ApriDB", [&app, &w] {
        // ApriDB decides when these steps run; here they are only supplied.
        OpenDatabaseSteps steps;
        steps.waitWindow = [&app](bool shown) {
            ShowWaitWindow(Ui(app.core.lang, kSlotPleaseWait), Ui(app.core.lang, kSlotOpeningDatabase),
                           shown ? WaitWindowAction::Show : WaitWindowAction::Hide);
        };
        steps.loadWindow = [&app, &w] { LoadDatabaseWindow(app, w); };
        steps.clearShownList = [&app] { app.lists.CurrentSongList = 0; };
        ApriDB(app, steps);
    });
    // The shown list is forgotten first, so the list opens afresh from its source.
    r.RegisterPlain("PopResetSL", [&app] {
        // Saved before the reset: with list 7 shown, the field becomes 0 and the hook is still
        // given 7.
        const int shown = app.lists.CurrentSongList;
        app.lists.CurrentSongList = 0;
        if (app.shell.hooks.OpenSongList) app.shell.hooks.OpenSongList(shown);
    });
    r.RegisterPlain("Prenota", [&app] { PrenotaSong(app, false); });
    r.RegisterPlain("KarMon2", [&app, &w] { ToggleKarMonitor(w, app); });
    // These change what the window shows: the window follows at once.
    r.RegisterPlain("PopSuoundBankInfo", [&app, &w] {
        PopSuoundBankInfo(app);
        w.PushControls();
    });
    r.RegisterPlain("ToggleSecondAudioTrack", [&app, &w] {
        w.PullControls();  // the slider as the performer left it
        // Works on the pulled controls, so PullControls has to come before it and PushControls
        // after it.
        ToggleSecondAudioTrack(app, w.shell().controls());
        w.PushControls();
    });
}

}  // namespace zv
