// The karaoke monitor window: toggle and close, focus, full screen, the
// layout pass, the 200 ms mirror tick and the YouTube copy.

#include "karaoke/ui/kar_monitor.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_display_view.h"
#include "karaoke/main_layout.h"
#include "karaoke/ui/chord_bar.h"
#include "media/media_state.h"
#include "media/ui/video_view.h"
#include "media/video/video_state.h"
#include "song/song_model.h"
#include "tests/support/fake_time.h"
#include "tests/support/null_main_display_view.h"
#include "tests/support/recording_monitor_host.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

#include <memory>

namespace zv::kar_monitor_test {

using FakeHost = test::RecordingMonitorHost;

// Runs the monitor window with a recording host standing in for the main window. State goes in
// through app and host. The monitor turns it into geometry in Form_Resize and into content in
// RSTimer1_Tick, and tests read the result from elements looked up by name or from the shared
// fields in app. Options that the constructor uses, such as the chord bar's sizes, must be set
// before Make(), while layout options may change later if Size() is called again.
class KarMonitorTest : public ::testing::Test {
protected:
    KarMonitorTest() {
        // Set ahead of any Make(), so that the monitor's timers run on the manual service.
        app.core.services.timers = timers;
    }
    KarMonitor& Make() {
        monitor = std::make_unique<KarMonitor>(app, host);
        return *monitor;
    }
    // Inner size W x H, laid out.
    void Size(int w, int h) {
        monitor->resize(w, h);
        // Called by hand because Qt holds back the resize event of a widget that is not shown.
        monitor->Form_Resize();
    }
    int Top(const char* name) { return monitor->element(name)->y(); }

    App app;
    test::FakeMonotonicClock clock;
    std::shared_ptr<test::ManualTimerService> timers = std::make_shared<test::ManualTimerService>(clock);
    FakeHost host;
    // Declared last and so destroyed first, while app and host are still alive for its destructor.
    std::unique_ptr<KarMonitor> monitor;
};

TEST_F(KarMonitorTest, ToggleShowsAndHidesTheSameTopmostWindowThatNeverTakesTheKeyboard) {
    KarMonitor& m = Make();
    EXPECT_EQ(m.windowTitle(), "Karaoke Monitor");
    EXPECT_TRUE(m.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(m.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    for (const char* e : {"ImageLogo", "Logo2", "ImageCDG", "LeggioRTF", "PictureVideo", "ChordFlex", "labelTitleNext"})
        EXPECT_EQ(m.element(e)->focusPolicy(), Qt::NoFocus) << e;

    ToggleKarMonitor(m, host);
    EXPECT_TRUE(m.isVisible());
    EXPECT_FALSE(app.kar.monitor.KarMonVisible);  // until the mirror tick
    timers->Advance(200);
    EXPECT_TRUE(app.kar.monitor.KarMonVisible);

    ToggleKarMonitor(m, host);
    EXPECT_FALSE(m.isVisible());
    // Hiding clears the flag at once, whereas showing leaves it to the next tick.
    EXPECT_FALSE(app.kar.monitor.KarMonVisible);
    EXPECT_EQ(host.checks.back(), false);
    ToggleKarMonitor(m, host);
    EXPECT_TRUE(m.isVisible());
    EXPECT_EQ(host.checks.back(), true);
    EXPECT_EQ(app.kar.monitor.view, &m);
}

// Reports the small background logo as visible on the main window and leaves the remaining answers
// to the null view.
class BackgroundView : public test::NullMainDisplayView {
public:
    bool Logo2Visible() const override { return true; }
};

TEST_F(KarMonitorTest, ReopeningLoadsTheBackgroundAgainAndMarksTheRows) {
    BackgroundView main;
    app.kar.tick.view = &main;
    KarMonitor& m = Make();
    m.show();
    timers->Advance(200);
    ASSERT_TRUE(app.kar.monitor.KarMonVisible);
    m.hide();
    // One tick passes while the window is hidden, so the monitor has seen itself closed before it
    // is shown again.
    m.RSTimer1_Tick();
    // Both marks are cleared first, so that only the show() below can have set them.
    SetKarRowDirty(app.song.lyric, 0, false);
    app.song.lyric.RowDirtyLatchMonitor = false;
    m.show();
    EXPECT_TRUE(app.song.lyric.KarRowDirty[0]);
    EXPECT_TRUE(app.song.lyric.RowDirtyLatchMonitor);
    // The view is a local of this test but app lives on in the fixture, so the pointer must not
    // outlast it.
    app.kar.tick.view = nullptr;
}

TEST_F(KarMonitorTest, CloseBoxOnlyHidesWhileTheMainWindowIsVisible) {
    KarMonitor& m = Make();
    m.show();
    // close() returns whether the close event was accepted. It gives false here although the
    // window disappears, and true once the host reports the main window as not visible.
    EXPECT_FALSE(m.close());  // refused: hidden instead
    EXPECT_FALSE(m.isVisible());
    m.show();
    host.mainVisible = false;
    EXPECT_TRUE(m.close());
}

TEST_F(KarMonitorTest, FocusGoesBackToTheMainWindow) {
    KarMonitor& m = Make();
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&m, &in);
    // Qt does not pass focus events up to the parent, so the window and each of these inner
    // widgets must hand the focus back themselves. One call per target makes three.
    QApplication::sendEvent(m.element("LeggioRTF"), &in);
    QApplication::sendEvent(m.element("PictureVideo"), &in);
    EXPECT_EQ(host.focusCalls, 3);
}

TEST_F(KarMonitorTest, DoubleClickTogglesFramelessMaximisedAndBack) {
    KarMonitor& m = Make();
    m.show();
    m.ToggleMonitorFullScreen();
    EXPECT_TRUE(m.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(m.isVisible());
    // The toggle replaces window flags, and staying on top has to survive that.
    EXPECT_TRUE(m.windowFlags() & Qt::WindowStaysOnTopHint);
    m.ToggleMonitorFullScreen();
    EXPECT_FALSE(m.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(m.isVisible());
    EXPECT_FALSE(m.isMaximized());
}

TEST_F(KarMonitorTest, LyricFontFollowsTheInnerWidth) {
    app.core.opt.KarMonBaseFontSize = 40;
    Make();
    struct Case {
        // With a base size of 40, a width of 1280 gives 42 pt and 800 gives 27 pt. The height
        // stays at 600, so the width alone causes the change, and the drawing surface must receive
        // the same size as the shared field.
        int width, pt;
    } cases[] = {{1280, 42}, {800, 27}};
    for (const Case& c : cases) {
        Size(c.width, 600);
        EXPECT_EQ(app.kar.monitor.KarMonFontSize, c.pt) << c.width;
        EXPECT_EQ(app.kar.monitor.KarMonWidth, c.width);
        EXPECT_DOUBLE_EQ(app.kar.MonitorSurface->Font().pointSize, c.pt);
    }
}

TEST_F(KarMonitorTest, SmallLogoNeedsFourHundredPixels) {
    Make();
    auto* logo2 = monitor->element("Logo2");
    logo2->show();
    Size(800, 400);
    EXPECT_TRUE(app.kar.monitor.KarMonLogoAllowed);
    // isHidden() reads the logo's own flag. isVisible() would be false for every child here,
    // because the monitor itself is not shown.
    EXPECT_FALSE(logo2->isHidden());
    // The limit is inclusive: 400 px still allows the logo, and one pixel less hides a logo that
    // was already showing.
    Size(800, 399);
    EXPECT_FALSE(app.kar.monitor.KarMonLogoAllowed);
    EXPECT_TRUE(logo2->isHidden());
}

TEST_F(KarMonitorTest, MissingBannerIsHiddenButTheContentStartsBelowItsStrip) {
    // The 100 px strip is reserved because a path is set, not because a picture loads, so the
    // content gets 600 - 100 = 500 px. With the path cleared, the next layout moves it back to the
    // top.
    app.core.opt.BannerPicturePath = "/nowhere/banner.png";
    Make();
    Size(900, 600);
    EXPECT_TRUE(monitor->element("FrameBanner")->isHidden());
    EXPECT_EQ(Top("ImageCDG"), 100);
    EXPECT_EQ(monitor->element("ImageCDG")->height(), 500);
    EXPECT_EQ(Top("LeggioRTF"), 100);
    app.core.opt.BannerPicturePath.clear();
    Size(900, 600);
    EXPECT_EQ(Top("ImageCDG"), 0);
}

TEST_F(KarMonitorTest, ChordBarSizesFromItsOption) {
    app.core.opt.Chrdbarsize = 20;
    app.core.opt.ChordBarCells = 4;
    app.core.opt.ScrollChordBar = true;
    Make();
    ChordBar& bar = monitor->chordFlex();
    EXPECT_EQ(bar.height(), 34);
    EXPECT_EQ(bar.columnCount(), 4);
    // The point sizes become pixels at 96 per inch: 18 * 96 / 72 = 24, and 22 * 96 / 72 = 29.3,
    // kept as 29.
    EXPECT_EQ(bar.font().pixelSize(), 24);                 // 18 pt
    EXPECT_EQ(bar.item(0, 1)->font().pixelSize(), 29);     // 22 pt, the emphasised cell
    EXPECT_EQ(bar.item(0, 2)->font().pixelSize(), 24);
}

TEST_F(KarMonitorTest, BottomBarsStackOnTheEdgeTheMelodyBarOrTheStaff) {
    app.kar.monitor.SubtitleBarHeight = 30;
    Make();
    // Heights are read from the widgets, so the sums below do not depend on font metrics. This
    // relies on the layout pass leaving these heights unchanged.
    const int chordH = monitor->chordFlex().height();
    const int labelH = monitor->labelTitleNext().height();
    const int barH = monitor->element("MelodyBarPICALL")->height();

    app.core.opt.MelodyBarMON = 0;
    Size(1000, 700);
    // The stack is built upwards from the bottom edge: 30 px for the subtitle bar, then the chord
    // bar, then the next title.
    EXPECT_EQ(Top("ChordFlex"), 700 - chordH - 30);
    EXPECT_EQ(Top("labelTitleNext"), 700 - chordH - labelH - 30);

    app.core.opt.MelodyBarMON = 1;
    app.core.opt.PosMelodybar = 0;
    Size(1000, 700);
    // At position 0 the melody bar slips in directly above the subtitle strip and pushes the chord
    // bar and the title up by its own height.
    EXPECT_EQ(Top("MelodyBarPICALL"), 700 - barH - 30);
    EXPECT_EQ(Top("ChordFlex"), 700 - barH - chordH - 30);
    EXPECT_EQ(Top("labelTitleNext"), 700 - barH - chordH - labelH - 30);

    app.core.opt.PosMelodybar = 1;
    Size(1000, 700);
    // At position 1 the bar moves to the top edge, so the chord bar drops back to where it stood
    // without one.
    EXPECT_EQ(Top("MelodyBarPICALL"), 0);
    EXPECT_EQ(Top("ChordFlex"), 700 - chordH - 30);
}

TEST_F(KarMonitorTest, RightAlignedTitleAndLogoAndTheTickerOnTheBottomEdge) {
    Make();
    Size(1000, 700);
    QWidget* title = monitor->element("labelTitleNext");
    QWidget* logo2 = monitor->element("Logo2");
    // x() + width() is the first column past the widget, so 1000 means flush with the edge, with
    // neither gap nor overhang.
    EXPECT_EQ(title->x() + title->width(), 1000);
    EXPECT_EQ(logo2->x() + logo2->width(), 1000);
    QWidget* strip = monitor->element("PictureScrollTxt");
    EXPECT_EQ(strip->width(), 1000);
    EXPECT_EQ(strip->y() + strip->height(), 700);
    EXPECT_EQ(monitor->element("ImageClose")->x(), 1000 - 14);
}

TEST_F(KarMonitorTest, ZeroSizeLaysOutSafely) {
    Make();
    Size(0, 0);
    // The content height must stop at zero and not go negative when there is no room.
    EXPECT_EQ(monitor->element("ImageCDG")->height(), 0);
    EXPECT_FALSE(app.kar.monitor.KarMonLogoAllowed);
}

TEST_F(KarMonitorTest, MirrorTickCopiesTheNextTitle) {
    Make();
    monitor->show();
    QLabel& title = monitor->labelTitleNext();
    host.nextTitle = "Volare";
    monitor->RSTimer1_Tick();
    EXPECT_FALSE(title.isHidden());
    EXPECT_EQ(title.text(), "Volare");
    EXPECT_EQ(title.palette().color(QPalette::Window), QColor(1, 2, 3));
    // This title counts as having no next song, so the label is hidden just as when the option is
    // off.
    host.nextTitle = "STOP";
    monitor->RSTimer1_Tick();
    EXPECT_TRUE(title.isHidden());
    host.nextTitle = "Volare";
    app.core.opt.ShowNextSongOnMonitor = false;
    monitor->RSTimer1_Tick();
    EXPECT_TRUE(title.isHidden());
}

TEST_F(KarMonitorTest, MirrorTickWritesOnlyChangedChordCells) {
    app.core.opt.ChordBarCells = 4;
    app.core.opt.ScrollChordBar = false;
    Make();
    ChordBar& bar = monitor->chordFlex();
    bar.show();
    app.kar.display.ChordBarCellTexts = {"C", "G", "Am", "F"};
    app.kar.display.ChordCursor = 6;
    monitor->RSTimer1_Tick();
    // The first tick fills all four cells and the second writes only the changed one, bringing the
    // total to 5. Cursor 6 wraps over four cells to column 2.
    EXPECT_EQ(bar.CellWrites(), 4);
    EXPECT_EQ(bar.SelectedColumn(), 2);
    app.kar.display.ChordBarCellTexts[2] = "Em";
    monitor->RSTimer1_Tick();
    EXPECT_EQ(bar.CellWrites(), 5);
    EXPECT_EQ(bar.CellText(2), "Em");

    // Out-of-range cell counts skip the chord step.
    app.core.opt.ChordBarCells = 0;
    // The text is changed so that a write would show up in the count if the step were not skipped.
    app.kar.display.ChordBarCellTexts[0] = "D";
    monitor->RSTimer1_Tick();
    EXPECT_EQ(bar.CellWrites(), 5);
}

TEST_F(KarMonitorTest, YoutubeCopyStretchesOverTheWholeMonitorOnlyWhileShown) {
    QImage pattern(64, 36, QImage::Format_RGB32);
    pattern.fill(QColor(0, 200, 0));
    host.youtube = pattern;
    host.youtubeShown = true;
    app.media.SongKind = 5;
    Make();
    Size(320, 180);

    timers->Advance(40);  // hidden: nothing copied
    EXPECT_TRUE(monitor->youtubeCopy().isNull());

    monitor->show();
    // Both advances together make 80 ms, short of the 200 ms mirror tick, so the copy cannot have
    // come from that one.
    timers->Advance(40);
    ASSERT_FALSE(monitor->youtubeCopy().isNull());
    const QImage shot = monitor->grab().toImage();
    // The pattern grows fivefold both ways, from 64 x 36 to 320 x 180. Points one pixel inside
    // each corner would miss its colour if any edge were left uncovered.
    for (QPoint p : {QPoint(1, 1), QPoint(318, 1), QPoint(1, 178), QPoint(318, 178)})
        EXPECT_EQ(shot.pixelColor(p), QColor(0, 200, 0)) << p.x() << "," << p.y();
}

TEST_F(KarMonitorTest, ActsAsTheVideoSongsMonitorSide) {
    KarMonitor& m = Make();
    EXPECT_EQ(app.video.PictureVideo, &m.pictureVideo());
    EXPECT_EQ(app.video.monitorSide, &m);
    m.ShowPictureVideo();
    EXPECT_FALSE(m.element("PictureVideo")->isHidden());
    m.SetLyricStripVisible(true);
    EXPECT_FALSE(m.element("PictureLogVid")->isHidden());
    // The constructor registered the monitor in app, so its destructor has to take the pointers
    // back before anything draws through them.
    monitor.reset();
    EXPECT_EQ(app.video.PictureVideo, nullptr);
    EXPECT_EQ(app.kar.MonitorSurface, nullptr);
}

}  // namespace zv::kar_monitor_test
