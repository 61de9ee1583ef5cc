/*
 * Checks how starting, seeking, stepping and stopping a video keep the pictures and the sound in
 * step. The fixture wires an App to a recording video object for the sound and to fake sources and
 * outputs for the pictures, with one log for the sound calls and the waits. Tests open the views
 * first, then call one control and compare the log with the expected order, reading the picture
 * side from the graph state and the shown picture index. Time comes from a fake clock, which the
 * recorded wait moves on instead of sleeping.
 */
#include "core/app.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "media/video/video_engine.h"
#include "media/video/video_songs.h"
#include "media/video/video_state.h"
#include "sequencer/sequencer_state.h"
#include "tests/support/fake_time.h"
#include "tests/video/fake_video.h"
#include "tests/video/recording_video.h"

#include <QtCore/QCoreApplication>
#include <gtest/gtest.h>

namespace zv {
namespace {

using videotest::Log;
using videotest::RecordingVideoObject;

// The wait records itself and whether the pictures were running meanwhile.
class WatchingWait : public platform::IBlockingWait {
public:
    WatchingWait(Log& log, App& app, test::FakeMonotonicClock& clock) : log_(log), app_(app), clock_(clock) {}
    bool Wait(int ms, bool) override {
        // Asks for the graph state at the moment of the wait, which shows whether the pictures
        // were started before or after it.
        log_.push_back("Wait " + std::to_string(ms) + (GetVideoGraphState(app_) == 2 ? " pictures running" : ""));
        // Moves the fake clock by the waited time, so the pictures see it pass though nothing
        // sleeps.
        clock_.Advance(ms);
        return false;
    }

private:
    Log& log_;
    App& app_;
    test::FakeMonotonicClock& clock_;
};

class VideoSongs : public ::testing::Test {
protected:
    App app;
    Log log;
    RecordingVideoObject vo{log};
    test::RecordingVideoOutput mainBox, monitorBox;
    test::ScriptedSoundSlot slot;
    test::FixedMonitor monitor;
    test::RecordingVideoMainSide mainSide;
    test::FakeMonotonicClock clock;
    std::shared_ptr<test::FakeVideoSource::Log> sourceLog = std::make_shared<test::FakeVideoSource::Log>();

    VideoSongs() {
        static int argc = 1;
        static char name[] = "zv_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
        VideoState& v = app.video;
        v.videoObject = &vo;
        v.mainSide = &mainSide;
        // StopVideo marks a song for reload only when it is a video song, so the kind has to be
        // set here.
        app.media.SongKind = kKindVideo;
        v.antvideo = &mainBox;
        v.PictureVideo = &monitorBox;
        v.monitorSide = &monitor;
        v.slot0 = &slot;
        v.clock = &clock;
        v.makeSource = [this] { return std::make_unique<test::FakeVideoSource>(test::FakeVideoScript{}, sourceLog); };
        app.core.services.wait = std::make_shared<WatchingWait>(log, app, clock);
    }
    // Returns void because ASSERT_TRUE needs it. A failed assert leaves this helper only, and the
    // calling test runs on.
    void OpenViews() { ASSERT_TRUE(OpenVideo(app, "/v/song.mp4", &mainBox, &monitorBox, true, true)); }
};

// A positive delay starts the pictures, waits, then starts the sound; a negative one starts the
// sound first and waits after it. Zero waits for nothing, and 9000 is cut to 5000.
TEST_F(VideoSongs, DelayOrdersPicturesWaitAndSound) {
    struct Case {
        int delay;
        int soundState;  // slot 0 already playing: the sound restarts by position
        Log want;
    };
    const Case cases[] = {
        {300, 0, {"Wait 300 pictures running", "Play 0"}},
        {-300, 0, {"Play 0", "Wait 300"}},
        {0, 0, {"Play 0"}},
        {0, 1, {"SetPosition 0 0"}},
        {9000, 0, {"Wait 5000 pictures running", "Play 0"}},  // clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        app.core.opt.VideoDelayMs = c.delay;
        vo.state = c.soundState;
        OpenViews();
        // Drops what opening the views logged, so that only the start is compared.
        log.clear();
        StartVideoOutputs(app, 0);
        EXPECT_EQ(log, c.want);
        EXPECT_EQ(GetVideoGraphState(app), 2);  // the pictures run in every case
        ReleaseVideo(app);
    }
}

TEST_F(VideoSongs, LoopedStartAndTheVideoObjectPath) {
    OpenViews();
    StartVideoOutputs(app, -1);  // graphs: pictures only, no sound start
    EXPECT_EQ(GetVideoGraphState(app), 2);
    EXPECT_TRUE(log.empty());
    ReleaseVideo(app);

    // With the graphs off the sound object does the looping: mode -1 gives PlayLoop, mode 0 a
    // plain Play, and 7 adds nothing.
    app.core.opt.VideoOnDirectX = false;
    StartVideoOutputs(app, -1);
    StartVideoOutputs(app, 0);
    StartVideoOutputs(app, 7);  // other modes start nothing
    EXPECT_EQ(log, (Log{"PlayLoop 0 0 -1 -1", "Play 0"}));
}

TEST_F(VideoSongs, StepsAreDroppedWhileTickLockIsHeldButSeeksRun) {
    OpenViews();
    PlayVideoGraphs(app, true, true, 0);
    app.seq.TickLock = true;
    VideoForward(app);
    VideoRewind(app);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(app.seq.TickLock);

    // State 1 is a playing sound, which is paused around the move; with state 0, further down, the
    // position is set without pause and resume.
    vo.state = 1;
    SeekVideo(app, 60000);
    EXPECT_EQ(log, (Log{"Pause 0", "SetPosition 0 60000", "Resume 0"}));
    EXPECT_TRUE(app.seq.TickLock);  // as found: held
    EXPECT_EQ(mainBox.ShownIndex(), 60000 / 40);

    app.seq.TickLock = false;
    log.clear();
    vo.state = 0;
    SeekVideo(app, 1000);
    EXPECT_EQ(log, (Log{"SetPosition 0 1000"}));
    EXPECT_FALSE(app.seq.TickLock);

    // A step follows with the pictures at the sound's new position.
    log.clear();
    vo.state = 1;
    VideoForward(app);
    EXPECT_EQ(log, (Log{"Pause 0", "StepForward 0", "Resume 0"}));
    // The step moved the sound from 1000 to 6000 ms, so the pictures go to index 150; the rewind
    // brings them back to 25.
    EXPECT_EQ(mainBox.ShownIndex(), 6000 / 40);
    EXPECT_FALSE(app.seq.TickLock);
    VideoRewind(app);
    EXPECT_EQ(monitorBox.ShownIndex(), 1000 / 40);
}

// During a crossfade StopVideo returns before it touches anything, so sound, pictures and views go
// on.
TEST_F(VideoSongs, StopDoesNothingDuringACrossfade) {
    OpenViews();
    PlayVideoGraphs(app, true, true, 0);
    app.seq.IsMixing = true;
    StopVideo(app);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(GetVideoGraphState(app), 2);

    app.seq.IsMixing = false;
    StopVideo(app);
    EXPECT_EQ(log, (Log{"Stop 0", "Close 0"}));
    EXPECT_FALSE(mainSide.IsVisible(VideoControl::antvideo));
    EXPECT_FALSE(app.video.MainGraph.Open);
    EXPECT_FALSE(app.video.SecondGraph.Open);
    EXPECT_EQ(app.video.VideoStateFlags[1], -1);  // a video song is loaded again before it plays

    // Back to 0 first, or the -1 left by the stop above would hide whether this second stop sets
    // it.
    app.video.VideoStateFlags[1] = 0;
    app.media.SongKind = kKindAudio;  // a background video of an audio song
    StopVideo(app);
    EXPECT_EQ(app.video.VideoStateFlags[1], 0);
}

}  // namespace
}  // namespace zv
