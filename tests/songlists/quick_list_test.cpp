// The quick list in the running program's state: adds, the grid's shape with
// its trailing empty cell, removal and the view kept, picks dropped by
// changes, and the total-time steps.

#include "songlists/quick_list.h"
#include "songlists/quick_list_ops.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "songlists/move.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_song_list_window.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace zv::test::quicklist {
namespace {

namespace fs = std::filesystem;

// Each test gets its own App with a recording window and a scripted message box, so cell
// positions, window calls and message boxes can all be checked without a screen. Layout 1 passes
// the row count to the grid's creation, other layouts pass 120000. The window goes in only after
// the grid exists.
struct QuickRig {
    App app;
    std::shared_ptr<RecordingSongListWindow> window = std::make_shared<RecordingSongListWindow>();
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    explicit QuickRig(int layout = 1, int rows = 5) {
        app.core.opt.GridLayout = layout;
        app.core.services.messages = boxes;
        RecreateSongGrid(app.lists, 24002, layout == 1 ? rows : 120000);
        app.lists.window = window;
    }
    // Titles are the file names without extension, so the entries read "0", "1" and so on, and a
    // test can tell from a title which entry moved. A failed ASSERT here leaves only Fill, not the
    // test that called it.
    void Fill(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(AddToQuickList(app, "/m/" + std::to_string(i) + ".mid"));
    }
    // The list number is set before the refresh, which lays out the grid for the quick list. Call
    // it after filling the list, since the grid is checked as that refresh left it.
    void Show() {
        app.lists.CurrentSongList = kQuickList;
        aggiornaF10(app);
    }
};

TEST(QuickList, AddsCopyTheSongAndStopAtTwoThousandSilently) {
    QuickRig r;
    ASSERT_TRUE(AddToQuickList(r.app, "/m/Song.kar"));
    // This reference points into the list itself, so it is read before the later adds, which may
    // move the entries.
    const SongEntry& e = r.app.lists.QuickList.back();
    EXPECT_EQ(e.Title, "Song");
    EXPECT_EQ(e.Type, "kar");
    EXPECT_EQ(e.ID, 0);
    EXPECT_EQ(TypeColor(r.app.core.opt, e.Type), r.app.core.opt.MidiSongColor);
    // The selected grid song, twice: two entries.
    r.app.lists.SongGrid = {SongEntry{}};
    r.app.lists.SongGrid[0].Title = "Grid song";
    r.app.lists.SongGrid[0].ID = 42;
    // An empty path makes the add copy the selected grid song, ID 42 included, whereas an add by
    // path leaves the ID at 0.
    EXPECT_TRUE(AddToQuickList(r.app, ""));
    EXPECT_TRUE(AddToQuickList(r.app, ""));
    EXPECT_EQ(r.app.lists.F10Count(), 3);
    EXPECT_EQ(r.app.lists.QuickList[2].ID, 42);
    // Resizing pads the list straight to the cap, so both kinds of add meet a full list. Each must
    // return false, leave the size alone and open no message box.
    r.app.lists.QuickList.resize(kQuickListCap);
    EXPECT_FALSE(AddToQuickList(r.app, "/m/more.mid"));
    EXPECT_FALSE(AddToQuickList(r.app, ""));
    EXPECT_EQ(r.app.lists.QuickList.size(), kQuickListCap);
    EXPECT_TRUE(r.boxes->shown.empty());
}

TEST(QuickList, TheGridEndsWithOneEmptyCell) {
    // In layout 1 the columns hold five cells and their number is count / 5 + 1: 7 gives 2, 10
    // gives 3, 2031 gives 407. In layout 0 three songs take one column of count + 1 = 4 rows,
    // while an empty list gives two columns and one row.
    struct Case {
        int layout, count, cols, rows;
    } cases[] = {
        {1, 7, 2, 5},      // the empty cell at column 1, row 2
        {1, 10, 3, 5},     // the third column holds only the empty cell
        {1, 0, 1, 5},
        {0, 0, 2, 1},
        {0, 3, 1, 4},
        {1, 2031, 407, 5}, // a full file load: the empty cell needs no slot 2031
    };
    for (const Case& c : cases) {
        QuickRig r(c.layout);
        // Assigning directly goes round the add and its cap, which is how 2031 entries can get in.
        r.app.lists.QuickList.assign(static_cast<size_t>(c.count), SongEntry{});
        r.Show();
        EXPECT_EQ(r.app.lists.GridCols, c.cols) << c.layout << "/" << c.count;
        EXPECT_EQ(r.app.lists.GridRows, c.rows) << c.layout << "/" << c.count;
        EXPECT_EQ(r.app.lists.GridListNo, kQuickList);
        // The cell just after the last song must yield null, not an entry: for 7 songs column 1,
        // row 2, for 2031 songs column 406, row 1.
        EXPECT_EQ(GridEntryAt(r.app.lists, (c.count) / 5, c.count % 5), nullptr);
    }
}

TEST(QuickList, CdgPlaysItsMp3InTheGridOnly) {
    QuickRig r;
    ASSERT_TRUE(AddToQuickList(r.app, "/k/Song.cdg"));
    r.Show();
    // The swap to .mp3 is made on the grid's copy. The list keeps the .cdg path, so it must not be
    // read back from the grid.
    EXPECT_EQ(GridEntryAt(r.app.lists, 0, 0)->File, "/k/Song.mp3");
    EXPECT_EQ(r.app.lists.QuickList[0].File, "/k/Song.cdg");
}

TEST(QuickList, RemovingKeepsTheViewOnTheRemovedCell) {
    QuickRig r;
    r.Fill(10);
    r.Show();
    // With five rows, column 1 and row 2 are entry 1 * 5 + 2 = 7.
    r.window->col = 1;
    r.window->row = 2;
    // Emptied so that the last call checked below can only come from the removal.
    r.window->calls.clear();
    RemoveQuickListEntry(r.app);
    ASSERT_EQ(r.app.lists.F10Count(), 9);
    EXPECT_EQ(r.app.lists.QuickList[7].Title, "8");  // index 7 went
    // The removed cell ends up as the top left of the view and also as the current cell, so the
    // user stays where the song was.
    EXPECT_EQ(r.window->leftCol, 1);
    EXPECT_EQ(r.window->topRow, 2);
    EXPECT_EQ(r.window->col, 1);
    EXPECT_EQ(r.window->row, 2);
    EXPECT_EQ(r.window->calls.back(), "FocusGrid");
    // The trailing empty cell removes nothing.
    r.window->col = 1;
    // 1 * 5 + 4 = 9, which equals the count and lies one past the last index, 8.
    r.window->row = 4;
    RemoveQuickListEntry(r.app);
    EXPECT_EQ(r.app.lists.F10Count(), 9);
    // Another list shown: nothing is removed.
    r.app.lists.CurrentSongList = 5;
    // This cell does hold a song, so only the list number can stop the removal.
    r.window->col = 0;
    r.window->row = 0;
    RemoveQuickListEntry(r.app);
    EXPECT_EQ(r.app.lists.F10Count(), 9);
}

TEST(QuickList, RemoveClearAndLoadDropAQuickListPick) {
    struct Case {
        const char* change;
        std::function<void(App&)> run;
    } cases[] = {
        {"remove", [](App& a) { RemoveQuickListEntry(a); }},
        {"clear", [](App& a) { ClearQuickList(a); }},
        {"load", [](App& a) { ReplaceQuickList(a, {}); }},
    };
    for (const Case& c : cases) {
        QuickRig r;
        r.Fill(8);
        r.Show();
        // The last value is the list the pick came from. Here it is the quick list, whose entries
        // the three changes shift or replace, so a kept pick could stand for the wrong song.
        r.app.lists.Pick = {7, "7", kQuickList};
        c.run(r.app);
        EXPECT_FALSE(r.app.lists.Pick.picked()) << c.change;
    }
    // A database pick stays.
    QuickRig r;
    r.Fill(2);
    r.app.lists.Pick = {1234, "db", 5};
    ClearQuickList(r.app);
    // This pick came from list 5, so emptying the quick list must not touch it.
    EXPECT_TRUE(r.app.lists.Pick.picked());
    EXPECT_EQ(r.app.lists.F10Count(), 0);
}

}  // namespace
}  // namespace zv::test::quicklist
