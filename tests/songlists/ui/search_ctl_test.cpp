// The search panel widget: its buttons by list, its counters, the check
// box's mouse-only action, the focus flag and the 100 ms upkeep.

#include "songlists/ui/search_ctl.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/ui/dbsetupw.h"
#include "shell/shell_state.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"
#include "tests/support/fake_services.h"
#include "tests/support/fake_time.h"
#include "tests/support/recording_song_list_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test::searchctl {
namespace {

// Test rig for the search panel. The panel is declared last and so destroyed first, while app and
// the flags its callbacks capture still exist.
struct PanelRig {
    App app;
    FakeMonotonicClock clock;
    std::shared_ptr<ManualTimerService> timers = std::make_shared<ManualTimerService>(clock);
    std::shared_ptr<RecordingSongListWindow> window = std::make_shared<RecordingSongListWindow>();
    bool frameShown = true;
    int hides = 0;
    std::unique_ptr<SearchCtl> panel;
    PanelRig() {
        // Language texts, timers, window and grid are all in place before the panel is built on
        // the app.
        LoadLanguageStrings(app, "EN");
        app.core.services.timers = timers;
        app.lists.window = window;
        RecreateSongGrid(app.lists, 10, 5);
        panel = std::make_unique<SearchCtl>(app);
        // Stands in for the visibility of the surrounding frame, so a test can switch it through
        // frameShown.
        panel->frameListVisible = [this] { return frameShown; };
        // Hides the panel for real and counts the request, which lets a test tell a requested hide
        // from no request at all.
        panel->hidePanel = [this] {
            ++hides;
            panel->hide();
        };
    }
    // Replaces the grid with n songs that all carry a file name. The panel's counter is expected
    // to show this n, but only once it reads the grid again.
    void Songs(int n) {
        app.lists.SongGrid.assign(static_cast<size_t>(n), SongEntry{});
        for (auto& e : app.lists.SongGrid) e.File = "/m/song.mid";
    }
};

TEST(SearchCtlPanel, ButtonsFollowTheList) {
    PanelRig r;
    struct Case {
        int list;
        bool databaseButtons;
    } cases[] = {{5, true}, {10, true}, {43, true}, {41, false}, {42, false}, {44, false}};
    for (const Case& c : cases) {
        r.panel->SongList(c.list);
        EXPECT_EQ(r.panel->vbkInt->isEnabled(), c.databaseButtons) << c.list;
        EXPECT_EQ(r.panel->vbkAuth->isEnabled(), c.databaseButtons) << c.list;
        EXPECT_EQ(r.panel->vbkNofilt->isEnabled(), c.databaseButtons) << c.list;
        // These three stay enabled for every list in the table.
        EXPECT_TRUE(r.panel->VbkTitle->isEnabled() && r.panel->vbkID->isEnabled() && r.panel->vbkTempo->isEnabled());
        EXPECT_EQ(r.panel->labelStitle->text().toStdString(), "Search in F" + std::to_string(c.list));
    }
}

TEST(SearchCtlPanel, TheSameListChangesOnlyTheCaptionAndButtons) {
    PanelRig r;
    r.Songs(250);
    r.panel->SongList(5);
    EXPECT_EQ(r.panel->LabelTot->text().toStdString(), "250 / 250");
    r.panel->NO_RESULT();
    // The grid shrinks from 250 to 12 while the list number stays the same, so a recount would
    // show in the label.
    r.Songs(12);
    // Asking for list 5 again must leave both the old 250 and the no-result label alone.
    r.panel->SongList(5);
    EXPECT_EQ(r.panel->LabelTot->text().toStdString(), "250 / 250");
    EXPECT_TRUE(r.panel->state().NoMatchShown);
    // A different number triggers the recount and clears the no-result state.
    r.panel->SongList(6);
    EXPECT_EQ(r.panel->LabelTot->text().toStdString(), "12 / 12");
    EXPECT_FALSE(r.panel->state().NoMatchShown);
    // Any change of the text hides the no-result label.
    r.panel->NO_RESULT();
    r.panel->Text1->setText("x");
    EXPECT_FALSE(r.panel->state().NoMatchShown);
}

TEST(SearchCtlPanel, TheWholeDatabaseBoxActsOnAMouseReleaseOnly) {
    PanelRig r;
    r.panel->show();
    // Starts on an ordinary list, so a jump to the whole database is visible in this field.
    r.app.lists.CurrentSongList = 5;
    // The keyboard checks the box and nothing opens.
    r.panel->CheckAllDB->setFocus();
    // Space toggles a focused check box, so its state changes without a mouse release.
    QTest::keyClick(r.panel->CheckAllDB, Qt::Key_Space);
    EXPECT_TRUE(r.panel->CheckAllDB->isChecked());
    EXPECT_EQ(r.app.lists.CurrentSongList, 5);
    // Unchecks the box first, so that the mouse click below checks it again instead of clearing
    // it.
    r.panel->CheckAllDB->setChecked(false);
    QTest::mouseClick(r.panel->CheckAllDB, Qt::LeftButton);
    EXPECT_TRUE(r.panel->CheckAllDB->isChecked());
    EXPECT_EQ(r.app.lists.CurrentSongList, kWholeDatabase);
}

TEST(SearchCtlPanel, TheTextBoxFocusIsTheActiveFlag) {
    PanelRig r;
    r.panel->show();
    // Qt gives a widget the keyboard focus only inside the active window, so the panel is
    // activated before the text box asks for it.
    QApplication::setActiveWindow(r.panel.get());
    r.panel->Text1->setFocus();
    QApplication::processEvents();
    // Some platforms never grant the focus, and the flags could not be judged there.
    if (!r.panel->Text1->hasFocus()) GTEST_SKIP() << "no focus on this platform";
    EXPECT_TRUE(r.panel->Active());
    EXPECT_TRUE(r.app.shell.view.SearchActive);
    r.panel->vbkID->setFocusPolicy(Qt::StrongFocus);
    // Moving the focus to another widget of the same panel is enough to clear both flags; the
    // window need not be left.
    r.panel->vbkID->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(r.panel->Active());
    EXPECT_FALSE(r.app.shell.view.SearchActive);
}

TEST(SearchCtlPanel, TheUpkeepHidesThePanelWithTheFrameAndNamesTheList) {
    PanelRig r;
    r.panel->show();
    r.app.lists.GridListNo = 5;
    // One 100 ms tick is enough to build the caption from GridListNo. The frame is still shown, so
    // no hide is requested.
    r.timers->Advance(100);
    EXPECT_EQ(r.panel->LabelWhereSong->text().toStdString(), "[F 5]");
    EXPECT_EQ(r.hides, 0);
    r.frameShown = false;
    // The next tick notices that the frame is gone and asks for the hide through hidePanel, once.
    r.timers->Advance(100);
    EXPECT_EQ(r.hides, 1);
    EXPECT_FALSE(r.panel->isVisible());
}

}  // namespace
}  // namespace zv::test::searchctl
