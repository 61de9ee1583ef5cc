#pragma once

namespace zv {

struct App;
namespace shell {
class Mainw;
}

// The View menu's commands, the window sizes and the full-screen layout on
// the main window, in the program's command registry.
void RegisterViewsCommands(App& app, shell::Mainw& w);

}  // namespace zv
