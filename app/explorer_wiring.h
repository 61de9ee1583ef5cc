#pragma once
// The media explorer in the running program: its panel on the main window,
// its commands (find-next by Tab, the Insert key, the wheel, the favourites'
// load at start-up) and its place among the view commands.

namespace zv {

struct App;
namespace shell {
class Mainw;
}

// Before the main window loads: the commands its load runs.
void WireExplorerEngines(App& app);
// After: the panel's host on the main window and the panel's commands.
void WireExplorerWindow(App& app, shell::Mainw& w);

}  // namespace zv
