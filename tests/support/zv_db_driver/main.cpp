// The crash driver: runs one library file command on a program folder and
// sends itself SIGKILL when the command reaches a named point, so the kill
// test can check what a crash at that point leaves on disk.
//
//   zv_db_driver <program folder> <command> <point> [source file]
//
// command: open, restore, new, backup, savecopy, merge. point: a name of
// database/staging.h's dbpoints ("row 100" included), or "none" to run to the
// end. Exit 0: the command ended (the point was not reached); 2: usage; 3: the
// command reported a failure.

#include "core/language.h"
#include "core/services.h"
#include "database/file_commands.h"
#include "tests/support/db_file_ops.h"
#include "tests/support/fake_services.h"
#include "tests/support/scripted_dialogs.h"

#include <SQLiteCpp/Database.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    using namespace zv;
    if (argc < 4) {
        std::fprintf(stderr, "usage: zv_db_driver <folder> <command> <point> [source]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::string command = argv[2];
    const std::string killAt = argv[3];
    const std::string source = argc > 4 ? argv[4] : "";

    LanguageState lang;
    lang.UiText.resize(1000);
    Services services;
    auto boxes = std::make_shared<test::ScriptedMessageBox>();
    auto dialogs = std::make_shared<test::ScriptedDialogs>();
    for (int i = 0; i < 8; ++i) boxes->answers.push_back(MsgAnswer::Yes);
    dialogs->openAnswers = {source};
    dialogs->saveAnswers = {source};
    services.messages = boxes;
    services.dialogs = dialogs;

    const std::filesystem::path mainFile = folder / "Database" / "ZV6.zv6pro";
    // The live library stays open in WAL mode, with a write in its -wal, as
    // in the running program; the command closes and reopens it.
    auto live = std::make_unique<SQLite::Database>(mainFile.string(), SQLite::OPEN_READWRITE);
    live->exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL");
    live->exec("UPDATE Songs SET Title = Title WHERE ID = 1");

    test::RecordingFileCommandHooks recording;
    recording.close = [&live](std::string*) {
        live->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        live.reset();
        return true;
    };
    recording.reopen = [&live, mainFile](std::string* error) {
        try {
            live = std::make_unique<SQLite::Database>(mainFile.string(), SQLite::OPEN_READWRITE);
            live->exec("PRAGMA journal_mode = WAL");
            return true;
        } catch (const std::exception& e) {
            *error = e.what();
            return false;
        }
    };

    FileCommandsEnv env;
    env.programFolder = folder;
    env.mainFile = mainFile;
    env.services = &services;
    env.lang = &lang;
    env.schema = test::StandInLibrarySchema();
    env.runner = InlineDbJobRunner();
    env.point = [killAt](std::string_view point) {
        if (point == killAt) ::kill(::getpid(), SIGKILL);
    };
    FileCommands commands(std::move(env), recording.Make());

    if (command == "open") commands.cambiaDB();
    else if (command == "restore") commands.CmdRestore_Click();
    else if (command == "new") commands.ClearAndCompactDatabase();
    else if (command == "backup") commands.BackUpDB();
    else if (command == "savecopy") commands.salvaDB();
    else if (command == "merge") commands.MergeDatabase(source);
    else return 2;

    for (const auto& shown : boxes->shown) {
        if (shown.text.rfind("Failed", 0) == 0 || shown.text.rfind("Not supported", 0) == 0 || shown.text == "T276") {
            std::fprintf(stderr, "%s\n", shown.text.c_str());
            return 3;
        }
    }
    return 0;
}
