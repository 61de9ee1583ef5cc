#pragma once
// The library import's engine side in the running program: a run stops and
// commits before the library file is replaced and before the program ends.

namespace zv {

struct App;

// After RegisterDbFileCommands: StopImportAndWait joins the file commands'
// close of the library (their before-replace step) and the exit sequence.
void WireImportEngine(App& app);

}  // namespace zv
