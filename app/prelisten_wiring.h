#pragma once
// The pre-listen panel on the main window: its place, the focus it gives
// back, the pre-listen button, and its methods in the command registry for
// the keys and the song lists.

namespace zv {

struct App;
namespace shell {
class Mainw;
}

void WirePreListen(App& app, shell::Mainw& w);

}  // namespace zv
