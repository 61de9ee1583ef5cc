#pragma once
// The running program's per-file check and folder listing for a run.

namespace zv {
struct App;
}

#include <functional>
#include <memory>

namespace SQLite {
class Database;
}

namespace zv::library {

struct ImportRequest;
struct ImportEnv;
struct CheckOptions;
class IImportCheck;
class IMediaProbe;

// A run's check from a snapshot of the options: its own FileChecker over
// the slot-free header probe, the duplicate table read once from the run's
// connection when the duplicate test is on. `probe` (the tests' scripted
// one) must outlive the run; none: the platform's header probe.
std::function<std::unique_ptr<IImportCheck>(SQLite::Database& db, const ImportRequest& request)> MakeProgramCheck(
    const CheckOptions& options, std::shared_ptr<IMediaProbe> probe = nullptr);

// Fills env.makeCheck, env.collectFiles and env.validVideoReference with
// the program's own: the file check on a snapshot of the options taken now,
// and the walk's import mode.
void AddProgramCheck(App& app, const ImportRequest& request, ImportEnv& env);

}  // namespace zv::library
