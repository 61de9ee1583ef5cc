/*
 * Holds the master transposition inside its limits by sending every change through one setter that
 * returns the stored value.
 */
#include "mixer/transpose.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/services.h"
#include "sequencer/sequencer_state.h"

#include <algorithm>

namespace zv {
namespace {

// A value past a limit is held there: at 5, one more step up stores and returns 5.
int SetMaster(App& app, int v) {
    const int clamped = std::clamp(v, kMasterTransposeMin, kMasterTransposeMax);
    app.seq.settings.MasterTranspose = clamped;
    return clamped;
}

}  // namespace

int MasterTranspose(const App& app) { return app.seq.settings.MasterTranspose.load(); }

int MasterToneDown(App& app) { return SetMaster(app, MasterTranspose(app) - 1); }

int MasterToneUp(App& app) { return SetMaster(app, MasterTranspose(app) + 1); }

void RemoveMasterTranspose(App& app) {
    SetMaster(app, 0);
    ShowStatus(app.core.services, kMasterTransposeRemovedText);
}

}  // namespace zv
