#pragma once
// The song database's state, app.db.

#include "database/song_db.h"
#include "database/view_options.h"

namespace zv {

struct DatabaseState {
    SongDb songDb;
    // percDATABASE's box about a missing library has come this run.
    bool LibraryMissingShown = false;
    // The database window's view settings (dbopt.ini).
    DbViewOptions view;
};

}  // namespace zv
