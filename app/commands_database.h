#pragma once
// The song database's commands in the shell's command registry.

namespace zv {
struct App;

void RegisterDatabaseCommands(App& app);

}  // namespace zv
