// The database window offscreen on a small library: the load, the row
// selection by mouse and keys, the window's keys and wheel, the layout, the
// presets, the lock, the counts, the pop-up menu's gates and the ways out.

#include "core/app.h"
#include "core/core_state.h"
#include "core/debug_log.h"
#include "core/language.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/db_options_file.h"
#include "database/grid_model.h"
#include "database/song_db.h"
#include "database/ui/data_grid.h"
#include "database/ui/database_window.h"
#include "platform/atomic_file.h"
#include "shell/shell_state.h"
#include "songlists/songlists_state.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_db_window_host.h"
#include "tests/support/songs_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zv::db::database_window_test {
namespace {

using Ids = std::vector<std::int64_t>;

// Grid rows 1-10 hold these IDs (the grid sorts by ID).
const Ids kTenIds = {4, 7, 12, 14, 21, 40, 55, 60, 71, 90};

// Each title carries its song's ID. An empty list gives a library without songs, which the
// select-all test needs.
std::vector<test::SongsFixtureRow> Rows(const Ids& ids) {
    std::vector<test::SongsFixtureRow> rows;
    for (std::int64_t id : ids) rows.push_back(test::TitledSong(id, "Song " + std::to_string(id)));
    return rows;
}

// Counts the statements run on the library's connection while it lives.
struct Trace {
    sqlite3* handle;
    std::vector<std::string> sql;
    explicit Trace(SQLite::Database& db) : handle(db.getHandle()) {
        // SQLite keeps the address of this object, so a Trace must stay where it was built. A
        // connection holds one trace callback at a time, so a second Trace on the same handle
        // would replace the first.
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &Trace::On, this);
    }
    // Tracing must stop before the object goes, or the next statement on the connection would call
    // On with a dead pointer.
    ~Trace() { sqlite3_trace_v2(handle, 0, nullptr, nullptr); }
    static int On(unsigned, void* self, void* stmt, void*) {
        // The text is copied because SQLite's pointer lasts only as long as the statement.
        // Parameters appear as they were written, not with their bound values.
        static_cast<Trace*>(self)->sql.emplace_back(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt)));
        return 0;
    }
    // Counts the statements that begin with the grid's ID query; rfind at position 0 is a test of
    // the beginning only. Other statements stay in sql, so a test that wants no query at all must
    // look there.
    int GridQueries() const {
        int n = 0;
        for (const std::string& s : sql)
            if (s.rfind("SELECT ID FROM Songs", 0) == 0) ++n;
        return n;
    }
};

// A loaded and shown window on a small library, with scripted message boxes and a recording host
// in place of the real ones. The window is declared after the app and host it is built on, so it
// is destroyed before them. The helpers send real Qt events to the grid's viewport or to the grid,
// so the tests go through the window's own key and mouse handling.
struct WindowRig {
    QTemporaryDir dir;
    App app;
    std::shared_ptr<test::ScriptedMessageBox> boxes = std::make_shared<test::ScriptedMessageBox>();
    test::RecordingDbWindowHost host;
    std::unique_ptr<DataBaseW> w;
    std::vector<std::string> edits;  // editcell calls: "row,col"

    // The order is fixed by what each step needs: the program folder is set before the library is
    // made in it, prepare can alter that folder before the library is bound, and the window opens
    // last.
    explicit WindowRig(const Ids& ids = kTenIds, const std::function<void(const std::string&)>& prepare = {}) {
        LoadLanguageStrings(app, "EN");
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.services.messages = boxes;
        const auto file = test::MakeSongsFixture(app.core.paths.ProgramFolder, Rows(ids));
        if (prepare) prepare(app.core.paths.ProgramFolder.string());
        std::string reason;
        // A fatal gtest assertion cannot be used in a constructor, so a failed bind is recorded as
        // a failure and the construction goes on.
        if (!app.db.songDb.bind(file, &reason)) ADD_FAILURE() << reason;
        Open();
    }
    // Builds the window and brings it to the state a user would find. The events are processed at
    // the end so that the layout is done before CellPoint asks the grid for cell positions.
    void Open() {
        w = std::make_unique<DataBaseW>(app, host, nullptr);
        // The recorder reads the current cell at the moment of the call, so edits tells where the
        // editor would have opened even if the grid is filled again afterwards.
        w->editcell = [this](bool) { edits.push_back(std::to_string(grid().Row()) + "," + std::to_string(grid().Col())); };
        w->Load();
        w->Show();
        QApplication::processEvents();
    }
    DataBaseWState& st() { return app.db.window; }
    DataGrid& grid() { return w->grid(); }
    std::string List() { return st().SelectionIdList(); }
    std::string Label(const char* name) {
        auto* l = qobject_cast<QLabel*>(w->Control(name));
        return l ? l->text().toStdString() : "<none>";
    }
    // Takes grid rows, counted from 1, and gives viewport coordinates. Column 3, the default, is
    // the Title. The cell must be in view and its column not hidden for the point to hit it.
    QPoint CellPoint(int row, int col = 3) {
        return grid().visualRect(w->model().index(row - 1, col)).center();
    }
    void Click(int row, int col = 3) { QTest::mouseClick(grid().viewport(), Qt::LeftButton, {}, CellPoint(row, col)); }
    void Key(int key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(&grid(), static_cast<Qt::Key>(key), mods); }
    // Press and Release are apart from Key so that a modifier can stay down while clicks or other
    // keys are sent.
    void Press(int key, Qt::KeyboardModifiers mods) { QTest::keyPress(&grid(), static_cast<Qt::Key>(key), mods); }
    void Release(int key, Qt::KeyboardModifiers mods) { QTest::keyRelease(&grid(), static_cast<Qt::Key>(key), mods); }
    // The Ctrl key's own events are sent around the click because the window goes by the key
    // events it saw: a Ctrl flag on the mouse event alone does not select. The release carries no
    // modifier, as nothing is held any more.
    void CtrlClick(int row) {
        Press(Qt::Key_Control, Qt::ControlModifier);
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::ControlModifier, CellPoint(row));
        Release(Qt::Key_Control, {});
    }
    void ShiftClick(int row) {
        Press(Qt::Key_Shift, Qt::ShiftModifier);
        QTest::mouseClick(grid().viewport(), Qt::LeftButton, Qt::ShiftModifier, CellPoint(row));
        Release(Qt::Key_Shift, {});
    }
    // A press on the first row, moves over the others with the buttons
    // given, then the release.
    void Drag(const std::vector<int>& rows, Qt::MouseButton button, Qt::MouseButtons held) {
        QWidget* vp = grid().viewport();
        const QPoint first = CellPoint(rows.front());
        // Qt's two button arguments are the button that caused the event and the buttons down
        // after it. They are equal for the press, and the release reports none still down.
        QMouseEvent press(QEvent::MouseButtonPress, first, vp->mapToGlobal(first), button, button, {});
        QApplication::sendEvent(vp, &press);
        // The first row gets a move too, straight after its press, so a drag over rows 2 to 5
        // reports row 2 twice. The selection has to cope with that without listing a song twice.
        for (int r : rows) {
            const QPoint p = CellPoint(r);
            // No button causes a move, so only held tells the grid that this is a drag.
            QMouseEvent move(QEvent::MouseMove, p, vp->mapToGlobal(p), Qt::NoButton, held, {});
            QApplication::sendEvent(vp, &move);
        }
        const QPoint last = CellPoint(rows.back());
        QMouseEvent release(QEvent::MouseButtonRelease, last, vp->mapToGlobal(last), button, Qt::NoButton, {});
        QApplication::sendEvent(vp, &release);
    }
    // Gives the cell's own background colour, or -1 when the model sets none.
    int Back(int row, int col) {
        const QVariant v = w->model().data(w->model().index(row - 1, col), DbGridModel::kCellBackRole);
        return v.isValid() ? v.toInt() : -1;
    }
    // A selected row is red in columns 1 to 15, while 16 and 17 keep no colour of their own.
    // Column 0 is left out because it shows the marker, which has its own red and grey.
    bool RowRed(int row) {
        for (int c = 1; c <= 15; ++c)
            if (Back(row, c) != kGridRed) return false;
        return Back(row, 16) == -1 && Back(row, 17) == -1;
    }
    // Column 0 is not checked here either: the marker colours it on rows that are not selected.
    bool RowPlain(int row) {
        for (int c = 1; c <= 17; ++c)
            if (Back(row, c) != -1) return false;
        return true;
    }
};

TEST(DataBaseWLoad, FillsTheGridWithOneQueryAndTakesTheWidthsOfTheSettingsFile) {
    QTemporaryDir dir;
    App app;
    LoadLanguageStrings(app, "EN");
    app.core.paths.ProgramFolder = dir.path().toStdString();
    const auto file = test::MakeSongsFixture(app.core.paths.ProgramFolder, Rows(kTenIds));
    DbViewOptions stored;
    // 1020 twips are 68 pixels at 15 twips a pixel, which the columnWidth check below relies on.
    // The width of 0 for column 9 must come back as a hidden column.
    stored.DbColumnWidths[4] = 1020;
    stored.DbColumnWidths[9] = 0;
    // Column 1 is the ID, so the descending sort must turn the ten songs round, from 90 down to 4.
    stored.DbSortColumn = 1;
    stored.DbSortDescending = true;
    // The settings must be on disk before the window loads, since the stored widths and sort are
    // expected to reach the grid through Load.
    ASSERT_TRUE(DBSalvaOpzioni(app, stored));
    ASSERT_TRUE(app.db.songDb.bind(file));
    app.db.window.selection.Assign({12});  // a list left from before is gone
    test::RecordingDbWindowHost host;
    DataBaseW w(app, host, nullptr);
    // The trace starts after the window is built, so the count covers Load alone.
    Trace trace(app.db.songDb.ui().db());
    w.Load();
    EXPECT_EQ(trace.GridQueries(), 1);
    EXPECT_EQ(w.grid().RowIds(), (Ids{90, 71, 60, 55, 40, 21, 14, 12, 7, 4}));
    EXPECT_EQ(w.grid().ColWidth(4), 1020);
    EXPECT_EQ(w.grid().columnWidth(4), 68);
    EXPECT_TRUE(w.grid().isColumnHidden(9));
    EXPECT_EQ(app.db.window.SelectionIdList(), "");
    EXPECT_FALSE(app.db.window.LoadingWindow);
    EXPECT_TRUE(w.grid().Redraw());
    // This window is never shown, so isVisible would be false whatever the grid's state;
    // isVisibleTo asks whether the grid would appear with its window.
    EXPECT_TRUE(w.grid().isVisibleTo(&w));
    auto label = [&](const char* n) { return qobject_cast<QLabel*>(w.Control(n))->text().toStdString(); };
    EXPECT_EQ(label("LabeldbTOTAL"), "Total : 10");
    EXPECT_EQ(label("LabelShown"), "Shown : 10");
    EXPECT_EQ(label("LabelSelezionati"), "Selected Songs : 0");
    // Texts from the language table are compared through their number, so the check does not
    // depend on the wording.
    EXPECT_EQ(label("LabelDspl"), Ui(app.core.lang, 190));
    EXPECT_EQ(w.Control("Cmd_ALLsel")->toolTip().toStdString(), Ui(app.core.lang, 64));
    // Every named region is there, the hosts others fill included.
    for (const char* name : {"BarPic", "LabelDatabase", "LabelHelp", "Labelminimize", "LabelMaximize", "LabelClose",
                             "Frame1", "FrameStatusDB", "DataGrid", "FrameInfo", "FrameWait", "Frame2", "FrameSearch",
                             "FrameLISTA", "FrameCopyList", "FrameReplacePerc", "FrameMute", "FrameEdit",
                             "cmbFilterList", "CmbFilterType", "ComboVisual", "Cmd_ALLsel", "Cmd_resetSel",
                             "Cmd_hideSel", "CmdVisSel", "CmdClose", "CmdSetup", "OptionSelection", "OptionEdit",
                             "LabelDBName", "LabeldbTOTAL", "LabelOthersInfo", "LabelShown", "LabelSelezionati",
                             "LabelWait", "LabelInfoWait"})
        EXPECT_NE(w.Control(name), nullptr) << name;
    // Their design places.
    EXPECT_EQ(w.Control("Frame2")->geometry(), QRect(230, 89, 512, 98));
    EXPECT_EQ(w.Control("FrameSearch")->geometry(), QRect(607, 140, 341, 47));
    EXPECT_EQ(w.Control("FrameMute")->geometry(), QRect(401, 410, 137, 82));
    EXPECT_EQ(w.Control("FrameEdit")->geometry(), QRect(251, 411, 146, 46));
}

TEST(DataBaseWSelection, CtrlClicksAddRowsOnceInTheOrderPicked) {
    WindowRig rig;
    // Rows 3, 6 and 2 hold IDs 12, 40 and 7. The list keeps that order of picking, not the grid's,
    // and ends each ID with a comma.
    for (int row : {3, 6, 2}) rig.CtrlClick(row);
    EXPECT_EQ(rig.List(), "12,40,7,");
    EXPECT_EQ(rig.Label("LabelSelezionati"), "Selected Songs : 3");
    for (int row : {2, 3, 6}) EXPECT_TRUE(rig.RowRed(row)) << row;
    for (int row : {1, 4, 5, 7}) EXPECT_TRUE(rig.RowPlain(row)) << row;
    // Again on a selected row, the first of the list included: unchanged.
    rig.CtrlClick(3);
    rig.CtrlClick(2);
    EXPECT_EQ(rig.List(), "12,40,7,");
    EXPECT_EQ(rig.Label("LabelSelezionati"), "Selected Songs : 3");
}

TEST(DataBaseWSelection, AClickWithoutCtrlTakesOutOnlyTheRowClicked) {
    WindowRig rig;
    // The listed IDs are on rows 4 and 6. They are chosen with the digit 4 in them: a plain text
    // search for "4," would find it inside "14,", so the click on ID 4 shows that whole IDs are
    // compared.
    ASSERT_TRUE(rig.w->assoMultiselection("14,40,"));
    rig.Click(1);  // ID 4, not listed
    EXPECT_EQ(rig.List(), "14,40,");
    // The marker moves to the clicked row even when the click takes nothing out of the list.
    EXPECT_EQ(rig.st().MarkedRow, 1);
    rig.Click(6);  // ID 40
    EXPECT_EQ(rig.List(), "14,");
    EXPECT_TRUE(rig.RowPlain(6));
    EXPECT_TRUE(rig.RowRed(4));
    EXPECT_EQ(rig.Label("LabelSelezionati"), "Selected Songs : 1");
}

TEST(DataBaseWSelection, AClickInSelectionModeMovesOnlyTheMarker) {
    WindowRig rig;
    rig.Click(2);
    rig.Click(5);
    EXPECT_EQ(rig.st().MarkedRow, 5);
    // The marked row has a red cell in column 0, and the row that lost the marker goes back to
    // grey.
    EXPECT_EQ(rig.Back(5, 0), kGridRed);
    EXPECT_EQ(rig.Back(2, 0), kGridMarkerGrey);
    EXPECT_EQ(rig.grid().TextMatrix(rig.grid().Row(), 1), "21");
    EXPECT_TRUE(rig.edits.empty());
    EXPECT_EQ(rig.List(), "");
}

TEST(DataBaseWSelection, AnEditModeClickOpensTheEditorThenTheResetKeepsItsSong) {
    WindowRig rig;
    ASSERT_TRUE(rig.w->assoMultiselection("7,12,"));
    // With 7 and 12 hidden, ID 14 moves up from row 4 to row 2. That gives the song two different
    // rows, one before the reset and one after, for the checks below.
    rig.w->Cmd_hideSel_Click();
    ASSERT_EQ(rig.grid().RowIds(), (Ids{4, 14, 21, 40, 55, 60, 71, 90}));
    EXPECT_EQ(rig.List(), "7,12,");  // hiding keeps the list
    QTest::mouseClick(rig.w->Control("OptionEdit"), Qt::LeftButton);
    ASSERT_TRUE(rig.w->EditMode());
    rig.Click(2, 3);  // ID 14's Title
    // "2,3" is the place before the reset. Had the editor been called after the new query, the
    // current cell would already have been 4,3.
    ASSERT_EQ(rig.edits, std::vector<std::string>{"2,3"});
    // The reset re-queried: the whole list, the marker and the current cell
    // on ID 14's new row.
    EXPECT_EQ(rig.List(), "");
    EXPECT_EQ(rig.grid().RowIds(), kTenIds);
    EXPECT_EQ(rig.st().MarkedRow, 4);
    EXPECT_EQ(rig.grid().Row(), 4);
    EXPECT_EQ(rig.grid().Col(), 3);
}

TEST(DataBaseWSelection, SelectAllLastsUntilTheNextMarker) {
    // With no rows there is nothing to select, so the command leaves AllSelected off and the count
    // at 0.
    WindowRig empty(Ids{});
    empty.w->Cmd_ALLsel_Click();
    EXPECT_FALSE(empty.st().AllSelected);
    EXPECT_EQ(empty.Label("LabelSelezionati"), "Selected Songs : 0");

    WindowRig rig;
    ASSERT_TRUE(rig.w->assoMultiselection("12,"));
    rig.Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(rig.st().AllSelected);
    EXPECT_EQ(rig.Label("LabelSelezionati"), "Selected Songs : All");
    EXPECT_EQ(rig.grid().Row(), 1);
    EXPECT_EQ(rig.grid().Col(), 1);
    // Select-all empties the list, the 12 given before included: the flag alone stands for all
    // rows, and the label reads "All" and not a number.
    EXPECT_EQ(rig.List(), "");
    EXPECT_EQ(rig.grid().RowIds().size(), 10u);
    // Under select-all columns 16 and 17 are red as well, unlike a row picked by itself, so RowRed
    // does not fit here.
    for (int c = 1; c <= 17; ++c) EXPECT_EQ(rig.Back(7, c), kGridRed) << c;
    // A plain click moves the marker, and that ends select-all for the whole grid: row 7, which
    // was not clicked, is plain again.
    rig.Click(4);
    EXPECT_FALSE(rig.st().AllSelected);
    EXPECT_EQ(rig.Label("LabelSelezionati"), "Selected Songs : 0");
    EXPECT_TRUE(rig.RowPlain(7));
}

TEST(DataBaseWSelection, HideThenShowOnlyBringsTheHiddenRowsBack) {
    WindowRig rig;
    ASSERT_TRUE(rig.w->assoMultiselection("12,40,"));
    rig.w->Cmd_hideSel_Click();
    EXPECT_EQ(rig.grid().RowIds(), (Ids{4, 7, 14, 21, 55, 60, 71, 90}));
    // Hiding must keep the list, because the show-only command that follows needs it to find the
    // two hidden songs.
    EXPECT_EQ(rig.List(), "12,40,");
    EXPECT_EQ(rig.st().SelectionViewMode, 0);
    rig.w->CmdVisSel_Click();
    EXPECT_EQ(rig.grid().RowIds(), (Ids{12, 40}));
    // The list is used up by the show-only query: the two rows stay on view but are no longer
    // selected.
    EXPECT_EQ(rig.List(), "");
    rig.w->Cmd_resetSel_Click();
    EXPECT_EQ(rig.grid().RowIds(), kTenIds);
    EXPECT_FALSE(rig.w->FrameWait()->isVisible());
}

TEST(DataBaseWSelection, DragsSelectWithCtrlAndDropTheListWithout) {
    {
        WindowRig rig;
        // Ctrl goes down as a key event before the drag, since that is what sets the window's Ctrl
        // selection.
        rig.Press(Qt::Key_Control, Qt::ControlModifier);
        rig.Drag({2, 3, 4, 5}, Qt::LeftButton, Qt::LeftButton);
        rig.Release(Qt::Key_Control, {});
        // Rows 2 to 5 hold 7, 12, 14 and 21. Each is listed once, although row 2 had both the
        // press and a move.
        EXPECT_EQ(rig.List(), "7,12,14,21,");
        EXPECT_EQ(rig.grid().Row(), 5);
    }
    {
        WindowRig rig;
        ASSERT_TRUE(rig.w->assoMultiselection("12,40,"));
        rig.Drag({1, 2, 3}, Qt::RightButton, Qt::RightButton);  // a right drag does nothing
        EXPECT_EQ(rig.List(), "12,40,");
        const QPoint p = rig.CellPoint(4);
        QMouseEvent move(QEvent::MouseMove, p, rig.grid().viewport()->mapToGlobal(p), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(rig.grid().viewport(), &move);  // nor a move with no button
        EXPECT_EQ(rig.List(), "12,40,");
        // A left drag without Ctrl drops the whole list. ID 40 is on row 6, which the drag did not
        // reach, so this differs from a plain click, which takes out only the row clicked.
        rig.Drag({1, 2, 3, 4}, Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(rig.List(), "");
        EXPECT_TRUE(rig.RowPlain(3));
        EXPECT_TRUE(rig.RowPlain(6));
    }
}

// Each case starts with a plain click that sets the anchor, then extends to the other end by one
// Shift click or by arrow keys under Shift. Rows 3 to 7 hold 12, 14, 21, 40 and 55, and the list
// runs from the anchor, so upwards it reads 55 first and 12 last.
TEST(DataBaseWSelection, ShiftRangesRunFromTheAnchorAndKeepTheirLastRow) {
    struct Case {
        const char* name;
        int from, to;
        bool keys;
        std::string list;
    };
    const Case cases[] = {
        {"click down", 3, 7, false, "12,14,21,40,55,"},
        {"keys down", 3, 7, true, "12,14,21,40,55,"},
        {"click up", 7, 3, false, "55,40,21,14,12,"},
        {"keys up", 7, 3, true, "55,40,21,14,12,"},
    };
    for (const Case& c : cases) {
        WindowRig rig;
        rig.Click(c.from);
        if (c.keys) {
            rig.Press(Qt::Key_Shift, Qt::ShiftModifier);
            // Rows 3 and 7 are four steps apart, hence four arrow keys.
            for (int i = 0; i < 4; ++i) rig.Key(c.to > c.from ? Qt::Key_Down : Qt::Key_Up, Qt::ShiftModifier);
            rig.Release(Qt::Key_Shift, {});
        } else {
            rig.ShiftClick(c.to);
        }
        EXPECT_EQ(rig.List(), c.list) << c.name;
        EXPECT_EQ(rig.grid().Row(), c.to) << c.name;
        if (c.from == 3 && !c.keys) {
            // The range grows from the same anchor and never shrinks.
            rig.ShiftClick(9);
            // Rows 8 and 9 hold 60 and 71. They are added behind the five songs already listed,
            // which are not repeated.
            EXPECT_EQ(rig.List(), c.list + "60,71,") << c.name;
        }
    }
}

TEST(DataBaseWSelection, EscTakesOutTheCurrentRowAndHidesTheSearch) {
    WindowRig rig;
    rig.Click(3);
    // The list is given after the click, because a plain click on row 3 would have taken its song,
    // ID 12, out again.
    ASSERT_TRUE(rig.w->assoMultiselection("12,40,"));
    rig.w->SetSearchFrameVisible(true);
    rig.Press(Qt::Key_Shift, Qt::ShiftModifier);
    ASSERT_TRUE(rig.st().ShiftSelecting);
    // One Esc does three things here: it takes the current row's ID 12 out of the list, hides the
    // search frame and ends the Shift selection.
    rig.Key(Qt::Key_Escape);
    EXPECT_EQ(rig.List(), "40,");
    EXPECT_FALSE(rig.w->Control("FrameSearch")->isVisible());
    EXPECT_FALSE(rig.st().ShiftSelecting);
}

TEST(DataBaseWSelection, CtrlKTogglesTheMonitorAndEndsTheCtrlSelection) {
    WindowRig rig;
    rig.Press(Qt::Key_Control, Qt::ControlModifier);
    ASSERT_TRUE(rig.st().CtrlSelecting);
    // K is pressed while Ctrl is still down and Ctrl is not released, so CtrlSelecting can only
    // have been ended by the shortcut itself.
    rig.Press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(rig.host.Logged("ToggleKarMonitor"));
    EXPECT_FALSE(rig.st().CtrlSelecting);
    // Ctrl is still down, but no new key event came: the click only marks.
    QTest::mouseClick(rig.grid().viewport(), Qt::LeftButton, Qt::ControlModifier, rig.CellPoint(5));
    EXPECT_EQ(rig.List(), "");
    EXPECT_EQ(rig.st().MarkedRow, 5);
}

TEST(DataBaseWSelection, AGivenListIsTakenOnlyWhenWellFormedAndRunsNoQuery) {
    WindowRig rig;
    // The trace starts once the window has loaded, so the statements of the load are not in it.
    Trace trace(rig.app.db.songDb.ui().db());
    EXPECT_TRUE(rig.w->assoMultiselection("12,40,7,"));
    EXPECT_EQ(rig.List(), "12,40,7,");
    EXPECT_TRUE(rig.RowRed(3));  // painted at once
    EXPECT_FALSE(rig.w->assoMultiselection("12,abc,"));
    // The second text starts with a valid ID, yet nothing of it is taken: a list is accepted whole
    // or the previous one stays.
    EXPECT_EQ(rig.List(), "12,40,7,");
    // The whole record is checked and not just GridQueries, so painting the selection must not
    // read the library at all.
    EXPECT_TRUE(trace.sql.empty());
    bool logged = false;
    for (const auto& e : rig.app.core.debug.Entries()) logged |= e.where == "assoMultiselection";
    EXPECT_TRUE(logged);
}

TEST(DataBaseWKeys, TheWindowSeesKeysBeforeTheFocusedControl) {
    WindowRig rig;
    // The key is sent to the grid, which has no part in CtrlSelecting; the state changes because
    // the window looks at the key first.
    rig.Press(Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(rig.st().CtrlSelecting);
    rig.Release(Qt::Key_Control, {});
    EXPECT_FALSE(rig.st().CtrlSelecting);
    // A release with a modifier still held keeps ShiftSelecting.
    rig.Press(Qt::Key_Shift, Qt::ShiftModifier);
    // The event is built by hand to make a release of A that still reports Shift as held.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ShiftModifier, "A");
    QApplication::sendEvent(&rig.grid(), &release);
    EXPECT_TRUE(rig.st().ShiftSelecting);
    rig.Release(Qt::Key_Shift, {});
    EXPECT_FALSE(rig.st().ShiftSelecting);
    // F3 with any modifier opens the search; the key reaches the window
    // from any of its controls.
    for (Qt::KeyboardModifiers m : {Qt::KeyboardModifiers{}, Qt::KeyboardModifiers{Qt::ShiftModifier},
                                    Qt::KeyboardModifiers{Qt::AltModifier}}) {
        // The frame is hidden before each round, so each modifier has to open it by itself.
        rig.w->SetSearchFrameVisible(false);
        QTest::keyClick(rig.w->Control("Cmd_ALLsel"), Qt::Key_F3, m);
        EXPECT_TRUE(rig.w->Control("FrameSearch")->isVisible());
    }
}

TEST(DataBaseWKeys, CtrlAltPClosesWithoutAQuestion) {
    WindowRig rig;
    rig.Key(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(rig.w->Unloaded());
    // No answer was queued, and none was needed: the shortcut skips the question that CmdClose
    // asks.
    EXPECT_TRUE(rig.boxes->shown.empty());
    EXPECT_TRUE(rig.host.Logged("ShowMainWindow"));
}

TEST(DataBaseWKeys, TheGridsOwnKeysReachTheirProcedures) {
    WindowRig rig;
    std::vector<std::string> ran;
    rig.w->playPreview = [&] { ran.push_back("vbkPlay"); };
    rig.w->stopPreview = [&] { ran.push_back("vbkSTOP"); };
    rig.w->removeContents = [&] { ran.push_back("RemoveContents"); };
    rig.Click(4);
    rig.Key(Qt::Key_Return);
    rig.Key(Qt::Key_Escape);
    rig.Key(Qt::Key_Delete);
    rig.Key(Qt::Key_Delete, Qt::ControlModifier);  // deletes the selection: a batch tool, not built
    // Three entries for four keys: Ctrl+Delete must not fall through to the plain Delete's
    // RemoveContents.
    EXPECT_EQ(ran, (std::vector<std::string>{"vbkPlay", "vbkSTOP", "RemoveContents"}));
    // With the song editor's view shown, Enter is the grid's Click and Esc
    // stops nothing.
    ran.clear();
    rig.app.shell.view.EditViewVisible = true;
    QTest::mouseClick(rig.w->Control("OptionEdit"), Qt::LeftButton);
    rig.Key(Qt::Key_Return);
    rig.Key(Qt::Key_Escape);
    EXPECT_TRUE(ran.empty());
    // Enter opens the editor on the current cell, still row 4 and column 3 from the click above,
    // and the play procedure stays out of it.
    EXPECT_EQ(rig.edits, std::vector<std::string>{"4,3"});
    // Other keys type nothing into the grid and open no editor.
    rig.Key(Qt::Key_X);
    EXPECT_EQ(rig.edits.size(), 1u);
}

TEST(DataBaseWWheel, WholeNotchesScrollFiveRowsAndPartsAddUp) {
    Ids ids;
    for (int i = 1; i <= 200; ++i) ids.push_back(i);
    WindowRig rig(ids);
    rig.grid().setFocus();
    // Starting about the middle of 200 songs leaves room both ways, so no step is cut short by an
    // end of the list.
    rig.grid().ScrollRows(100);
    const int top = rig.grid().TopRow();
    ASSERT_GT(top, 50);
    struct Step {
        int rotation;
        int moved;  // rows, down positive
    };
    // A notch is 120, positive upwards, and one call moves five rows at most: 720 moves five, not
    // thirty. Smaller turns add up until they reach 120. In the last sequence the turn back drops
    // the -40, so 80 + 40 = 120 scrolls; had it been kept, the sum would be only 80. Each sequence
    // ends on a full notch, so nothing is carried into the next.
    const std::vector<std::vector<Step>> sequences = {
        {{0, 0}},
        {{120, -5}},
        {{720, -5}},
        {{-120, 5}},
        {{-40, 0}, {-40, 0}, {-40, 5}},
        {{-40, 0}, {80, 0}, {40, -5}, {-120, 5}},  // a turn back starts afresh
    };
    for (const auto& seq : sequences) {
        for (const Step& s : seq) {
            const int before = rig.grid().TopRow();
            // The top row is read just before each call, so moved is the effect of that one step
            // and not of the sequence so far.
            rig.w->MouseWheel(0, s.rotation, 0, 0);
            EXPECT_EQ(rig.grid().TopRow() - before, s.moved) << s.rotation;
        }
    }
    // A wheel anywhere over the window while the grid has the focus.
    QWidget* info = rig.w->Control("FrameInfo");
    const int before = rig.grid().TopRow();
    // The wheel is sent to the information frame, not to the grid. The grid has had the focus
    // since the start of the test, so the window must pass the turn on to it.
    QWheelEvent wheel(QPointF(5, 5), info->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(info, &wheel);
    EXPECT_EQ(rig.grid().TopRow() - before, 5);
}

TEST(DataBaseWLayout, TheRegionsFollowTheMainWindow) {
    WindowRig rig;
    rig.host.geometry = {};  // borderless 1024 x 600
    // Changing the host's geometry record sends no Qt event, so the layout is run by hand after
    // each change.
    rig.w->Form_Resize();
    // The side frame's design starts 2 px left of the window: it keeps to
    // the window; the grid ends above the information frame (its top 526).
    EXPECT_EQ(rig.w->Control("Frame1")->geometry(), QRect(0, 23, 229, 557));
    // The numbers close up with the neighbours: 230 + 794 = 1024, the window's width, and 188 +
    // 338 = 526, the top of the information frame.
    EXPECT_EQ(rig.grid().geometry(), QRect(230, 188, 794, 338));
    EXPECT_EQ(rig.w->Control("FrameInfo")->geometry().top(), 526);
    EXPECT_EQ(rig.w->Control("FrameInfo")->geometry().left(), 229);  // right of the side frame
    EXPECT_EQ(rig.w->FrameWait()->pos(), QPoint(353, 264));
    EXPECT_EQ(rig.w->Control("LabelClose")->x(), 997);  // 14960 twips
    // A framed main window of 4 px sides.
    rig.host.geometry = {1024, 600, 1016, 568, 4, false, false, false};
    rig.w->Form_Resize();
    // 11790 twips are 786 pixels, and 230 + 786 = 1016, the inner width given above and not the
    // outer 1024.
    EXPECT_EQ(rig.grid().size(), QSize(786, 330));  // 11790 twips wide, ending above the information frame
    EXPECT_LT(rig.grid().geometry().bottom(), rig.w->Control("FrameInfo")->geometry().top());
    // Minimised: nothing moves.
    const QRect grid = rig.grid().geometry();
    // The sizes differ widely from the last ones, so a layout that did run would show in the
    // grid's geometry.
    rig.host.geometry = {2000, 1000, 2000, 1000, 0, true, false, true};
    rig.w->Form_Resize();
    EXPECT_EQ(rig.grid().geometry(), grid);
}

TEST(DataBaseWPresets, ChangeTheGridAtOnceAndTheSettingsFileAtUnload) {
    WindowRig rig;
    const auto ini = DbOptionsPath(rig.app);
    // Reads the settings file whole and in binary, so two readings can be compared byte for byte.
    auto fileText = [&] {
        std::ifstream f(ini, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    };
    const std::string before = fileText();
    auto* combo = qobject_cast<QComboBox*>(rig.w->Control("ComboVisual"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    {
        // The block ends the trace after the first preset, so the single query counted belongs to
        // that change.
        Trace trace(rig.app.db.songDb.ui().db());
        rig.w->ComboVisual_Click(1);
        EXPECT_EQ(trace.GridQueries(), 1);
    }
    // A 0 stands for a hidden column. The others are the preset's twips in pixels: 300 gives 20,
    // 1800 gives 120, 1000 gives 67 and 500 gives 33.
    const std::vector<int> basicPx = {20, 0, 120, 120, 67, 67, 0, 33, 67, 0, 67, 67, 67, 0, 0, 0, 67, 0};
    for (int c = 0; c < 18; ++c) {
        EXPECT_EQ(rig.grid().isColumnHidden(c), basicPx[static_cast<size_t>(c)] == 0) << c;
        if (basicPx[static_cast<size_t>(c)]) {
            EXPECT_EQ(rig.grid().columnWidth(c), basicPx[static_cast<size_t>(c)]) << c;
        }
    }
    EXPECT_EQ(fileText(), before);
    rig.w->ComboVisual_Click(2);
    const std::vector<int> ultraShown = {0, 2, 3, 7, 16};
    const std::vector<int> ultraPx = {20, 120, 200, 33, 67};
    for (int c = 0; c < 18; ++c) {
        // The position found in ultraShown is also the position of the width in ultraPx: column 16
        // is the fifth entry, so it takes 67.
        auto it = std::find(ultraShown.begin(), ultraShown.end(), c);
        EXPECT_EQ(rig.grid().isColumnHidden(c), it == ultraShown.end()) << c;
        if (it != ultraShown.end()) {
            EXPECT_EQ(rig.grid().columnWidth(c), ultraPx[static_cast<size_t>(it - ultraShown.begin())]) << c;
        }
    }
    // The first preset is chosen again so that the file must hold the last choice made before
    // closing, not the ultra widths.
    rig.w->ComboVisual_Click(1);
    rig.w->LabelClose_Click();
    const auto saved = ParseDbOptionsText(fileText());
    ASSERT_TRUE(saved.has_value());
    const std::array<int, 18> basic = {300, 0, 1800, 1800, 1000, 1000, 0, 500, 1000, 0, 1000, 1000, 1000, 0, 0, 0, 1000, 0};
    // The file gets the twips themselves. Widths worked back from the pixels would read 1005 and
    // 495 in place of 1000 and 500.
    EXPECT_EQ(saved->DbColumnWidths, basic);
}

TEST(DataBaseWClosing, EveryWayOutSavesAndReturnsToThePerformance) {
    struct Way {
        const char* name;
        std::function<void(WindowRig&)> act;
    };
    const std::vector<Way> ways = {
        {"CmdClose Yes",
         [](WindowRig& r) {
             // The answer is queued before the click because the scripted box takes it when the
             // question comes up.
             r.boxes->answers.push_back(MsgAnswer::Yes);
             r.w->CmdClose_Click();
         }},
        {"LabelClose", [](WindowRig& r) { QTest::mouseClick(r.w->Control("LabelClose"), Qt::LeftButton); }},
        {"Ctrl+Alt+P", [](WindowRig& r) { r.Key(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier); }},
        {"window manager", [](WindowRig& r) { r.w->close(); }},
    };
    for (const Way& way : ways) {
        // Each way needs its own rig, since it ends with the window unloaded.
        WindowRig rig;
        // A value other than 0, so that the return to the performance can be seen to clear it.
        rig.app.lists.CurrentSongList = 7;
        // 2220 twips are exactly 148 pixels. The width is set only on the grid, so it can reach
        // the options in memory and the file only through the unload.
        rig.grid().SetColWidth(3, 2220);
        way.act(rig);
        EXPECT_TRUE(rig.w->Unloaded()) << way.name;
        EXPECT_EQ(rig.app.db.view.DbColumnWidths[3], 2220) << way.name;
        // A fresh record is filled from the file, so this check does not lean on the options in
        // memory, which the line above has already tested.
        DbViewOptions read;
        ReadDBOpzioni(rig.app, read);
        EXPECT_EQ(read.DbColumnWidths[3], 2220) << way.name;
        EXPECT_EQ(rig.app.lists.CurrentSongList, 0) << way.name;
        EXPECT_TRUE(rig.host.Logged("ShowMainWindow")) << way.name;
        EXPECT_TRUE(rig.host.Logged("ApplyMainLayout")) << way.name;
        EXPECT_TRUE(rig.host.handoffs) << way.name;
        EXPECT_FALSE(rig.app.db.window.Loaded) << way.name;
    }
    // No keeps the window.
    WindowRig rig;
    rig.boxes->answers.push_back(MsgAnswer::No);
    rig.w->CmdClose_Click();
    ASSERT_EQ(rig.boxes->shown.size(), 1u);
    // Title and text are looked up by number in the language table, so the test ties the box to
    // its entries and not to their wording.
    EXPECT_EQ(rig.boxes->shown[0].title, Ui(rig.app.core.lang, 126));
    EXPECT_EQ(rig.boxes->shown[0].text, Ui(rig.app.core.lang, 180));
    EXPECT_EQ(rig.boxes->shown[0].icon, MsgIcon::None);
    EXPECT_EQ(rig.boxes->shown[0].buttons, MsgButtons::YesNo);
    EXPECT_FALSE(rig.w->Unloaded());
    EXPECT_FALSE(rig.host.handoffs);  // the window took the hand-offs away
    EXPECT_TRUE(rig.host.Logged("HideMainWindow"));
}

TEST(DataBaseWClosing, TheProgramsExitRunsOnlyTheWindowsOwnSteps) {
    WindowRig rig;
    rig.app.lists.CurrentSongList = 7;
    // With true the window saves itself the return to the performance: the current song list stays
    // at 7, the main window is not shown and the hand-offs are not given back. LabelClose and the
    // other ways out do all three.
    rig.w->Unload(true);
    EXPECT_TRUE(rig.w->Unloaded());
    EXPECT_EQ(rig.app.lists.CurrentSongList, 7);
    EXPECT_FALSE(rig.host.Logged("ShowMainWindow"));
    EXPECT_FALSE(rig.host.handoffs);
}

TEST(DataBaseWLock, DisablesTheCommandsAndRestoresThemAsTheyWere) {
    WindowRig rig;
    // Unlocking must put back the state found at locking. A plain "enable everything" would turn
    // this frame on, and the last check on Frame1 would fail.
    rig.w->Frame1()->setEnabled(false);  // already off before the lock
    rig.w->LockDatabaseWindow(true);
    for (const char* name : {"FrameStatusDB", "Frame1", "LabelClose", "DataGrid"})
        EXPECT_FALSE(rig.w->Control(name)->isEnabled()) << name;
    // This label stays usable under the lock. The keys below are sent to it for that reason: when
    // nothing happens, the lock stopped them and not a disabled target.
    EXPECT_TRUE(rig.w->Control("Labelminimize")->isEnabled());
    // The menu, the keys and the close requests do nothing.
    rig.w->LabelDatabase_Click();
    EXPECT_TRUE(rig.host.menus.popped.empty());
    // The search frame is hidden first, so a key that got through would show.
    rig.w->SetSearchFrameVisible(false);
    QTest::keyClick(rig.w->Control("Labelminimize"), Qt::Key_F3);
    EXPECT_FALSE(rig.w->Control("FrameSearch")->isVisible());
    QTest::keyClick(rig.w->Control("Labelminimize"), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    rig.w->close();
    EXPECT_FALSE(rig.w->Unloaded());
    rig.w->LockDatabaseWindow(false);
    EXPECT_TRUE(rig.w->Control("FrameStatusDB")->isEnabled());
    EXPECT_TRUE(rig.w->Control("DataGrid")->isEnabled());
    EXPECT_TRUE(rig.w->Control("LabelClose")->isEnabled());
    EXPECT_FALSE(rig.w->Control("Frame1")->isEnabled());
    rig.w->LabelDatabase_Click();
    // One entry in all: the call made under the lock added none, and the same call now pops the
    // menu.
    ASSERT_EQ(rig.host.menus.popped.size(), 1u);
    EXPECT_EQ(rig.host.menus.popped[0].menu, "DBMenu");
    EXPECT_EQ(rig.host.menus.popped[0].x, 8);   // LabelDatabase's left
    EXPECT_EQ(rig.host.menus.popped[0].y, 18);  // and its height
}

TEST(DataBaseWStats, CountOffTheGridAndLeaveItAsItWas) {
    WindowRig rig;
    ASSERT_TRUE(rig.w->assoMultiselection("12,"));
    // Only ID 12 stays on view, so a count taken from the grid would give 1 and could not pass for
    // the library's total.
    rig.w->CmdVisSel_Click();
    ASSERT_EQ(rig.grid().RowIds(), Ids{12});
    const std::string shown = rig.Label("LabelShown");
    // The row goes straight into the library behind the window's back, so only a new count can
    // find it.
    test::InsertSongsRows(rig.app.db.songDb.ui().db(),
                          {{100, {{SongsColumn::Type, DbValue{std::string("kar")}}, {SongsColumn::Karaoke, DbValue{std::string("y")}}}}});
    rig.w->ShowDatabaseStats();
    EXPECT_EQ(rig.Label("LabeldbTOTAL"), "Total : 11");
    // The new song counts twice, once as karaoke and once among the 11 Midi songs, which are the
    // ten of the fixture and this one.
    EXPECT_EQ(rig.Label("LabelOthersInfo"),
              "KARAOKE:1 - Midi Songs:11 - Audio Songs:0 - Video Songs:0 - TEXT Songs:0");
    EXPECT_EQ(rig.grid().RowIds(), Ids{12});
    EXPECT_EQ(rig.Label("LabelShown"), shown);
}

TEST(DataBaseWMenu, TheGridsRightPressGatesAndPopsTheDatabaseMenu) {
    WindowRig rig;
    {
        // ID 21 is on row 5. It gets a 30-letter author, long enough to be cut in the menu, and
        // the type that the menu's YTB items look for.
        SQLite::Statement q(rig.app.db.songDb.ui().db(), "UPDATE Songs SET Author = ?, Type = ? WHERE ID = ?");
        q.bind(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
        q.bind(2, "YTB");
        q.bind(3, 21);
        q.exec();
    }
    // The update went round the model, which may still hold the old row, so its cache is dropped
    // before the cell is used.
    rig.w->model().DropCache();
    rig.Click(5, 5);
    const int markedBefore = rig.st().MarkedRow;
    QTest::mouseClick(rig.grid().viewport(), Qt::RightButton, {}, rig.CellPoint(2, 3));
    ASSERT_EQ(rig.host.menus.popped.size(), 1u);
    EXPECT_EQ(rig.host.menus.popped[0].menu, "popDB");
    EXPECT_TRUE(rig.host.menus.popped[0].onScreen);
    EXPECT_EQ(rig.grid().Row(), 5);  // the right press leaves the current cell
    EXPECT_EQ(rig.st().MarkedRow, markedBefore);
    auto& items = rig.app.shell.menuItems;
    EXPECT_TRUE(items["PopRemoveItem"].visible);
    // The caption comes from the current cell, row 5 and column 5, and not from cell 2,3 under the
    // press. Of the 30 characters 24 are kept, A to X, and two dots mark the cut.
    EXPECT_EQ(items["PopRemoveItem"].caption.value_or(""), "[x] Clear :ABCDEFGHIJKLMNOPQRSTUVWX..");
    EXPECT_TRUE(items["PopSetStartYtb"].visible);
    EXPECT_TRUE(items["popSaveYTB"].enabled);
    EXPECT_FALSE(items["PopMultiEdit"].enabled);
    // The chosen item's command runs.
    bool ran = false;
    // The test registers its own command under the item's name, so ran shows that the choice went
    // from the menu to the command table.
    rig.app.shell.commands.RegisterPlain("popSelTutti", [&] { ran = true; });
    rig.host.menus.choose = "popSelTutti";
    QTest::mouseClick(rig.grid().viewport(), Qt::RightButton, {}, rig.CellPoint(2, 3));
    EXPECT_TRUE(ran);
}

TEST(DataBaseWSetup, UnloadsTheMonitorThenShowsTheSetupDialog) {
    WindowRig rig;
    rig.host.monitorShown = true;
    // Opening the window has already written to the log, HideMainWindow among it, so the log is
    // cleared to leave only the setup's steps.
    rig.host.log.clear();
    QTest::mouseClick(rig.w->Control("CmdSetup"), Qt::LeftButton);
    EXPECT_EQ(rig.host.log, (std::vector<std::string>{"ToggleKarMonitor", "monitor checks off", "ShowDbSetup"}));
    rig.host.log.clear();
    rig.w->CmdSetup_Click();
    // The first click has put the monitor away, so the second logs no toggle. Toggling regardless
    // would bring the monitor back.
    EXPECT_EQ(rig.host.log, (std::vector<std::string>{"monitor checks off", "ShowDbSetup"}));
}

}  // namespace
}  // namespace zv::db::database_window_test
