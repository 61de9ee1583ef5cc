// The song-list manager's save: cleaned names, exact option bytes, group
// names, all rows or none, and the resets.

#include "songlists/list_manager.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "database/song_list_names.h"
#include "songlists/songlists_state.h"
#include "tests/support/song_library.h"

#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace zv::test::listmanager {
namespace {

// Each test works on its own library and options file in a temporary directory. LoadManagerForm
// copies the lists' names, flags and orders into a form, the test edits it, and SaveManagerForm
// carries it to the SongList table, the shared state and the options. Form rows count from 0 while
// list IDs and the state's arrays count from 1, so rows[0] is list 1. The rig binds the library
// before it loads the list names, because they are read from that table.
struct ManagerRig {
    QTemporaryDir dir;
    App app;
    ManagerRig() {
        LoadLanguageStrings(app, "EN");
        app.core.paths.ProgramFolder = dir.path().toStdString();
        std::string reason;
        // A fatal assertion cannot be used in a constructor, so a failed bind is recorded here
        // with its reason.
        if (!app.db.songDb.bind(CreateTestLibrary(app.core.paths.ProgramFolder), &reason)) ADD_FAILURE() << reason;
        db::AddSongListName(app);
    }
    SQLite::Database& db() { return app.db.songDb.ui().db(); }
    // The option bytes are shown as upper-case hex, so a row can be compared as one string. An
    // unknown ID gives an empty string.
    std::string Row(int id) {
        SQLite::Statement q(db(), "SELECT Nome || '|' || hex(OPZIONI) FROM SongList WHERE ID = ?");
        q.bind(1, id);
        return q.executeStep() ? q.getColumn(0).getString() : "";
    }
    // Binary mode returns the file's exact bytes. A file that does not exist gives an empty
    // string.
    std::string OptionsFile() {
        std::ifstream in(app.core.paths.ProgramFolder / "zvopt.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// The two cleaners differ. List names lose their outer blanks but keep commas and quotes, while
// group names keep blanks, turn a comma into a hyphen and drop double quotes, so a,b"c becomes
// a-bc.
TEST(ListManager, NamesAndGroupNamesAreCleaned) {
    struct Case {
        const char* typed;
        const char* name;
        const char* group;
    } cases[] = {
        {"  Rock  ", "Rock", "  Rock  "},
        {"a,b\"c", "a,b\"c", "a-bc"},
        {"Rock 'n' Roll", "Rock 'n' Roll", "Rock 'n' Roll"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanListName(c.typed), c.name) << c.typed;
        EXPECT_EQ(CleanGroupName(c.typed), c.group) << c.typed;
    }
    std::string longName;
    for (int i = 0; i < 300; ++i) longName += "é";
    // Each é takes two bytes in UTF-8, so 255 characters are 510 bytes. A limit counted in bytes
    // would cut one in half.
    EXPECT_EQ(CleanListName(longName).size(), 255u * 2);  // 255 characters, none split
}

// The three bytes are stop, melody and order. A flag is 01 when set and FF when not, and order 0
// is also stored as FF. So stop on, melody off and order 12 give 01 FF 0C.
TEST(ListManager, SaveStoresRowsBytesAndGroupsAndReadsBack) {
    ManagerRig r;
    ManagerForm f = LoadManagerForm(r.app.lists, r.app.core.opt);
    f.rows[0] = {"  Rock 'n' Roll ", true, false, 12};
    f.rows[1] = {"Ballads", false, true, 0};
    f.rows[9] = {"Typed for ten", true, true, 3};
    f.groups[0] = "Main, \"best\"";
    ASSERT_EQ(SaveManagerForm(r.app, f), "");
    EXPECT_EQ(r.Row(1), "Rock 'n' Roll|01FF0C");
    EXPECT_EQ(r.Row(2), "Ballads|FF01FF");
    // List 10 keeps its fixed name, in the library and on screen; its
    // options are stored.
    EXPECT_EQ(r.Row(10), std::string(db::kTempListName) + "|010103");
    EXPECT_EQ(r.app.lists.SongListNames[10], db::kTempListName);
    EXPECT_EQ(r.app.core.opt.GroupNameF, "Main- best");
    EXPECT_NE(r.OptionsFile().find("Main- best"), std::string::npos);

    // Read back from the table as the next start does.
    r.app.lists.SongListNames[1].clear();
    // The name and order are wiped in memory first, so the values checked below can only have come
    // from the table.
    r.app.lists.SongListOrder[1] = 0;
    db::AddSongListName(r.app);
    EXPECT_EQ(r.app.lists.SongListNames[1], "Rock 'n' Roll");
    EXPECT_TRUE(r.app.lists.SongListStop[1]);
    EXPECT_EQ(r.app.lists.SongListOrder[1], 12);
    EXPECT_TRUE(r.app.lists.SongListMelody[2]);
    const ManagerForm again = LoadManagerForm(r.app.lists, r.app.core.opt);
    EXPECT_EQ(again.rows[0], (ManagerRow{"Rock 'n' Roll", true, false, 12}));
}

TEST(ListManager, AFailedSaveWritesNoRowAndChangesNothing) {
    ManagerRig r;
    // The trigger refuses one particular row, not the edited row 1. Any update already made when
    // it fires must be undone, which the check on row 1 shows.
    r.db().exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON SongList WHEN OLD.Nome = 'Song list 30' "
                "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const std::string before = r.Row(1);
    // This is a copy, so it keeps the old names whatever the save does to the state.
    const auto namesBefore = r.app.lists.SongListNames;
    const std::string groupBefore = r.app.core.opt.GroupNameF;
    ManagerForm f = LoadManagerForm(r.app.lists, r.app.core.opt);
    f.rows[0].name = "Changed";
    f.groups[0] = "Changed group";
    EXPECT_NE(SaveManagerForm(r.app, f).find("disk full"), std::string::npos);
    EXPECT_EQ(r.Row(1), before);
    EXPECT_EQ(r.app.lists.SongListNames, namesBefore);
    EXPECT_EQ(r.app.core.opt.GroupNameF, groupBefore);
}

TEST(ListManager, ResettingAGroupTouchesItsTenRowsOnly) {
    ManagerForm f;
    // Every field starts away from its reset value, so a reset that reaches too far shows up.
    for (auto& row : f.rows) row = {"n", true, true, 5};
    ResetGroupColumn(f, 2, GroupColumn::Order);
    for (int r = 0; r < kManagedLists; ++r) {
        // Group g covers rows 10g to 10g+9, so group 2 is rows 20 to 29.
        EXPECT_EQ(f.rows[static_cast<std::size_t>(r)].order, r >= 20 && r <= 29 ? 0 : 5) << r;
        EXPECT_TRUE(f.rows[static_cast<std::size_t>(r)].stop) << r;
    }
    ResetGroupColumn(f, 0, GroupColumn::Stop);
    EXPECT_FALSE(f.rows[9].stop);
    EXPECT_TRUE(f.rows[10].stop);
    EXPECT_TRUE(f.rows[0].melody);
}

// The state counts from 1 and the form from 0, so order 200 of list 4 arrives in rows[3] as 0.
// Twelve is the highest value that passes unchanged.
TEST(ListManager, AnOrderAboveTwelveShowsTheFirstItem) {
    SongListsState s;
    s.SongListOrder[4] = 200;
    s.SongListOrder[5] = 12;
    Settings opt;
    const ManagerForm f = LoadManagerForm(s, opt);
    EXPECT_EQ(f.rows[3].order, 0);
    EXPECT_EQ(f.rows[4].order, 12);
    EXPECT_EQ(f.groups[3], opt.GroupNameShiftCtrlF);
}

}  // namespace
}  // namespace zv::test::listmanager
