/*
 * Builds the song library's file commands and the import from old databases, then enters both in
 * the registry under their menu and button names. The commands get their hooks once, at
 * construction; most of those only pass the call on to a second, shared set, which the database
 * window fills while it is loaded. The current database name is kept in the view options instead,
 * so it works with no window. The commands and the shared set are also left in app.db, so this has
 * to run before the database window loads.
 */
#include "app/commands_dbfiles.h"

#include "core/app.h"
#include "core/core_state.h"
#include "database/database_state.h"
#include "database/db_options_file.h"
#include "database/file_commands.h"
#include "database/legacy_import.h"
#include "database/song_db.h"
#include "library/file_check.h"
#include "platform/legacydb/mdb_legacy_reader.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"


namespace zv {

namespace {

// An effect of the window, asked for at the moment it runs.
template <class... A>
std::function<void(A...)> Forward(std::shared_ptr<FileCommandHooks> window,
                                  std::function<void(A...)> FileCommandHooks::*member) {
    // The lambda looks up the member at each call, so an effect installed after registration is
    // found and a cleared one is skipped. Copying the std::function here instead would freeze the
    // empty one present at start-up. The captured pointer keeps the shared set alive.
    return [window, member](A... args) {
        const auto& fn = (*window).*member;
        if (fn) fn(args...);
    };
}

}  // namespace

DbFileCommandsWiring RegisterDbFileCommands(App& app, LegacyReaderFactory legacyReader) {
    if (!legacyReader) {
        // The reader takes the clock by reference, so the factory holds a shared pointer to it;
        // each copy of the factory keeps the clock alive.
        std::shared_ptr<platform::MonotonicClock> clock = app.core.services.clock;
        if (!clock) clock = std::make_shared<platform::SteadyMonotonicClock>();
        legacyReader = [clock]() -> std::unique_ptr<platform::legacydb::LegacyTableReader> {
            return std::make_unique<platform::legacydb::MdbLegacyReader>(platform::legacydb::DefaultMdbDumpCommand(),
                                                                         *clock);
        };
    }
    // The environment points into app for its services and language, so app has to outlive the
    // commands.
    FileCommandsEnv env;
    env.programFolder = app.core.paths.ProgramFolder;
    env.mainFile = app.core.paths.ProgramFolder / kDatabaseFolderName / kLibraryFileName;
    env.services = &app.core.services;
    env.lang = &app.core.lang;
    env.schema = OurLibrarySchema();
    env.runner = ThreadDbJobRunner();

    auto side = std::make_shared<FileCommandHooks>();
    FileCommandHooks hooks;
    // Runs before env is moved away, as it reads mainFile, and before the assignments below, which
    // have the last word on the members they set.
    InstallSongDbHooks(app.db.songDb, env.mainFile, hooks);
    hooks.MousePause = Forward<>(side, &FileCommandHooks::MousePause);
    hooks.MouseReady = Forward<>(side, &FileCommandHooks::MouseReady);
    hooks.LabelInfoWait = Forward<const std::string&>(side, &FileCommandHooks::LabelInfoWait);
    hooks.LockDatabaseWindow = Forward<bool>(side, &FileCommandHooks::LockDatabaseWindow);
    hooks.SetGridVisible = Forward<bool>(side, &FileCommandHooks::SetGridVisible);
    hooks.SuspendGridDrawing = Forward<bool>(side, &FileCommandHooks::SuspendGridDrawing);
    hooks.RefreshList = Forward<>(side, &FileCommandHooks::RefreshList);
    hooks.AddSongListName = Forward<>(side, &FileCommandHooks::AddSongListName);
    hooks.ShowDatabaseStats = Forward<>(side, &FileCommandHooks::ShowDatabaseStats);
    hooks.ClearGridSelection = Forward<>(side, &FileCommandHooks::ClearGridSelection);
    hooks.SetSelectionViewMode = Forward<int>(side, &FileCommandHooks::SetSelectionViewMode);
    hooks.ShowDbName = Forward<const std::string&>(side, &FileCommandHooks::ShowDbName);
    // The name has one home, the view options, which dbopt.ini keeps.
    App* a = &app;
    hooks.SaveViewOptions = [a] { DBSalvaOpzioni(*a); };
    hooks.CurrentDbName = [a] { return a->db.view.CurrentDbName; };
    // Unlike the plain forwards, this stores the name first and then tells the window if it has an
    // effect installed, so the stored name is right even with no window.
    hooks.SetCurrentDbName = [a, side](const std::string& text) {
        a->db.view.CurrentDbName = text;
        if (side->SetCurrentDbName) side->SetCurrentDbName(text);
    };

    auto commands = std::make_shared<FileCommands>(std::move(env), std::move(hooks));
    CommandRegistry& r = app.shell.commands;
    std::shared_ptr<FileCommands> c = commands;
    // Several names share one action: cambiaDB, PopDBopen and popDB1 all open a library through
    // the same object, of which each lambda holds a share.
    r.RegisterPlain("cambiaDB", [c] { c->cambiaDB(); });
    r.RegisterPlain("PopDBopen", [c] { c->cambiaDB(); });
    r.RegisterPlain("popDB1", [c] { c->cambiaDB(); });
    r.RegisterPlain("salvaDB", [c] { c->salvaDB(); });
    r.RegisterPlain("popDB2", [c] { c->salvaDB(); });
    r.RegisterPlain("CommandSAVECOPY", [c] { c->CommandSAVECOPY_Click(); });
    r.RegisterPlain("CMD_SVUOTA", [c] { c->CMD_SVUOTA_Click(); });
    r.RegisterPlain("popDB3", [c] { c->CMD_SVUOTA_Click(); });
    r.RegisterPlain("ClearAndCompactDatabase", [c] { c->ClearAndCompactDatabase(); });
    r.RegisterPlain("BackUpDB", [c] { c->BackUpDB(); });
    r.RegisterPlain("CmdBackUp", [c] { c->BackUpDB(); });
    r.RegisterPlain("popDB4", [c] { c->BackUpDB(); });
    r.RegisterPlain("CmdRestore", [c] { c->CmdRestore_Click(); });
    r.RegisterPlain("popDB5", [c] { c->CmdRestore_Click(); });
    r.RegisterPlain("PopDBadd", [c] { c->PopDBadd_Click(); });
    r.RegisterPlain("popDB9", [c] { c->PopDBadd_Click(); });
    // The only command here that takes an argument, hence Register instead of RegisterPlain.
    r.Register("MergeDatabase", [c](const CommandArgs& a) { c->MergeDatabase(a.text); });

    database::LegacyImportEnv importEnv;
    importEnv.services = &app.core.services;
    importEnv.lang = &app.core.lang;
    importEnv.programFolder = app.core.paths.ProgramFolder.string();
    // Read when the import asks, so a password changed in the options after start-up is used.
    importEnv.password = [a] { return a->core.opt.LegacyDbPassword; };
    importEnv.makeReader = legacyReader;
    importEnv.probes = library::AppFileCheckProbes(app);
    importEnv.clock = app.core.services.clock.get();
    auto legacy = std::make_shared<database::LegacyImportCommand>(std::move(importEnv),
                                                                  database::LegacyImportPeersOn(commands));
    r.RegisterPlain("CmdImportFrom47", [legacy] { legacy->CmdImportFrom47_Click(); });
    r.RegisterPlain("popDB6", [legacy] { legacy->CmdImportFrom47_Click(); });
    r.RegisterPlain("ImportaDaZavora47", [legacy] { legacy->ImportaDaZavora47(); });
    // The database window finds them here when it loads.
    app.db.fileCommands = commands;
    // This must be the very object the forwards captured: the window changes its contents in
    // place, and a new object put here would never be reached by the commands.
    app.db.fileCommandsWindow = side;
    return {commands, side, legacy};
}

}  // namespace zv
