// The song grid on the main window: the model's cells (text, colour,
// underline, back colour, picture side), the column wrap of Up and Down,
// Enter during a crossfade, the selection change, the type-ahead's pause on
// the manual clock, and the monitor's page of the grid.

#include "songlists/move.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"
#include "songlists/ui/grid_input.h"
#include "songlists/ui/monitor_grid.h"
#include "songlists/ui/song_grid_model.h"
#include "songlists/ui/song_grid_view.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "shell/ui/song_grid.h"
#include "tests/shell/ui/mainw_fakes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QTableView>
#include <QTest>

namespace zv::test::grid_ui {
namespace {

struct GridRig {
    App app;
    MainwFakes fakes;
    std::unique_ptr<shell::Mainw> w;

    explicit GridRig(int layout = 1) {
        app.core.opt.GridLayout = layout;
        app.core.opt.RowsSlist = 5;
        w = fakes.MakeMainw(app);
        w->resize(1024, 600);
        w->show();
        InstallSongListWindow(app, *w);
        InstallGridInput(app, *w);
        app.core.derived.GridRowsPerColumn = layout == 1 ? 5 : 120000;
        app.core.derived.GridColumnCount = layout == 1 ? 24002 : 1;
        w->RecreateSongGrid();
        w->shell().controls().at("FrameList").visible = true;
        w->PushControls();
    }
    shell::SongGridWidget& grid() { return w->grid(); }
    // n songs in list 7 shown as the database fill shows them.
    void Show(int n, GridFiller filler = GridFiller::Database) {
        std::vector<SongEntry> v;
        for (int i = 0; i < n; ++i)
            v.push_back({"Song " + std::to_string(i), "/m/s" + std::to_string(i) + ".mid", i % 2 ? "MP3" : "MID",
                         100 + i, i == 0, "Info " + std::to_string(i), 7});
        ShowGridEntries(app.lists, v, filler, app.core.opt.GridLayout != 1, app.seq.SongPlayed);
        app.lists.SongGridCols = app.lists.GridCols;
        app.lists.window->GridReset();
    }
    void Key(Qt::Key k, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(&grid(), &press);
    }
    std::string Text(int c, int r) { return grid().CellText(c, r).toStdString(); }
};

TEST(GridModel, CellsShowTheEntryWithItsTypeColourUnderlineAndBackColour) {
    GridRig r;
    r.app.core.opt.MidiSongColor = 0x0000FF;  // red, stored as 0xBBGGRR
    r.app.core.opt.ColorPlaying = true;
    r.app.core.opt.ExecColor = 0x00FF00;
    r.app.seq.SongPlayed = {101};
    r.Show(3);
    QAbstractItemModel& m = *r.grid().model();
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.columnCount(), 1);
    EXPECT_EQ(r.Text(0, 0), "Song 0");
    EXPECT_EQ(m.index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(255, 0, 0));
    EXPECT_FALSE(m.index(0, 0).data(Qt::FontRole).isValid());
    EXPECT_TRUE(m.index(1, 0).data(Qt::FontRole).value<QFont>().underline());
    EXPECT_EQ(m.index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(0, 255, 0));
    EXPECT_EQ(m.index(1, 0).data(kSongFileRole).toString(), "/m/s1.mid");
    EXPECT_EQ(r.Text(0, 3), "");  // a cell past the entries
    r.app.core.opt.ColorPlaying = false;
    EXPECT_FALSE(m.index(1, 0).data(Qt::BackgroundRole).isValid());
    // Two lines from mode 2 on: the cell shows them as two lines.
    r.app.core.opt.ShowInfoLine = true;
    r.app.core.opt.GridInfoMode = 2;
    EXPECT_EQ(r.Text(0, 1), "SONG 1\n info 1");
}

TEST(GridInput, DownOnTheLastRowWrapsToTheNextColumnOnlyAfterAnEarlierKey) {
    GridRig r;
    r.app.core.opt.MainGridColumns = 5;
    r.Show(200);  // 40 columns of 5, wider than the grid
    shell::SongGridWidget& g = r.grid();
    g.setFocus();
    // Without an earlier key: nothing wraps.
    g.SetCell(3, 4);
    r.app.lists.GridEdgeArmed = false;
    r.Key(Qt::Key_Down);
    EXPECT_EQ(g.Col(), 3);
    EXPECT_EQ(g.Row(), 4);
    // The key armed the wrap: the next Down moves one cell, to the next column's top.
    r.Key(Qt::Key_Down);
    EXPECT_EQ(g.Col(), 4);
    EXPECT_EQ(g.Row(), 0);
    EXPECT_EQ(g.LeftCol(), 1);
    // Leaving a cell disarms it: a move by the program, then Up at the top.
    g.SetCell(4, 1);
    g.SetCell(4, 0);
    r.Key(Qt::Key_Up);
    EXPECT_EQ(g.Col(), 4);
    EXPECT_EQ(g.Row(), 0);
    r.Key(Qt::Key_Up);
    EXPECT_EQ(g.Col(), 3);
    EXPECT_EQ(g.Row(), 4);
    // Column 0, row 0: Up never wraps.
    g.SetCell(0, 0);
    r.Key(Qt::Key_Left);
    r.Key(Qt::Key_Up);
    EXPECT_EQ(g.Col(), 0);
    EXPECT_EQ(g.Row(), 0);
}

TEST(GridInput, TheOneColumnLayoutNeverWraps) {
    GridRig r(0);
    r.Show(3);
    r.grid().SetCell(0, 3);
    r.Key(Qt::Key_Down);
    r.Key(Qt::Key_Down);
    EXPECT_EQ(r.grid().Col(), 0);
    EXPECT_EQ(r.grid().Row(), 3);
}

TEST(GridInput, EnterDuringACrossfadeLoadsNothingButClearsTheTypedText) {
    GridRig r;
    r.app.core.opt.TypeSearchMode = 1;
    r.Show(3);
    r.app.seq.peers.IsMixing = true;
    r.Key(Qt::Key_S, "s");
    EXPECT_EQ(r.w->shell().controls().at("TextRS").caption, "s");
    EXPECT_TRUE(r.w->shell().controls().at("TextRS").visible);
    r.Key(Qt::Key_Return, "\r");
    EXPECT_EQ(r.app.play.CurrentSong.File, "");
    EXPECT_EQ(r.w->shell().controls().at("TextRS").caption, "");
    EXPECT_FALSE(r.w->shell().controls().at("TextRS").visible);
}

TEST(GridInput, TheSelectionTakesItsTypeColourAndNamesItsEntry) {
    GridRig r;
    r.app.core.opt.MidiSongColor = 0x112233;
    r.app.core.opt.AudioSongColor = 0x445566;
    r.Show(3);
    r.grid().SetCell(0, 1);
    EXPECT_EQ(r.grid().BackColorSel(), 0x445566);
    EXPECT_EQ(r.w->shell().controls().at("LbList").caption, "Song 1 - Info 1");
    EXPECT_EQ(r.app.lists.GridListNo, 7);
    r.grid().SetCell(0, 2);
    EXPECT_EQ(r.grid().BackColorSel(), 0x112233);
}

TEST(GridInput, TheEntryMenuOffersQuickEditOnlyForDatabaseSongsOfDatabaseLists) {
    GridRig r;
    r.app.core.lang.UiText.resize(1100);
    r.app.core.lang.UiText[189] = "Quick Edit: ";
    r.app.core.lang.UiText[56] = "Book Song :";
    std::vector<SongEntry> v = {{std::string(40, 'T'), "/m/t.mid", "MID", 12}, {"Plain", "/m/p.mid", "MID", 0}};
    ShowGridEntries(r.app.lists, v, GridFiller::Database, false, {});
    r.app.lists.window->GridReset();
    auto& items = r.app.shell.menuItems;
    struct Case {
        int list, row;
        bool enabled;
    };
    for (Case k : {Case{43, 0, true}, Case{5, 0, true}, Case{10, 0, false}, Case{41, 0, false}, Case{42, 0, false},
                   Case{44, 0, false}, Case{5, 1, false}}) {
        r.app.lists.CurrentSongList = k.list;
        r.grid().SetCell(0, k.row);
        GridMouseDown(r.app, *r.w, 1);
        EXPECT_EQ(items["QuickEdit"].enabled, k.enabled) << k.list << "/" << k.row;
        EXPECT_EQ(*items["QuickEdit"].caption, k.enabled ? "Quick Edit: " + std::string(32, 'T') : "Quick Edit")
            << k.list;
    }
    EXPECT_EQ(*items["Prenota"].caption, "Book Song :Plain");
    EXPECT_FALSE(items["PopSaveF10"].enabled);
    ASSERT_TRUE(AddToQuickList(r.app.lists, "/m/q.mp3"));
    GridMouseDown(r.app, *r.w, 2);
    EXPECT_TRUE(items["PopSaveF10"].enabled);
    EXPECT_FALSE(r.w->shell().TimerGesturesEnabled());
}

// The entry menu's Pick and Release follow the pick in hand: what it is,
// which kind of list it came from, and whether the shown list is in its
// manual order.
TEST(GridInput, TheEntryMenuOffersPickAndReleaseByThePickInHand) {
    GridRig r;
    r.app.core.lang.UiText.resize(1100);
    r.app.core.lang.UiText[664] = "Pick :";
    r.app.core.lang.UiText[665] = "Release :";
    r.Show(3);
    r.app.lists.CurrentSongList = 7;
    r.grid().SetCell(0, 1);
    auto& items = r.app.shell.menuItems;
    struct Case {
        const char* what;
        SongListPick pick;
        int orderKind;
        bool preload;
        bool pickEnabled, releaseEnabled;
        std::string releaseCaption;
    } cases[] = {
        {"nothing in hand", {}, 11, false, true, false, "Release :"},
        {"a song of another database list", {101, "Song 1", 5}, 11, false, true, true, "Release :Song 1 (list 5)"},
        {"the first quick-list entry", {0, "Quick & One", 10}, 11, false, true, false, "Release :Quick && One (list 10)"},
        {"a list not in its manual order", {101, "Song 1", 5}, 0, false, false, false, "Release :Song 1 (list 5)"},
        {"preloaded lists", {101, "Song 1", 5}, 11, true, false, false, "Release :Song 1 (list 5)"},
    };
    for (const Case& c : cases) {
        r.app.lists.Pick = c.pick;
        r.app.lists.SongListOrder[7] = static_cast<std::uint8_t>(c.orderKind);
        r.app.core.opt.PreloadSongLists = c.preload;
        items["PopRelease"].caption = "old";
        GridMouseDown(r.app, *r.w, 1);
        EXPECT_EQ(items["PopPick"].enabled, c.pickEnabled) << c.what;
        EXPECT_EQ(items["PopRelease"].enabled, c.releaseEnabled) << c.what;
        if (!c.preload) {
            EXPECT_EQ(*items["PopPick"].caption, "Pick :Song 1") << c.what;
            EXPECT_EQ(*items["PopRelease"].caption, c.releaseCaption) << c.what;
        }
    }
}

// The right button shows the entry menu at the mouse with "Quick Edit" as its
// default, and the item chosen there runs; the left button shows nothing.
TEST(GridInput, TheRightButtonShowsTheEntryMenuAndRunsItsChoice) {
    GridRig r;
    r.app.lists.SongListOrder[7] = 11;
    r.Show(3);
    r.app.lists.CurrentSongList = 7;
    std::vector<std::string> ran;
    r.app.shell.commands.RegisterPlain("PopPick", [&] {
        ran.push_back("PopPick");
        PickEntry(r.app);
    });
    r.grid().SetCell(0, 2);
    GridMouseDown(r.app, *r.w, 1);
    EXPECT_TRUE(r.fakes.menus.popped.empty());
    r.fakes.menus.choose = "PopPick";
    GridMouseDown(r.app, *r.w, 2);
    ASSERT_EQ(r.fakes.menus.popped.size(), 1u);
    EXPECT_EQ(r.fakes.menus.popped[0].menu, "popOnList");
    EXPECT_EQ(r.fakes.menus.popped[0].defaultItem, "QuickEdit");
    EXPECT_EQ(ran, std::vector<std::string>{"PopPick"});
    EXPECT_EQ(r.app.lists.Pick.PickedTitle, "Song 2");
    EXPECT_EQ(r.app.lists.Pick.PickedPos, 102);
    EXPECT_EQ(r.app.lists.Pick.PickedList, 7);
}

// A pick in the quick list remembers the entry's index, column-major in the
// multi-column grid; a cell below the last entry lets go of what was in hand.
TEST(GridInput, AQuickListPickBelowTheLastEntryLetsGoOfThePick) {
    GridRig r;
    r.Show(5);
    r.app.lists.CurrentSongList = 10;
    for (const char* f : {"/m/a.mid", "/m/b.mid", "/m/c.mid"}) ASSERT_TRUE(AddToQuickList(r.app.lists, f));
    r.grid().SetCell(0, 2);
    PickEntry(r.app);
    EXPECT_EQ(r.app.lists.Pick.PickedList, 10);
    EXPECT_EQ(r.app.lists.Pick.PickedPos, 2);
    r.grid().SetCell(0, 3);
    PickEntry(r.app);
    EXPECT_FALSE(r.app.lists.Pick.picked());
    EXPECT_EQ(r.app.lists.Pick.PickedTitle, "");
}

TEST(TypeAhead, CharactersWithinASecondBuildOneTextAndThePauseEmptiesIt) {
    GridRig r;
    r.app.core.opt.TypeSearchMode = 1;
    std::vector<SongEntry> v;
    for (const char* t : {"Alpha", "Oro", "Lima", "Lola", "Omega"}) v.push_back({t, std::string("/m/") + t, "MID", 1});
    ShowGridEntries(r.app.lists, v, GridFiller::Database, false, {});
    r.app.lists.SongGridCols = 1;
    r.app.lists.window->GridReset();
    const Control& box = r.w->shell().controls().at("TextRS");
    r.Key(Qt::Key_L, "l");
    EXPECT_EQ(r.grid().Row(), 2);
    r.fakes.timers->Advance(900);
    r.Key(Qt::Key_O, "o");
    EXPECT_EQ(box.caption, "lo");
    EXPECT_EQ(r.grid().Row(), 3);  // "Lola", after "Lima"
    // The box empties 1,000 ms after the last key, not before.
    r.fakes.timers->Advance(999);
    EXPECT_EQ(box.caption, "lo");
    r.fakes.timers->Advance(2);
    EXPECT_EQ(box.caption, "");
    EXPECT_FALSE(box.visible);
    // A key after the pause starts a new text.
    r.Key(Qt::Key_O, "o");
    EXPECT_EQ(box.caption, "o");
    EXPECT_EQ(r.grid().Row(), 4);  // "Omega", after the selection
    r.Key(Qt::Key_Space, " ");
    EXPECT_EQ(box.caption, "");
}

TEST(MonitorGrid, ThePageOfTheCurrentColumnShowsOnTheMonitor) {
    // The page rule itself is the engine's; here the view follows it.
    GridRig r;
    r.app.core.opt.MonitorListColumns = 5;
    r.app.core.opt.SongListOnMonitor = true;
    auto* monitor = new QWidget(r.w.get());
    monitor->setObjectName("KarMonitor");
    monitor->resize(800, 400);
    auto* strip = new QWidget(monitor);
    strip->setObjectName("MSfilesGrid");
    r.Show(60);  // 12 columns
    r.grid().SetCell(7, 2);
    LayoutMonitorSongGrid(r.app, *r.w);
    auto* view = strip->findChild<QTableView*>("MonitorSongGrid");
    ASSERT_NE(view, nullptr);
    QAbstractItemModel& m = *view->model();
    EXPECT_EQ(m.columnCount(), 5);
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(m.index(0, 0).data().toString().toStdString(), "Song 25");  // main column 5
    EXPECT_EQ(view->currentIndex().column(), 2);
    EXPECT_EQ(view->currentIndex().row(), 2);
    EXPECT_FALSE(m.index(0, 0).data(Qt::ForegroundRole).isValid());  // texts only
    EXPECT_EQ(strip->y(), monitor->height() - 96);
    // A move on the main grid moves the monitor's page and cell.
    r.grid().SetCell(11, 4);
    EXPECT_EQ(m.index(0, 0).data().toString().toStdString(), "Song 50");
    EXPECT_EQ(m.index(0, 2).data().toString().toStdString(), "");  // past the 12 columns
    EXPECT_EQ(view->currentIndex().column(), 1);
}

}  // namespace
}  // namespace zv::test::grid_ui
