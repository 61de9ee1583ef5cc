// The video object over the audio engine's slot 0: the sound and its
// position are the slot's; pictures appear only on attached outputs and only
// on its own path (VideoOnDirectX off), following the slot.

#include "core/app.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "media/video/video_engine.h"
#include "media/video/video_object.h"
#include "media/video/video_songs.h"
#include "media/video/video_state.h"
#include "platform/audio/amp3dj.h"
#include "platform/video/ffmpeg_log.h"
#include "tests/media/fake_audio_player.h"
#include "tests/support/fake_time.h"
#include "tests/video/fake_video.h"
#include "tests/video/video_clips.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <libavutil/log.h>
}

namespace zv {
namespace {

class VideoObject : public ::testing::Test {
protected:
    App app;
    std::shared_ptr<test::FakeAudioPlayer> amp = std::make_shared<test::FakeAudioPlayer>();
    std::unique_ptr<IVideoObject> vo;
    std::unique_ptr<ISoundSlot> slot0;
    test::RecordingVideoOutput antvideo, pictureVideo;
    test::FakeMonotonicClock clock;
    test::FakeVideoScript script;
    std::shared_ptr<test::FakeVideoSource::Log> sourceLog = std::make_shared<test::FakeVideoSource::Log>();

    VideoObject() {
        videotest::EnsureCoreApp();
        app.media.Amp3dj = amp;
        vo = MakeAudioVideoObject(app);
        slot0 = MakeAudioSoundSlot(app);
        VideoState& v = app.video;
        v.videoObject = vo.get();
        v.slot0 = slot0.get();
        v.clock = &clock;
        v.makeSource = [this] { return std::make_unique<test::FakeVideoSource>(script, sourceLog); };
        app.core.opt.VideoOnDirectX = false;
    }
    void AttachBoth() {
        vo->AttachWindow(0, 0, &antvideo, 0, 0, 640, 360);
        vo->AttachWindow(0, 1, &pictureVideo, 0, 0, 320, 240);
    }
};

TEST_F(VideoObject, SoundTransportAndQueriesAreSlotZeros) {
    amp->lengths["/v/a.mp4"] = 123456;
    EXPECT_EQ(vo->Load(0, "\\v\\a.mp4"), 0);  // either separator
    vo->Play(0);
    vo->Pause(0);
    vo->Resume(0);
    vo->SetPosition(0, 5000);
    vo->StepForward(0);
    vo->StepBack(0);
    vo->PlayLoop(0, 0, -1, -1);
    vo->Stop(0);
    EXPECT_EQ(amp->Texts(), (std::vector<std::string>{"Load(0, /v/a.mp4)", "Play(0)", "Pause(0)", "Resume(0)",
                                                      "Seek(0, 5000)", "StepForward(0)", "StepBack(0)", "PlayLoop(0)",
                                                      "Stop(0)"}));
    EXPECT_EQ(vo->GetLength(0), 123456);
    EXPECT_EQ(vo->GetVideoLength(0), 123456);  // no pictures open: the sound's length
    amp->slots[0].state = 1;
    amp->slots[0].position = 777;
    EXPECT_EQ(vo->GetState(0), 1);
    EXPECT_EQ(vo->GetPosition(0), 777);
    EXPECT_EQ(slot0->GetPosition(), 777);
    EXPECT_EQ(sourceLog->opened, 0);  // nothing attached: no pictures decoded

    app.media.Amp3dj.reset();  // before the engine exists every call is harmless
    EXPECT_NE(vo->Load(0, "/v/a.mp4"), 0);
    vo->Play(0);
    EXPECT_EQ(vo->GetState(0), 0);
    EXPECT_EQ(slot0->GetState(), 0);
}

TEST_F(VideoObject, PicturesOnlyOnItsOwnPathWithAttachedOutputs) {
    // Outputs without video take every call and do nothing.
    vo->SetWindowRect(0, 0, 0, 10, 100, 50);
    vo->SetWindowRect(0, 1, 0, 10, 100, 50);
    vo->KeepAspect(0, true);
    vo->SetRenderMode(0, 3);
    EXPECT_TRUE(antvideo.pictureRect.isNull());

    AttachBoth();
    app.core.opt.VideoOnDirectX = true;  // the graphs show the pictures: the object opens none
    ASSERT_EQ(vo->Load(0, "/v/a.mp4"), 0);
    EXPECT_EQ(sourceLog->opened, 0);
    vo->Close(0);

    app.core.opt.VideoOnDirectX = false;
    ASSERT_EQ(vo->Load(0, "/v/a.mp4"), 0);
    EXPECT_EQ(sourceLog->opened, 1);
    EXPECT_TRUE(app.video.MainGraph.Open);
    EXPECT_TRUE(app.video.SecondGraph.Open);
    EXPECT_EQ(vo->GetVideoLength(0), script.lengthMs);
    // Render mode 3 is fast scaling, set before the load and kept.
    EXPECT_EQ(sourceLog->calls.back().substr(sourceLog->calls.back().size() - 4), "fast");

    // Kept aspect puts the 16:9 picture between black bars: 456 high is
    // 810 wide, centred in 1024.
    vo->SetWindowRect(0, 0, 0, 72, 1024, 456);
    EXPECT_EQ(antvideo.pictureRect, QRect(107, 72, 810, 456));
    vo->KeepAspect(0, false);
    EXPECT_EQ(antvideo.pictureRect, QRect(0, 72, 1024, 456));

    // A failed load of the sound opens no pictures, and Close releases them.
    vo->Close(0);
    EXPECT_FALSE(app.video.MainGraph.Open);
    amp->loadResults["/v/bad.mp4"] = 2;
    EXPECT_EQ(vo->Load(0, "/v/bad.mp4"), 2);
    EXPECT_EQ(sourceLog->opened, 1);
    EXPECT_FALSE(app.video.MainGraph.Open);
}

TEST_F(VideoObject, PicturesFollowTheSlotWithTheDelay) {
    AttachBoth();
    vo->SetDelay(0, 400);
    ASSERT_EQ(vo->Load(0, "/v/a.mp4"), 0);
    amp->slots[0].state = 1;
    amp->slots[0].position = 2000;
    VideoTick(app);
    EXPECT_EQ(antvideo.ShownIndex(), 2400 / 40);
    EXPECT_EQ(pictureVideo.ShownIndex(), 2400 / 40);

    // Paused: the pictures stand still however long.
    amp->slots[0].state = 2;
    clock.Advance(3000);
    VideoTick(app);
    EXPECT_EQ(antvideo.ShownIndex(), 2400 / 40);
    // A position set while paused is shown at once.
    vo->SetPosition(0, 8000);
    EXPECT_EQ(antvideo.ShownIndex(), 8400 / 40);
    // Stepping through the slot moves the pictures with it.
    amp->slots[0].position = 11000;  // where the slot's step took it
    vo->StepForward(0);
    EXPECT_EQ(pictureVideo.ShownIndex(), 11400 / 40);
}

TEST_F(VideoObject, SoundTrackIsExtractedIntoThePrivateTemporaryFolder) {
    QTemporaryDir dir;
    app.core.paths.ProgramFolder = dir.filePath("prog").toStdString();
    const QString clip = QString::fromStdString(videotest::MediaFile("grey.mp4"));
    ASSERT_TRUE(QFile::exists(clip)) << "made at build time when the ffmpeg command is present";
    EXPECT_NE(vo->ExtractSound(0, 0), 0);  // nothing loaded
    EXPECT_EQ(vo->ExtractedFile(0), "");
    ASSERT_EQ(vo->Load(0, clip.toStdString()), 0);
    ASSERT_EQ(vo->ExtractSound(0, 0), 0);
    const std::string wav = vo->ExtractedFile(0);
    EXPECT_EQ(std::filesystem::path(wav).filename(), "temp_exp.wav");
    QFile f(QString::fromStdString(wav));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(12);
    EXPECT_EQ(head.left(4), "RIFF");
    EXPECT_EQ(head.mid(8, 4), "WAVE");
    EXPECT_GT(f.size(), 44 + 40000);  // about a second of 16-bit sound
}

// The whole path on real parts: the audio engine (offline) plays the clip's
// sound on slot 0 and the FFmpeg source shows the frame of its position.
TEST(VideoObjectReal, VideoSongShowsTheFrameOfTheSoundPosition) {
    videotest::EnsureCoreApp();
    const QString withSound = QString::fromStdString(videotest::MediaFile("grey.mp4"));
    const QString silent = QString::fromStdString(videotest::MediaFile("grey_silent.mp4"));
    ASSERT_TRUE(QFile::exists(withSound) && QFile::exists(silent)) << "made at build time when the ffmpeg command is present";

    for (const QString& clip : {withSound, silent}) {
        SCOPED_TRACE(clip.toStdString());
        App app;
        auto amp = std::make_shared<platform::Amp3dj>(platform::AudioEngineConfig{true, nullptr, nullptr, nullptr});
        app.media.Amp3dj = amp;
        test::RecordingVideoOutput antvideo, pictureVideo;
        test::FakeMonotonicClock clock;
        test::FixedMainWindow mainWindow;
        app.video.antvideo = &antvideo;
        app.video.PictureVideo = &pictureVideo;
        app.video.mainSide = &mainWindow;
        app.video.clock = &clock;
        RegisterVideoHooks(app);  // the program's object, slot and source
        app.core.opt.VideoOnDirectX = false;
        app.core.opt.Autostart = 0;
        SetupVideoWindows(app);
        LoadVideoSong(app, clip.toStdString(), false);
        ASSERT_EQ(app.video.VideoStateFlags[1], 0) << "loaded";
        EXPECT_NEAR(static_cast<double>(app.media.AudioLengthMs), 1200, 80);
        ShowVideoOutputs(app, 0);
        EXPECT_EQ(amp->GetState(0), platform::kStatePlaying);

        // 0.5 s of sound rendered: the pictures show frame 12 (40 ms each).
        std::vector<float> buf(2 * 24000);
        amp->RenderOffline(buf.data(), 24000);
        const std::int64_t s = amp->GetPosition(0);
        EXPECT_NEAR(static_cast<double>(s), 500, 30);
        const int want = static_cast<int>(s / 40);
        EXPECT_TRUE(videotest::Eventually([&] {
            VideoTick(app);
            return videotest::FrameOfGrey(antvideo.frame) == want;
        })) << "shows " << videotest::FrameOfGrey(antvideo.frame) << ", wanted " << want;
        EXPECT_EQ(videotest::FrameOfGrey(pictureVideo.frame), want);
        StopVideo(app);
        EXPECT_FALSE(app.video.MainGraph.Open);
        EXPECT_EQ(amp->GetState(0), platform::kStateStopped);
    }
}

TEST(VideoHooks, StartUpQuietensFfmpegAndDisplayOptionsSetUpTheWindows) {
    App app;
    RegisterVideoHooks(app);
    ASSERT_NE(app.video.videoObject, nullptr);
    ASSERT_NE(app.video.slot0, nullptr);
    ASSERT_TRUE(app.video.makeSource);
    for (bool debugging : {false, true}) {
        app.core.derived.DxDebugMode = debugging;
        platform::SetFfmpegMessages(!debugging);
        EXPECT_EQ(RunGuardedSteps(app, app.core.hooks.startupSteps), 0);
        EXPECT_EQ(platform::FfmpegMessageLevel(), debugging ? AV_LOG_WARNING : AV_LOG_QUIET);
    }
    platform::SetFfmpegMessages(false);

    test::RecordingVideoOutput antvideo;
    test::FixedMainWindow mainWindow;
    mainWindow.inner = QSize(900, 500);
    app.video.antvideo = &antvideo;
    app.video.mainSide = &mainWindow;
    EXPECT_EQ(RunGuardedSteps(app, app.core.hooks.displayOptionSteps), 0);
    EXPECT_EQ(antvideo.geometry, QRect(0, 0, 900, 500));
}

}  // namespace
}  // namespace zv
