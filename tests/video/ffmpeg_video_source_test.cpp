// The FFmpeg source on clips made by the ffmpeg command: frame k of the clip is
// a solid colour that encodes k, so the picture shown tells its frame.

#include "core/app.h"
#include "media/video/video_engine.h"
#include "platform/video/video_source.h"
#include "tests/support/fake_time.h"
#include "tests/video/fake_video.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

namespace zv {
namespace {

// Red 8 k + 4 for frame k (k < 31), so lossy coding still tells frames apart.
bool MakeClip(const QString& path, const QString& codec, double seconds, bool withSound) {
    QStringList args = {"-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        QString("color=c=black:s=64x48:r=25:d=%1,format=yuv444p,geq=lum='16+(8*N+4)*219/255':cb=128:cr=128")
                            .arg(seconds)};
    if (withSound) args << "-f" << "lavfi" << "-i" << QString("sine=frequency=440:duration=%1").arg(seconds);
    args << "-c:v" << codec << "-g" << "12" << "-pix_fmt" << "yuv420p";
    if (codec == "mpeg4") args << "-q:v" << "1";
    if (withSound) args << "-c:a" << "aac" << "-shortest";
    args << path;
    QProcess p;
    p.start("ffmpeg", args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int FrameOfGrey(const QImage& img) {
    if (img.isNull()) return -1;
    const int grey = qGreen(img.pixel(img.width() / 2, img.height() / 2));
    return (grey - 4 + 4) / 8;  // nearest k for 8 k + 4
}

void EnsureCoreApp() {
    static int argc = 1;
    static char name[] = "zv_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// Waits until the decoder thread has what the picture time needs. The frames
// arrive from another thread, so this polls (yielding), bounded by a generous
// limit that only a hang reaches.
template <typename Pred>
bool Eventually(Pred pred) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::yield();
    }
    return true;
}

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
