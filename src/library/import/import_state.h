#pragma once
// The library import's state, app.imp: the run in progress and the import
// flags other windows set.

#include <memory>

namespace zv {

namespace library {
class ImportJob;
struct ImportEnvOverrides;
}  // namespace library

struct ImportState {
    // The run in progress (or the last one, until the next starts); the
    // worker is joined when it is replaced or when the state goes.
    std::shared_ptr<library::ImportJob> job;
    // True while the database window's import button runs a folder import
    // through the import window; cleared when that window unloads.
    bool ImportingFolders = false;
    // Test and driver seams of the running program's runs (fault injection,
    // named points); empty in production.
    std::shared_ptr<library::ImportEnvOverrides> overrides;
};

}  // namespace zv
