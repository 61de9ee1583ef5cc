// CD+G decoder speed: the catch-up after a long forward jump, the cost of one
// display tick, the worst tick made only of full redraws, and scaling the
// canvas for display. The ffmpeg command's time for the same file is reported
// beside the catch-up.

#include "media/cdg/cdg.h"
#include "tests/video/cdg_writer.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

using zv::test::CdgWriter;

// The mix of a busy karaoke file: a Memory Preset every 10 s, colour loads,
// about 80 % tiles (normal and XOR), 2 % scrolls with a shift, the rest
// packets of other commands.
CdgWriter ThreeMinutes() {
    CdgWriter w;
    std::mt19937 rng(7);
    auto rnd = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int k = 0; k < 54000; ++k) {
        if (k % 3000 == 0) {
            w.MemoryPreset(rnd(16));
            continue;
        }
        const int roll = rnd(1000);
        if (roll < 800) {
            std::array<std::uint8_t, 12> p;
            for (auto& b : p) b = static_cast<std::uint8_t>(rnd(64));
            w.Tile(rnd(16), rnd(16), rnd(18), rnd(50), p, rnd(2) == 0);
        } else if (roll < 820) {
            const int dir = rnd(4);
            w.Scroll(rnd(2) == 0, rnd(16), dir == 0 ? 1 : dir == 1 ? 2 : 0, 0, dir == 2 ? 1 : dir == 3 ? 2 : 0, 0);
        } else if (roll < 825) {
            w.LoadColours(rnd(2), {std::uint16_t(rnd(4096)), std::uint16_t(rnd(4096)), std::uint16_t(rnd(4096)),
                                   std::uint16_t(rnd(4096)), std::uint16_t(rnd(4096)), std::uint16_t(rnd(4096)),
                                   std::uint16_t(rnd(4096)), std::uint16_t(rnd(4096))});
        } else {
            w.Nop();
        }
    }
    return w;
}

struct Files {
    QTemporaryDir dir;
    std::string mix, redraws;
    Files() {
        mix = dir.filePath("three_minutes.cdg").toStdString();
        ThreeMinutes().Save(mix);
        CdgWriter r;  // every packet a full redraw: presets and shifted scrolls
        for (int k = 0; k < 3000; ++k) {
            if (k % 2 == 0) r.MemoryPreset(k % 16);
            else r.Scroll(k % 4 == 1, k % 16, 2, 0, 0, 0);
        }
        redraws = dir.filePath("redraws.cdg").toStdString();
        r.Save(redraws);
    }
};

Files& TheFiles() {
    static Files f;
    return f;
}

void BM_CdgCatchUpThreeMinutes(benchmark::State& state) {
    zv::CdgState st;
    for (auto _ : state) {
        state.PauseTiming();
        zv::OpenCdg(st, TheFiles().mix);
        state.ResumeTiming();
        zv::PlayCdgTo(st, 180000);
        benchmark::DoNotOptimize(st.picCDG.constBits());
    }
}
BENCHMARK(BM_CdgCatchUpThreeMinutes)->Unit(benchmark::kMillisecond)->Repetitions(20)->ReportAggregatesOnly(true);

// The same file through the ffmpeg command, for comparison (its own -benchmark figure).
void BM_FfmpegDecodeThreeMinutes(benchmark::State& state) {
    double rtime = 0, utime = 0;
    for (auto _ : state) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start("ffmpeg", {"-nostdin", "-hide_banner", "-benchmark", "-f", "cdg", "-i",
                           QString::fromStdString(TheFiles().mix), "-f", "null", "-"});
        p.waitForFinished(120000);
        const QString out = QString::fromUtf8(p.readAll());
        auto m = QRegularExpression(R"(utime=([\d.]+)s.*rtime=([\d.]+)s)").match(out);
        if (!m.hasMatch()) {
            state.SkipWithError("the ffmpeg command did not run");
            return;
        }
        utime = m.captured(1).toDouble() * 1000;
        rtime = m.captured(2).toDouble() * 1000;
    }
    state.counters["ffmpeg_utime_ms"] = utime;
    state.counters["ffmpeg_rtime_ms"] = rtime;
}
BENCHMARK(BM_FfmpegDecodeThreeMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

// One display tick: PlayCdgTo(t + 100), 30 packets of the mix, over the whole
// file; p50, p99 and the worst tick are reported in microseconds.
void BM_CdgDisplayTick(benchmark::State& state) {
    zv::CdgState st;
    std::vector<double> ticks;
    for (auto _ : state) {
        zv::OpenCdg(st, TheFiles().mix);
        for (std::int64_t t = 100; t <= 180000; t += 100) {
            const auto a = std::chrono::steady_clock::now();
            zv::PlayCdgTo(st, t);
            ticks.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - a).count());
        }
    }
    std::sort(ticks.begin(), ticks.end());
    state.counters["tick_p50_us"] = ticks[ticks.size() / 2];
    state.counters["tick_p99_us"] = ticks[ticks.size() * 99 / 100];
    state.counters["tick_max_us"] = ticks.back();
}
BENCHMARK(BM_CdgDisplayTick)->Unit(benchmark::kMillisecond)->Iterations(3);

// The worst tick: 30 full redraws (Memory Presets and shifted scrolls); the
// figure per redraw is the time divided by 30.
void BM_CdgWorstTick(benchmark::State& state) {
    zv::CdgState st;
    zv::OpenCdg(st, TheFiles().redraws);
    std::int64_t t = 0;
    for (auto _ : state) {
        if (t >= 9900) {
            state.PauseTiming();
            zv::OpenCdg(st, TheFiles().redraws);
            t = 0;
            state.ResumeTiming();
        }
        t += 100;
        zv::PlayCdgTo(st, t);
    }
    state.counters["per_redraw_us"] =
        benchmark::Counter(30, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_CdgWorstTick)->Unit(benchmark::kMicrosecond);

// What the display tick does with the canvas: scale it to 1280 x 720, smoothly.
void BM_CdgScaleCanvasTo720p(benchmark::State& state) {
    zv::CdgState st;
    zv::OpenCdg(st, TheFiles().mix);
    zv::PlayCdgTo(st, 60000);
    for (auto _ : state) {
        QImage big = st.picCDG.scaled(1280, 720, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(big.constBits());
    }
}
BENCHMARK(BM_CdgScaleCanvasTo720p)->Unit(benchmark::kMicrosecond);

}  // namespace
