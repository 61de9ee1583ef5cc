#pragma once
// The song lists' commands in the command registry: the quick list's files
// and the song-list manager.

namespace zv {

struct App;
namespace shell {
class Mainw;
}

void RegisterSongListCommands(App& app, shell::Mainw& w);

}  // namespace zv
