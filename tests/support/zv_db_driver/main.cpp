// The crash driver: runs one library file command on a program folder and
// sends itself SIGKILL when the command reaches a named point, so the kill
// test can check what a crash at that point leaves on disk.
//
//   zv_db_driver <program folder> <command> <point> [source file]
//
// command: open, restore, new, backup, savecopy, merge, import4x (an old
// 4.x library of 5,000 songs served from memory). point: a name of
// database/staging.h's dbpoints ("row 100" included), or "none" to run to the
// end. Exit 0: the command ended (the point was not reached); 2: usage; 3: the
// command reported a failure.

#include "core/language.h"
#include "core/services.h"
#include "database/file_commands.h"
#include "database/legacy_import.h"
#include "database/song_db.h"
#include "platform/legacydb/fake_legacy_reader.h"
#include "tests/support/old_libraries.h"
#include "tests/support/db_file_ops.h"
#include "tests/support/fake_services.h"
#include "tests/support/scripted_dialogs.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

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

    const std::filesystem::path mainFile = folder / kDatabaseFolderName / kLibraryFileName;
    // The live library is bound as in the running program, with a write in
    // its -wal; the command closes and binds it again.
    SongDb songDb;
    std::string reason;
    if (!songDb.bind(mainFile, &reason)) {
        std::fprintf(stderr, "cannot bind the library: %s\n", reason.c_str());
        return 3;
    }
    songDb.write([](SQLite::Database& db) {
        SQLite::Statement touch(db, "UPDATE Songs SET Title = Title WHERE ID = ?");
        touch.bind(1, 1);
        touch.exec();
    });
    test::RecordingFileCommandHooks recording;

    FileCommandsEnv env;
    env.programFolder = folder;
    env.mainFile = mainFile;
    env.services = &services;
    env.lang = &lang;
    env.schema = OurLibrarySchema();
    env.runner = InlineDbJobRunner();
    env.point = [killAt](std::string_view point) {
        if (point == killAt) ::kill(::getpid(), SIGKILL);
    };
    FileCommandHooks hooks = recording.Make();
    InstallSongDbHooks(songDb, mainFile, hooks);
    auto commands = std::make_shared<FileCommands>(std::move(env), std::move(hooks));

    if (command == "open") commands->cambiaDB();
    else if (command == "restore") commands->CmdRestore_Click();
    else if (command == "new") commands->ClearAndCompactDatabase();
    else if (command == "backup") commands->BackUpDB();
    else if (command == "savecopy") commands->salvaDB();
    else if (command == "merge") commands->MergeDatabase(source);
    else if (command == "import4x") {
        database::LegacyImportEnv importEnv;
        importEnv.services = &services;
        importEnv.lang = &lang;
        importEnv.programFolder = folder.string();
        importEnv.probes.fileExists = [](const std::string&) { return false; };
        importEnv.makeReader = [] {
            auto reader = std::make_unique<platform::legacydb::FakeLegacyReader>();
            auto& songs = test::AddOld4xSongs(*reader, {});
            songs.info.rowCount = 5000;
            songs.generate = [](std::int64_t n) {
                return test::Old4xRow(static_cast<int>(n % 41), "/old/" + std::to_string(n) + ".mid");
            };
            return std::unique_ptr<platform::legacydb::LegacyTableReader>(std::move(reader));
        };
        database::LegacyImportCommand import(std::move(importEnv), database::LegacyImportPeersOn(commands));
        import.ImportFile((folder / "old.zv47").string());
    } else {
        return 2;
    }

    for (const auto& shown : boxes->shown) {
        if (shown.text.rfind("Failed", 0) == 0 || shown.text.rfind("Not supported", 0) == 0 || shown.text == "T276") {
            std::fprintf(stderr, "%s\n", shown.text.c_str());
            return 3;
        }
    }
    return 0;
}
