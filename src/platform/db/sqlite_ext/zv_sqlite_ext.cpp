// The program's text folds as an extension of the sqlite3 command, so the
// library can be read (and the benchmark's queries run) outside the program:
//   sqlite3 ZV6.zv6pro ".load ./zv_sqlite_ext"
// It registers the same ZVFOLD and ZVCASE collations, zvfold() and the folded
// LIKE that every connection of the program has. The sqlite3 command links
// the system's libsqlite3, as this module does, so the registration calls
// the library directly.

#include "platform/db/text_fold.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

extern "C" __attribute__((visibility("default"))) int sqlite3_zvsqliteext_init(sqlite3* db, char** error,
                                                                                const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    const int rc = zv::platform::db::RegisterTextFold(db);
    if (rc != SQLITE_OK && error) *error = sqlite3_mprintf("zv_sqlite_ext: registration failed (%d)", rc);
    return rc;
}
