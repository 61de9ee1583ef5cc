// The song library's last connections in the running program: the database
// menu's old-database import replaces the library with an old one's songs,
// and a start without the library file offers to open one before the
// library is bound.

#include "tests/e2e/harness.h"

#include "database/database_state.h"
#include "database/song_db.h"
#include "platform/db/text_fold.h"
#include "platform/legacydb/fake_legacy_reader.h"
#include "shell/command_registry.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"
#include "tests/support/old_libraries.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QAction>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wdb_fin {

namespace fs = std::filesystem;
using platform::legacydb::FakeLegacyReader;

struct SongRow {
    long long id;
    int list;
    std::string title;
    std::string file;
};

std::vector<SongRow> Songs(const fs::path& file) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    SQLite::Statement q(db, "SELECT ID, Songlist, Title, File FROM Songs ORDER BY ID");
    std::vector<SongRow> rows;
    while (q.executeStep())
        rows.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getInt(), q.getColumn(2).getString(),
                        q.getColumn(3).getString()});
    return rows;
}

long long Count(const fs::path& file, const char* sql) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    return db.execAndGet(sql).getInt64();
}

void Fill(const fs::path& file, int songs, uint64_t seed) {
    SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
    platform::db::RegisterTextFold(db.getHandle());
    test::WriteSongLibrary(db, test::make_song_library(songs, seed));
}

// An old 4.x library: tblSongs read by field position.
std::unique_ptr<platform::legacydb::LegacyTableReader> Old4xLibrary() {
    auto reader = std::make_unique<FakeLegacyReader>();
    test::AddOld4xSongs(*reader, {test::Old4xRow(0, "/old/perche.kar", "Perché"),
                                  test::Old4xRow(39, "/old/way.mid", "My Way"),
                                  test::Old4xRow(40, "/old/rock.mid", "Rock 'n' Roll")});
    return reader;
}

TEST(WdbFin, TheDatabaseMenusImportReplacesTheLibraryWithAnOldOnesSongs) {
    HarnessOptions o;
    o.prepareFolder = [](const std::string& folder) { Fill(test::CreateTestLibrary(folder), 5, 1); };
    o.legacyReader = [] { return Old4xLibrary(); };
    Harness h(o);
    App& app = h.app();
    const fs::path main = fs::path(h.folder()) / kDatabaseFolderName / kLibraryFileName;
    ASSERT_EQ(Songs(main).size(), 5u);

    auto dialogs = std::make_shared<test::ScriptedDialogs>();
    dialogs->openAnswers = {h.folder() + "/old.zv47"};
    app.core.services.dialogs = dialogs;
    h.boxes().shown.clear();
    // Import? Yes. Save a copy first? No. Skip programs and volumes? No.
    h.boxes().answers = {MsgAnswer::Yes, MsgAnswer::No, MsgAnswer::No};

    // The database window's own menu holds the import of an old library.
    h.ChooseMenuItem("ApriDB");
    h.ChooseMenuItem("popDB6");
    ASSERT_TRUE(h.RunUntil([&] { return !app.db.songDb.busy() && Songs(main).size() == 3; }, 20000));

    const std::vector<SongRow> rows = Songs(main);
    // The old lists 0, 39 and 40 are lists 1, 40 and 0 now; the new IDs
    // come above every ID the replaced library gave.
    EXPECT_EQ(rows[0].title, "Perché");
    EXPECT_EQ(rows[0].list, 1);
    EXPECT_EQ(rows[1].file, "/old/way.mid");
    EXPECT_EQ(rows[1].list, 40);
    EXPECT_EQ(rows[2].title, "Rock 'n' Roll");
    EXPECT_EQ(rows[2].list, 0);
    EXPECT_GT(rows[0].id, 5);
    // The list names and the sample pads stay the library's.
    EXPECT_EQ(Count(main, "SELECT count(*) FROM SongList"), 40);
    EXPECT_EQ(Count(main, "SELECT count(*) FROM SAMPLES"), 100);

    std::vector<std::string> texts;
    for (const auto& b : h.boxes().shown) texts.push_back(b.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Imported songs: 3\r\nImported locators: 0\r\nSkipped rows: 0"),
              texts.end());
    EXPECT_TRUE(app.db.songDb.isBound());
    EXPECT_EQ(app.db.songDb.file(), main);
    EXPECT_EQ(dialogs->fileRequests.at(0).filters.size(), 4u);
}

TEST(WdbFin, AStartWithoutTheLibraryFileOpensTheOneChosenBeforeBindingIt) {
    // Chosen: a library of 7 songs; or nothing, and an empty library is made.
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose ? "chosen" : "cancelled");
        HarnessOptions o;
        auto dialogs = std::make_shared<test::ScriptedDialogs>();
        o.dialogs = dialogs;
        fs::path other;
        o.prepareFolder = [&other, dialogs, choose](const std::string& folder) {
            // The folder holds other files, so this is a lost library, not a first start.
            fs::create_directories(fs::path(folder) / kDatabaseFolderName);
            std::ofstream(fs::path(folder) / kDatabaseFolderName / "notes.txt") << "x";
            other = test::CreateTestLibrary(fs::path(folder) / "elsewhere");
            Fill(other, 7, 3);
            dialogs->openAnswers = {choose ? other.string() : std::string()};
        };
        Harness h(o);
        App& app = h.app();
        const fs::path main = fs::path(h.folder()) / kDatabaseFolderName / kLibraryFileName;

        std::vector<std::string> texts;
        for (const auto& b : h.boxes().shown) texts.push_back(b.text);
        const auto lost = std::find(texts.begin(), texts.end(), "Error! Main Database not found.");
        ASSERT_NE(lost, texts.end());
        ASSERT_EQ(dialogs->asked, std::vector<std::string>{"open"});
        // Step 28 found the file the command made: no refusal, bound to it.
        for (const auto& t : texts) EXPECT_NE(t.rfind("Not supported file", 0), 0u) << t;
        EXPECT_TRUE(app.db.songDb.isBound());
        EXPECT_EQ(app.db.songDb.file(), main);
        if (choose) {
            const auto loaded = std::find(texts.begin(), texts.end(), "Loaded: " + other.string());
            ASSERT_NE(loaded, texts.end());
            EXPECT_LT(lost - texts.begin(), loaded - texts.begin());
            EXPECT_EQ(Songs(main).size(), 7u);
            EXPECT_EQ(Songs(other).size(), 7u);  // the chosen file is only read
        } else {
            EXPECT_TRUE(Songs(main).empty());
            EXPECT_EQ(Count(main, "SELECT count(*) FROM SongList"), 40);
        }
    }
}

}  // namespace wdb_fin
}  // namespace zv::e2e
