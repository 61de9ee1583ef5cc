// The song grid: shapes of the fills, cell looks, played marks, the quick
// list's entries, and OpenSongList's steps as the window sees them.

#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "songlists/db_lists.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_song_list_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace zv::test::songgrid {
namespace {

// Checks the song grid's model without a real window: entries are filled into a SongListsState,
// and the resulting bounds, cells, texts, pictures and played marks are read back.
// RecreateSongGrid comes before a fill, because it sets the columns and the rows per column that
// the fill then trims or extends. Songs supplies entries with titles S0, S1 and so on, with
// consecutive IDs from firstId. The later tests run OpenSongList on a whole App, where ListRig
// puts in a recording window, so the order of the calls can be checked too.
std::vector<SongEntry> Songs(int n, int64_t firstId = 1) {
    std::vector<SongEntry> v;
    for (int i = 0; i < n; ++i)
        v.push_back({"S" + std::to_string(i), "/m/s" + std::to_string(i) + ".mid", "MID", firstId + i});
    return v;
}

// Several columns keep their five rows and lose the unused columns: 12 songs need 3 columns, while
// 10 fit exactly in 2 with no spare cell. In one column the rows shrink to the songs plus one
// blank row, so 7 songs give 8 rows.
TEST(SongGridShape, DatabaseFillsTrimColumnsOrAddOneBlankRow) {
    struct Case {
        bool oneColumn;
        int rowsPerColumn, songs, rows, cols;
    };
    for (Case k : {Case{false, 5, 12, 5, 3}, Case{false, 5, 10, 5, 2}, Case{false, 5, 5, 5, 1},
                   Case{false, 5, 1, 5, 1}, Case{true, 120000, 7, 8, 1}}) {
        SCOPED_TRACE(std::to_string(k.songs) + (k.oneColumn ? " in one column" : " in columns"));
        SongListsState s;
        RecreateSongGrid(s, k.oneColumn ? 1 : 24002, k.rowsPerColumn);
        ShowGridEntries(s, Songs(k.songs), GridFiller::Database, k.oneColumn, {});
        EXPECT_EQ(s.GridRows, k.rows);
        EXPECT_EQ(s.GridCols, k.cols);
        EXPECT_EQ(CountGridSongs(s), k.songs);
    }
}

// With 5 rows, S11 stands in column 11 / 5 = 2, row 11 % 5 = 1. The bounds are checked before the
// index is worked out: column 0, row 5 would otherwise compute to entry 5 and read S5, which
// belongs to column 1. Column 2, row 2 is inside the bounds but would be entry 12, one past the
// last.
TEST(SongGridShape, EntryKStandsInColumnKDivRowsAndRowKModRows) {
    SongListsState s;
    RecreateSongGrid(s, 24002, 5);
    ShowGridEntries(s, Songs(12), GridFiller::Database, false, {});
    EXPECT_EQ(GridCell(s, 2, 1).Title, "S11");
    EXPECT_EQ(GridCell(s, 1, 0).Title, "S5");
    // Cells past the entries, and outside the bounds, read as empty.
    for (auto [c, r] : {std::pair{2, 2}, {3, 0}, {-1, 0}, {0, -1}, {0, 5}, {24002, 0}})
        EXPECT_EQ(GridEntryAt(s, c, r), nullptr) << c << "," << r;
}

// The limit is on songs, not cells: 24002 columns of 5 make 120010 cells, yet 120002 songs are
// kept. One column keeps 120001 songs and adds its blank row, which gives 120002 rows. The 130000
// entries offered are cut without an error.
TEST(SongGridShape, TheGridHoldsAtMost120002SongsAnd120001InOneColumn) {
    for (bool oneColumn : {false, true}) {
        SongListsState s;
        RecreateSongGrid(s, oneColumn ? 1 : 24002, oneColumn ? 120000 : 5);
        ShowGridEntries(s, Songs(130000), GridFiller::Database, oneColumn, {});
        EXPECT_EQ(CountGridSongs(s), oneColumn ? 120001 : 120002);
        EXPECT_EQ(s.GridRows, oneColumn ? 120002 : 5);
    }
}

// The trailing cell decides the column count, entries / 5 + 1. Seven entries therefore take 2
// columns, but 10 take 3, where a database fill of 10 stays at 2. An empty list still has a cell:
// 5 rows by 1 column, or 1 row by 2 columns in the one-column layout.
TEST(QuickListShape, TheGridEndsWithOneEmptyCellAfterTheLastEntry) {
    struct Case {
        bool oneColumn;
        int entries, rows, cols;
    };
    for (Case k : {Case{false, 7, 5, 2}, Case{false, 10, 5, 3}, Case{false, 0, 5, 1}, Case{true, 0, 1, 2},
                   Case{true, 3, 4, 1}, Case{false, 2031, 5, 407}}) {
        SCOPED_TRACE(std::to_string(k.entries));
        SongListsState s;
        RecreateSongGrid(s, k.oneColumn ? 1 : 24002, k.oneColumn ? 120000 : 5);
        // Assigning the list directly goes past AddToQuickList and its limit of 2000, which is how
        // the case with 2031 entries can exist: 2031 / 5 + 1 = 407 columns.
        s.QuickList = Songs(k.entries, 0);
        ShowQuickListInGrid(s, k.oneColumn, {});
        EXPECT_EQ(s.GridRows, k.rows);
        EXPECT_EQ(s.GridCols, k.cols);
        EXPECT_EQ(CountGridSongs(s), k.entries);
    }
    SongListsState s;
    RecreateSongGrid(s, 24002, 5);
    s.QuickList = Songs(7, 0);
    ShowQuickListInGrid(s, false, {});
    EXPECT_EQ(GridEntryAt(s, 1, 2), nullptr);  // the trailing cell
    EXPECT_EQ(GridCell(s, 1, 1).Title, "S6");
}

// The swap to the .mp3 is made on the entries shown in the grid. The quick list itself keeps the
// .cdg path and type, so whatever reads the list rather than the grid still sees the file that was
// added.
TEST(QuickListShape, ACdgEntryPlaysItsMp3InTheGridOnly) {
    SongListsState s;
    RecreateSongGrid(s, 24002, 5);
    ASSERT_TRUE(AddToQuickList(s, "/k/Song.cdg"));
    ShowQuickListInGrid(s, false, {});
    EXPECT_EQ(GridCell(s, 0, 0).File, "/k/Song.mp3");
    EXPECT_EQ(s.QuickList[0].File, "/k/Song.cdg");
    EXPECT_EQ(s.QuickList[0].Type, "cdg");
}

// An entry made from a path has ID 0 and list number 0, the title is the file name without its
// extension, and the type is the extension with its case kept. A backslash separates folders as a
// slash does. The limit is tested at its edge: the 2000th entry is taken and the next is refused
// with the count unchanged.
TEST(QuickListAdd, APathKeepsItsCaseAndTheListStopsAt2000) {
    SongListsState s;
    ASSERT_TRUE(AddToQuickList(s, "/m/Song.kar"));
    ASSERT_TRUE(AddToQuickList(s, "/m/Song.kar"));  // twice is two entries
    ASSERT_EQ(s.F10Count(), 2);
    EXPECT_EQ(s.QuickList[0].Title, "Song");
    EXPECT_EQ(s.QuickList[0].Type, "kar");
    EXPECT_EQ(s.QuickList[0].ID, 0);
    EXPECT_EQ(s.QuickList[0].ListNo, 0);
    EXPECT_FALSE(AddToQuickList(s, "/m/bad\nname.mp3"));  // a list file could not keep it
    EXPECT_EQ(EntryFromPath("C:\\m\\Last One.Kar").Title, "Last One");
    while (s.F10Count() < 2000) ASSERT_TRUE(AddToQuickList(s, "/m/f.mp3"));
    EXPECT_FALSE(AddToQuickList(s, "/m/over.mp3"));
    EXPECT_EQ(s.F10Count(), 2000);
}

// Each setting gets its own number, so a type that falls into the wrong group shows up as the
// wrong colour. The whole type has to match: MIDI is not taken for MID, and M, blanks and the
// empty type give -1, as OGG does.
TEST(CellLook, TypeColoursFollowTheTypeInAnyCase) {
    Settings o;
    o.MidiSongColor = 1, o.AudioSongColor = 2, o.CdgSongColor = 3, o.VideoSongColor = 4, o.TextSongColor = 5;
    o.ImageSongColor = 6, o.MgvSongColor = 7, o.AgvSongColor = 8;
    const std::vector<std::pair<std::vector<const char*>, int>> table = {
        {{"MID", "KAR", "mid", "Kar"}, 1},
        {{"MP3", "WAV", "mp3", "wav"}, 2},
        {{"CDG", "cdg"}, 3},
        {{"MPG", "AVI", "FLV", "MP4", "WMV", "YTB", "ytb", "Mp4"}, 4},
        {{"TXT", "RTF", "txt"}, 5},
        {{"JPG", "BMP", "GIF", "gif"}, 6},
        {{"MGV", "mgv"}, 7},
        {{"AGV", "agv"}, 8},
        {{"OGG", "", "M", "   ", "MIDI"}, -1},
    };
    for (const auto& [types, colour] : table)
        for (const char* t : types) EXPECT_EQ(TypeColor(o, t), colour) << "'" << t << "'";
}

// The four entries combine the karaoke flag with a YTB or other type. In this table Folder never
// gives the karaoke picture, FolderIcons gives it even to an entry without the flag, and Cache
// leaves a YouTube entry without the flag bare.
TEST(CellLook, EachFillerHasItsOwnPictureRule) {
    Settings o;
    const SongEntry kar{"a", "/a.mid", "MID", 1, true};
    const SongEntry plain{"b", "/b.mid", "MID", 2, false};
    const SongEntry ytbKar{"c", "ref1", "YTB", 3, true};
    const SongEntry ytb{"d", "ref2", "ytb", 4, false};
    struct Case {
        GridFiller filler;
        CellIcon kar, plain, ytbKar, ytb;
    };
    using I = CellIcon;
    for (Case k : {Case{GridFiller::Database, I::Karaoke, I::None, I::YouTube, I::YouTube},
                   Case{GridFiller::Cache, I::Karaoke, I::None, I::YouTube, I::None},
                   Case{GridFiller::QuickList, I::Karaoke, I::None, I::YouTube, I::YouTube},
                   Case{GridFiller::FolderIcons, I::Karaoke, I::Karaoke, I::YouTube, I::YouTube},
                   Case{GridFiller::Folder, I::None, I::None, I::YouTube, I::YouTube}}) {
        SCOPED_TRACE(static_cast<int>(k.filler));
        EXPECT_EQ(GridCellIcon(o, k.filler, kar), k.kar);
        EXPECT_EQ(GridCellIcon(o, k.filler, plain), k.plain);
        EXPECT_EQ(GridCellIcon(o, k.filler, ytbKar), k.ytbKar);
        EXPECT_EQ(GridCellIcon(o, k.filler, ytb), k.ytb);
    }
    // The karaoke switch also takes away the YouTube picture here: the same entry had
    // CellIcon::YouTube in the Database row above.
    o.ShowKaraokeIcon = false;
    EXPECT_EQ(GridCellIcon(o, GridFiller::Database, ytbKar), CellIcon::None);
}

// The modes run in groups of four by what the info is: interpreter, author, then sort key, with
// two last modes for the tempo. Within a group the order is title (info), (info)title, title over
// info, info over title. Mode 6 is the third form of the author group, "TITLE\r\n rossi". With the
// info line on, the title is upper case and the info lower case.
TEST(CellLook, TheFourteenInfoModesPlaceTitleAndInfo) {
    ListRow row;
    row.title = "Title";
    row.interpreter = "Vasco";
    row.author = "Rossi";
    row.tempo = 120;
    row.id = 12;
    row.type = "mid";
    const char* want[14] = {"TITLE (vasco)", "(vasco)TITLE", "TITLE\r\n vasco", "vasco\r\n TITLE",
                            "TITLE (rossi)", "(rossi)TITLE", "TITLE\r\n rossi", "rossi\r\n TITLE",
                            "TITLE (12)",    "(12)TITLE",    "TITLE\r\n 12",    "12\r\n TITLE",
                            "TITLE\r\n 120", "120\r\n TITLE"};
    Settings o;
    o.ShowInfoLine = true;
    for (int mode = 0; mode < 14; ++mode) {
        o.GridInfoMode = mode;
        const SongEntry e = EntryFromListRow(row, o, 1);  // sort kind 1: the ID is the sort key
        EXPECT_EQ(GridCellText(o, GridFiller::Database, e), want[mode]) << mode;
        // The folder and quick-list fillers show the title alone.
        EXPECT_EQ(GridCellText(o, GridFiller::QuickList, e), "Title") << mode;
    }
    // Each line is cut to MaxCellChars characters (not bytes).
    o.MaxCellChars = 8;
    // The cut applies to title and info separately, and the blank that starts the second line is
    // not counted. "Ünterwegs" keeps 8 characters as "ÜNTERWEG"; counting bytes would lose one
    // more, since Ü takes two in UTF-8. With the info line off, the title is still cut but keeps
    // its own case.
    o.GridInfoMode = 2;
    row.title = "Ünterwegs nach Hause";
    row.interpreter = "Zucchero Fornaciari";
    EXPECT_EQ(GridCellText(o, GridFiller::Database, EntryFromListRow(row, o, 0)), "ÜNTERWEG\r\n zucchero");
    o.ShowInfoLine = false;
    EXPECT_EQ(GridCellText(o, GridFiller::Database, EntryFromListRow(row, o, 0)), "Ünterweg");
}

// ID 0 means an entry without a database record, as one made from a path is. Although 0 is in the
// played set, the third entry stays unmarked, or one such song would mark them all. The result is
// the number of entries marked, here 1.
TEST(PlayedMarks, OnlyDatabaseIdsAreMarkedAndLargeOnesToo) {
    SongListsState s;
    RecreateSongGrid(s, 1, 120000);
    std::vector<SongEntry> e = Songs(3);
    e[1].ID = 2500000;
    e[2].ID = 0;
    ShowGridEntries(s, e, GridFiller::Database, true, {});
    EXPECT_EQ(MarkPlayedEntries(s, {2500000, 0}), 1);
    EXPECT_EQ(s.PlayedMark, (std::vector<bool>{false, true, false}));
}

// The count goes by the length of File, whatever the type: "abcd" counts, while "abc" and the
// empty path do not, even though their titles are shown. A grid not yet filled counts 0.
TEST(CountSongs, OnlyPathsLongerThanThreeCharactersCount) {
    SongListsState s;
    RecreateSongGrid(s, 24002, 5);
    EXPECT_EQ(CountGridSongs(s), 0);
    ShowGridEntries(s, {{"a", "abcd", "YTB"}, {"b", "abc", "YTB"}, {"c", "", "MID"}}, GridFiller::Folder, false, {});
    EXPECT_EQ(CountGridSongs(s), 1);
}

// App-level: OpenSongList as the window sees it.
struct ListRig {
    App app;
    std::shared_ptr<RecordingSongListWindow> win = std::make_shared<RecordingSongListWindow>();
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    // UiText is sized before its entries are written, because the indexes used must already exist.
    // The recording window and the scripted boxes are in place before a test calls OpenSongList,
    // so no real window or dialog is needed.
    ListRig() {
        app.core.lang.UiText.assign(1100, "");
        app.core.lang.UiText[224] = "No song list open";
        app.core.lang.UiText[kUiLoadingSongList] = "Loading Song List ...";
        app.lists.SongListNames[0] = "No song list open";
        app.lists.SongListNames[10] = "Song list TEMP";
        app.lists.window = win;
        app.core.services.messages = boxes;
        RecreateSongGrid(app.lists, 24002, 5);
    }
};

// List 0 has nothing to fill, so the grid is not reset, but the closing steps still run: the
// search control is told the list number, redraw is back on and the filling flag is down. The
// caption is the list's name, " - " and its number.
TEST(OpenSongList, ListZeroFillsNothingAndNamesItself) {
    ListRig r;
    OpenSongList(r.app, 0);
    EXPECT_EQ(r.win->listName, "No song list open - 0");
    EXPECT_EQ(r.app.lists.CurrentSongList, 0);
    EXPECT_EQ(r.win->resets, 0);
    EXPECT_EQ(r.win->searchLists, std::vector<int>{0});
    EXPECT_TRUE(r.win->redraw);
    EXPECT_FALSE(r.app.lists.SongListFilling);
}

// The explorer check comes before the first call to the window and before CurrentSongList changes,
// so a refused open leaves no half-done state to undo.
TEST(OpenSongList, WithTheExplorerShownNothingHappensAtAll) {
    ListRig r;
    r.app.shell.view.MediaExplorerVisible = true;
    for (int list : {0, 5, 10, 41, 43, 44}) OpenSongList(r.app, list);
    EXPECT_TRUE(r.win->calls.empty());
    EXPECT_EQ(r.app.lists.CurrentSongList, 0);
}

// SongListFilling guards against an open starting inside another one. A nested open has to leave
// both the window and CurrentSongList alone, since the outer fill is still working with them.
TEST(OpenSongList, AnOpenDuringAFillReturnsAtOnceForEveryClockKind) {
    for (int kind : {0, 1, 2, 3, 4}) {
        ListRig r;
        r.app.core.opt.ClockKind = kind;
        r.app.lists.SongListFilling = true;
        OpenSongList(r.app, kQuickList);
        EXPECT_TRUE(r.win->calls.empty()) << kind;
        EXPECT_EQ(r.app.lists.CurrentSongList, 0) << kind;
    }
}

// An empty quick list still becomes the current list and gets its caption; only the frame stays
// hidden.
TEST(OpenSongList, TheQuickListShowsItsFrameOnlyWhenItHoldsSongs) {
    ListRig r;
    OpenSongList(r.app, kQuickList);
    EXPECT_EQ(r.app.lists.CurrentSongList, kQuickList);
    EXPECT_FALSE(r.win->frameVisible);
    EXPECT_EQ(r.win->listName, "Song list TEMP - 10");
    ASSERT_TRUE(AddToQuickList(r.app.lists, "/m/a.kar"));
    // Back to list 0, so that the second open is a change of list just as the first was.
    r.app.lists.CurrentSongList = 0;
    OpenSongList(r.app, kQuickList);
    EXPECT_TRUE(r.win->frameVisible);
    EXPECT_EQ(r.app.lists.GridListNo, kQuickList);
    // The label is title, " - ", info. An entry added from a path has no info, so the separator
    // ends the text.
    EXPECT_EQ(r.win->lbList, "a - ");
    // The steps around the fill, in their order.
    const auto& c = r.win->calls;
    // Gives the position of the first call with that name, so the comparisons below are between
    // first occurrences.
    auto at = [&](const std::string& name) { return std::find(c.begin(), c.end(), name) - c.begin(); };
    EXPECT_LT(at("RedrawOff"), at("ListNameNow"));
    EXPECT_LT(at("ListNameNow"), at("GridReset"));
    EXPECT_LT(at("GridReset"), at("SearchCtlSongList"));
    EXPECT_LT(at("SearchCtlSongList"), at("RedrawOn"));
    EXPECT_LT(at("RedrawOn"), at("ListName"));
}

// Marks go by the entry's ID, not by the kind of list: the quick list holds IDs 1 to 3 here, so
// played ID 2 marks index 1.
TEST(OpenSongList, PlayedSongsAreMarkedWhileADatabaseSongIsLoaded) {
    ListRig r;
    r.app.core.opt.ColorPlaying = true;
    r.app.lists.QuickList = Songs(3);
    r.app.seq.SongPlayed = {2};
    OpenSongList(r.app, kQuickList);
    EXPECT_EQ(r.app.lists.PlayedMark, (std::vector<bool>{false, true, false}));
    // Nothing loaded from the library: the marks stay as they are.
    r.app.seq.SongPlayed.insert(3);
    // With CurrentSongId 0 the pass over the App returns before touching the marks, so ID 3 stays
    // unmarked though it is already in SongPlayed. Once a nonzero ID is set, the same call marks
    // it and asks the window to refresh its look.
    r.app.seq.peers.CurrentSongId = 0;
    MarkPlayedEntries(r.app);
    EXPECT_FALSE(r.app.lists.PlayedMark[2]);
    r.app.seq.peers.CurrentSongId = 3;
    MarkPlayedEntries(r.app);
    EXPECT_TRUE(r.app.lists.PlayedMark[2]);
    EXPECT_GE(r.win->looks, 1);
}

}  // namespace
}  // namespace zv::test::songgrid
