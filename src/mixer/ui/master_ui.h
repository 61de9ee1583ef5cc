#pragma once
// The master section and the global reverb and chorus on the main window's
// faders and lists: the view the engine code reads and sets, and the
// connection of the widgets' events to their handlers.

namespace zv {

struct App;

namespace shell {
class Mainw;
}

namespace mixer {

void ConnectMasterSection(App& app, shell::Mainw& window);

}  // namespace mixer
}  // namespace zv
