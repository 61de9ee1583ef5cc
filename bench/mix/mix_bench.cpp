// The crossfade's costs and timing, reported and never asserted:
// - one MixStep and the end step on the UI thread (no real load behind them);
// - the preset file's load and save;
// - a 3 s audio-to-audio crossfade rendered offline through the real engine
//   (real-time factor);
// - a volume change on a sine: when it reaches the output, how long it ramps,
//   the largest sample step at 0 -> 100 and 100 -> 0;
// - our 3000 ms audio fade's RMS per 50 ms against the volume law, with the
//   linear fade of `sox ... fade t 0 3 3` rendered beside it when sox exists;
// - the real timers (QTimer, precise): MixingTimer and FadeOutTimer periods at
//   p95, a whole crossfade's wall time, and how much a synthetic 30 ms UI load
//   every 100 ms stretches a mix.

#include "core/app.h"
#include "media/song_kind.h"
#include "media/audio_controls.h"
#include "playback/crossfade.h"
#include "playback/fade.h"
#include "playback/mix_presets.h"
#include "platform/atomic_file.h"
#include "platform/audio/amp3dj.h"
#include "platform/audio/audio_sink.h"
#include "platform/time/timer_service.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/mix_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
// Frame counts written as plain numbers below assume this rate: 4800 frames are 100 ms and 2400
// are 50 ms.
constexpr int kRate = 48000;

// The process id keeps two runs at once apart, while the same name gives the same path throughout
// one run, which SineWav relies on to reuse its files.
fs::path TempPath(const std::string& name) {
    return fs::temp_directory_path() / ("zv_bench_mix_" + std::to_string(::getpid()) + "_" + name);
}

// Writes a 16-bit stereo sine with both channels equal and returns its path. An existing file is
// returned without a look at the other arguments, so a name must go with one frequency, length and
// level: "a.wav" is 440 Hz for 5 s in each benchmark that asks for it.
std::string SineWav(const std::string& name, double hz, double seconds, double dbfs = -6.0) {
    const fs::path path = TempPath(name);
    if (fs::exists(path)) return path.string();
    const auto frames = static_cast<int64_t>(seconds * kRate);
    // Decibels to linear peak: -6 dBFS gives about 0.501, so the largest sample is near 16422 of
    // 32767.
    const double amp = std::pow(10.0, dbfs / 20.0);
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    for (int64_t i = 0; i < frames; ++i)
        pcm[static_cast<size_t>(2 * i)] = pcm[static_cast<size_t>(2 * i + 1)] =
            static_cast<int16_t>(std::lround(amp * std::sin(2 * M_PI * hz * double(i) / kRate) * 32767));
    zv::platform::WriteFileAtomic(path, zv::platform::EncodeWav16(pcm.data(), frames, 2, kRate));
    return path.string();
}

// A timer service whose timers never fire on their own: the benchmark steps.
class IdleTimers : public zv::platform::TimerService {
public:
    // The callback is dropped, so a mix or fade moves on only when a benchmark calls MixStep or
    // FadeStep itself. Ids still count up from 1, so no two starts share one.
    zv::platform::TimerId Start(int, bool, std::function<void()>) override { return ++next_; }
    void Stop(zv::platform::TimerId) override {}
    bool IsActive(zv::platform::TimerId) const override { return false; }

private:
    zv::platform::TimerId next_ = 0;
};

// Puts an App in the state for an audio-to-audio mix with the first preset. Call it before any
// benchmark's own settings, because it overwrites the timer service, NextIsStop and NextSong that
// some of them then replace.
void Arm(zv::App& app) {
    app.core.services.timers = std::make_shared<IdleTimers>();
    zv::DefaultMixPresets(app.mix);
    zv::SelectMixPreset(app, 0);
    app.media.SongKind = zv::kKindAudio;
    app.play.NextSongKind = zv::kKindAudio;
    app.play.NextIsStop = false;
    app.play.NextSong = zv::SongEntry{"B", "/m/b.mp3", "MP3", 0};
}

// Times ordinary steps only. A new mix is started with the clock paused whenever the running one
// comes near its end, so the costlier end step stays out of the figure.
void BM_MixStep(benchmark::State& state) {
    zv::App app;
    Arm(app);
    for (auto _ : state) {
        if (!app.seq.peers.IsMixing || app.mix.MixRemainingMs <= 200) {
            state.PauseTiming();
            // The old mix is dropped part way, so its flags are cleared by hand before Mix_now
            // starts the next one.
            app.seq.peers.IsMixing = false;
            app.mix.MixEnding = false;
            zv::Mix_now(app, true);
            state.ResumeTiming();
        }
        zv::MixStep(app);
    }
}
BENCHMARK(BM_MixStep);

// Each iteration starts a fresh mix off the clock and shortens it to its last step, so the timed
// MixStep also runs the ending.
void BM_EndStep(benchmark::State& state) {
    zv::App app;
    Arm(app);
    for (auto _ : state) {
        state.PauseTiming();
        app.seq.peers.IsMixing = false;
        app.mix.MixEnding = false;
        zv::Mix_now(app, true);
        // Must follow Mix_now, so that the new mix's own length does not replace it.
        app.mix.MixRemainingMs = 100;
        state.ResumeTiming();
        zv::MixStep(app);  // the last step: levels, then the end step
    }
}
BENCHMARK(BM_EndStep);

// The file is written once before the loop, so only loads are timed, each into the same App.
void BM_PresetsLoad(benchmark::State& state) {
    zv::App app;
    zv::DefaultMixPresets(app.mix);
    const fs::path p = TempPath("load.zimxp");
    zv::SaveMixPresets(app, p);
    for (auto _ : state) zv::LoadMixPresets(app, p);
    fs::remove(p);
}
BENCHMARK(BM_PresetsLoad)->Unit(benchmark::kMicrosecond);

// Each save goes to the same path, so all but the first replace an existing file.
void BM_PresetsSave(benchmark::State& state) {
    zv::App app;
    zv::DefaultMixPresets(app.mix);
    const fs::path p = TempPath("save.zimxp");
    for (auto _ : state) zv::SaveMixPresets(app, p);
    fs::remove(p);
}
BENCHMARK(BM_PresetsSave)->Unit(benchmark::kMicrosecond);

// Setting up the App and engine and loading both songs count in the time, along with the
// rendering; only the making of the WAV files is outside the loop.
void BM_OfflineCrossfadeRender(benchmark::State& state) {
    const std::string a = SineWav("a.wav", 440, 5), b = SineWav("b.wav", 660, 5);
    double renderedSeconds = 0;
    for (auto _ : state) {
        zv::App app;
        Arm(app);
        auto engine = std::make_shared<zv::platform::Amp3dj>(zv::platform::AudioEngineConfig{true, nullptr, nullptr, nullptr});
        // The engine has to be in place before Mix_now, because the mix works on the App's engine,
        // the same one rendered below.
        app.media.Amp3dj = engine;
        app.core.opt.AudioMasterVolume = 100;
        app.play.NextSong.File = b;
        engine->Load(0, a);
        engine->Play(0);
        engine->WaitForWorkers();
        zv::Mix_now(app, true);
        // Mix_now brings in the second song, so the workers are waited for again before rendering;
        // otherwise the first blocks could be rendered before it is ready.
        engine->WaitForWorkers();
        std::vector<float> block(static_cast<size_t>(kRate / 10) * 2);
        // Thirty blocks of 100 ms make the 3 s. The step before each block takes the place of the
        // mixing timer's tick, so the levels move in audio time and not wall time.
        for (int t = 0; t < 30; ++t) {
            zv::MixStep(app);
            engine->RenderOffline(block.data(), kRate / 10);
        }
        renderedSeconds += 3.0;
    }
    // The rate divides audio seconds by measured seconds: 3 s rendered in 0.03 s would read 100.
    state.counters["realtime_x"] = benchmark::Counter(renderedSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OfflineCrossfadeRender)->Unit(benchmark::kMillisecond);

void BM_VolumeChangeOnASine(benchmark::State& state) {
    const std::string a = SineWav("a.wav", 440, 5);
    for (auto _ : state) {
        zv::platform::Amp3dj engine(zv::platform::AudioEngineConfig{true, nullptr, nullptr, nullptr});
        engine.Load(0, a);
        // The deck is silenced before it plays, so the first measurement rises from 0.
        engine.SetVolume(0, 0, 0);
        engine.Play(0);
        engine.WaitForWorkers();
        // The first 100 ms are rendered and thrown away, to keep the start of playback out of the
        // measurements.
        std::vector<float> warm(4800 * 2);
        engine.RenderOffline(warm.data(), 4800);
        // Changes the volume, renders the next 100 ms and scans the left channel. Frame 0 is the
        // first one after the call, so a frame index converts straight to a delay: 480 is 10 ms.
        auto measure = [&](float to, const char* name) {
            engine.SetVolume(0, to, 0);
            std::vector<float> out(4800 * 2);
            engine.RenderOffline(out.data(), 4800);
            double largest = 0;
            int first = -1, settled = -1;
            // Volume acts on amplitude by its square: 100 gives the sine's full peak of 0.501, 50
            // would give a quarter of it, and 0 gives silence.
            const double target = std::pow(to / 100.0, 2) * std::pow(10.0, -6.0 / 20.0);
            for (int i = 1; i < 4800; ++i) {
                // The jump between neighbouring left samples. A click shows as a value well above
                // the sine's own largest step, reported below for comparison.
                largest = std::max(largest, std::fabs(double(out[2 * i]) - out[2 * i - 2]));
                const double env = std::fabs(out[2 * i]);
                if (first < 0 && (to > 0 ? env > 1e-4 : env < target + 0.49)) first = i;
            }
            // Settled: the last sample whose magnitude exceeds the target envelope.
            for (int i = 4799; i > 0; --i)
                if (std::fabs(out[2 * i]) > target * 1.001 + 1e-6 && to == 0) {
                    settled = i;
                    break;
                }
            state.counters[std::string(name) + "_largest_step"] = largest;
            state.counters[std::string(name) + "_first_change_ms"] = first * 1000.0 / kRate;
            // Set only for the change to 0, where the target is silence and the last sample above
            // 1e-6 marks the ramp's end.
            if (settled >= 0) state.counters[std::string(name) + "_ramp_end_ms"] = settled * 1000.0 / kRate;
        };
        // The order matters: each measurement starts from the level the one before it left.
        measure(100, "0to100");
        measure(0, "100to0");
    }
    // A sine's steepest slope is its peak times 2 pi f / rate, here about 0.0289 a sample.
    state.counters["sine_own_largest_step"] = std::pow(10.0, -6.0 / 20.0) * 2 * M_PI * 440 / kRate;
}
BENCHMARK(BM_VolumeChangeOnASine)->Iterations(1);

// RMS in dB of frames [from, to) of the left channel.
double RmsDb(const std::vector<float>& lr, size_t from, size_t to) {
    double s = 0;
    for (size_t i = from; i < to; ++i) s += double(lr[2 * i]) * lr[2 * i];
    const double rms = std::sqrt(s / double(to - from));
    // Silence reads -200 dB, since the logarithm of 0 would be minus infinity.
    return rms > 0 ? 20 * std::log10(rms) : -200;
}

// Steps the fade by hand, one 50 ms block a step for 60 steps, and compares each block's RMS with
// the level its volume should give.
void BM_FadeShapeAgainstTheLaw(benchmark::State& state) {
    const std::string a = SineWav("a.wav", 440, 5);
    for (auto _ : state) {
        zv::App app;
        Arm(app);
        auto engine = std::make_shared<zv::platform::Amp3dj>(zv::platform::AudioEngineConfig{true, nullptr, nullptr, nullptr});
        app.media.Amp3dj = engine;
        // Both volume options are at full, so that the fade's own volume is the only thing
        // lowering the sound.
        app.core.opt.AudioMasterVolume = 100;
        app.core.opt.AudioVol = 100;
        app.media.CurrentDeck = 0;
        app.play.NextIsStop = true;
        engine->Load(0, a);
        zv::SetPlayerVolume(app, 0, 100);
        engine->Play(0);
        engine->WaitForWorkers();
        const double sourceRms = -6.0 - 3.0103;  // a sine's RMS is its peak less 3 dB
        zv::Fade_now(app);
        double worst = 0;
        std::vector<float> block(static_cast<size_t>(kRate / 20) * 2);
        std::string envelope;
        for (int t = 0; t < 60; ++t) {
            zv::FadeStep(app);
            engine->RenderOffline(block.data(), kRate / 20);
            // Read after the step and used for the block just rendered, so the volume and the
            // sound belong together.
            const int v = app.media.OwnVolume[0];
            // The last 40 ms of each 50 ms step, after the 10 ms ramp.
            const double heard = RmsDb(block, kRate / 100, kRate / 20);
            // The squared amplitude law in decibels is 40 log10(v/100): volume 50 is 12.04 dB
            // down, so about -21.05 dB is expected. Volumes under 5, more than 52 dB down, are
            // left out, which also keeps 0 away from the logarithm.
            if (v >= 5) worst = std::max(worst, std::fabs(heard - (sourceRms + 40 * std::log10(v / 100.0))));
            char buf[32];
            std::snprintf(buf, sizeof buf, "%.1f ", heard);
            envelope += buf;
        }
        state.counters["worst_dev_db"] = worst;
        std::fprintf(stderr, "our fade RMS dB per 50 ms: %s\n", envelope.c_str());
        // The linear reference, when sox is there (not needed by CI).
        const fs::path in = a, out = TempPath("sox_fade.wav");
        // The 5 s source is cut to 3 s first, so the linear fade-out spans the same length as
        // ours.
        const std::string cmd = "sox '" + in.string() + "' '" + out.string() + "' trim 0 3 fade t 0 3 3 2>/dev/null";
        if (std::system(cmd.c_str()) == 0) {
            auto bytes = zv::platform::ReadFileBytes(out).value_or("");
            std::string soxEnv;
            const size_t header = 44, frame = 4;
            // Reads 16-bit stereo frames of 4 bytes after a 44-byte header, and stops at the last
            // whole 50 ms block if the file is short. A file that can't be read leaves the
            // envelope empty.
            for (int t = 0; t < 60 && header + (t + 1) * 2400 * frame <= bytes.size(); ++t) {
                double s = 0;
                for (int i = 0; i < 2400; ++i) {
                    int16_t v;
                    std::memcpy(&v, bytes.data() + header + (size_t(t) * 2400 + size_t(i)) * frame, 2);
                    s += (v / 32768.0) * (v / 32768.0);
                }
                char buf[32];
                // The sum is already of squares, so 10 log10 of its mean equals 20 log10 of the
                // RMS.
                std::snprintf(buf, sizeof buf, "%.1f ", s > 0 ? 10 * std::log10(s / 2400) : -200.0);
                soxEnv += buf;
            }
            std::fprintf(stderr, "sox linear fade RMS dB per 50 ms: %s\n", soxEnv.c_str());
            fs::remove(out);
        } else {
            std::fprintf(stderr, "sox not found: no reference envelope\n");
        }
    }
}
BENCHMARK(BM_FadeShapeAgainstTheLaw)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- Real timers ---------------------------------------------------------------

// Records when each step showed its message.
class StepClock : public zv::IMixWindow {
public:
    // One time per message shown, in order. The timer benchmarks take the gaps between them as the
    // step periods.
    std::vector<Clock::time_point> steps;
    void ShowMixMessage(const std::string&, bool) override { steps.push_back(Clock::now()); }
    void CountdownYellow() override {}
    void SetPresetCaption(const std::string&) override {}
    void OpenMixingEditor() override {}
};

// Takes the distance of each gap from the nominal period, early or late alike, and picks the value
// at 95 % of the sorted list. Thirty times give 29 gaps and index 27, the second largest. Fewer
// than two times give 0.
double P95Deviation(const std::vector<Clock::time_point>& t, double nominalMs) {
    std::vector<double> dev;
    for (size_t i = 1; i < t.size(); ++i)
        dev.push_back(std::fabs(std::chrono::duration<double, std::milli>(t[i] - t[i - 1]).count() - nominalMs));
    if (dev.empty()) return 0;
    std::sort(dev.begin(), dev.end());
    return dev[std::min(dev.size() - 1, static_cast<size_t>(0.95 * double(dev.size())))];
}

// Runs a Qt event loop on this thread, so that real timers can fire, until done() holds. It is
// polled every 5 ms, so the return comes a little late; callers therefore take end times from the
// recorded steps. If done() never holds, this never returns.
void RunUntil(const std::function<bool()>& done, int loadEveryMs, int loadMs) {
    QEventLoop loop;
    QTimer load;
    if (loadEveryMs > 0) {
        // The spin holds the event loop's thread, so a mixing tick that falls due meanwhile has to
        // wait for it to end.
        QObject::connect(&load, &QTimer::timeout, [loadMs] {
            const auto until = Clock::now() + std::chrono::milliseconds(loadMs);
            while (Clock::now() < until) {
            }
        });
        load.start(loadEveryMs);
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) loop.quit();
    });
    poll.start(5);
    loop.exec();
}

void RealMix(benchmark::State& state, int loadEveryMs) {
    double p95 = 0, wall = 0, stretch = 0;
    for (auto _ : state) {
        zv::App app;
        Arm(app);
        // Replaces the idle timers from Arm, and must do so before Mix_now starts any.
        app.core.services.timers = std::make_shared<zv::platform::QtTimerService>();
        auto steps = std::make_shared<StepClock>();
        app.mix.window = steps;
        const auto start = Clock::now();
        zv::Mix_now(app, false);
        RunUntil([&] { return app.mix.MixEnding; }, loadEveryMs, 30);
        // Measured to the last recorded step, which needs at least one message to have been shown.
        wall = std::chrono::duration<double, std::milli>(steps->steps.back() - start).count();
        p95 = P95Deviation(steps->steps, zv::kMixStepMs);
        stretch = wall - app.core.opt.MixTimeMs;
        // With the figures already taken, the loop runs on without load until the mix has
        // finished, so the App is not destroyed in the middle of its ending.
        RunUntil([&] { return !app.seq.peers.IsMixing; }, 0, 0);
    }
    state.counters["step_p95_dev_ms"] = p95;
    state.counters["mix_wall_ms"] = wall;
    state.counters["stretch_ms"] = stretch;
}

void BM_RealMixingTimer(benchmark::State& state) { RealMix(state, 0); }
BENCHMARK(BM_RealMixingTimer)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RealMixingTimerUnderUiLoad(benchmark::State& state) { RealMix(state, 100); }
BENCHMARK(BM_RealMixingTimerUnderUiLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RealFadeOutTimer(benchmark::State& state) {
    double p95 = 0, wall = 0;
    for (auto _ : state) {
        zv::App app;
        Arm(app);
        app.play.NextIsStop = true;
        app.core.services.timers = std::make_shared<zv::platform::QtTimerService>();
        auto steps = std::make_shared<StepClock>();
        app.mix.window = steps;
        const auto start = Clock::now();
        zv::Fade_now(app);
        RunUntil([&] { return !zv::FadeRunning(app); }, 0, 0);
        // The total is taken before the last entry is removed, because it ends at that entry.
        wall = std::chrono::duration<double, std::milli>(steps->steps.back() - start).count();
        // Two messages in one step would leave a gap near 0, which would count as a deviation of
        // almost a whole fade step.
        steps->steps.pop_back();  // "Faded!" comes with the last step
        p95 = P95Deviation(steps->steps, zv::kFadeStepMs);
    }
    state.counters["step_p95_dev_ms"] = p95;
    state.counters["fade_wall_ms"] = wall;
}
BENCHMARK(BM_RealFadeOutTimer)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Qt's timers and event loops need the application object, so it is created before any
    // benchmark runs.
    QCoreApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so whatever remains is a mistake and ends the run
    // with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
