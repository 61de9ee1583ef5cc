// The song-list names in the running program: the names a library holds
// reach the list tables at the menu form's load, the song-list menu captions
// and the list flags; the registry's AddSongListName reads them again.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "platform/db/connection.h"
#include "shell/layout.h"
#include "shell/menu_table.h"
#include "shell/shell_state.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"
#include "songlists/songlists_state.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <string>

namespace zv::e2e {
namespace wdb_gridq {

// Renames lists and sets list 12's options in the library at path.
void NameLists(const std::filesystem::path& file) {
    // A failed ASSERT returns from this function alone, which has to be void for that, and the
    // calling test would go on with the library's own names.
    auto c = platform::db::OpenConnection(file, platform::db::OpenMode::WorkerWrite);
    ASSERT_NE(c, nullptr);
    SQLite::Statement up(c->db(), "UPDATE SongList SET Nome = ?, OPZIONI = ? WHERE ID = ?");
    // One prepared statement serves all four lists, so it has to be reset after each run before
    // new values can be bound. All three parameters are bound on each call, so nothing carries
    // over from the list before.
    auto set = [&up](const std::string& name, const std::string& opt, int id) {
        up.bind(1, name);
        // The pointer and length form binds a blob of exactly these bytes. For list 12 the bytes
        // 01 01 05 come back in the test as stop on, melody on and order 5.
        up.bind(2, opt.data(), static_cast<int>(opt.size()));
        up.bind(3, id);
        up.exec();
        up.reset();
    };
    set("Rock 'n' Roll & Blues", std::string("\xFF\xFF\xFF", 3), 3);
    set("Ballate", std::string("\x01\x01\x05", 3), 12);
    set("Scène", std::string("\xFF\xFF\xFF", 3), 40);
    set("Stored ten", std::string("\x01\xFF\xFF", 3), 10);
}

std::string Caption(Harness& h, const std::string& item) {
    const auto& items = h.app().shell.menuItems;
    auto it = items.find(item);
    return it == items.end() || !it->second.caption ? std::string("<none>") : UnescapeMenuCaption(*it->second.caption);
}

TEST(WdbGridq, ALibrarysListNamesReachTheMenuCaptionsAndTheListFlags) {
    HarnessOptions o;
    o.prepareFolder = [](const std::string& folder) { NameLists(test::CreateTestLibrary(folder)); };
    Harness h(o);
    const SongListsState& lists = h.app().lists;
    EXPECT_EQ(lists.SongListNames[3], "Rock 'n' Roll & Blues");
    // NameLists stored "Stored ten" for list 10, yet the table shows this fixed name: the row's
    // name is passed over while its options still count.
    EXPECT_EQ(lists.SongListNames[10], "Song list TEMP");
    EXPECT_TRUE(lists.SongListStop[10]);  // list 10 keeps its row's options
    EXPECT_TRUE(lists.SongListStop[12]);
    EXPECT_TRUE(lists.SongListMelody[12]);
    EXPECT_EQ(lists.SongListOrder[12], 5);
    EXPECT_EQ(lists.SongListNames[44], "Demo Songs");
    // The three menu arrays cover different lists and each index picks the F key: list 3 is item 3
    // of the first, list 12 is item 2 of the second (12 - 10), and list 40 is item 10 of the third
    // (40 - 30).
    EXPECT_EQ(Caption(h, ArrayName("PopOpSonglist", 3)), "Rock 'n' Roll & Blues - F3");
    EXPECT_EQ(Caption(h, ArrayName("PopOpSonglistS", 2)), "Ballate - F2");
    EXPECT_EQ(Caption(h, ArrayName("PopOpSonglistSC", 10)), "Scène - F10");
    // The menu form shows the caption as the menu has it.
    QAction* a = h.mainw().browse().item(ArrayName("PopOpSonglist", 3));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(UnescapeMenuCaption(a->text().toStdString()), "Rock 'n' Roll & Blues - F3");
}

TEST(WdbGridq, TheRegistrysAddSongListNameReadsTheLibraryAgain) {
    HarnessOptions o;
    std::filesystem::path file;
    // The path is kept for the update below; the lambda fills it by reference while the harness is
    // being built, so file is declared before h.
    o.prepareFolder = [&file](const std::string& folder) { file = test::CreateTestLibrary(folder); };
    Harness h(o);
    EXPECT_EQ(h.app().lists.SongListNames[1], "Song list 1");
    {
        // The inner block ends the statement and closes this second connection before the command
        // reads the library.
        auto c = platform::db::OpenConnection(file, platform::db::OpenMode::WorkerWrite);
        ASSERT_NE(c, nullptr);
        SQLite::Statement up(c->db(), "UPDATE SongList SET Nome = ?, OPZIONI = ? WHERE ID = ?");
        up.bind(1, "Renamed");
        up.bind(2, "\x01\xFF\x0C", 3);
        up.bind(3, 1);
        // An UPDATE that matches no row is no error in SQLite, so the count of 1 proves that list
        // 1 has a row to rename.
        ASSERT_EQ(up.exec(), 1);
    }
    ASSERT_TRUE(h.app().shell.commands.Run("AddSongListName"));
    EXPECT_EQ(h.app().lists.SongListNames[1], "Renamed");
    EXPECT_TRUE(h.app().lists.SongListStop[1]);
    // The third option byte, 0x0C, is 12.
    EXPECT_EQ(h.app().lists.SongListOrder[1], 12);
}

}  // namespace wdb_gridq
}  // namespace zv::e2e
