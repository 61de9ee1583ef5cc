// The database window in the running program: the quick icon opens it over
// the hidden main window with the library in its grid, the performer's
// clicks select rows, closing brings the performance screen back with the
// second-start hand-off working again, and the program's exit unloads it.

#include "tests/e2e/harness.h"

#include "app/database_window_wiring.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/db_options_file.h"
#include "database/grid_model.h"
#include "database/song_db.h"
#include "database/ui/data_grid.h"
#include "database/ui/database_window.h"
#include "shell/command_registry.h"
#include "shell/ui/mainw.h"
#include "songlists/ui/song_list_manager.h"
#include "tests/support/songs_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

namespace zv::e2e {
namespace wdbw_window {

using Ids = std::vector<std::int64_t>;

HarnessOptions WithLibrary() {
    HarnessOptions o;
    o.prepareFolder = [](const std::string& folder) {
        std::vector<test::SongsFixtureRow> rows;
        // The IDs rise with gaps, so a row number cannot pass for an ID: row 5 is ID 21.
        for (std::int64_t id : {4, 7, 12, 14, 21, 40, 55, 60, 71, 90})
            rows.push_back(test::TitledSong(id, "Song " + std::to_string(id), id == 21 ? "KAR" : "MID", "Y"));
        test::MakeSongsFixture(folder, rows);
    };
    return o;
}

// Gives null while no database window is loaded, so the tests use it both to get the window and to
// prove that it is gone. Look it up again after each reopening.
db::DataBaseW* Window(Harness& h) { return LoadedDatabaseWindow(h.mainw()); }

std::string LabelText(db::DataBaseW* w, const char* name) {
    auto* l = qobject_cast<QLabel*>(w->Control(name));
    return l ? l->text().toStdString() : "<none>";
}

// The keyboard as the next test finds it: no modifier held (the program
// reads Ctrl at its start as the safe-mode request).
void ReleaseModifiers(Harness& h) {
    for (Qt::Key k : {Qt::Key_Control, Qt::Key_Alt, Qt::Key_Shift}) QTest::keyRelease(&h.mainw(), k, Qt::NoModifier);
}

// Rows count from 1 here, as in the grid's own calls, while the model counts from 0. The click
// goes to the viewport because visualRect gives viewport coordinates, so the row has to be in
// view.
void ClickRow(db::DataBaseW* w, int row, Qt::KeyboardModifiers mods = {}) {
    db::DataGrid& g = w->grid();
    QTest::mouseClick(g.viewport(), Qt::LeftButton, mods, g.visualRect(w->model().index(row - 1, 3)).center());
}

TEST(WdbwWindow, TheQuickIconOpensTheLibraryScreenInPlaceOfThePerformance) {
    Harness h(WithLibrary());
    ASSERT_EQ(Window(h), nullptr);
    // A value other than 0 is set first, so that the 0 expected after the opening shows that the
    // opening changed it.
    h.app().lists.CurrentSongList = 3;
    h.Click("quickIco(7)");
    db::DataBaseW* w = Window(h);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(h.mainw().isVisible());
    EXPECT_TRUE(h.app().db.window.Loaded);
    EXPECT_EQ(w->grid().RowIds(), (Ids{4, 7, 12, 14, 21, 40, 55, 60, 71, 90}));
    EXPECT_EQ(w->grid().TextMatrix(5, 3), "Song 21");
    EXPECT_EQ(LabelText(w, "LabeldbTOTAL"), "Total : 10");
    EXPECT_EQ(h.app().lists.CurrentSongList, 0);

    // The performer picks rows with Ctrl.
    QTest::keyPress(&w->grid(), Qt::Key_Control, Qt::ControlModifier);
    // The rows are clicked out of order on purpose: 3, 6 and 2 hold IDs 12, 40 and 7, and the
    // selection list keeps the order of the clicks, with a comma after each ID.
    for (int row : {3, 6, 2}) ClickRow(w, row, Qt::ControlModifier);
    QTest::keyRelease(&w->grid(), Qt::Key_Control, {});
    EXPECT_EQ(h.app().db.window.SelectionIdList(), "12,40,7,");
    EXPECT_EQ(LabelText(w, "LabelSelezionati"), "Selected Songs : 3");

    // The sort items of the pop-up act on the window's grid.
    db::DataGrid& g = w->grid();
    // The left click makes this cell current before the pop-up is opened on the same cell.
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(w->model().index(0, 1)).center());
    h.ChooseMenuItemFrom("PopOrdinaDec", g.viewport(), Qt::RightButton,
                         g.visualRect(w->model().index(0, 1)).center());
    // This is numeric order by ID; sorted as text, 7 would come right after 71.
    EXPECT_EQ(w->grid().RowIds(), (Ids{90, 71, 60, 55, 40, 21, 14, 12, 7, 4}));

    // Back to the performance through the close label: the options saved,
    // the main window shown.
    w->grid().SetColWidth(3, 2220);
    QTest::mouseClick(w->Control("LabelClose"), Qt::LeftButton);
    // The event loop has to run for the closing to finish. After it w is stale and is not used
    // until it is looked up again below.
    h.RunFor(50);
    EXPECT_EQ(Window(h), nullptr);
    EXPECT_TRUE(h.mainw().isVisible());
    EXPECT_EQ(h.app().db.view.DbColumnWidths[3], 2220);
    DbViewOptions saved;
    // Reading into a separate object checks what was stored, not the settings still held in
    // memory. The descending flag comes from the pop-up sort above.
    ReadDBOpzioni(h.app(), saved);
    EXPECT_EQ(saved.DbColumnWidths[3], 2220);
    EXPECT_TRUE(saved.DbSortDescending);
    EXPECT_FALSE(h.app().db.window.Loaded);

    // The next load starts afresh: empty selection, selection mode.
    h.Click("quickIco(7)");
    w = Window(h);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(h.app().db.window.SelectionIdList(), "");
    EXPECT_FALSE(w->EditMode());
    // The width outlives the reload, unlike the selection.
    EXPECT_EQ(w->grid().ColWidth(3), 2220);
    // The hooks are checked while the window is loaded, and each empty one is reported by name
    // without ending the test.
    for (const std::string& e : EmptyHooks(h.app())) ADD_FAILURE() << "hook not installed: " << e;
    ReleaseModifiers(h);
}

TEST(WdbwWindow, SecondStartsAreDroppedWhileTheWindowIsUpAndTakenAfter) {
    // Declared before the harness, so the song's folder is removed only after the program is gone.
    QTemporaryDir songs;
    const std::string song = CopyTestFile("midi/twinkle.kar", songs.path().toStdString());
    Harness h(WithLibrary());
    // The song current before the hand-off is noted, so the check below compares with it instead
    // of assuming that there is none.
    const std::string before = h.app().play.CurrentSong.File;
    h.Click("quickIco(7)");
    db::DataBaseW* w = Window(h);
    ASSERT_NE(w, nullptr);
    // True here means only that the hand-off was delivered; the song is still dropped while the
    // window is up.
    ASSERT_TRUE(h.HandOff({song}));
    // Nothing signals a dropped song, so the test waits a fixed time before it checks that nothing
    // changed.
    h.RunFor(500);
    EXPECT_EQ(h.app().play.CurrentSong.File, before);
    EXPECT_FALSE(h.mainw().isVisible());

    // Ctrl+Alt+P closes with no question; the hand-off reaches the player.
    QTest::keyClick(&w->grid(), Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    ReleaseModifiers(h);
    h.RunFor(50);
    EXPECT_TRUE(h.boxes().shown.empty());
    ASSERT_EQ(Window(h), nullptr);
    // The same song is sent again, so the closed window is what makes the difference.
    ASSERT_TRUE(h.HandOff({song}));
    EXPECT_TRUE(h.RunUntil([&] { return h.app().play.CurrentSong.File == song; }, 5000))
        << "the hand-off after closing did not open the song";
}

TEST(WdbwWindow, TheProgramsExitUnloadsTheWindowAndSavesItsWidths) {
    Harness h(WithLibrary());
    h.Click("quickIco(7)");
    db::DataBaseW* w = Window(h);
    ASSERT_NE(w, nullptr);
    w->grid().SetColWidth(5, 4455);
    // The exit is asked of the main window's shell while the database window is still open, so the
    // unloading and saving checked below come from the exit path and not from the close label.
    h.mainw().shell().CloseRequested();
    h.RunFor(20);
    // The harness still holds the program's state after the exit, so it can be read here.
    EXPECT_FALSE(h.app().db.window.Loaded);
    DbViewOptions saved;
    ReadDBOpzioni(h.app(), saved);
    EXPECT_EQ(saved.DbColumnWidths[5], 4455);
}

TEST(WdbwWindow, ItsListsButtonOpensTheSongListManagerBesideIt) {
    Harness h(WithLibrary());
    h.Click("quickIco(7)");
    db::DataBaseW* w = Window(h);
    ASSERT_NE(w, nullptr);
    auto* lists = qobject_cast<QPushButton*>(w->Control("CmdSongList"));
    ASSERT_NE(lists, nullptr);
    // Qt ignores a click on a disabled button, so this tells a disabled button apart from a
    // manager that fails to open.
    ASSERT_TRUE(lists->isEnabled());
    QTest::mouseClick(lists, Qt::LeftButton);
    SongListManager* manager = nullptr;
    // Each try scans the top-level widgets again and leaves the visible manager in the pointer for
    // the checks that follow.
    ASSERT_TRUE(h.RunUntil(
        [&] {
            for (QWidget* t : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<SongListManager*>(t); m && m->isVisible()) manager = m;
            return manager != nullptr;
        },
        2000))
        << "no song-list manager";
    EXPECT_FALSE(manager->isModal()) << "the library screen stays usable beside it";
    EXPECT_TRUE(w->isVisible());
    manager->close();
    ReleaseModifiers(h);
}

TEST(WdbwWindow, EveryButtonShowsACaptionOrAPicture) {
    Harness h(WithLibrary());
    h.Click("quickIco(7)");
    db::DataBaseW* w = Window(h);
    ASSERT_NE(w, nullptr);
    int buttons = 0;
    for (QPushButton* b : w->findChildren<QPushButton*>()) {
        // A button inside a hidden frame counts as not visible too, so only what the performer
        // sees at the opening is checked.
        if (!b->isVisible()) continue;
        ++buttons;
        // EXPECT lets the loop go on, so one run names every blank button.
        EXPECT_TRUE(!b->text().isEmpty() || !b->icon().isNull()) << b->objectName().toStdString() << " is blank";
    }
    // Without a minimum the test would pass if the search found no visible buttons at all.
    EXPECT_GT(buttons, 10);
    ReleaseModifiers(h);
}

}  // namespace wdbw_window
}  // namespace zv::e2e
