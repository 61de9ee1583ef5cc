#include "app/commands_database.h"

#include "core/app.h"
#include "database/song_list_names.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"

namespace zv {

void RegisterDatabaseCommands(App& app) {
    CommandRegistry& r = app.shell.commands;
    // The list names and options from the library into the list tables.
    r.RegisterPlain("AddSongListName", [&app] { db::AddSongListName(app); });
}

}  // namespace zv
