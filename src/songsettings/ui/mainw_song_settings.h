#pragma once
// The main window's side of the per-song settings store: the labels,
// faders, effect lists and melody buttons of its control table. Values of
// controls the window does not have yet (the mixer panel's equaliser and
// effect faders) are kept here, so the save reads back what the load set.

namespace zv {
struct App;
namespace shell {
class Mainw;
}

void InstallMainwSongSettings(App& app, shell::Mainw& w);

}  // namespace zv
