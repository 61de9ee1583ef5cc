#include "app/import_wiring.h"

#include "core/app.h"
#include "core/core_state.h"
#include "database/database_state.h"
#include "database/file_commands.h"
#include "library/import/import_job.h"

#include <string>

namespace zv {

void WireImportEngine(App& app) {
    App* a = &app;
    // A file command closes every connection before it swaps the library:
    // the import's own connection goes first, with its rows committed.
    if (app.db.fileCommands) {
        FileCommandHooks& hooks = app.db.fileCommands->hooks();
        hooks.CloseLibrary = [a, close = hooks.CloseLibrary](std::string* error) {
            library::StopImportAndWait(*a);
            return close(error);
        };
    }
    app.core.hooks.shutdownSteps.push_back({"stop import", [](App& x) { library::StopImportAndWait(x); }});
}

}  // namespace zv
