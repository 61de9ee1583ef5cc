#include "app/commands_karaoke.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/hooks.h"
#include "karaoke/ui/clone_monitor.h"
#include "karaoke/ui/subtitle_panel.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"

#include <algorithm>

namespace zv {

void RegisterKaraokeCommands(App& app, shell::Mainw& w) {
    SubtitlePanel& panel = InstallSubtitlePanel(w, app);
    CommandRegistry& r = app.shell.commands;
    r.RegisterPlain("popSubtitle", [&app, &w] { ShowSubtitlePanel(w, app); });
    // One toggle behind both clone items and Ctrl+J; the check marks follow
    // the window's visibility.
    for (const char* clone : {"PopCloneMonitor", "PopCloneMonitorScrn"})
        r.RegisterPlain(clone, [&app, &w] { ToggleCloneMonitor(w, app); });

    // Start-up step 14: the ticker from the saved settings (the monitor is
    // made hidden for it). Installed once per window.
    auto& steps = app.core.hooks.startup.subtitleTicker;
    const bool installed =
        std::any_of(steps.begin(), steps.end(), [](const NamedStep& s) { return s.name == "SHOW_SUBTITLE"; });
    if (!installed) {
        SubtitlePanel* p = &panel;
        steps.push_back(NamedStep{"SHOW_SUBTITLE", [p](App&) { p->SHOW_SUBTITLE(); }});
    }
}

}  // namespace zv
