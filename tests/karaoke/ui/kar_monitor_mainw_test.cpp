// The display tick and the karaoke monitor installed on the real main window.

#include "core/app.h"
#include "karaoke/display_tick.h"
#include "karaoke/main_layout.h"
#include "karaoke/ui/display_tick_ui.h"
#include "karaoke/ui/chord_bar.h"
#include "karaoke/ui/kar_monitor.h"
#include "shell/ui/mainw.h"
#include "tests/shell/ui/mainw_fakes.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "media/media_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "media/song_kind.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTableWidget>
#include <gtest/gtest.h>

#include <memory>

namespace zv::kar_monitor_mainw_test {

// Builds the main window on fakes and checks that the layout pass and the display tick reach its
// real widgets. Tests set song and option state in app, trigger a layout or a tick, and then
// compare the shared display state, the window's controls table and the Qt widgets. The app
// outlives the window, so the pointers it holds to the window and the monitor must be null once
// the window is destroyed.
struct Rig {
    App app;
    test::MainwFakes fakes;
    // Declared last and so destroyed first, while the app and the fakes it was made from still
    // exist.
    std::unique_ptr<shell::Mainw> w;
    Rig() {
        w = fakes.MakeMainw(app);
        InstallKaraokeEngine(app);
        InstallDisplayTick(*w, app);
    }
};

TEST(KarMonitorOnMainw, LyricRowsAreLaidOutInTheWindowAndFollowItsSize) {
    Rig r;
    ASSERT_NE(r.app.kar.display.Host, nullptr);
    struct Size {
        int width, height;
    } sizes[] = {{1024, 600}, {1280, 720}};
    for (const auto& z : sizes) {
        r.w->resize(z.width, z.height);
        ApplyCustomLyricFont(r.app);
        const auto& rows = r.app.kar.display.LyricRowRect;
        for (int i = 1; i <= 4; ++i) {
            EXPECT_GT(rows[i].top, 0) << z.height << " row " << i;
            EXPECT_LT(rows[i].bottom, z.height) << z.height << " row " << i;
            EXPECT_EQ(rows[i].right, z.width) << z.height << " row " << i;
        }
        // The row rectangles are used from index 1 but the text positions from 0, so position 0
        // belongs to row 1.
        EXPECT_EQ(r.app.kar.display.LyricTextPos[0].Top, rows[1].top);
    }
    r.w.reset();
    EXPECT_EQ(r.app.kar.display.Host, nullptr);
}

TEST(KarMonitorOnMainw, TickWritesTheMainWindowsControlsAndTheirTable) {
    Rig r;
    r.app.media.SongKind = kKindMidi;
    r.app.song.EvCount = 10;
    // The last event's time serves as the song's length. Position 94850 of 189700 ms is half,
    // hence slider value 50, and 94.85 s is 1 min 34.85 s, which the label rounds up to 1:35.
    r.app.song.EvTime[10] = 189700;
    PlaybackSnapshot::Values v;
    v.SongPos = 94850;
    r.app.seq.snapshot.publish(v);
    r.fakes.timers->Advance(100);  // TimerLed runs at its design interval
    auto* time = qobject_cast<QLabel*>(r.w->control("labelTime"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text(), "1:35");
    // The tick has to write the table as well as the widget. With the label alone updated, the
    // next PushControls would put the old caption back.
    EXPECT_EQ(r.w->shell().controls().at("labelTime").caption, "1:35");
    EXPECT_EQ(r.w->shell().controls().at("SliderTime").value, 50);
    auto* slider = qobject_cast<QSlider*>(r.w->control("SliderTime"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 50);

    r.w->PushControls();  // a later push of the table keeps what the tick wrote
    EXPECT_EQ(time->text(), "1:35");
}

TEST(KarMonitorOnMainw, MenuToggleMakesOneMonitorAndShowsAndHidesIt) {
    Rig r;
    r.w->show();
    ToggleKarMonitor(*r.w, r.app);
    KarMonitor* m = r.w->findChild<KarMonitor*>("KarMonitor");
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isVisible());
    EXPECT_TRUE(m->isWindow());
    ToggleKarMonitor(*r.w, r.app);
    EXPECT_FALSE(m->isVisible());
    ToggleKarMonitor(*r.w, r.app);
    EXPECT_EQ(r.w->findChild<KarMonitor*>("KarMonitor"), m);
    EXPECT_NE(r.app.kar.MonitorSurface, nullptr);
    // The monitor was found among the window's children, so it is destroyed with it, and both its
    // surface and the tick's view have to be cleared.
    r.w.reset();
    EXPECT_EQ(r.app.kar.MonitorSurface, nullptr);
    EXPECT_EQ(r.app.kar.tick.view, nullptr);
}

TEST(KarMonitorOnMainw, TickAndRenderersNeverRunTheEventLoop) {
    Rig r;
    ToggleKarMonitor(*r.w, r.app);
    r.app.media.SongKind = kKindMidi;
    r.app.seq.peers.CdgPresent = true;  // the real decoder, with nothing open
    r.app.kar.monitor.KarMonVisible = true;
    bool ran = false;
    // A zero timer fires as soon as events are processed, so the flag would turn true if either
    // tick below pumped the event loop.
    QTimer::singleShot(0, [&ran] { ran = true; });
    DisplayTick(r.app);
    r.app.seq.peers.CdgPresent = false;
    r.app.song.lyric.KarLines[0] = "Twinkle";
    DisplayTick(r.app);
    EXPECT_FALSE(ran);
    // Shows that the timer really was pending, without which the check above would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran);
}

// The lyric host places the panels under the rows and fills the window's
// chord grid ChordFlex from the chord bar's cells.
TEST(KarMonitorOnMainw, LayoutPlacesTheSideControlsAndFillsTheChordGrid) {
    Rig r;
    r.w->resize(1024, 600);
    r.w->show();
    r.app.core.opt.ChordBarCells = 4;
    Controls& c = r.w->shell().controls();
    c.at("FrameMixer").visible = true;
    // Pushed before the layout runs, so that the table and the widgets agree on FrameMixer being
    // visible.
    r.w->PushControls();
    LayoutMainPanels(r.app);
    for (const char* name : {"ZavoraDigitalPiano", "SamplePlayer1", "ChordFlex"}) {
        EXPECT_EQ(c.at(name).left, 251) << name;
        EXPECT_EQ(r.w->control(name)->x(), 251) << name;
    }
    auto* grid = qobject_cast<QTableWidget*>(r.w->control("ChordFlex"));
    ASSERT_NE(grid, nullptr);
    // The four columns share what lies right of x 251. For an outer width of 1024 that is 773 / 4
    // = 193.25 each, and column widths are whole pixels, hence the tolerance of 1.
    const int outer = r.w->frameGeometry().width();
    for (int col = 0; col < 4; ++col)
        EXPECT_NEAR(grid->columnWidth(col), (outer - 251) / 4.0, 1.0) << col;

    r.app.song.ChordsLoaded = 1;
    r.app.core.opt.ScrollChordBar = false;
    r.app.kar.display.ChordBarCellTexts = {"C", "G", "Am", "F"};
    // The cursor runs past the four cells and wraps: 6 mod 4 selects column 2.
    r.app.kar.display.ChordCursor = 6;
    RefreshChordGrid(r.app);
    for (int col = 0; col < 4; ++col)
        EXPECT_EQ(grid->item(0, col)->text().toStdString(), r.app.kar.display.ChordBarCellTexts[col]) << col;
    EXPECT_EQ(grid->currentColumn(), 2);
}

TEST(KarMonitorOnMainw, TheMonitorsChordBarVisibilityIsRead) {
    Rig r;
    EXPECT_FALSE(KarMonitorChordBarVisible(*r.w));  // no monitor yet
    KarMonitor& m = InstallKarMonitor(*r.w, r.app);
    m.chordFlex().hide();
    EXPECT_FALSE(KarMonitorChordBarVisible(*r.w));
    // The test shows and hides the bar alone and never the monitor itself, so the answer has to
    // follow the bar's own state.
    m.chordFlex().show();
    EXPECT_TRUE(KarMonitorChordBarVisible(*r.w));
}

}  // namespace zv::kar_monitor_mainw_test
