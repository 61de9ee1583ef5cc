#pragma once
// The quick list's, the list files', the pick-and-release, the song-list
// manager's and the search panel's commands in the command registry, and the
// search panel on the main window.

namespace zv {

struct App;
namespace shell {
class Mainw;
}

void RegisterSongListCommands(App& app, shell::Mainw& w);

}  // namespace zv
