// The cover sets' walks at the end of a full song: "Normal style" (the
// song's program changes up to the position sent again, in one hold of the
// playback mutex) and a preset set, on a recording output. A song of
// 99,999 events (the table's whole size) with a program change every 50th
// event; the position at its end. Reports median, p99 and max in ms.

#include "core/app.h"
#include "mixer/cover_sets.h"
#include "platform/midi/midi_recorder.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace zv;
using CoverBenchClock = std::chrono::steady_clock;

struct CoverBenchRig {
    platform::MidiRecorder rec;
    App app;
    CoverBenchRig() {
        RefreshSequencerSettings(app);
        std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
        devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, 0, "Bench"));
        InstallMidiOutDevices(app.seq, std::move(devs));
        app.seq.outs.open(0);
        SongModel& s = app.song;
        for (int i = 1; i <= kEvLastSlot; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const int ch = i % 16;
            if (i % 50 == 0) {
                s.EvStatus[k] = static_cast<std::uint8_t>(0xC0 + ch);
                s.EvData1[k] = static_cast<std::uint8_t>(i % 128);
            } else {
                s.EvStatus[k] = static_cast<std::uint8_t>(0x90 + ch);
                s.EvData1[k] = static_cast<std::uint8_t>(36 + i % 60);
                s.EvData2[k] = static_cast<std::uint8_t>(i % 2 ? 90 : 0);
            }
            s.EvTime[k] = i * 3;
        }
        s.EvCount = kEvLastSlot;
        app.seq.SongPos = static_cast<double>(kEvLastSlot * 3);
    }
};

void ReportCoverTimes(benchmark::State& st, std::vector<double>& ms) {
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) return;
    st.counters["median_ms"] = ms[ms.size() / 2];
    st.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    st.counters["max_ms"] = ms.back();
}

void BM_CoverNormalStyleAtSongEnd(benchmark::State& st) {
    CoverBenchRig r;
    std::vector<double> ms;
    for (auto _ : st) {
        ApplyCoverProgramSet(r.app, 3);  // every channel user-chosen first
        r.rec.clear();
        const auto t0 = CoverBenchClock::now();
        ApplyCoverProgramSet(r.app, 0);
        ms.push_back(std::chrono::duration<double, std::milli>(CoverBenchClock::now() - t0).count());
    }
    st.counters["sent"] = static_cast<double>(r.rec.messages().size());
    ReportCoverTimes(st, ms);
}
BENCHMARK(BM_CoverNormalStyleAtSongEnd)->Iterations(200);

void BM_CoverPresetSet(benchmark::State& st) {
    CoverBenchRig r;
    std::vector<double> ms;
    for (auto _ : st) {
        r.rec.clear();
        const auto t0 = CoverBenchClock::now();
        ApplyCoverProgramSet(r.app, 10);
        ms.push_back(std::chrono::duration<double, std::milli>(CoverBenchClock::now() - t0).count());
    }
    ReportCoverTimes(st, ms);
}
BENCHMARK(BM_CoverPresetSet)->Iterations(1000);

}  // namespace
