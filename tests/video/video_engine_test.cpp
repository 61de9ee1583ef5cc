/*
 * Tests which views the engine opens for a video and which frame each of them shows. The fixture
 * puts fakes for the outputs, sound slot, clock and source into app.video; a test moves time by
 * setting the slot or advancing the clock, then calls VideoTick to bring the views to the new
 * picture time. Opening comes first, then Play or Run, and a successful open is released before
 * the next one. End events travel through Qt's event queue, so they take effect when
 * sendPostedEvents runs.
 */
#include "core/app.h"
#include "core/core_state.h"
#include "media/video/video_engine.h"
#include "media/video/video_state.h"
#include "tests/support/fake_time.h"
#include "tests/video/fake_video.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

#include <thread>

namespace zv {
namespace video_engine_test {

using test::FakeVideoScript;
using test::FakeVideoSource;
using test::RecordingVideoOutput;

// QCoreApplication keeps references to argc and argv for its whole life, so they are static here.
// An application that already exists is used as it is; one made here is never deleted and serves
// the later tests too.
void EnsureCoreApp() {
    static int argc = 1;
    static char name[] = "zv_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

class VideoEngine : public ::testing::Test {
protected:
    App app;
    RecordingVideoOutput mainBox, monitorBox;
    test::ScriptedSoundSlot slot;
    test::FixedMonitor monitor;
    test::FixedMainWindow mainWindow;
    test::FakeMonotonicClock clock;
    FakeVideoScript script;
    std::shared_ptr<FakeVideoSource::Log> log = std::make_shared<FakeVideoSource::Log>();

    VideoEngine() {
        EnsureCoreApp();
        VideoState& v = app.video;
        v.antvideo = &mainBox;
        v.PictureVideo = &monitorBox;
        v.mainSide = &mainWindow;
        v.monitorSide = &monitor;
        v.slot0 = &slot;
        v.clock = &clock;
        // Reads script when a source is made, so a test can change it up to the call of Open. The
        // log is shared with the source, which lets a test raise the end event through it.
        v.makeSource = [this] { return std::make_unique<FakeVideoSource>(script, log); };
    }
    bool Open() { return OpenVideo(app, "/songs/clip.mp4", &mainBox, &monitorBox, true, true); }
    // The frame index P should show: frames are 40 ms apart.
    static std::int64_t Frame(std::int64_t ms) { return ms / 40; }
};

// Open passes both outputs in each case; the two options and the monitor's shown state decide
// which graphs really open.
TEST_F(VideoEngine, WhichViewsExist) {
    struct Case {
        bool onlyExt, noSecond, monitorShown;
        bool main, second;
    };
    const Case cases[] = {
        {false, false, true, true, true},
        {true, false, true, false, true},    // only on the monitor
        {false, false, false, true, false},  // monitor hidden
        {false, true, true, true, false},    // no second video
        {true, false, false, false, false},  // nowhere to show: nothing opened, still true
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.onlyExt << c.noSecond << c.monitorShown);
        app.core.opt.OnlyExtVideo = c.onlyExt;
        app.core.opt.NoSecondVideo = c.noSecond;
        monitor.shown = c.monitorShown;
        EXPECT_TRUE(Open());
        EXPECT_EQ(app.video.MainGraph.Open, c.main);
        EXPECT_EQ(app.video.SecondGraph.Open, c.second);
        ReleaseVideo(app);
    }
}

// Only the monitor's view: it gets the end event, restarts, and follows a jump.
TEST_F(VideoEngine, MonitorOnlyViewLoopsAndFollowsPositions) {
    app.core.opt.OnlyExtVideo = true;
    ASSERT_TRUE(Open());
    PlayVideoGraphs(app, true, true, 0);
    clock.Advance(5000);
    VideoTick(app);
    EXPECT_EQ(monitorBox.ShownIndex(), Frame(5000));
    EXPECT_EQ(mainBox.framesShown, 0);

    SetVideoPosition(app, 60000, true, true);
    EXPECT_EQ(monitorBox.ShownIndex(), Frame(60000));

    // The event restarts the view at frame 0 once the queue is delivered. The clock then counts
    // from that restart: 400 ms later the view shows frame 10, not a frame past 60000 ms.
    log->FireEnd();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(monitorBox.ShownIndex(), 0);
    clock.Advance(400);
    VideoTick(app);
    EXPECT_EQ(monitorBox.ShownIndex(), Frame(400));
}

TEST_F(VideoEngine, UnusableFileOpensNothingAndLaterCallsDoNothing) {
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "unreadable" : "no picture stream");
        // Starts from a fresh script, or failOpen from the first round would hide the missing
        // picture stream in the second.
        script = FakeVideoScript{};
        if (kind == 0) script.failOpen = true;
        else script.hasVideo = false;
        EXPECT_FALSE(Open());
        EXPECT_FALSE(app.video.MainGraph.Open);
        EXPECT_FALSE(app.video.SecondGraph.Open);
        EXPECT_FALSE(app.video.source);
        PlayVideoGraphs(app, true, true, 0);
        RunVideoGraphs(app, true, true);
        SetVideoPosition(app, 1000, true, true);
        LayoutVideoWindow(app, 2);
        HandleVideoGraphEvent(app, app.video.generation);
        VideoTick(app);
        StopVideoGraphs(app, true, true);
        EXPECT_EQ(GetVideoGraphState(app), 0);
        EXPECT_EQ(mainBox.framesShown, 0);
        EXPECT_EQ(monitorBox.framesShown, 0);
    }
}

// An open but unplayed video reports 0, just like none at all. Both Play and Run lead to 2, and
// Run is enough to restart stopped graphs.
TEST_F(VideoEngine, GraphStateFollowsPlayAndStop) {
    EXPECT_EQ(GetVideoGraphState(app), 0);
    ASSERT_TRUE(Open());
    EXPECT_EQ(GetVideoGraphState(app), 0);
    PlayVideoGraphs(app, true, true, 0);
    EXPECT_EQ(GetVideoGraphState(app), 2);
    StopVideoGraphs(app, true, true);
    EXPECT_EQ(GetVideoGraphState(app), 0);
    RunVideoGraphs(app, true, true);
    EXPECT_EQ(GetVideoGraphState(app), 2);
    ReleaseVideo(app);
    EXPECT_EQ(GetVideoGraphState(app), 0);
}

// With the sound at 12000, the jump to 90000 leaves an offset of 78000, so a slot position of
// 13000 gives 91000. Without sound the clock's 1000 ms lead to the same time, frame 2275.
TEST_F(VideoEngine, PositionShowsTheSameFrameInBothViews) {
    for (int playing : {1, 0}) {
        SCOPED_TRACE(playing);
        slot.state = playing;
        slot.position = 12000;
        ASSERT_TRUE(Open());
        PlayVideoGraphs(app, true, true, 0);
        SetVideoPosition(app, 90000, true, true);
        EXPECT_EQ(mainBox.ShownIndex(), Frame(90000));
        EXPECT_EQ(monitorBox.ShownIndex(), Frame(90000));
        // Time goes on: with the sound playing it is the clock, else the monotonic clock.
        clock.Advance(1000);
        slot.position = 13000;
        VideoTick(app);
        EXPECT_EQ(mainBox.ShownIndex(), Frame(91000));
        EXPECT_EQ(monitorBox.ShownIndex(), Frame(91000));
        ReleaseVideo(app);
    }
}

TEST_F(VideoEngine, MainBandIsTwelveToEightyEightPerCent) {
    struct Case {
        QSize window;
        QRect band;
    };
    // For the second window, 12 % of 450 is 54 and 88 % is 396, which leaves a band 342 high. The
    // view itself covers the whole window in both cases.
    for (const Case& c : {Case{{1024, 600}, {0, 72, 1024, 456}}, Case{{800, 450}, {0, 54, 800, 342}}}) {
        mainWindow.inner = c.window;
        ASSERT_TRUE(Open());
        LayoutVideoWindow(app, 1);
        EXPECT_EQ(mainBox.geometry, QRect(QPoint(0, 0), c.window));
        EXPECT_EQ(mainBox.pictureRect, c.band);
        ReleaseVideo(app);
    }
    // The monitor's view has no band: its picture fills the whole inner size.
    monitorBox.inner = QSize(300, 200);
    ASSERT_TRUE(Open());
    LayoutVideoWindow(app, 2);
    EXPECT_EQ(monitorBox.pictureRect, QRect(0, 0, 300, 200));
}

TEST_F(VideoEngine, EndEventsAreQueuedToTheInterfaceThreadAndStaleOnesIgnored) {
    ASSERT_TRUE(Open());
    PlayVideoGraphs(app, true, true, 0);
    clock.Advance(30000);
    VideoTick(app);
    ASSERT_EQ(mainBox.ShownIndex(), Frame(30000));

    // Raised on another thread and joined, so FireEnd has returned before the check; an unchanged
    // picture then shows that the restart is still waiting in the queue.
    std::thread decoder([&] { log->FireEnd(); });
    decoder.join();
    EXPECT_EQ(mainBox.ShownIndex(), Frame(30000));  // not handled on the decoder's thread
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(mainBox.ShownIndex(), 0);
    EXPECT_EQ(app.video.pictureMs, 0);

    // One event, one restart: a second pass through the queue does nothing more.
    clock.Advance(2000);
    VideoTick(app);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(mainBox.ShownIndex(), Frame(2000));

    // An event raised before ReleaseVideo arrives after a new file was opened.
    log->FireEnd();
    // The event is still queued when its video is released. Were it applied to the newly opened
    // one, the picture would fall back from frame 125 to frame 0.
    ReleaseVideo(app);
    ASSERT_TRUE(Open());
    PlayVideoGraphs(app, true, true, 5000);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(mainBox.ShownIndex(), Frame(5000));
}

// P = S + D while the sound plays; a delayed sound start keeps P continuous;
// a seek followed by SetVideoPosition(S) brings D back to 0.
TEST_F(VideoEngine, PictureTimeFollowsTheSound) {
    ASSERT_TRUE(Open());
    // Pictures first (+300): they run on the monotonic clock until the sound starts.
    PlayVideoGraphs(app, true, true, 0);
    clock.Advance(300);
    VideoTick(app);
    EXPECT_EQ(app.video.pictureMs, 300);
    // The sound starts at 0 while the pictures are at 300, so the offset becomes 300 and the
    // picture does not jump. The largest position below gives 17320 + 300 = 17620, which is frame
    // 440 after rounding down.
    slot.state = 1;
    slot.position = 0;
    VideoTick(app);
    EXPECT_EQ(app.video.offsetMs, 300);
    for (std::int64_t s : {1000, 5000, 17320}) {
        slot.position = s;
        clock.Advance(999);  // wall time no longer matters
        VideoTick(app);
        EXPECT_EQ(mainBox.ShownIndex(), Frame(s + 300));
    }
    // A jump back of the sound, then the callers' re-sync.
    slot.position = 2000;
    // Picture time and sound position are both 2000 here, which clears the offset of 300; without
    // this call 2500 would show frame 70 instead of 62.
    SetVideoPosition(app, slot.position, true, true);
    EXPECT_EQ(app.video.offsetMs, 0);
    slot.position = 2500;
    VideoTick(app);
    EXPECT_EQ(mainBox.ShownIndex(), Frame(2500));
    // Stopped views freeze.
    StopVideoGraphs(app, true, true);
    slot.position = 9000;
    VideoTick(app);
    EXPECT_EQ(mainBox.ShownIndex(), Frame(2500));
}

TEST_F(VideoEngine, SoundLateStartsPicturesBehindAndBeforeZeroShowsTheFirstFrame) {
    ASSERT_TRUE(Open());
    slot.state = 1;
    slot.position = 0;
    clock.Advance(300);
    slot.position = 300;  // the sound started 300 ms before the pictures
    // Pictures start at 0 with the sound at 300, an offset of -300; at 1300 the picture time is
    // therefore 1000, frame 25.
    PlayVideoGraphs(app, true, true, 0);
    slot.position = 1300;
    VideoTick(app);
    EXPECT_EQ(mainBox.ShownIndex(), Frame(1000));
    // The delay replaces the offset of -300 and is not added to it: 1300 - 2000 gives -700, where
    // adding would give -1000. The negative time stays in pictureMs, and the view shows frame 0.
    SetVideoDelay(app, -2000);
    VideoTick(app);
    EXPECT_EQ(app.video.pictureMs, -700);
    EXPECT_EQ(mainBox.ShownIndex(), 0);
}

// On this path the monotonic clock never stands in for the sound. 5000 ms pass before the slot
// plays and the picture time stays 0; at 4000 with the delay of 200 it shows frame 105, and state
// 2 holds that frame.
TEST_F(VideoEngine, VideoObjectPathFreezesUnlessTheSlotPlays) {
    ASSERT_TRUE(OpenVideoObjectViews(app, "/songs/clip.mp4", &mainBox, &monitorBox));
    EXPECT_TRUE(app.video.pictureFollowsSlotOnly);
    SetVideoDelay(app, 200);
    RunVideoGraphs(app, true, true);
    clock.Advance(5000);
    VideoTick(app);
    EXPECT_EQ(app.video.pictureMs, 0);
    slot.state = 1;
    slot.position = 4000;
    VideoTick(app);
    EXPECT_EQ(mainBox.ShownIndex(), Frame(4200));
    slot.state = 2;
    slot.position = 4000;
    clock.Advance(5000);
    VideoTick(app);
    EXPECT_EQ(mainBox.ShownIndex(), Frame(4200));
}

}  // namespace video_engine_test
}  // namespace zv
