// The song lists' names and options read from and written to a library's
// SongList table: ID order, the fixed entries, the options bytes and a
// writer that stores all forty rows or none.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "database/song_list_names.h"
#include "platform/db/connection.h"
#include "songlists/songlists_state.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace zv::db::song_list_db_test {
namespace {

// Gives each test a program folder of its own with a bound library. The directory is declared
// before the app, so it outlives the app and the connection the app holds.
struct ListRig {
    QTemporaryDir dir;
    App app;
    ListRig() {
        LoadLanguageStrings(app, "EN");
        app.core.paths.ProgramFolder = dir.path().toStdString();
        std::string reason;
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // bind is recorded with its reason and the test goes on.
        if (!app.db.songDb.bind(test::CreateTestLibrary(app.core.paths.ProgramFolder), &reason)) ADD_FAILURE() << reason;
    }
    SQLite::Database& db() { return app.db.songDb.ui().db(); }
    void SetRow(int id, const std::string& name, const std::string& opt) {
        SQLite::Statement up(db(), "UPDATE SongList SET Nome = ?, OPZIONI = ? WHERE ID = ?");
        up.bind(1, name);
        // Binding a pointer with a size stores a blob, so bytes such as FF go in unchanged and are
        // not treated as text.
        up.bind(2, opt.data(), static_cast<int>(opt.size()));
        up.bind(3, id);
        up.exec();
    }
    // Every stored row as name|options in hex, by ID.
    std::vector<std::string> Rows() {
        // Row n is at index n - 1 as long as all forty rows exist. Hex makes the option bytes
        // comparable and readable: 01 FF FF becomes "|01FFFF".
        std::vector<std::string> out;
        SQLite::Statement q(db(), "SELECT Nome, hex(OPZIONI) FROM SongList ORDER BY ID");
        while (q.executeStep()) out.push_back(q.getColumn(0).getString() + "|" + q.getColumn(1).getString());
        return out;
    }
};

// The rows go in from 40 down to 1, so a reader that relied on insertion order and not on the ID
// would give list 1 the name "Row 40".
TEST(SongListNamesDb, RowsInsertedBackwardsStillReachTheirListsWithTheirOptions) {
    ListRig r;
    r.db().exec("DELETE FROM SongList");
    SQLite::Statement ins(r.db(), "INSERT INTO SongList(Nome, ID, OPZIONI) VALUES (?, ?, ?)");
    for (int id = 40; id >= 1; --id) {
        // List 7 gets stop on, melody off and order 12. List 8 gets two flag codes that are
        // neither 01 nor FF, and FF as its order, which reads as 0.
        const std::string opt = id == 7 ? std::string("\x01\xFF\x0C", 3) : id == 8 ? std::string("\x02\x07\xFF", 3)
                                                                                  : std::string("\xFF\xFF\xFF", 3);
        ins.bind(1, "Row " + std::to_string(id));
        ins.bind(2, id);
        ins.bind(3, opt.data(), static_cast<int>(opt.size()));
        ins.exec();
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        ins.reset();
    }
    AddSongListName(r.app);
    const SongListsState& s = r.app.lists;
    for (int n = 1; n <= 40; ++n) {
        const std::string want = n == 10 ? std::string("Song list TEMP") : "Row " + std::to_string(n);
        EXPECT_EQ(s.SongListNames[static_cast<size_t>(n)], want);
    }
    EXPECT_TRUE(s.SongListStop[7]);
    EXPECT_FALSE(s.SongListMelody[7]);
    EXPECT_EQ(s.SongListOrder[7], 12);
    EXPECT_FALSE(s.SongListStop[8]);  // codes 2 and 7 read as off
    EXPECT_FALSE(s.SongListMelody[8]);
    EXPECT_EQ(s.SongListOrder[8], 0);
    EXPECT_EQ(s.SongListNames[42], Ui(r.app.core.lang, 223));
    EXPECT_EQ(s.SongListNames[44], "Demo Songs");
}

// The name and the options of a row are applied separately: row 10 loses its name to the fixed one
// but keeps its options, and the empty name of row 5 leaves the name in memory alone.
TEST(SongListNamesDb, ListTenIsAlwaysTheTempListWithItsRowsOptionsAndAnEmptyNameKeepsMemory) {
    ListRig r;
    r.SetRow(10, "Stored ten", std::string("\x01\x01\x03", 3));
    r.SetRow(5, "", std::string("\xFF\xFF\xFF", 3));
    r.app.lists.SongListNames[5] = "Kept";
    AddSongListName(r.app);
    const SongListsState& s = r.app.lists;
    EXPECT_EQ(s.SongListNames[10], "Song list TEMP");
    EXPECT_TRUE(s.SongListStop[10]);
    EXPECT_TRUE(s.SongListMelody[10]);
    EXPECT_EQ(s.SongListOrder[10], 3);
    EXPECT_EQ(s.SongListNames[5], "Kept");
}

TEST(SongListNamesDb, AMissingRowKeepsNameAndOrderAndTurnsTheFlagsOff) {
    ListRig r;
    SQLite::Statement del(r.db(), "DELETE FROM SongList WHERE ID = ?");
    del.bind(1, 33);
    // Exactly one row must go, or the checks below would not be about a missing row.
    ASSERT_EQ(del.exec(), 1);
    SongListsState& s = r.app.lists;
    // These values differ from the defaults, so a kept value can be told from a cleared one.
    s.SongListNames[33] = "Before";
    s.SongListOrder[33] = 4;
    s.SongListStop[33] = s.SongListMelody[33] = true;
    AddSongListName(r.app);
    EXPECT_EQ(s.SongListNames[33], "Before");
    EXPECT_EQ(s.SongListOrder[33], 4);
    EXPECT_FALSE(s.SongListStop[33]);
    EXPECT_FALSE(s.SongListMelody[33]);
    EXPECT_EQ(s.SongListNames[34], "Song list 34");
    // The writer refuses to lose that row's name: nothing is written.
    const auto before = r.Rows();
    // List 1 comes before the gap at 33, so its unchanged row shows that no part of the save stays
    // behind.
    s.SongListNames[1] = "Changed";
    EXPECT_FALSE(SaveSongListName(r.app).empty());
    EXPECT_EQ(r.Rows(), before);
}

TEST(SongListNamesDb, WriterStoresQuotesOptionsAndTheTempNameAndReadsThemBack) {
    ListRig r;
    SongListsState& s = r.app.lists;
    AddSongListName(r.app);
    s.SongListNames[4] = "Rock 'n' Roll";
    s.SongListNames[10] = "Not stored";
    s.SongListStop[4] = true;
    s.SongListOrder[4] = 0;
    s.SongListMelody[6] = true;
    s.SongListOrder[6] = 12;
    // These marks show which fixed entries the save sets again: 0 gets its text back, 44 keeps the
    // x.
    s.SongListNames[0] = s.SongListNames[44] = "x";
    EXPECT_EQ(SaveSongListName(r.app), "");
    const auto rows = r.Rows();
    ASSERT_EQ(rows.size(), 40u);
    // Stop on is 01, melody off is FF, and order 0 is stored as FF too. List 6 below is the other
    // way round, with order 12 as 0C.
    EXPECT_EQ(rows[3], "Rock 'n' Roll|01FFFF");
    EXPECT_EQ(rows[5], "Song list 6|FF010C");
    EXPECT_EQ(rows[9], "Song list TEMP|FFFFFF");
    // The fixed entries are set again, but not the demo list.
    EXPECT_EQ(s.SongListNames[0], Ui(r.app.core.lang, 224));
    EXPECT_EQ(s.SongListNames[10], "Song list TEMP");
    EXPECT_EQ(s.SongListNames[44], "x");
    // A new state holds none of the names set above, so what it has after reading can only come
    // from the table.
    SongListsState fresh;
    ReadSongListNames(r.db(), fresh, r.app.core.lang);
    EXPECT_EQ(fresh.SongListNames[4], "Rock 'n' Roll");
    EXPECT_TRUE(fresh.SongListStop[4]);
    EXPECT_EQ(fresh.SongListOrder[6], 12);
}

TEST(SongListNamesDb, AFailureAtRowTwentyLeavesAllFortyRowsAsTheyWere) {
    ListRig r;
    AddSongListName(r.app);
    const auto before = r.Rows();
    // The engine fails the write of row 20, after rows 1-19 went through.
    r.db().exec("CREATE TEMP TABLE fail_at(v INTEGER)");
    SQLite::Statement at(r.db(), "INSERT INTO fail_at(v) VALUES (?)");
    at.bind(1, 20);
    at.exec();
    // ABORT undoes only the failing UPDATE and leaves earlier changes of the transaction in place,
    // so the writer itself has to roll back rows 1 to 19. A temporary trigger belongs to this
    // connection and is not stored in the library file.
    r.db().exec("CREATE TEMP TRIGGER fail_row BEFORE UPDATE ON main.SongList WHEN old.ID = (SELECT v FROM fail_at) "
                "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END");
    // Each name is changed, so any row that stayed written would differ from the earlier copy.
    for (int n = 1; n <= 40; ++n) r.app.lists.SongListNames[static_cast<size_t>(n)] = "New " + std::to_string(n);
    const std::string failure = SaveSongListName(r.app);
    EXPECT_NE(failure.find("disk I/O error"), std::string::npos) << failure;
    EXPECT_EQ(r.Rows(), before);
    // The same through the direct writer.
    EXPECT_FALSE(WriteSongListNames(r.db(), r.app.lists, r.app.core.lang).empty());
    EXPECT_EQ(r.Rows(), before);
}

// ListRig would bind the library, so the app is set up by hand. Without a file the lists are
// treated as if their rows were missing: the name stays and the flag goes off. Once the file
// exists in the program folder the same call reads it, yet leaves songDb unbound.
TEST(SongListNamesDb, BeforeTheLibraryIsBoundTheReaderOpensTheMainFileOrSetsTheFixedEntries) {
    QTemporaryDir dir;
    App app;
    LoadLanguageStrings(app, "EN");
    app.core.paths.ProgramFolder = dir.path().toStdString();
    app.lists.SongListNames[3] = "Memory";
    app.lists.SongListStop[3] = true;
    AddSongListName(app);  // no library yet
    EXPECT_EQ(app.lists.SongListNames[3], "Memory");
    EXPECT_FALSE(app.lists.SongListStop[3]);
    EXPECT_EQ(app.lists.SongListNames[43], Ui(app.core.lang, 158));
    test::CreateTestLibrary(app.core.paths.ProgramFolder);
    AddSongListName(app);
    EXPECT_FALSE(app.db.songDb.isBound());
    EXPECT_EQ(app.lists.SongListNames[3], "Song list 3");
}

}  // namespace
}  // namespace zv::db::song_list_db_test
