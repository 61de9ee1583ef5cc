// The library's file commands in the running program: the wiring registers
// them (the database menu's items among them), and the open command, run as
// the menu runs it, replaces the library on a worker and binds it again.

#include "tests/e2e/harness.h"

#include "database/database_state.h"
#include "database/song_db.h"
#include "platform/db/text_fold.h"
#include "shell/command_registry.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

namespace zv::e2e {
namespace wdb_filecmds {

namespace fs = std::filesystem;

long long SongCount(const fs::path& file) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    return db.execAndGet("SELECT count(*) FROM Songs").getInt64();
}

void Fill(const fs::path& file, int songs, uint64_t seed) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
    platform::db::RegisterTextFold(db.getHandle());
    test::WriteSongLibrary(db, test::make_song_library(songs, seed));
}

TEST(DbFileCommands, TheMenuOpensAnotherLibraryOnAWorkerAndBindsIt) {
    HarnessOptions o;
    o.prepareFolder = [](const std::string& folder) {
        fs::remove_all(fs::path(folder) / "Database");
        Fill(test::CreateTestLibrary(folder), 5, 1);
        const fs::path other = fs::path(folder) / "other";
        fs::create_directories(other);
        Fill(test::CreateTestLibrary(other), 8, 2);
    };
    Harness h(o);
    App& app = h.app();
    for (const char* name : {"cambiaDB", "salvaDB", "PopDBadd", "MergeDatabase", "CMD_SVUOTA", "BackUpDB",
                             "CmdRestore", "popDB1", "popDB2", "popDB3", "popDB4", "popDB5", "popDB9"})
        EXPECT_TRUE(app.shell.commands.Has(name)) << name;

    const fs::path main = fs::path(h.folder()) / kDatabaseFolderName / kLibraryFileName;
    const fs::path chosen = fs::path(h.folder()) / "other" / kDatabaseFolderName / kLibraryFileName;
    if (!app.db.songDb.isBound()) {
        ASSERT_TRUE(app.db.songDb.bind(main));
    }
    auto dialogs = std::make_shared<test::ScriptedDialogs>();
    dialogs->openAnswers = {chosen.string()};
    app.core.services.dialogs = dialogs;
    h.boxes().shown.clear();

    // The database window's own menu opens another library.
    h.ChooseMenuItem("ApriDB");
    h.ChooseMenuItem("popDB1");
    ASSERT_TRUE(h.RunUntil([&] { return !h.boxes().shown.empty(); }, 20000));
    EXPECT_EQ(h.boxes().shown[0].text, "Loaded: " + chosen.string());
    EXPECT_EQ(SongCount(main), 8);
    EXPECT_TRUE(app.db.songDb.isBound());
    EXPECT_EQ(app.db.songDb.file(), main);
    EXPECT_EQ(SongCount(chosen), 8);  // the chosen file is only read
}

}  // namespace wdb_filecmds
}  // namespace zv::e2e
