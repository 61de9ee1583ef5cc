#pragma once
// The song database's state, app.db.

#include "database/song_db.h"

namespace zv {

struct DatabaseState {
    SongDb songDb;
    // percDATABASE's box about a missing library has come this run.
    bool LibraryMissingShown = false;
};

}  // namespace zv
