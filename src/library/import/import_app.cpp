// The import run in the running program: one run at a time on app.imp, the
// stop of the database window, the file commands and the exit.

#include "core/app.h"
#include "core/core_state.h"
#include "database/database_state.h"
#include "library/import/import_job.h"
#include "library/import/import_state.h"
#include "library/import/program_check.h"
#include "platform/time/monotonic_clock.h"

namespace zv::library {

ImportEnv AppImportEnv(App& app, const ImportRequest& request) {
    ImportEnv env;
    env.libraryFile = app.db.songDb.file();
    AddProgramCheck(app, request, env);
    const ImportEnvOverrides* o = app.imp.overrides.get();
    if (o) {
        if (o->makeCheck) env.makeCheck = o->makeCheck;
        if (o->collectFiles) env.collectFiles = o->collectFiles;
        if (o->injectFaults) env.faults = &o->faults;
        if (o->point) env.point = o->point;
    }
    return env;
}

bool StartImport(App& app, ImportRequest request, IImportUi& ui) {
    if (ImportInProgress(app)) return false;
    if (!app.db.songDb.isBound() || app.db.songDb.busy()) return false;
    // The last run's worker has ended; its report was delivered or dropped.
    app.imp.job.reset();
    ImportEnv env = AppImportEnv(app, request);
    const ImportEnvOverrides* o = app.imp.overrides.get();
    UiPoster post = (o && o->post) ? o->post : QtUiPoster();
    static const platform::SteadyMonotonicClock steady;
    const platform::MonotonicClock& clock =
        app.core.services.clock ? *app.core.services.clock : static_cast<const platform::MonotonicClock&>(steady);
    auto job = std::make_shared<ImportJob>(std::move(request), std::move(env), ui, std::move(post), clock);
    app.imp.job = job;
    job->Start();
    return true;
}

bool ImportInProgress(const App& app) { return app.imp.job && app.imp.job->Running(); }

void RequestImportStop(App& app) {
    if (app.imp.job) app.imp.job->RequestStop();
}

void StopImportAndWait(App& app) {
    if (app.imp.job) app.imp.job->StopAndWait();
}

}  // namespace zv::library
