/*
 * Passes app and the main window straight to shell::InstallViews.
 */
#include "app/commands_views.h"

#include "shell/ui/views_ui.h"

namespace zv {

void RegisterViewsCommands(App& app, shell::Mainw& w) { shell::InstallViews(app, w); }

}  // namespace zv
