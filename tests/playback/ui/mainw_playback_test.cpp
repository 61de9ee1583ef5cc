// The running order's side of the real main window (offscreen): the next
// song's label, the program's wait window and the quick list in the grid.

#include "core/app.h"
#include "core/core_state.h"
#include "core/ui/wait_window.h"
#include "playback/open_drop.h"
#include "playback/playback_state.h"
#include "playback/running_order.h"
#include "playback/ui/mainw_playback.h"
#include "shell/ui/mainw.h"
#include "shell/ui/song_grid.h"
#include "tests/shell/ui/mainw_fakes.h"
#include "tests/support/fake_services.h"

#include "shell/ui/song_grid.h"
#include "songlists/ui/song_grid_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTableWidget>

#include <memory>
#include <string>

namespace zv::mainw_playback_test {

struct Rig {
    App app;
    test::MainwFakes fakes;
    std::unique_ptr<shell::Mainw> w;
    std::shared_ptr<test::RecordingStatus> status = std::make_shared<test::RecordingStatus>();

    Rig() {
        w = fakes.MakeMainw(app);
        w->resize(1024, 600);
        w->show();
        // The grid's bounds as the window's load sets them.
        app.core.derived.GridRowsPerColumn = 5;
        app.core.derived.GridColumnCount = 24002;
        w->RecreateSongGrid();
        InstallSongListWindow(app, *w);
        InstallMainwPlayback(app, *w);
        app.core.services.status = status;
    }
    std::string Caption(const char* name) { return w->shell().controls().at(name).caption; }
};

TEST(MainwPlayback, TheNextSongLabelReadsStopWhileNothingFollows) {
    Rig r;
    // Drawn at once, before any song.
    EXPECT_EQ(r.Caption("labelTitleNext"), "STOP");
    r.app.play.ExplorerSong = SongEntry{"Volare", "/m/volare.kar", "KAR", 0};
    PrenotaSong(r.app, true);
    EXPECT_EQ(r.Caption("labelTitleNext"), "Volare");
    StandAlone(r.app);
    EXPECT_EQ(r.Caption("labelTitleNext"), "STOP");
}

TEST(MainwPlayback, TheRenderReachesTheProgramsWaitWindow) {
    Rig r;
    IPlaybackWindow& win = *r.app.play.window;
    win.ShowWaitWindow("Render", "..initialize Export..", false);
    WaitingW* wait = FindWaitingW();
    ASSERT_NE(wait, nullptr);
    EXPECT_TRUE(wait->isVisible());
    EXPECT_EQ(wait->TITLE->text().toStdString(), "Render");
    win.SetWaitSubtitle("Rendering 56 %");
    EXPECT_EQ(wait->SUBTITLE->text().toStdString(), "Rendering 56 %");
    win.ShowWaitWindow("", "", true);
    EXPECT_EQ(FindWaitingW(), nullptr);
    // A subtitle with no wait window shown opens none.
    win.SetWaitSubtitle("late");
    EXPECT_EQ(FindWaitingW(), nullptr);
}

TEST(MainwPlayback, DroppedFilesFillTheQuickListShownInTheGrid) {
    Rig r;
    DropFiles(r.app, {"/d/one.mp3", "/d/two.kar", "/d/skip.cdg"});
    EXPECT_EQ(r.status->messages.back(), "2 Files inserted in F10");
    EXPECT_EQ(r.app.play.window->CurrentSongList(), 10);
    // The grid's shape follows the window's layout: the second title is in
    // the next row, or at the top of the next column.
    const shell::SongGridWidget& grid = r.w->grid();
    const bool oneRow = r.app.lists.RowsPerColumn < 2;
    const int row2 = oneRow ? 0 : 1, col2 = oneRow ? 1 : 0;
    EXPECT_EQ(grid.CellText(0, 0).toStdString(), "one");
    EXPECT_EQ(grid.CellText(col2, row2).toStdString(), "two");
    // The running order reads them back as entries.
    const SongEntry second = r.app.play.window->GridEntry(col2, row2);
    EXPECT_EQ(second.File, "/d/two.kar");
    EXPECT_EQ(second.Type, "kar");  // a path's type keeps its case
}

}  // namespace zv::mainw_playback_test
