#pragma once
// The song database's state, app.db.

#include "database/database_window_state.h"
#include "database/song_db.h"
#include "database/view_options.h"

#include <memory>

namespace zv {

class FileCommands;
struct FileCommandHooks;

struct DatabaseState {
    SongDb songDb;
    // percDATABASE's box about a missing library has come this run.
    bool LibraryMissingShown = false;
    // The database window's view settings (dbopt.ini).
    DbViewOptions view;
    // The database window: its selection, marker and load state.
    DataBaseWState window;
    // The library's file commands and the window's side of their hooks,
    // which the database window fills while it is loaded.
    std::shared_ptr<FileCommands> fileCommands;
    std::shared_ptr<FileCommandHooks> fileCommandsWindow;
};

}  // namespace zv
