#include "app/songlists_wiring.h"

#include "core/app.h"
#include "shell/ui/mainw.h"
#include "songlists/songlists_state.h"
#include "core/core_state.h"
#include "core/options.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"
#include "songlists/ui/grid_input.h"
#include "songlists/ui/monitor_grid.h"
#include "songlists/ui/song_grid_view.h"

namespace zv {

void WireSongLists(App& app, shell::Mainw& w) {
    InstallSongListWindow(app, w);
    InstallGridInput(app, w);
    // The monitor's resize lays its copy of the grid out (its step 7).
    shell::Mainw* win = &w;
    app.shell.commands.Register("LayoutMonitorSongGrid", [&app, win](const CommandArgs&) {
        if (app.core.opt.SongListOnMonitor) LayoutMonitorSongGrid(app, *win);
    });
}

}  // namespace zv
