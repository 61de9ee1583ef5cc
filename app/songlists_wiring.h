#pragma once
// The song lists in the running program: the grid's model and handlers on
// the main window, the list frame and labels, the monitor's copy.

namespace zv {

struct App;
namespace shell {
class Mainw;
}

void WireSongLists(App& app, shell::Mainw& w);

}  // namespace zv
