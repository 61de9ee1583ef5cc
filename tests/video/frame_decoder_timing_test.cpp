// Picture times and seek landings of the frame decoder on clips made at build
// time by FFmpeg's encoders, one per container a video song comes in. Frame N
// of every clip shows N % 16 in its left half and N / 16 in its right half,
// so the picture decoded tells which frame it is; key frames come every 12
// frames, at 25 frames a second or (the "ntsc" clips) 29.97.

#include "platform/video/ffmpeg_frame_decoder.h"
#include "platform/video/video_source.h"
#include "tests/video/video_clips.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zv::framedecodertest {
namespace {

constexpr std::int64_t kPeriod = 40;  // of the 25 frames a second clips
constexpr int kGroup = 12;
constexpr int kFrames = 200;

using videotest::FrameOfHalves;

std::string Clip(const std::string& name) { return videotest::MediaFile(name); }

int DecodedFrame(platform::FfmpegFrameDecoder& dec) {
    QImage img;
    return dec.Convert(img, QSize(), false) ? FrameOfHalves(img) : -1;
}

// Where each clip puts its first picture, counted from the start of its
// sound (which the sound side plays from 0): the encoders' own offsets.
struct Container {
    const char* name;
    std::int64_t firstMs;
    double periodMs;
};
const Container kContainers[] = {{"clip.mpg", 11, 40},       {"clip.flv", 25, 40},       {"clip.avi", 0, 40},
                                 {"clip.wmv", 46, 40},       {"clip.mp4", 0, 40},        {"ntsc.avi", 0, 1001 / 30.0},
                                 {"ntsc.wmv", 46, 1001 / 30.0}};

std::string TestName(const testing::TestParamInfo<Container>& info) {
    std::string n = info.param.name;
    std::replace(n.begin(), n.end(), '.', '_');
    return n;
}

// Every picture's time, decoded from the start in one pass (each picture
// checked to be the frame it should be).
std::vector<std::int64_t> Timeline(const Container& c) {
    platform::FfmpegFrameDecoder dec;
    std::vector<std::int64_t> times;
    if (!dec.Open(Clip(c.name)).hasVideo) return times;
    std::int64_t ms = 0;
    while (dec.Next(ms)) {
        EXPECT_EQ(DecodedFrame(dec), static_cast<int>(times.size()));
        times.push_back(ms);
    }
    return times;
}

// The frame showing at ms: the last one whose time has come (the first one
// before any has).
int FrameShowingAt(const std::vector<std::int64_t>& times, std::int64_t ms) {
    const auto after = std::upper_bound(times.begin(), times.end(), ms);
    return after == times.begin() ? 0 : static_cast<int>(after - times.begin()) - 1;
}

class FrameDecoderTiming : public testing::TestWithParam<Container> {};

// The first picture comes when the sound has played for the container's own
// offset (never the half second an MPEG-1 program stream keeps before its
// streams), and every later one a period after the one before.
TEST_P(FrameDecoderTiming, PicturesCountFromTheStartOfTheSound) {
    const Container c = GetParam();
    platform::FfmpegFrameDecoder dec;
    const platform::VideoInfo info = dec.Open(Clip(c.name));
    ASSERT_TRUE(info.hasVideo) << "clip missing: is ffmpeg installed?";
    ASSERT_TRUE(info.hasAudio);
    const std::vector<std::int64_t> times = Timeline(c);
    ASSERT_GE(times.size(), static_cast<std::size_t>(7000 / c.periodMs));
    for (std::size_t k = 0; k < times.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(static_cast<double>(times[k]), static_cast<double>(c.firstMs) + c.periodMs * k, 1);
    }
}

// A seek shows the picture showing at the target, decoded cleanly from the
// key frame before it, whatever the container's index (or lack of one) says.
// The targets sit around key frames, inside groups, before the first
// picture and at the last one; the last seeks come after reading to the end.
TEST_P(FrameDecoderTiming, SeeksLandOnThePictureShowingAtTheTarget) {
    const Container c = GetParam();
    const std::vector<std::int64_t> times = Timeline(c);
    ASSERT_FALSE(times.empty()) << "clip missing: is ffmpeg installed?";
    const int frames = static_cast<int>(times.size());
    platform::FfmpegFrameDecoder dec;
    ASSERT_TRUE(dec.Open(Clip(c.name)).hasVideo);
    std::vector<std::int64_t> targets = {5000, 0, c.firstMs / 2, 7500, 2500, times.back() + 500, 1000};
    for (int group = 1; group * kGroup < frames; group += 3) {
        const std::int64_t key = times[group * kGroup];
        for (std::int64_t d : {-41, -20, -1, 0, 1, 41}) targets.push_back(key + d);
    }
    auto check = [&](std::int64_t target) {
        SCOPED_TRACE(testing::Message() << c.name << " seek to " << target);
        dec.Seek(target);
        const int want = FrameShowingAt(times, target);
        // The picture at the target and the ones after it, no garbage between.
        for (int k = want; k < std::min(want + 4, frames); ++k) {
            std::int64_t ms = -1;
            ASSERT_TRUE(dec.Next(ms));
            EXPECT_EQ(ms, times[k]);
            EXPECT_EQ(DecodedFrame(dec), k);
        }
    };
    for (std::int64_t target : targets) check(target);
    std::int64_t ms = 0;
    while (dec.Next(ms)) {
    }
    check(0);
    while (dec.Next(ms)) {
    }
    check(5000);
}

// The same through the decoding thread, with the picture time standing still
// (a paused song): a seek shows the new picture at once, and the end of the
// pictures is told once per pass and restarts cleanly from 0.
TEST_P(FrameDecoderTiming, PausedSeekShowsTheNewPictureAndTheLoopRestarts) {
    videotest::EnsureCoreApp();
    const Container c = GetParam();
    const std::vector<std::int64_t> times = Timeline(c);
    ASSERT_FALSE(times.empty()) << "clip missing: is ffmpeg installed?";
    auto src = platform::MakeFfmpegVideoSource(1);
    std::atomic<int> ends{0};
    src->SetEndHandler([&] { ++ends; });
    ASSERT_TRUE(src->Open(Clip(c.name)).hasVideo);
    for (std::int64_t target : {std::int64_t{5000}, std::int64_t{2000}, times[3 * kGroup] - 1}) {
        SCOPED_TRACE(target);
        src->Seek(target);
        int shown = -1;
        EXPECT_TRUE(videotest::Eventually([&] {
            const QImage img = src->FrameAt(target);
            if (!img.isNull()) shown = FrameOfHalves(img);
            return shown >= 0;
        }));
        EXPECT_EQ(shown, FrameShowingAt(times, target));
    }
    for (int pass = 1; pass <= 2; ++pass) {
        SCOPED_TRACE(pass);
        // Through the end, a frame at a time.
        std::int64_t t = 7000;
        src->Seek(t);
        ASSERT_TRUE(videotest::Eventually([&] {
            src->FrameAt(t);
            if (t < 8600) t += 20;
            return ends.load() >= pass;
        }));
        for (int k = 0; k < 20; ++k) src->FrameAt(8600);
        EXPECT_EQ(ends.load(), pass);
        src->Seek(0);
        int shown = -1;
        EXPECT_TRUE(videotest::Eventually([&] {
            const QImage img = src->FrameAt(times[0] + 1);
            if (!img.isNull()) shown = FrameOfHalves(img);
            return shown >= 0;
        }));
        EXPECT_EQ(shown, 0);
    }
    src->Close();
}

INSTANTIATE_TEST_SUITE_P(Containers, FrameDecoderTiming, testing::ValuesIn(kContainers), TestName);

// The FLV clip with the time stamps of some of its video tags changed.
QByteArray FlvWithVideoTimes(const std::function<std::int64_t(int tag, std::int64_t ms)>& change) {
    QFile f(QString::fromStdString(Clip("clip.flv")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray data = f.readAll();
    auto u = [&](qsizetype at) { return static_cast<std::uint8_t>(data[at]); };
    qsizetype at = (u(5) << 24 | u(6) << 16 | u(7) << 8 | u(8)) + 4;  // header, then the first tag size
    int video = 0;
    while (at + 11 <= data.size()) {
        const qsizetype size = u(at + 1) << 16 | u(at + 2) << 8 | u(at + 3);
        if ((u(at) & 0x1F) == 9) {
            const std::int64_t ms = static_cast<std::int64_t>(u(at + 7)) << 24 | u(at + 4) << 16 | u(at + 5) << 8 | u(at + 6);
            const std::int64_t now = change(video++, ms);
            data[at + 4] = static_cast<char>(now >> 16 & 0xFF);
            data[at + 5] = static_cast<char>(now >> 8 & 0xFF);
            data[at + 6] = static_cast<char>(now & 0xFF);
            data[at + 7] = static_cast<char>(now >> 24 & 0xFF);
        }
        at += 11 + size + 4;
    }
    return video == kFrames ? data : QByteArray();
}

// A single damaged time stamp far ahead of its neighbours is not followed:
// every later picture keeps its own time. A jump the pictures after it go on
// from is a real gap and is kept.
TEST(FrameDecoderDamage, OneFarAheadTimeStampLeavesTheOthersTheirTimes) {
    constexpr std::int64_t kFirst = 25;
    constexpr std::int64_t kHour = 3'600'000;
    struct Case {
        const char* name;
        std::function<std::int64_t(int, std::int64_t)> change;
        std::function<std::int64_t(int)> want;  // -1: any time between its neighbours'
    };
    const std::vector<Case> cases = {
        {"an hour ahead in the middle", [](int k, std::int64_t ms) { return k == 60 ? ms + kHour : ms; },
         [](int k) { return k == 60 ? -1 : kFirst + kPeriod * k; }},
        {"two apart", [](int k, std::int64_t ms) { return k == 30 || k == 90 ? ms + 20 * kHour : ms; },
         [](int k) { return k == 30 || k == 90 ? -1 : kFirst + kPeriod * k; }},
        {"the last picture", [](int k, std::int64_t ms) { return k == kFrames - 1 ? ms + kHour : ms; },
         [](int k) { return k == kFrames - 1 ? -1 : kFirst + kPeriod * k; }},
        {"a real gap of 5 s", [](int k, std::int64_t ms) { return k >= 60 ? ms + 5000 : ms; },
         [](int k) { return kFirst + kPeriod * k + (k >= 60 ? 5000 : 0); }},
        {"one far behind", [](int k, std::int64_t ms) { return k == 100 ? ms - 3000 : ms; },
         [](int k) { return k == 100 ? -1 : kFirst + kPeriod * k; }},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray data = FlvWithVideoTimes(c.change);
        ASSERT_FALSE(data.isEmpty()) << "clip missing: is ffmpeg installed?";
        const QString path = dir.filePath("damaged.flv");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(data);
        out.close();
        platform::FfmpegFrameDecoder dec;
        ASSERT_TRUE(dec.Open(path.toStdString()).hasVideo);
        std::vector<std::int64_t> times;
        std::int64_t ms = 0;
        while (dec.Next(ms)) {
            EXPECT_EQ(DecodedFrame(dec), static_cast<int>(times.size()));
            times.push_back(ms);
        }
        ASSERT_EQ(times.size(), static_cast<std::size_t>(kFrames));
        for (int k = 0; k < kFrames; ++k) {
            SCOPED_TRACE(k);
            const std::int64_t want = c.want(k);
            if (want >= 0) {
                EXPECT_EQ(times[k], want);
            } else {
                // Near where it belongs, in order with its neighbours.
                EXPECT_NEAR(static_cast<double>(times[k]), static_cast<double>(kFirst + kPeriod * k), 1000);
                EXPECT_GE(times[k], k > 0 ? times[k - 1] : 0);
                if (k + 1 < kFrames) {
                    EXPECT_LE(times[k], times[k + 1]);
                }
            }
        }
    }
}

}  // namespace
}  // namespace zv::framedecodertest
