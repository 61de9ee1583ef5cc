// Finding songs in the grid: the initial-letter table (both passes), the
// scan order and its wrap, the text matches with and without blanks, the
// search panel's grid search, and the columns a scan reaches.

#include "songlists/grid_find.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "tests/support/recording_song_list_window.h"

#include <gtest/gtest.h>

#include <memory>

namespace zv::test::gridfind {
namespace {

struct FindRig {
    App app;
    std::shared_ptr<RecordingSongListWindow> win = std::make_shared<RecordingSongListWindow>();
    explicit FindRig(std::vector<SongEntry> entries, int rows = 5) {
        app.core.opt.GridLayout = 1;
        app.core.opt.RowsSlist = rows;
        app.lists.window = win;
        RecreateSongGrid(app.lists, 24002, rows);
        ShowGridEntries(app.lists, std::move(entries), GridFiller::Database, false, {});
        app.lists.SongGridCols = app.lists.GridCols;
    }
    std::string Initial(int key, int col, int row) {
        return FindGridCellByInitial(app.lists, app.core.opt, key, col, row);
    }
};

SongEntry Song(const std::string& title, const std::string& info = "") { return {title, "/m/" + title, "MID", 1, false, info}; }

TEST(FindByInitial, LowerCaseFindsByWhatTheCellShowsFirstAndUpperCaseByTheOther) {
    // The selection, then "Bravo" sung by "Anna", then "Carlo" sung by "Bruno".
    FindRig r({Song("Zero", "Zed"), Song("Bravo", "Anna"), Song("Carlo", "Bruno")});
    struct Case {
        int mode, key;
        const char* found;
    };
    for (Case k : {Case{0, 'b', "0,1"}, Case{0, 'B', "0,2"}, Case{1, 'b', "0,2"}, Case{1, 'B', "0,1"},
                   Case{2, 'c', "0,2"}, Case{4, 'A', "0,1"}, Case{14, 'b', ""}, Case{-1, 'b', ""}}) {
        r.app.core.opt.GridInfoMode = k.mode;
        EXPECT_EQ(r.Initial(k.key, 0, 0), k.found) << "mode " << k.mode << " key " << char(k.key);
    }
}

TEST(FindByInitial, ADigitSearchesTheInfoInTheEvenModes) {
    FindRig r({Song("Zero"), Song("9 to 5", "120"), Song("One", "99")});
    r.app.core.opt.GridInfoMode = 0;
    EXPECT_EQ(r.Initial('9', 0, 0), "0,2");
}

TEST(FindByInitial, Mode12ComparesTheTempoOnlyAfterTheWrap) {
    // "Bolero" before the selection has tempo 90.
    FindRig r({Song("Bolero", "90"), Song("Zero", "100"), Song("Samba", "")});
    r.app.core.opt.GridInfoMode = 12;
    // The selection is "Zero": "Samba" follows; the first pass compares titles.
    EXPECT_EQ(r.Initial('B', 0, 1), "");  // after the wrap the Info ("90") is compared
    EXPECT_EQ(r.Initial('9', 0, 1), "0,0");
    EXPECT_EQ(r.Initial('b', 0, 1), "0,0");
    r.app.core.opt.GridInfoMode = 13;
    EXPECT_EQ(r.Initial('B', 0, 1), "0,0");  // upper case: titles in both passes
}

TEST(FindScan, FromTheLastRowTheScanStartsAtTheNextColumn) {
    std::vector<SongEntry> v;
    for (int i = 0; i < 10; ++i) v.push_back(Song(i == 5 ? "Target" : i == 2 ? "Target too" : "x" + std::to_string(i)));
    FindRig r(v);
    EXPECT_EQ(FindGridCellByText(r.app.lists, r.app.core.opt, "target", 0, 4), "1,0");
    EXPECT_EQ(FindGridCellByText(r.app.lists, r.app.core.opt, "target", 1, 0), "0,2");  // wrapped to the top
    // The only match is found even from itself.
    EXPECT_EQ(FindGridCellMatching(r.app.lists, r.app.core.opt, "target t", 0, 2), "0,2");
    // An empty text selects the next cell.
    EXPECT_EQ(FindGridCellByText(r.app.lists, r.app.core.opt, "", 0, 2), "0,3");
    EXPECT_EQ(FindGridCellByText(r.app.lists, r.app.core.opt, "nothing", 0, 2), "");
}

TEST(FindScan, TextsMatchWithOrWithoutBlanksInAnyCase) {
    FindRig r({Song("Zero"), Song("HelloWorld"), Song("Hello World"), Song("hello-world"), Song("ÉTÉ")});
    EXPECT_EQ(FindGridCellByText(r.app.lists, r.app.core.opt, "hello world", 0, 0), "0,1");
    EXPECT_EQ(FindGridCellByText(r.app.lists, r.app.core.opt, "hello world", 0, 1), "0,2");
    EXPECT_EQ(FindGridCellByText(r.app.lists, r.app.core.opt, "hello world", 0, 2), "0,1");
    EXPECT_EQ(FindGridCellFrom(r.app.lists, r.app.core.opt, "été", 0, 0), "0,4");   // case, not accents
    EXPECT_EQ(FindGridCellFrom(r.app.lists, r.app.core.opt, "ete", 0, 0), "");
    EXPECT_EQ(FindGridCellMatching(r.app.lists, r.app.core.opt, "WORLD", 0, 0), "");  // begins with
    EXPECT_EQ(FindGridCellMatching(r.app.lists, r.app.core.opt, "hellow", 0, 1), "0,2");
}

TEST(FindScan, AfterAWideRefillTitlesInTheLastColumnAreFound) {
    std::vector<SongEntry> v;
    for (int i = 0; i < 40; ++i) v.push_back(Song(i == 37 ? "Needle" : "hay" + std::to_string(i)));
    FindRig r(v);
    EXPECT_EQ(r.app.lists.SongGridCols, 8);
    EXPECT_EQ(FindGridCellByText(r.app.lists, r.app.core.opt, "needle", 0, 0), "7,2");
}

TEST(RicercaInlista, MovesTheSelectionOrTellsThePanelNothingWasFound) {
    FindRig r({Song("Zero"), Song("Volare", "Modugno")});
    r.app.lists.SongGrid[1].ListNo = 12;
    ASSERT_TRUE(ricercaInlista(r.app, "vol"));
    EXPECT_EQ(r.win->col, 0);
    EXPECT_EQ(r.win->row, 1);
    EXPECT_EQ(r.win->leftCol, 0);
    EXPECT_EQ(r.win->topRow, 1);
    EXPECT_TRUE(r.win->frameVisible);
    EXPECT_EQ(r.win->lbList, "Volare - Modugno");
    EXPECT_EQ(r.app.lists.GridListNo, 12);
    EXPECT_FALSE(ricercaInlista(r.app, "nowhere"));
    EXPECT_EQ(r.win->calls.back(), "SearchCtlNoResult");
}

}  // namespace
}  // namespace zv::test::gridfind
