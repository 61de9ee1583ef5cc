#pragma once

namespace zv {

struct App;
namespace shell {
class Mainw;
}

// The channel detail panel on the main window: its pages in the place the
// mixer frame made, and its members in the command registry, where the
// channel pop-up's three openers and the strip reach them by name.
void WireChannelPanel(App& app, shell::Mainw& w);

}  // namespace zv
