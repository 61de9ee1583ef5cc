// Real-time behaviour of the playback clock and of whole songs played through
// it. These run in wall time (a minute or more each), so they report once per
// run; nothing here fails.
//
//   ClockAccuracy/kind:1, kind:2  the thread clock at 10 ms: lateness of every
//       call against its absolute deadline (mean, p50, p99, max), the mean
//       period, the drift of the last call, catch-ups and slips.
//   EndToEnd/<file>  a song loaded, sought to 0 and played by clock kind 1 to
//       the recording device: lateness of every sent event against
//       clock start + EvTime / TickFactor, drift as the least-squares slope of
//       lateness over song time, and whether every note of the file was sent.
//       The onsets (when the device plays each message: its due time plus the
//       schedule latency) against the same schedule: their fixed latency
//       (median) and their deviation from it (p50, p99, max).
//   GmPortOnsets/busy:0, busy:8  a generated song of irregularly spaced
//       notes played by clock kind 1 into the GM port, rendered block by
//       block as an audio host would: where each note starts in the rendered
//       audio (a block sounds at its own place in the stream, however late
//       the host woke to render it) against the schedule, as latency (median)
//       and deviation from it; quiet, and with eight threads spinning beside
//       it for the length of the run (they stop with it).
//       ZV_BENCH_ONSET_SECONDS (default 20) sets its length.
//
// ZV_BENCH_CLOCK_SECONDS (default 60) sets the clock run; ZV_BENCH_SONG_SECONDS
// (default: the whole song) caps each song run.

#include "zv_paths.h"
#include "core/app.h"
#include "platform/clock/playback_clock.h"
#include "platform/midi/gm_synth_port.h"
#include "platform/midi/midi_recorder.h"
#include "sequencer/sequencer.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "sequencer/sequencer_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zv {
namespace {

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int EnvSeconds(const char* name, int fallback) {
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    const int n = std::atoi(v);
    return n > 0 ? n : fallback;
}

// Percentile of a sorted sample (nearest rank).
double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0.0;
    const auto k = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::min(sorted.size() - 1, k == 0 ? 0 : k - 1)];
}

void ReportLateness(benchmark::State& state, std::vector<double> lateMs) {
    if (lateMs.empty()) return;
    double sum = 0;
    for (double x : lateMs) sum += x;
    std::sort(lateMs.begin(), lateMs.end());
    state.counters["late_min_ms"] = lateMs.front();
    state.counters["late_mean_ms"] = sum / static_cast<double>(lateMs.size());
    state.counters["late_p50_ms"] = Percentile(lateMs, 50);
    state.counters["late_p99_ms"] = Percentile(lateMs, 99);
    state.counters["late_max_ms"] = lateMs.back();
}

void ClockAccuracy(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int seconds = EnvSeconds("ZV_BENCH_CLOCK_SECONDS", 60);
    constexpr int kPeriodMs = 10;
    for (auto _ : state) {
        std::vector<std::int64_t> calls;
        calls.reserve(static_cast<std::size_t>(seconds) * 1000 / kPeriodMs + 1000);
        platform::ThreadClock clock;
        clock.setTick([&calls] {
            if (calls.size() < calls.capacity()) calls.push_back(NowNs());
        });
        const std::int64_t started = NowNs();
        if (!clock.start(kind, kPeriodMs, 1)) {
            state.SkipWithError("the thread clock did not start");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        clock.stop();
        if (calls.size() < 2) {
            state.SkipWithError("no calls");
            return;
        }
        // The clock anchors its deadlines T0 + k × period inside its thread;
        // no call comes before its deadline, so the anchor is the earliest
        // calls[k] − (k + 1) × period. The thread's start-up shows as the
        // anchor's distance from the start call.
        const double periodNs = kPeriodMs * 1e6;
        double anchor = static_cast<double>(calls[0]) - periodNs;
        for (std::size_t k = 0; k < calls.size(); ++k)
            anchor = std::min(anchor, static_cast<double>(calls[k]) - static_cast<double>(k + 1) * periodNs);
        std::vector<double> late;
        late.reserve(calls.size());
        for (std::size_t k = 0; k < calls.size(); ++k)
            late.push_back((static_cast<double>(calls[k]) - anchor - static_cast<double>(k + 1) * periodNs) / 1e6);
        const double drift = late.back();
        state.counters["start_ms"] = (anchor - static_cast<double>(started)) / 1e6;
        ReportLateness(state, late);
        state.counters["period_mean_ms"] =
            static_cast<double>(calls.back() - calls.front()) / static_cast<double>(calls.size() - 1) / 1e6;
        state.counters["drift_ms"] = drift;
        state.counters["calls"] = static_cast<double>(calls.size());
        state.counters["catch_ups"] = static_cast<double>(clock.catchUps());
        state.counters["slips"] = static_cast<double>(clock.slips());
        state.counters["realtime"] = clock.realtimeGranted() ? 1 : 0;
    }
}
BENCHMARK(ClockAccuracy)->ArgName("kind")->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond);

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Onsets in ms after the schedule: the fixed latency is their median, and
// what matters is how far each lies from it.
void ReportOnsets(benchmark::State& state, std::vector<double> onsetMs) {
    if (onsetMs.empty()) return;
    std::vector<double> sorted = onsetMs;
    std::sort(sorted.begin(), sorted.end());
    const double latency = Percentile(sorted, 50);
    std::vector<double> dev;
    dev.reserve(onsetMs.size());
    for (double x : onsetMs) dev.push_back(std::abs(x - latency));
    std::sort(dev.begin(), dev.end());
    state.counters["onset_latency_ms"] = latency;
    state.counters["onset_dev_p50_ms"] = Percentile(dev, 50);
    state.counters["onset_dev_p99_ms"] = Percentile(dev, 99);
    state.counters["onset_dev_max_ms"] = dev.back();
    state.counters["onsets"] = static_cast<double>(onsetMs.size());
}

// A sequencer on clock kind 1 whose only output is `out`.
std::unique_ptr<App> AppWithOneOutput(std::unique_ptr<platform::MidiOutDevice> out) {
    auto app = std::make_unique<App>();
    RefreshSequencerSettings(*app);
    app->seq.settings.ClockKind = 1;
    std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
    devs.push_back(std::move(out));
    InstallMidiOutDevices(app->seq, std::move(devs));
    return app;
}

void EndToEnd(benchmark::State& state, const char* file) {
    const int capSeconds = EnvSeconds("ZV_BENCH_SONG_SECONDS", 0);
    for (auto _ : state) {
        platform::MidiRecorder rec(1 << 20, 1 << 22);
        rec.setClock(NowNs);
        auto app = AppWithOneOutput(std::make_unique<platform::RecordingMidiOut>(rec, 0, "Recorder"));
        SequencerState& s = app->seq;
        SongModel& song = app->song;
        s.outs.open(0);

        SongLoadOptions opt;
        LoadReport report;
        if (!LoadSongFromBytes(song, ReadFile(std::string(ZV_TESTDATA_DIR) + "/midi/" + file), opt, report)) {
            state.SkipWithError("the song did not load");
            return;
        }
        int fileNotes = 0;
        for (int i = 1; i <= song.EvCount; ++i)
            if ((song.EvStatus[i] & 0xF0) == 0x90 && song.EvData2[i] > 0) ++fileNotes;
        const double songMs = song.EvTime[song.EvCount];
        const double tickFactor = s.TickFactor.load();
        s.TicksPerPeriod = s.settings.ClockPeriod * tickFactor;
        SeekToTick(s, song, 0, true);
        rec.clear();

        const std::int64_t started = NowNs();
        if (!StartClockFor(s, song)) {
            state.SkipWithError("the clock did not start");
            return;
        }
        const double limitMs = capSeconds > 0 ? std::min(songMs, capSeconds * 1000.0) : songMs;
        while (!s.SongEnded.load() && static_cast<double>(NowNs() - started) / 1e6 < limitMs + 2000)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        StopClock(s);

        std::vector<double> late;
        std::vector<double> at;
        std::vector<double> onsets;
        int notesSent = 0;
        for (const auto& e : rec.entries()) {
            if (e.kind != platform::MidiRecorder::Kind::Short || e.ev < 0) continue;
            const auto b = rec.bytesOf(e);
            if (b.size() == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0) ++notesSent;
            const double due = e.evTime / tickFactor;
            late.push_back(static_cast<double>(e.tNs - started) / 1e6 - due);
            onsets.push_back(static_cast<double>(e.playNs - started) / 1e6 - due);
            at.push_back(due);
        }
        ReportOnsets(state, onsets);
        // Least-squares slope of lateness over song time, in ms per minute.
        double slope = 0;
        if (at.size() > 1) {
            double mx = 0, my = 0;
            for (std::size_t i = 0; i < at.size(); ++i) {
                mx += at[i];
                my += late[i];
            }
            mx /= static_cast<double>(at.size());
            my /= static_cast<double>(at.size());
            double sxy = 0, sxx = 0;
            for (std::size_t i = 0; i < at.size(); ++i) {
                sxy += (at[i] - mx) * (late[i] - my);
                sxx += (at[i] - mx) * (at[i] - mx);
            }
            slope = sxx > 0 ? sxy / sxx * 60000.0 : 0.0;
        }
        ReportLateness(state, late);
        state.counters["drift_ms_per_min"] = slope;
        state.counters["events_sent"] = static_cast<double>(late.size());
        state.counters["notes_sent"] = notesSent;
        state.counters["notes_in_file"] = fileNotes;
        state.counters["song_s"] = songMs / 1000.0;
        state.counters["whole_song"] = s.SongEnded.load() ? 1 : 0;
    }
}
BENCHMARK_CAPTURE(EndToEnd, twinkle, "twinkle.kar")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(EndToEnd, lindaamiga, "lindaamiga.mid")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(EndToEnd, schubert, "Schubert_Standchen.mid")->Iterations(1)->Unit(benchmark::kSecond);

void GmPortOnsets(benchmark::State& state) {
    const char* font = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    const int seconds = EnvSeconds("ZV_BENCH_ONSET_SECONDS", 20);
    constexpr int kRate = 48000;
    constexpr int kBlock = 256;
    for (auto _ : state) {
        platform::GmSynthPort::Config cfg;
        cfg.fontCandidates = {font};
        cfg.sampleRate = kRate;
        cfg.blockFrames = kBlock;
        cfg.externalRender = true;
        auto owned = std::make_unique<platform::GmSynthPort>(cfg);
        platform::GmSynthPort* port = owned.get();

        // Block starts as the port saw them, and where each note began.
        struct Start {
            int note;
            std::int64_t frame;
        };
        std::vector<Start> starts;
        starts.reserve(static_cast<std::size_t>(seconds) * 200);
        port->setApplyObserver([&](const std::uint8_t* b, std::size_t len, std::int64_t frame) {
            if (len == 3 && (b[0] & 0xF0) == 0x90 && b[2] > 0 && starts.size() < starts.capacity())
                starts.push_back({b[1], frame});
        });
        auto app = AppWithOneOutput(std::move(owned));
        SequencerState& s = app->seq;
        SongModel& song = app->song;
        if (!s.outs.open(0) || !port->waitReady()) {
            state.SkipWithError("no SoundFont for the GM port");
            return;
        }
        // Notes 7.3 ms apart cycling over twelve keys: every position within
        // a clock period is met. Each note is released before the next.
        std::vector<std::int32_t> noteTimes;
        int k = 1;
        for (double t = 20.0; t < seconds * 1000.0 && k + 2 < kEvLastSlot; t += 7.3) {
            const auto at = static_cast<std::int32_t>(std::lround(t));
            song.EvStatus[k] = 0x90;
            song.EvData1[k] = static_cast<std::uint8_t>(60 + (k / 2) % 12);
            song.EvData2[k] = 100;
            song.EvTime[k] = at;
            noteTimes.push_back(at);
            ++k;
            song.EvStatus[k] = 0x90;
            song.EvData1[k] = song.EvData1[k - 1];
            song.EvData2[k] = 0;
            song.EvTime[k] = at + 5;
            ++k;
        }
        song.EvCount = k - 1;
        song.TempoCount = 1;
        song.TempoBpm[0] = 120;
        song.TempoMsPerQuarter[0] = 500.0;
        song.BeatUnit = 1.0;
        s.TicksPerPeriod = s.settings.ClockPeriod * s.TickFactor.load();
        SeekToTick(s, song, 0, true);

        // Load beside the run: threads that spin until it ends.
        std::atomic<bool> loading{true};
        std::vector<std::thread> busy;
        for (int i = 0; i < state.range(0); ++i)
            busy.emplace_back([&] {
                volatile std::uint64_t x = 0;
                while (loading.load(std::memory_order_relaxed)) x = x * 6364136223846793005ULL + 1;
            });
        struct StopLoad {
            std::atomic<bool>& flag;
            std::vector<std::thread>& threads;
            ~StopLoad() {
                flag = false;
                for (auto& t : threads) t.join();
            }
        } stopLoad{loading, busy};

        // The audio host: one block per block period, at absolute deadlines;
        // a device plays block k at its deadline whenever it was rendered.
        std::vector<std::int64_t> blockStartNs;
        blockStartNs.reserve(static_cast<std::size_t>(seconds + 2) * kRate / kBlock + 16);
        std::atomic<bool> rendering{true};
        std::thread host([&] {
            std::vector<float> l(kBlock), r(kBlock);
            const std::int64_t blockNs = static_cast<std::int64_t>(kBlock) * 1'000'000'000 / kRate;
            std::int64_t next = NowNs();
            while (rendering.load() && blockStartNs.size() < blockStartNs.capacity()) {
                std::this_thread::sleep_until(
                    std::chrono::steady_clock::time_point(std::chrono::nanoseconds(next)));
                blockStartNs.push_back(next);
                port->render(l.data(), r.data(), kBlock);
                next += blockNs;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::int64_t started = NowNs();
        if (!StartClockFor(s, song)) {
            rendering = false;
            host.join();
            state.SkipWithError("the clock did not start");
            return;
        }
        while (!s.SongEnded.load() && NowNs() - started < (seconds + 2) * 1'000'000'000LL)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        StopClock(s);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rendering = false;
        host.join();

        std::vector<double> onsets;
        const std::size_t n = std::min(starts.size(), noteTimes.size());
        for (std::size_t i = 0; i < n; ++i) {
            const auto block = static_cast<std::size_t>(starts[i].frame / kBlock);
            if (block >= blockStartNs.size()) break;
            const double soundNs = static_cast<double>(blockStartNs[block]) +
                                   static_cast<double>(starts[i].frame % kBlock) * 1e9 / kRate;
            onsets.push_back((soundNs - static_cast<double>(started)) / 1e6 - noteTimes[i]);
        }
        ReportOnsets(state, onsets);
        state.counters["notes_in_song"] = static_cast<double>(noteTimes.size());
        state.counters["schedule_latency_ms"] = static_cast<double>(s.outs.scheduleLatency()) / 1e6;
        state.counters["port_latency_ms"] = static_cast<double>(port->latencyNs()) / 1e6;
    }
}
BENCHMARK(GmPortOnsets)->ArgName("busy")->Arg(0)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zv
