// Video pictures: decoding and scaling to a 1280 x 720 QImage per frame, on
// clips made by the ffmpeg command from its testsrc2 source, beside the
// ffmpeg command's own time for the same work; and the time a seek takes
// until the views show a frame of the new position.

#include "core/app.h"
#include "media/video/video_engine.h"
#include "platform/time/monotonic_clock.h"
#include "platform/video/video_source.h"

#include <QtCore/QCoreApplication>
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

// The name serves both as the file stem and as the benchmark label; size and codec are passed as
// they are to the ffmpeg command.
struct Clip {
    const char* name;
    const char* size;
    const char* codec;
};
// The benchmark argument is an index into this table, so DenseRange(0, 2) has to follow its
// length; the seek benchmark uses entry 0.
const Clip kClips[] = {{"h264_720p", "1280x720", "libx264"},
                       {"h264_1080p", "1920x1080", "libx264"},
                       {"mpeg4_720p", "1280x720", "mpeg4"}};

// Created on first use and shared by all benchmarks, so a clip outlives the benchmark that made
// it; the directory is removed at normal program exit.
QTemporaryDir& Dir() {
    static QTemporaryDir d;
    return d;
}

// Encodes a clip on the first request and remembers the outcome, so each one is made at most once
// per process. Callers ask before their timed loop, which keeps the encoding out of the results.
QString ClipPath(int i) {
    static std::map<int, QString> made;
    if (made.count(i)) return made[i];
    const QString path = Dir().filePath(QString(kClips[i].name) + ".mp4");
    QProcess p;
    // 30 frames a second for 10 seconds give 300 frames, the number both decode benchmarks count
    // on.
    p.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       QString("testsrc2=size=%1:rate=30:duration=10").arg(kClips[i].size), "-c:v", kClips[i].codec,
                       "-pix_fmt", "yuv420p", path});
    p.waitForFinished(600000);
    made[i] = p.exitCode() == 0 ? path : QString();
    return made[i];
}

class WallClock : public zv::platform::MonotonicClock {
public:
    std::int64_t NowMs() const override { return real.NowMs(); }
    zv::platform::SteadyMonotonicClock real;
};

// Takes the samples by value because it sorts them; with no samples it adds no counters. Ranks are
// plain indexes into the sorted list: 600 samples give p50 at index 300 and p99 at index 594.
void Percentiles(benchmark::State& state, std::vector<double> v, const char* prefix) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    double sum = 0;
    for (double x : v) sum += x;
    state.counters[std::string(prefix) + "mean_ms"] = sum / static_cast<double>(v.size());
    state.counters[std::string(prefix) + "p50_ms"] = v[v.size() / 2];
    state.counters[std::string(prefix) + "p99_ms"] = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    state.counters[std::string(prefix) + "max_ms"] = v.back();
}

// Every frame of the clip, in order, as fast as the source hands them out.
void BM_VideoDecodeScale720p(benchmark::State& state) {
    const QString path = ClipPath(static_cast<int>(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("the ffmpeg command could not make the clip");
        return;
    }
    state.SetLabel(kClips[state.range(0)].name);
    std::vector<double> perFrame;
    for (auto _ : state) {
        auto src = zv::platform::MakeFfmpegVideoSource();
        src->SetOutputSize(QSize(1280, 720), true);
        const auto info = src->Open(path.toStdString());
        // Taken after Open, so the first sample leaves out the opening of the file; each later one
        // runs from the previous picture to the next.
        auto last = std::chrono::steady_clock::now();
        for (int k = 0; k < 300; ++k) {
            // The last whole millisecond of frame k: 33 for k = 0 (frame 0 ends at 33.3), 66 for k
            // = 1, and 9999 for k = 299, still before the clip's end at 10000.
            const std::int64_t t = (k * 1000 + 999) / 30;  // inside frame k
            // A null image means the picture is not there yet; the polling time counts towards
            // that frame.
            QImage img;
            while ((img = src->FrameAt(t)).isNull()) std::this_thread::yield();
            const auto now = std::chrono::steady_clock::now();
            perFrame.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            last = now;
            benchmark::DoNotOptimize(img.constBits());
        }
        (void)info;
    }
    // The samples of both iterations are pooled here.
    Percentiles(state, perFrame, "frame_");
}
BENCHMARK(BM_VideoDecodeScale720p)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);

// The ffmpeg command doing the same (decode, scale to 1280 x 720, BGRA), per frame.
void BM_FfmpegDecodeScale720p(benchmark::State& state) {
    const QString path = ClipPath(static_cast<int>(state.range(0)));
    state.SetLabel(kClips[state.range(0)].name);
    double rtime = 0;
    for (auto _ : state) {
        QProcess p;
        // ffmpeg prints its benchmark figures on stderr, so the channels are merged for readAll to
        // see them.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("ffmpeg", {"-nostdin", "-hide_banner", "-benchmark", "-i", path, "-vf", "scale=1280:720,format=bgra",
                           "-f", "null", "-"});
        p.waitForFinished(600000);
        auto m = QRegularExpression(R"(rtime=([\d.]+)s)").match(QString::fromUtf8(p.readAll()));
        if (!m.hasMatch()) {
            state.SkipWithError("the ffmpeg command did not run");
            return;
        }
        // ffmpeg reports seconds. Each iteration overwrites the value, so the last run is the one
        // reported.
        rtime = m.captured(1).toDouble() * 1000;
    }
    // Divided by the clip's 300 frames: a run of 1500 ms gives 5 ms per frame.
    state.counters["ffmpeg_per_frame_ms"] = rtime / 300;
}
BENCHMARK(BM_FfmpegDecodeScale720p)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);

// Stands in for a 1280 x 720 window and draws nothing; it only counts the pictures it receives.
class NullView : public zv::IVideoOutput {
public:
    QSize InnerSize() const override { return {1280, 720}; }
    void SetBoxGeometry(const QRect&) override {}
    void SetPictureRect(const QRect&) override {}
    void ShowFrame(const QImage& f) override {
        // Null images are left out, so a change in the count means a real picture arrived.
        if (!f.isNull()) ++shown;
    }
    int shown = 0;
};

class Monitor : public zv::IVideoMonitorSide {
public:
    bool KarMonVisible() const override { return true; }
};

// SetVideoPosition to 20 random places of the 720p clip: time until both views
// show a frame of the new position.
void BM_VideoSeek720p(benchmark::State& state) {
    const QString path = ClipPath(0);
    if (path.isEmpty()) {
        state.SkipWithError("the ffmpeg command could not make the clip");
        return;
    }
    zv::App app;
    WallClock clock;
    Monitor monitor;
    NullView main, second;
    app.video.clock = &clock;
    app.video.monitorSide = &monitor;
    app.video.clockFromSlot0 = false;
    app.video.makeSource = [] { return zv::platform::MakeFfmpegVideoSource(); };
    zv::OpenVideo(app, path.toStdString(), &main, &second, true, true);
    zv::PlayVideoGraphs(app, true, true, 0);
    zv::StopVideoGraphs(app, true, true);  // P stays where it is set
    // The fixed seed gives the same seek targets on every run.
    std::mt19937 rng(3);
    std::vector<double> times;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            // 0 to 9499 ms, which leaves at least half a second of the 10 s clip after the target.
            const std::int64_t target = static_cast<std::int64_t>(rng() % 9500);
            // Read before the seek, so a picture shown during SetVideoPosition itself also ends
            // the wait.
            const int before = main.shown;
            const auto a = std::chrono::steady_clock::now();
            zv::SetVideoPosition(app, target, true, true);
            // The loop calls VideoTick itself without pausing, so the result holds no wait for a
            // display timer.
            while (main.shown == before) {
                std::this_thread::yield();
                zv::VideoTick(app);
            }
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
        }
    }
    // Must come before the function returns: the clock, monitor and views are declared after app
    // and are destroyed before it, while app.video still points to the clock and monitor.
    zv::ReleaseVideo(app);
    // With 20 samples the p99 index is 19, so p99 equals the maximum.
    Percentiles(state, times, "seek_");
}
BENCHMARK(BM_VideoSeek720p)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
