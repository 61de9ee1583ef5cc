// The clone monitor over a test main window (1024 x 600, grey, with four
// coloured 10 x 10 corner squares): its frame timer, the stretched copy,
// full screen, focus and closing.

#include "karaoke/ui/clone_monitor.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "tests/support/fake_time.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>
#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace zv::clone_monitor_test {

// The clone is fed by a plain painted widget and a fake host, and its timers run on a manual
// service, so time moves only when a test advances it. Tests drive it either through that service,
// which lets the interval logic run too, or by calling FrameTimer_Tick directly to take a frame at
// once. Results are read from frame(), which is the copy itself, or from Shot(), which is the
// widget as painted at its own size.
class CornerWindow : public QWidget {
public:
    CornerWindow() {
        setAttribute(Qt::WA_DontShowOnScreen);
        resize(1024, 600);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        p.fillRect(0, 0, 10, 10, Qt::red);
        p.fillRect(width() - 10, 0, 10, 10, Qt::green);
        p.fillRect(0, height() - 10, 10, 10, Qt::blue);
        p.fillRect(width() - 10, height() - 10, 10, 10, Qt::yellow);
    }
};

class FakeCloneHost : public CloneMonitorHost {
public:
    int focusCalls = 0;
    QRect youtubeRect;
    QImage youtube;
    void FocusMain() override { ++focusCalls; }
    QRect YoutubeRect() const override { return youtubeRect; }
    QImage YoutubeFrame() override { return youtube; }
};

class CloneTest : public ::testing::Test {
protected:
    CloneTest() {
        // The service must be in place before the clone is built: its 50 ms timer is already
        // listed right after the fixture is set up.
        app.core.services.timers = timers;
        app.core.opt.Fps = 2;
        app.media.SongKind = 1;
        clone = new CloneMonitor(app, mainw, host);
        clone->setAttribute(Qt::WA_DontShowOnScreen);
        // Connected before any test calls show(), so the first change is recorded as well.
        QObject::connect(clone, &CloneMonitor::shownChanged, [this](bool s) { shown.push_back(s); });
    }
    // After the closing test the pointer is already null, which delete accepts. Otherwise the
    // clone goes here, before the members it was built on.
    ~CloneTest() override { delete clone.data(); }
    // The clone's picture as painted at its size.
    QImage Shot() { return clone->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    App app;
    test::FakeMonotonicClock clock;
    std::shared_ptr<test::ManualTimerService> timers = std::make_shared<test::ManualTimerService>(clock);
    CornerWindow mainw;
    FakeCloneHost host;
    QPointer<CloneMonitor> clone;
    std::vector<bool> shown;
};

TEST_F(CloneTest, IntervalFollowsFpsAndTheSongKindWrittenOnlyWhenItChanges) {
    // The clone starts at 50 ms whatever the options say, and the first tick works out the real
    // interval. With Fps 2 that is 200 ms for song kind 1 and 40 ms for kinds 3 and 5. Each
    // Advance equals the interval in force, so a new song kind is noticed by the tick it brings.
    EXPECT_EQ(clone->IntervalMs(), 50);
    EXPECT_EQ(timers->Intervals(), std::vector<int>{50});
    timers->Advance(50);
    EXPECT_EQ(clone->IntervalMs(), 200);
    app.media.SongKind = 3;
    timers->Advance(200);
    EXPECT_EQ(clone->IntervalMs(), 40);
    app.media.SongKind = 5;
    timers->Advance(40);
    EXPECT_EQ(clone->IntervalMs(), 40);
    app.media.SongKind = 1;
    timers->Advance(40);
    EXPECT_EQ(clone->IntervalMs(), 200);
    app.core.opt.Fps = 7;   // out of range: the interval stays
    timers->Advance(200);
    EXPECT_EQ(clone->IntervalMs(), 200);
    // A single entry remains after all the changes, so no earlier timer is left running beside the
    // current one.
    EXPECT_EQ(timers->Intervals(), std::vector<int>{200});
}

TEST_F(CloneTest, CornersLandInTheClonesCornersStretchedWithoutLetterbox) {
    // Neither size has the proportions of 1024 x 600. A copy that kept them would be about 234 px
    // high in the 400 x 400 clone, leaving bars where the corner colours are expected.
    for (QSize size : {QSize(1920, 1080), QSize(400, 400)}) {
        clone->resize(size);
        clone->FrameTimer_Tick();
        const QImage img = Shot();
        ASSERT_EQ(img.size(), size);
        const int w = size.width(), h = size.height();
        // Sampling 2 px inside the edge stays within the squares even when they shrink: at 400 px
        // wide, a 10 px square is 10 * 400 / 1024 = 3.9 px wide.
        EXPECT_EQ(QColor(img.pixel(2, 2)), QColor(Qt::red)) << w;
        EXPECT_EQ(QColor(img.pixel(w - 3, 2)), QColor(Qt::green)) << w;
        EXPECT_EQ(QColor(img.pixel(2, h - 3)), QColor(Qt::blue)) << w;
        EXPECT_EQ(QColor(img.pixel(w - 3, h - 3)), QColor(Qt::yellow)) << w;
        EXPECT_EQ(QColor(img.pixel(200, 1)), QColor(128, 128, 128)) << w;
    }
}

TEST_F(CloneTest, AZeroSizeMainWindowKeepsTheLastFrame) {
    clone->FrameTimer_Tick();
    const QImage before = clone->frame();
    mainw.resize(0, 0);
    clone->FrameTimer_Tick();
    EXPECT_EQ(clone->frame(), before);
    mainw.resize(10000, 10000);
    clone->FrameTimer_Tick();
    EXPECT_LE(clone->frame().width(), 8192);
    EXPECT_LE(clone->frame().height(), 8192);
}

TEST_F(CloneTest, YoutubeItemShowsItsOwnPictureAtThePlayersPlace) {
    host.youtubeRect = QRect(100, 100, 200, 100);
    host.youtube = QImage(20, 10, QImage::Format_RGB32);
    host.youtube.fill(QColor(0, 200, 200));
    clone->resize(1024, 600);
    app.media.SongKind = 1;
    clone->FrameTimer_Tick();
    // Clone and main window have the same size here, so this point lies inside the player's
    // rectangle, which spans 100 to 299 across and 100 to 199 down. With song kind 1 the player's
    // picture is ignored although the host offers one.
    EXPECT_EQ(QColor(clone->frame().pixel(150, 150)), QColor(128, 128, 128));
    app.media.SongKind = 5;
    clone->FrameTimer_Tick();
    EXPECT_EQ(QColor(clone->frame().pixel(150, 150)), QColor(0, 200, 200));
}

TEST_F(CloneTest, DoubleClicksSwitchBetweenFramedAndFramelessMaximised) {
    clone->show();
    EXPECT_FALSE(clone->windowFlags().testFlag(Qt::FramelessWindowHint));
    // Qt hides a window when its flags change, so the toggle has to show it again each time.
    clone->ToggleCloneFullScreen();
    EXPECT_TRUE(clone->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(clone->isMaximized());
    EXPECT_TRUE(clone->isVisible());
    clone->ToggleCloneFullScreen();
    EXPECT_FALSE(clone->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(clone->isMaximized());
    EXPECT_TRUE(clone->isVisible());
    EXPECT_TRUE(clone->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(clone->windowTitle(), "Clone Monitor");
}

TEST_F(CloneTest, FocusGoesBackToTheMainWindow) {
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(clone, &in);
    EXPECT_EQ(host.focusCalls, 1);
    EXPECT_TRUE(clone->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

TEST_F(CloneTest, ClosingStopsTheTimerSignalsAndDestroysTheWindow) {
    clone->show();
    clone->close();
    EXPECT_EQ(shown, (std::vector<bool>{true, false}));
    EXPECT_FALSE(clone->TimerRunning());
    EXPECT_TRUE(timers->Intervals().empty());
    // Deletion is deferred, which is why the clone could still be queried after close(). No event
    // loop runs here, so the pending delete has to be delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(clone.isNull());
}

}  // namespace zv::clone_monitor_test
