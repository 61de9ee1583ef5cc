#pragma once
// The song library's file commands (open, save a copy, new database, backup,
// restore, merge) in the program's command registry, on SongDb.

#include <memory>

namespace zv {

struct App;
class FileCommands;
struct FileCommandHooks;

// The database window's side of the commands: the window installs its
// effects (and its view options' CurrentDbName and save) in `window` when it
// opens and clears them when it closes. While no window is open the commands
// run without them (the start-up's open of a library).
struct DbFileCommandsWiring {
    std::shared_ptr<FileCommands> commands;
    std::shared_ptr<FileCommandHooks> window;
};

// Registers cambiaDB, salvaDB, PopDBopen, PopDBadd, MergeDatabase (text: the
// path), CommandSAVECOPY, CMD_SVUOTA, ClearAndCompactDatabase, BackUpDB,
// CmdBackUp, CmdRestore and the database menu's popDB1, popDB2, popDB3,
// popDB4, popDB5 and popDB9. The registry keeps the commands alive; the
// result is for the database window (its buttons, BuildFileCommandButtons,
// and its side of the hooks).
DbFileCommandsWiring RegisterDbFileCommands(App& app);

}  // namespace zv
