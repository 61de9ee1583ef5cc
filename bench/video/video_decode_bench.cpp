// Video pictures, per frame: decoding and scaling to a 1280 x 720 QImage on
// 10-second clips made by the ffmpeg command from its testsrc2 source
// (H.264 720p and 1080p, MPEG-4 visual 720p, 30 frames/s), beside the ffmpeg
// command's own time for the same work; the frames as the threaded source
// hands them out; and the time a seek takes until both views show a frame of
// the new position.
//
// Targets (reported, never asserted): 720p source mean <= 6 ms, p99 <= 12 ms;
// 1080p source mean <= 12 ms, p99 <= 25 ms; seek median <= 150 ms, worst
// <= 300 ms.

#include "core/app.h"
#include "media/video/video_engine.h"
#include "media/video/video_state.h"
#include "platform/time/monotonic_clock.h"
#include "platform/video/ffmpeg_frame_decoder.h"
#include "platform/video/ffmpeg_log.h"
#include "platform/video/video_source.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace {

struct Clip {
    const char* name;
    const char* size;
    const char* codec;
};
const Clip kClips[] = {{"h264_720p", "1280x720", "libx264"},
                       {"h264_1080p", "1920x1080", "libx264"},
                       {"mpeg4_720p", "1280x720", "mpeg4"}};
constexpr int kFrames = 300;  // 10 s at 30 frames/s
const QSize kOut(1280, 720);

QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}

QString ClipPath(int i) {
    static std::map<int, QString> made;
    if (auto it = made.find(i); it != made.end()) return it->second;
    const QString path = Dir().filePath(QString(kClips[i].name) + ".mp4");
    QStringList args = {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        QString("testsrc2=size=%1:rate=30:duration=10").arg(kClips[i].size), "-c:v", kClips[i].codec,
                        "-pix_fmt", "yuv420p"};
    if (QString(kClips[i].codec) == "mpeg4") args << "-q:v" << "3";
    args << path;
    QProcess p;
    p.start("ffmpeg", args);
    p.waitForFinished(600000);
    made[i] = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? path : QString();
    return made[i];
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(benchmark::State& state, std::vector<double> v, const std::string& prefix) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    state.counters[prefix + "mean_ms"] = sum / static_cast<double>(v.size());
    state.counters[prefix + "p50_ms"] = v[v.size() / 2];
    state.counters[prefix + "p99_ms"] = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    state.counters[prefix + "max_ms"] = v.back();
}

// Decode and convert, frame by frame, on this thread: the work the source's
// decode thread does for each picture. Arg 1: 1 reuses the picture buffer
// (as the source does), 0 takes a fresh one per frame.
void BM_DecodeScaleTo720p(benchmark::State& state) {
    zv::platform::SetFfmpegMessages(false);
    const int clip = static_cast<int>(state.range(0));
    const bool reuse = state.range(1) != 0;
    const QString path = ClipPath(clip);
    if (path.isEmpty()) {
        state.SkipWithError("the ffmpeg command could not make the clip");
        return;
    }
    state.SetLabel(std::string(kClips[clip].name) + (reuse ? " reused buffer" : " fresh buffer"));
    std::vector<double> perFrame, decode, convert;
    for (auto _ : state) {
        zv::platform::FfmpegFrameDecoder dec;
        if (!dec.Open(path.toStdString()).hasVideo) {
            state.SkipWithError("cannot open the clip");
            return;
        }
        QImage img;
        std::int64_t ms = 0;
        for (int k = 0; k < kFrames; ++k) {
            const auto a = std::chrono::steady_clock::now();
            if (!reuse) img = QImage();
            if (!dec.Next(ms)) break;
            const auto b = std::chrono::steady_clock::now();
            if (!dec.Convert(img, kOut, true)) break;
            const auto c = std::chrono::steady_clock::now();
            perFrame.push_back(Ms(c - a));
            decode.push_back(Ms(b - a));
            convert.push_back(Ms(c - b));
            benchmark::DoNotOptimize(img.constBits());
        }
    }
    Report(state, perFrame, "frame_");
    Report(state, decode, "decode_");
    Report(state, convert, "convert_");
}
BENCHMARK(BM_DecodeScaleTo720p)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The threaded source handing out every frame in order, as fast as it can:
// the interval between two frames (decoding runs ahead in the queue).
void BM_SourceFramesTo720p(benchmark::State& state) {
    zv::platform::SetFfmpegMessages(false);
    const int clip = static_cast<int>(state.range(0));
    const QString path = ClipPath(clip);
    if (path.isEmpty()) {
        state.SkipWithError("the ffmpeg command could not make the clip");
        return;
    }
    state.SetLabel(kClips[clip].name);
    std::vector<double> perFrame;
    for (auto _ : state) {
        auto src = zv::platform::MakeFfmpegVideoSource();
        src->SetOutputSize(kOut, true);
        src->Open(path.toStdString());
        auto last = std::chrono::steady_clock::now();
        for (int k = 0; k < kFrames; ++k) {
            // Just after the start of frame k (frame k starts at k x 33.3 ms, rounded),
            // before frame k + 1.
            const std::int64_t t = k * 1000 / 30 + 1;
            QImage img;
            while ((img = src->FrameAt(t)).isNull()) std::this_thread::yield();
            const auto now = std::chrono::steady_clock::now();
            perFrame.push_back(Ms(now - last));
            last = now;
            benchmark::DoNotOptimize(img.constBits());
        }
    }
    Report(state, perFrame, "frame_");
}
BENCHMARK(BM_SourceFramesTo720p)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);

// The ffmpeg command doing the same work (decode, scale to 1280 x 720, BGRA), per frame.
void BM_FfmpegCommandTo720p(benchmark::State& state) {
    const int clip = static_cast<int>(state.range(0));
    const QString path = ClipPath(clip);
    state.SetLabel(kClips[clip].name);
    double rtime = 0;
    for (auto _ : state) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("ffmpeg", {"-nostdin", "-hide_banner", "-benchmark", "-i", path, "-vf", "scale=1280:720,format=bgra",
                           "-f", "null", "-"});
        p.waitForFinished(600000);
        const auto m = QRegularExpression(R"(rtime=([\d.]+)s)").match(QString::fromUtf8(p.readAll()));
        if (!m.hasMatch()) {
            state.SkipWithError("the ffmpeg command did not run");
            return;
        }
        rtime = m.captured(1).toDouble() * 1000;
    }
    state.counters["ffmpeg_per_frame_ms"] = rtime / kFrames;
}
BENCHMARK(BM_FfmpegCommandTo720p)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);

class WallClock : public zv::platform::MonotonicClock {
public:
    std::int64_t NowMs() const override { return real.NowMs(); }
    zv::platform::SteadyMonotonicClock real;
};

class CountingView : public zv::IVideoOutput {
public:
    QSize InnerSize() const override { return kOut; }
    void SetBoxGeometry(const QRect&) override {}
    void SetPictureRect(const QRect&) override {}
    void ShowFrame(const QImage& f) override {
        if (!f.isNull()) ++shown;
    }
    int shown = 0;
};

// A monitor that is shown; the benchmark only reads that.
class ShownMonitor : public zv::IVideoMonitorSide {
public:
    bool KarMonVisible() const override { return true; }
    void ShowPictureVideo() override {}
    void SetLyricStripVisible(bool) override {}
    void FormResize() override {}
};

// SetVideoPosition to 20 random places of the 720p clip: the time until both
// views show a frame of the new position.
void BM_SeekBothViews720p(benchmark::State& state) {
    zv::platform::SetFfmpegMessages(false);
    const QString path = ClipPath(0);
    if (path.isEmpty()) {
        state.SkipWithError("the ffmpeg command could not make the clip");
        return;
    }
    zv::App app;
    WallClock clock;
    ShownMonitor monitor;
    CountingView main, second;
    app.video.clock = &clock;
    app.video.monitorSide = &monitor;
    app.video.makeSource = [] { return zv::platform::MakeFfmpegVideoSource(); };
    zv::OpenVideo(app, path.toStdString(), &main, &second, true, true);
    app.video.clockFromSlot0 = false;
    zv::PlayVideoGraphs(app, true, true, 0);
    zv::StopVideoGraphs(app, true, true);  // P stays where it is set
    std::mt19937 rng(3);
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            const std::int64_t target = static_cast<std::int64_t>(rng() % 9500);
            const int mainBefore = main.shown, secondBefore = second.shown;
            const auto a = std::chrono::steady_clock::now();
            zv::SetVideoPosition(app, target, true, true);
            while (main.shown == mainBefore || second.shown == secondBefore) {
                std::this_thread::yield();
                zv::VideoTick(app);
            }
            times.push_back(Ms(std::chrono::steady_clock::now() - a));
        }
    }
    zv::ReleaseVideo(app);
    Report(state, times, "seek_");
}
BENCHMARK(BM_SeekBothViews720p)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
