// The FFmpeg source on clips made by the ffmpeg command: frame k of the clip is
// a solid colour that encodes k, so the picture shown tells its frame.

#include "core/app.h"
#include "media/video/video_engine.h"
#include "platform/video/ffmpeg_frame_decoder.h"
#include "platform/video/video_source.h"
#include "tests/support/fake_time.h"
#include "tests/video/fake_video.h"
#include "tests/video/video_clips.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace zv {
namespace {

using videotest::EnsureCoreApp;
using videotest::Eventually;
using videotest::FrameOfGrey;
using videotest::MakeClip;

TEST(FfmpegVideoSource, ReportsStreamsAndFailures) {
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    ASSERT_TRUE(MakeClip(clip, "mpeg4", 2, true)) << "the ffmpeg command is needed for this test";
    auto src = platform::MakeFfmpegVideoSource();
    const platform::VideoInfo info = src->Open(clip.toStdString());
    EXPECT_TRUE(info.opened);
    EXPECT_TRUE(info.hasVideo);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_NEAR(static_cast<double>(info.lengthMs), 2000, 80);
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
    QTemporaryDir dir;
    const QString wav = dir.filePath("tone.wav");
    QProcess p;
    p.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "sine=duration=1", wav});
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
    auto src = platform::MakeFfmpegVideoSource();
    // A WAV is not a video container: refused outright.
    EXPECT_FALSE(src->Open(wav.toStdString()).hasVideo);
    const QString m4a = dir.filePath("tone.m4a");
    p.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-i", wav, "-c:a", "aac", m4a});
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
    const platform::VideoInfo info = src->Open(m4a.toStdString());
    EXPECT_TRUE(info.opened);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_FALSE(info.hasVideo);
}

// The decoder writes each picture into the buffer of the one before only
// when nobody else holds it: a picture a view still shows never changes.
TEST(FfmpegFrameDecoder, ReusesOnlyUnsharedBuffersAndSkipsToTheSeekTarget) {
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    ASSERT_TRUE(MakeClip(clip, "mpeg4", 1.2, false)) << "the ffmpeg command is needed for this test";
    platform::FfmpegFrameDecoder dec;
    ASSERT_TRUE(dec.Open(clip.toStdString()).hasVideo);
    std::int64_t ms = -1;
    QImage img;
    ASSERT_TRUE(dec.Next(ms));
    EXPECT_EQ(ms, 0);
    ASSERT_TRUE(dec.Convert(img, QSize(32, 24), true));
    EXPECT_EQ(img.size(), QSize(32, 24));
    EXPECT_EQ(FrameOfGrey(img), 0);
    const uchar* buffer = img.constBits();

    ASSERT_TRUE(dec.Next(ms));
    EXPECT_EQ(ms, 40);
    ASSERT_TRUE(dec.Convert(img, QSize(32, 24), true));
    EXPECT_EQ(img.constBits(), buffer);  // unshared: reused
    EXPECT_EQ(FrameOfGrey(img), 1);

    const QImage shown = img;  // a view holds it now
    ASSERT_TRUE(dec.Next(ms));
    ASSERT_TRUE(dec.Convert(img, QSize(32, 24), true));
    EXPECT_NE(img.constBits(), shown.constBits());
    EXPECT_EQ(FrameOfGrey(shown), 1);
    EXPECT_EQ(FrameOfGrey(img), 2);

    // After a seek the first picture is the one showing at the target.
    dec.Seek(810);
    ASSERT_TRUE(dec.Next(ms));
    EXPECT_EQ(ms, 800);
    ASSERT_TRUE(dec.Convert(img, QSize(), false));  // no size asked: the picture's own
    EXPECT_EQ(img.size(), QSize(64, 48));
    EXPECT_EQ(FrameOfGrey(img), 20);
    // To the end: 30 pictures in all, then no more.
    int rest = 0;
    while (dec.Next(ms)) ++rest;
    EXPECT_EQ(rest, 9);
    EXPECT_FALSE(dec.Next(ms));
}

// Through the engine: with slot 0 at S the views show frame S / 40.
TEST(FfmpegVideoSource, ShowsTheFrameOfTheSoundPosition) {
    EnsureCoreApp();
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mp4");
    ASSERT_TRUE(MakeClip(clip, "mpeg4", 1.2, false)) << "the ffmpeg command is needed for this test";

    App app;
    test::RecordingVideoOutput mainBox, monitorBox;
    test::ScriptedSoundSlot slot;
    test::FixedMonitor monitor;
    test::FakeMonotonicClock clock;
    app.video.slot0 = &slot;
    app.video.clock = &clock;
    app.video.monitorSide = &monitor;
    app.video.makeSource = [] { return platform::MakeFfmpegVideoSource(); };
    ASSERT_TRUE(OpenVideo(app, clip.toStdString(), &mainBox, &monitorBox, true, true));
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
            return FrameOfGrey(mainBox.frame) == k;
        });
        EXPECT_TRUE(shown) << "shows " << FrameOfGrey(mainBox.frame);
        EXPECT_EQ(FrameOfGrey(monitorBox.frame), k);
    }
    ReleaseVideo(app);
}

}  // namespace
}  // namespace zv
