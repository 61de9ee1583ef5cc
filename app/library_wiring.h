#pragma once
// The library import in the running program: the import panel built into
// every database window with its ADD and CommandOrph, the import window's
// openers (the database window, the main window's import button, the menu
// items, ShowImportDialog for other windows), and the unload steps.

#include <string>

namespace zv {

struct App;
namespace shell {
class Mainw;
}
namespace library {
class ImportWindows;
}

void WireLibraryImport(App& app, shell::Mainw& w);
// The openers of the running program (nullptr before the wiring ran).
library::ImportWindows* LibraryImportWindows(shell::Mainw& w);

}  // namespace zv
