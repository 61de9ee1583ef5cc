#pragma once
// The running program's per-file check and folder listing for a run.

namespace zv {
struct App;
}

namespace zv::library {

struct ImportRequest;
struct ImportEnv;

// Fills env.makeCheck, env.collectFiles and env.validVideoReference with
// the program's own: the file check on a snapshot of the options taken now,
// and the walk's import mode.
void AddProgramCheck(App& app, const ImportRequest& request, ImportEnv& env);

}  // namespace zv::library
