// The sequencer's costs: one tick with nothing due and with a full chord on
// every channel (to the recorder and into the software GM port), heap
// allocations per tick, and how much faster than real time the export render
// runs. Numbers only; nothing here fails.

#include "zv_paths.h"
#include "platform/midi/gm_synth_port.h"
#include "platform/midi/midi_recorder.h"
#include "sequencer/offline_render.h"
#include "sequencer/sequencer.h"
#include "platform/atomic_file.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "sequencer/sequencer_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

namespace {

// Heap allocations made while counting is on (the tick must make none).
std::atomic<long> gAllocs{0};
// Switched on only around the ticks being measured. The operators below serve the whole program,
// so while it is on, allocations from other threads are counted too.
std::atomic<bool> gCounting{false};

}  // namespace

// Replaces the global operator for the whole program. A request for 0 bytes becomes 1, because
// malloc(0) may return null and that would be taken for running out of memory.
void* operator new(std::size_t n) {
    if (gCounting.load(std::memory_order_relaxed)) gAllocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Forwards to the single-object form, which does the counting, so an array is counted once.
void* operator new[](std::size_t n) { return operator new(n); }
// Same count, but failure is returned as null instead of thrown.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (gCounting.load(std::memory_order_relaxed)) gAllocs.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
// The delete forms all end in free because the matching new forms above all take their memory from
// malloc; replacing one side alone would mix allocators.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace zv {
namespace {

const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// 16 channels × 8 note-ons all due in the first period, or (chord = false)
// two events far in the future so nothing is ever due.
void FillSong(SongModel& song, bool chord) {
    // Incremented before each write, so events fill slots 1 to k and slot 0 is left alone.
    int k = 0;
    if (chord) {
        for (int ch = 0; ch < 16; ++ch)
            for (int n = 0; n < 8; ++n) {
                ++k;
                song.EvStatus[k] = static_cast<std::uint8_t>(0x90 + ch);
                song.EvData1[k] = static_cast<std::uint8_t>(48 + n * 3);
                song.EvData2[k] = 100;
                // Inside the first period, since Build sets 10 ticks per period.
                song.EvTime[k] = 5;
            }
    }
    for (int i = 0; i < 2; ++i) {
        ++k;
        song.EvStatus[k] = 0xB0;
        song.EvData1[k] = 7;
        song.EvData2[k] = 100;
        // Near the top of a 32-bit signed time (2,147,483,647) but still within it. The chord song
        // gets these two events as well, so it has 130 in total.
        song.EvTime[k] = 2'000'000'000;
    }
    song.EvCount = k;
    song.TempoCount = 1;
    song.TempoBpm[0] = 120;
    // 60,000 ms / 120 beats per minute = 500 ms per quarter, in step with TempoBpm.
    song.TempoMsPerQuarter[0] = 500.0;
    song.BeatsPerBar = 4;
    song.BeatUnitNote = 4;
    song.BeatUnit = 1.0;
}

// The recorder is declared before the sequencer state, so it is destroyed after it and outlives
// the recording device installed there. The port pointer does not own the port.
struct Rig {
    platform::MidiRecorder rec;
    SequencerState s;
    std::unique_ptr<SongModel> song = std::make_unique<SongModel>();
    platform::GmSynthPort* port = nullptr;

    // Installs one output, opens it, waits for the GM port if there is one, then fills the song.
    // False means that there is no usable output and the benchmark must skip.
    bool Build(bool chord, bool gmPort) {
        std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
        if (gmPort) {
            platform::GmSynthPort::Config cfg;
            cfg.fontCandidates = {kFont};
            cfg.mode = platform::GmSynthPort::Mode::Offline;
            cfg.externalRender = true;
            cfg.blockFrames = 441;
            auto p = std::make_unique<platform::GmSynthPort>(cfg);
            // Taken before the move, which leaves p empty; the benchmark needs it later to render.
            port = p.get();
            devs.push_back(std::move(p));
        } else {
            devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, 0, "Rec"));
        }
        InstallMidiOutDevices(s, std::move(devs));
        if (!s.outs.open(0)) return false;
        if (port && !port->waitReady()) return false;
        FillSong(*song, chord);
        s.TicksPerPeriod.store(10.0);
        return true;
    }
};

void Tick_NothingDue(benchmark::State& st) {
    Rig rig;
    if (!rig.Build(false, false)) return st.SkipWithError("no output");
    // Cleared here because the counter is shared by the benchmarks and keeps its value between
    // runs.
    gAllocs = 0;
    gCounting = true;
    for (auto _ : st) SequencerTick(rig.s, *rig.song);
    gCounting = false;
    st.counters["allocs_per_tick"] = benchmark::Counter(static_cast<double>(gAllocs.load()) / static_cast<double>(st.iterations()));
}
BENCHMARK(Tick_NothingDue);

void Tick128NoteOns(benchmark::State& st, bool gmPort) {
    Rig rig;
    if (!rig.Build(true, gmPort)) return st.SkipWithError("no output (SoundFont missing?)");
    std::vector<float> l(441), r(441);
    long allocs = 0;
    for (auto _ : st) {
        st.PauseTiming();
        // Position and cursor go back together so that the same 128 note-ons are due again;
        // without this, later iterations would time a tick with no chord.
        rig.s.SongPos = 0.0;
        rig.s.EvCursor = 0;
        rig.rec.clear();
        // Silences the previous chord. It comes before the render below, so on the GM port these
        // messages are drained too and don't add to the timed tick's queue.
        AllSoundOff(rig.s);
        // Keep the port's queue from filling: its render drains it.
        if (rig.port) rig.port->render(l.data(), r.data(), 441);
        // Zeroed after the setup above, so only allocations from here on enter this iteration's
        // count, which is then added to allocs.
        gAllocs = 0;
        gCounting = true;
        st.ResumeTiming();
        SequencerTick(rig.s, *rig.song);
        st.PauseTiming();
        gCounting = false;
        allocs += gAllocs.load();
        st.ResumeTiming();
    }
    st.counters["allocs_per_tick"] = benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(st.iterations()));
}
BENCHMARK_CAPTURE(Tick128NoteOns, recorder, false);
BENCHMARK_CAPTURE(Tick128NoteOns, gm_port, true);

// The export render of a real file: reports audio seconds per wall second.
void OfflineRender(benchmark::State& st, const char* file) {
    const std::string path = std::string(ZV_TESTDATA_DIR) + "/midi/" + file;
    if (!std::filesystem::exists(path) || !std::filesystem::exists(kFont))
        return st.SkipWithError("test file or SoundFont missing");
    OfflineMidiRenderer r({kFont});
    r.setTailSeconds(0.0);
    std::vector<std::int16_t> pcm;
    double audio = 0, wall = 0;
    for (auto _ : st) {
        const auto t0 = std::chrono::steady_clock::now();
        if (r.RenderToPcm(path, pcm) != kRenderOk) return st.SkipWithError("render failed");
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Two samples, left and right, make one frame, hence the halving: at a rate of 44,100,
        // 882,000 samples would be 10 seconds.
        audio += static_cast<double>(pcm.size() / 2) / OfflineMidiRenderer::kSampleRate;
    }
    st.counters["x_real_time"] = benchmark::Counter(wall > 0 ? audio / wall : 0);
}
BENCHMARK_CAPTURE(OfflineRender, twinkle, "twinkle.kar")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OfflineRender, schubert, "Schubert_Standchen.mid")->Unit(benchmark::kMillisecond);

// Appends a MIDI variable-length number. The 7-bit groups are collected lowest first and then
// reversed, with the top bit set on all but the last byte written: 200 becomes 81 48, and 0 a
// single 00.
void Vlq(std::string& out, std::uint32_t v) {
    std::string rev(1, static_cast<char>(v & 0x7F));
    while ((v >>= 7) != 0) rev.push_back(static_cast<char>(0x80 | (v & 0x7F)));
    out.append(rev.rbegin(), rev.rend());
}

// About 100,000 events: 70 % notes, 20 % controllers, the rest bends and
// programs, with 500 tempo changes and a time signature every 5,000 events.
std::string BigSmf() {
    std::string trk;
    // A fixed seed gives the same file on each run, so timings can be compared.
    std::uint32_t seed = 12345;
    auto rnd = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat with short periods in a generator of this kind.
        return (seed >> 8) % n;
    };
    for (int i = 0; i < 99'000; ++i) {
        Vlq(trk, 12);
        const std::uint32_t ch = rnd(16), k = rnd(100);
        // 99,000 / 198 gives the 500 tempo changes, each from 400,000 to 699,999 microseconds per
        // quarter, about 150 down to 86 beats per minute.
        if (i % 198 == 0) {
            const std::uint32_t us = 400'000 + rnd(300'000);
            trk += std::string("\xFF\x51\x03", 3);
            for (int b = 2; b >= 0; --b) trk.push_back(static_cast<char>((us >> (8 * b)) & 0xFF));
        } else if (i % 5000 == 1) {
            trk += std::string("\xFF\x58\x04\x03\x02\x18\x08", 7);
        } else if (k < 70) {
            // Odd k makes a note-on with velocity 90, even k a note-off. Keys are drawn
            // independently, so the two are not paired.
            trk.push_back(static_cast<char>((k % 2 ? 0x90 : 0x80) + ch));
            trk.push_back(static_cast<char>(36 + rnd(60)));
            trk.push_back(static_cast<char>(k % 2 ? 90 : 0));
        } else if (k < 90) {
            trk.push_back(static_cast<char>(0xB0 + ch));
            trk.push_back(static_cast<char>(rnd(2) ? 7 : 1 + rnd(90)));
            trk.push_back(static_cast<char>(rnd(128)));
        } else if (k < 96) {
            trk.push_back(static_cast<char>(0xE0 + ch));
            trk.push_back(static_cast<char>(rnd(128)));
            trk.push_back(static_cast<char>(rnd(128)));
        } else {
            // A program change carries one data byte, unlike the three-byte messages above.
            trk.push_back(static_cast<char>(0xC0 + ch));
            trk.push_back(static_cast<char>(rnd(128)));
        }
    }
    Vlq(trk, 0);
    trk += std::string("\xFF\x2F\x00", 3);
    // Format 0, one track, 480 ticks per quarter. The explicit length is needed because the
    // literal contains zero bytes, which would otherwise end the string early.
    std::string f("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14);
    f += "MTrk";
    // The track length goes in big-endian, and is known only now that the track is built.
    for (int i = 3; i >= 0; --i) f.push_back(static_cast<char>((trk.size() >> (8 * i)) & 0xFF));
    return f + trk;
}

// Seeks between two fractions of the song's length, to the recorder.
void Seek(benchmark::State& st, const char* file, double from, double to) {
    Rig rig;
    if (!rig.Build(false, false)) return st.SkipWithError("no output");
    std::string bytes;
    if (file) {
        auto b = platform::ReadFileBytes(std::string(ZV_TESTDATA_DIR) + "/midi/" + file);
        if (!b) return st.SkipWithError("test file missing");
        bytes = *b;
    } else {
        bytes = BigSmf();
    }
    SongLoadOptions opt;
    LoadReport rep;
    if (!LoadSongFromBytes(*rig.song, bytes, opt, rep, false)) return st.SkipWithError("load failed");
    // Events start at slot 1, so the count is also the last event's slot; the clamp keeps it
    // inside the arrays.
    const int count = std::clamp(rig.song->EvCount, 0, kEvLastSlot);
    const double last = rig.song->EvTime[static_cast<std::size_t>(count)];
    const auto a = static_cast<std::int32_t>(last * from), b = static_cast<std::int32_t>(last * to);
    for (auto _ : st) {
        st.PauseTiming();
        // Returns to the start point untimed in each iteration; otherwise the second timed seek
        // would begin where it should end.
        SeekToTick(rig.s, *rig.song, a, false);
        rig.rec.clear();
        st.ResumeTiming();
        SeekToTick(rig.s, *rig.song, b, false);
    }
    st.counters["events"] = count;
}
// With a null file name Seek builds the large song. The three cases cover a short step back from
// the end, a long jump forward and a jump back over half a real song.
BENCHMARK_CAPTURE(Seek, big_end_to_99pc, nullptr, 1.0, 0.99)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Seek, big_10pc_to_90pc, nullptr, 0.10, 0.90)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Seek, schubert_end_to_middle, "Schubert_Standchen.mid", 1.0, 0.5)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zv
