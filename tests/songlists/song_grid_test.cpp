// The song grid model: cells, counts, played marks and the quick list.

#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"

#include <gtest/gtest.h>

namespace zv::test::songgrid {
namespace {

TEST(SongGrid, CellsAreColumnMajorAndOutsideIsEmpty) {
    SongListsState s;
    RecreateSongGrid(s, 3, 5);
    ASSERT_EQ(s.SongGrid.size(), 15u);
    s.SongGrid[7] = {"t", "/m/t.mp3", "MP3", 9};
    EXPECT_EQ(GridCell(s, 1, 2).File, "/m/t.mp3");
    for (auto [c, r] : {std::pair{-1, 0}, {0, -1}, {3, 0}, {0, 5}}) EXPECT_TRUE(GridCell(s, c, r).File.empty());
    EXPECT_EQ(CountGridSongs(s), 1);
    // Bounds below 1 count as 1.
    RecreateSongGrid(s, 0, 0);
    EXPECT_EQ(s.SongGrid.size(), 1u);
}

TEST(SongGrid, PlayedMarksFollowTheDatabaseIds) {
    SongListsState s;
    RecreateSongGrid(s, 1, 4);
    s.SongGrid[0] = {"a", "/m/a.mid", "MID", 1};
    s.SongGrid[1] = {"b", "/m/b.mid", "MID", 2};
    s.SongGrid[2] = {"c", "/m/c.mid", "MID", 0};
    EXPECT_EQ(MarkPlayedEntries(s, {2, 0}), 1);
    EXPECT_EQ(s.PlayedMark, (std::vector<bool>{false, true, false, false}));
}

TEST(SongGrid, OnlyListsUpToTheQuickListOpenHereThoughTheTablesCoverEveryList) {
    SongListsState s;
    EXPECT_EQ(s.SongListNames.size(), 45u);  // lists 0-44
    RecreateSongGrid(s, 1, 4);
    s.CurrentSongList = 3;
    // The other lists' contents come from the song-list work.
    for (int list : {-1, 11, 40, 44, 45}) {
        OpenSongList(s, list);
        EXPECT_EQ(s.CurrentSongList, 3) << list;
    }
    OpenSongList(s, 0);
    EXPECT_EQ(s.CurrentSongList, 0);
}

TEST(SongGrid, QuickListCapsAtTwoThousandAndShowsInTheGrid) {
    SongListsState s;
    RecreateSongGrid(s, 1, 5);
    s.CurrentSongList = 5;
    for (int i = 0; i < 1999; ++i) ASSERT_TRUE(AddToQuickList(s, "/m/s" + std::to_string(i) + ".mp3"));
    EXPECT_TRUE(AddToQuickList(s, "C:\\m\\Last One.Kar"));
    EXPECT_FALSE(AddToQuickList(s, "/m/over.mp3"));
    ASSERT_EQ(s.QuickList.size(), 2000u);
    EXPECT_EQ(s.QuickList.back().Title, "Last One");
    EXPECT_EQ(s.QuickList.back().Type, "KAR");
    EXPECT_EQ(s.QuickList.back().ID, 0);
    EXPECT_EQ(s.CurrentSongList, 5);
    OpenSongList(s, kQuickList);
    EXPECT_EQ(s.CurrentSongList, kQuickList);
    EXPECT_EQ(CountGridSongs(s), 2000);
    EXPECT_EQ(GridCell(s, 399, 4).Title, "Last One");
}

}  // namespace
}  // namespace zv::test::songgrid
