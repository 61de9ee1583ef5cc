#pragma once
// The database window in the running program: ApriDB loads and shows it over
// the hidden main window, the program's exit unloads it, the database
// menus' window items reach it, and the file commands get its effects while
// it is loaded.

namespace zv {

struct App;
namespace shell {
class Mainw;
}
namespace db {
class DataBaseW;
}

// Once per main window: the exit step, the replaced-library hook, and the
// commands of popDB and DBMenu that act on the window.
void WireDatabaseWindow(App& app, shell::Mainw& w);

// ApriDB's step: DataBaseW made, loaded (steps 1-18) and shown. Nothing when
// it is loaded already.
void LoadDatabaseWindow(App& app, shell::Mainw& w);

// The loaded window (nullptr when none).
db::DataBaseW* LoadedDatabaseWindow(shell::Mainw& w);

// The exit's "exit window" step: the unload steps 1-6 when the window is
// loaded, nothing otherwise.
void UnloadDatabaseWindowAtExit(shell::Mainw& w);

}  // namespace zv
