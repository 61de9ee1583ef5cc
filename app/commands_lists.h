#pragma once
// The commands of the song-list, database, channel and sound menus and of the
// main window's toggles, registered into the shell's command registry.

namespace zv {
struct App;
namespace shell {
class Mainw;
}

void RegisterListCommands(App& app, shell::Mainw& w);

}  // namespace zv
