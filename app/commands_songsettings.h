#pragma once

namespace zv {

struct App;
namespace shell {
class Mainw;
}

// The per-song settings store on the main window: its view of the window's
// controls, and its commands in the program's command registry (the save
// button, Ctrl+S, Ctrl+Q and the N key run them by name).
void RegisterSongSettingsCommands(App& app, shell::Mainw& w);
// The store's calls whose owners are not built yet (the locator table of the
// song editor, the chord names): no stored locators are found and key names
// stay as they are. Each waits in ARCHITECTURE.md's table.
void InstallSongSettingsWaitingHooks(App& app);

}  // namespace zv
