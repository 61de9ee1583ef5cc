// The FFmpeg source on clips made at build time: frame k of a clip encodes k,
// so the picture shown tells its frame.

#include "core/app.h"
#include "media/video/video_engine.h"
#include "media/video/video_state.h"
#include "platform/video/ffmpeg_frame_decoder.h"
#include "platform/video/video_source.h"
#include "tests/support/fake_time.h"
#include "tests/video/fake_video.h"
#include "tests/video/video_clips.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace zv {
namespace {

using videotest::EnsureCoreApp;
using videotest::Eventually;
using videotest::FrameOfHalves;
using videotest::MediaFile;

TEST(FfmpegVideoSource, ReportsStreamsAndFailures) {
    QTemporaryDir dir;
    auto src = platform::MakeFfmpegVideoSource();
    const platform::VideoInfo info = src->Open(MediaFile("clip.mp4"));
    EXPECT_TRUE(info.opened);
    EXPECT_TRUE(info.hasVideo);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_NEAR(static_cast<double>(info.lengthMs), 8000, 80);
    EXPECT_EQ(QSize(info.width, info.height), QSize(64, 48));
    EXPECT_NEAR(info.fps, 25, 0.01);
    src->Close();

    // Missing, empty and garbage files are "not opened" with a reason.
    QFile empty(dir.filePath("empty.mp4"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile junk(dir.filePath("junk.avi"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(5000, '\x17'));
    junk.close();
    for (const QString& name : {QString("missing.mp4"), QString("empty.mp4"), QString("junk.avi")}) {
        SCOPED_TRACE(name.toStdString());
        const platform::VideoInfo bad = src->Open(dir.filePath(name).toStdString());
        EXPECT_FALSE(bad.opened);
        EXPECT_FALSE(bad.error.empty());
        EXPECT_TRUE(src->FrameAt(0).isNull());
    }
}

TEST(FfmpegVideoSource, SoundOnlyFileHasNoPictures) {
    auto src = platform::MakeFfmpegVideoSource();
    // A WAV is not a video container: refused outright.
    EXPECT_FALSE(src->Open(MediaFile("tone.wav")).hasVideo);
    const platform::VideoInfo info = src->Open(MediaFile("tone.m4a"));
    EXPECT_TRUE(info.opened);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_FALSE(info.hasVideo);
}

// The decoder writes each picture into the buffer of the one before only
// when nobody else holds it: a picture a view still shows never changes.
TEST(FfmpegFrameDecoder, ReusesOnlyUnsharedBuffersAndSkipsToTheSeekTarget) {
    platform::FfmpegFrameDecoder dec;
    ASSERT_TRUE(dec.Open(MediaFile("clip.mp4")).hasVideo);
    std::int64_t ms = -1;
    QImage img;
    ASSERT_TRUE(dec.Next(ms));
    EXPECT_EQ(ms, 0);
    ASSERT_TRUE(dec.Convert(img, QSize(32, 24), true));
    EXPECT_EQ(img.size(), QSize(32, 24));
    EXPECT_EQ(FrameOfHalves(img), 0);
    const uchar* buffer = img.constBits();

    ASSERT_TRUE(dec.Next(ms));
    EXPECT_EQ(ms, 40);
    ASSERT_TRUE(dec.Convert(img, QSize(32, 24), true));
    EXPECT_EQ(img.constBits(), buffer);  // unshared: reused
    EXPECT_EQ(FrameOfHalves(img), 1);

    const QImage shown = img;  // a view holds it now
    ASSERT_TRUE(dec.Next(ms));
    ASSERT_TRUE(dec.Convert(img, QSize(32, 24), true));
    EXPECT_NE(img.constBits(), shown.constBits());
    EXPECT_EQ(FrameOfHalves(shown), 1);
    EXPECT_EQ(FrameOfHalves(img), 2);

    // After a seek the first picture is the one showing at the target.
    dec.Seek(810);
    ASSERT_TRUE(dec.Next(ms));
    EXPECT_EQ(ms, 800);
    ASSERT_TRUE(dec.Convert(img, QSize(), false));  // no size asked: the picture's own
    EXPECT_EQ(img.size(), QSize(64, 48));
    EXPECT_EQ(FrameOfHalves(img), 20);
    // To the end: 200 pictures in all, then no more.
    int rest = 0;
    while (dec.Next(ms)) ++rest;
    EXPECT_EQ(rest, 179);
    EXPECT_FALSE(dec.Next(ms));
}

// Through the engine: with slot 0 at S the views show frame S / 40.
TEST(FfmpegVideoSource, ShowsTheFrameOfTheSoundPosition) {
    EnsureCoreApp();

    App app;
    test::RecordingVideoOutput mainBox, monitorBox;
    test::ScriptedSoundSlot slot;
    test::FixedMonitor monitor;
    test::FakeMonotonicClock clock;
    app.video.slot0 = &slot;
    app.video.clock = &clock;
    app.video.monitorSide = &monitor;
    app.video.makeSource = [] { return platform::MakeFfmpegVideoSource(); };
    ASSERT_TRUE(OpenVideo(app, MediaFile("clip.mp4"), &mainBox, &monitorBox, true, true));
    slot.state = 1;
    PlayVideoGraphs(app, true, true, 0);

    std::mt19937 rng(5);
    std::vector<int> frames;
    for (int k = 0; k < 30; ++k) frames.push_back(k);
    std::shuffle(frames.begin() + 10, frames.end(), rng);  // in order first, then jumps both ways
    frames.resize(20);
    for (int k : frames) {
        SCOPED_TRACE(k);
        slot.position = 40 * k + 20;
        const bool shown = Eventually([&] {
            VideoTick(app);
            return FrameOfHalves(mainBox.frame) == k;
        });
        EXPECT_TRUE(shown) << "shows " << FrameOfHalves(mainBox.frame);
        EXPECT_EQ(FrameOfHalves(monitorBox.frame), k);
    }
    ReleaseVideo(app);
}

}  // namespace
}  // namespace zv
