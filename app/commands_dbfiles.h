#pragma once
// The song library's file commands (open, save a copy, new database, backup,
// restore, merge) in the program's command registry, on SongDb.

#include <functional>
#include <memory>

namespace zv {

struct App;
class FileCommands;
struct FileCommandHooks;
namespace database {
class LegacyImportCommand;
}
namespace platform::legacydb {
class LegacyTableReader;
}

// Makes the reader of old Jet databases for one import or copy.
using LegacyReaderFactory = std::function<std::unique_ptr<platform::legacydb::LegacyTableReader>()>;

// The database window's side of the commands: the window installs its
// effects (and its view options' CurrentDbName and save) in `window` when it
// opens and clears them when it closes. While no window is open the commands
// run without them (the start-up's open of a library).
struct DbFileCommandsWiring {
    std::shared_ptr<FileCommands> commands;
    std::shared_ptr<FileCommandHooks> window;
    std::shared_ptr<database::LegacyImportCommand> legacyImport;
};

// Registers cambiaDB, salvaDB, PopDBopen, PopDBadd, MergeDatabase (text: the
// path), CommandSAVECOPY, CMD_SVUOTA, ClearAndCompactDatabase, BackUpDB,
// CmdBackUp, CmdRestore, the old-database import CmdImportFrom47 and
// ImportaDaZavora47, and the database menu's popDB1, popDB2, popDB3, popDB4,
// popDB5, popDB6 and popDB9. The registry keeps the commands alive; the
// result is for the database window (its buttons, BuildFileCommandButtons,
// and its side of the hooks). `legacyReader` reads old Jet files; empty: the
// mdbtools back end (zv-mdb-dump beside the program).
DbFileCommandsWiring RegisterDbFileCommands(App& app, LegacyReaderFactory legacyReader = {});

}  // namespace zv
