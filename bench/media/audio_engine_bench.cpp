// Speed of the audio engine: offline render through a fully processed deck,
// decoding alone, and the caller's cost of commands. Reported, never asserted.

#include "platform/atomic_file.h"
#include "platform/audio/amp3dj.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_sink.h"
#include "platform/audio/mp3_encoder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <chrono>
#include <filesystem>
#include <map>
#include <vector>

namespace {

using namespace zv::platform;

// A music-like 44.1 kHz stereo MP3 (chords, drum hits, noise bursts), made once.
const std::string& MusicMp3(int seconds) {
    // Keyed by length, so the 180 and 300 second files are each made once per process. References
    // into a std::map survive later inserts, so callers may keep the returned path.
    static std::map<int, std::string> made;
    std::string& path = made[seconds];
    if (!path.empty()) return path;
    path = (std::filesystem::temp_directory_path() / ("zv_bench_music_" + std::to_string(seconds) + ".mp3")).string();
    const int rate = 44100;
    std::vector<int16_t> pcm(static_cast<size_t>(seconds) * rate * 2);
    uint32_t seed = 7;
    for (int64_t i = 0; i < int64_t(seconds) * rate; ++i) {
        double t = double(i) / rate;
        // Restarts at 0 every half second; the drum's exp(-30 * beat) has fallen to about 5% after
        // 0.1 s, so hits don't run together.
        double beat = std::fmod(t, 0.5);
        double chord = 0.15 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277.2 * t) +
                               std::sin(2 * M_PI * 329.6 * t));
        double drum = 0.5 * std::exp(-beat * 30) * std::sin(2 * M_PI * 60 * beat);
        // Unsigned arithmetic wraps at 32 bits by definition, and the fixed start value gives the
        // same noise on each run. The top 24 bits become a value from -0.5 up to 0.5, so a burst
        // stays within 0.1 either way.
        seed = seed * 1664525u + 1013904223u;
        double noise = (std::fmod(t, 2.0) < 0.05 ? 0.2 : 0.0) * ((seed >> 8) / double(1 << 24) - 0.5);
        // The parts can sum to at most 0.45 + 0.5 + 0.1 = 1.05, hence the clamp; scaling by 30000
        // then stays inside the int16_t range.
        double v = std::clamp(chord + drum + noise, -1.0, 1.0);
        pcm[size_t(i) * 2] = pcm[size_t(i) * 2 + 1] = static_cast<int16_t>(v * 30000);
    }
    EncodeMp3(pcm.data(), int64_t(seconds) * rate, 2, rate, {192, false}, path);
    return path;
}

// Times the whole export path: engine construction, load, render and WAV writing all sit inside
// the loop, while the MP3 is made before it. Arg 0 renders the plain deck, arg 1 adds tempo,
// pitch, three EQ bands and the compressor.
void BM_OfflineRenderProcessedDeck(benchmark::State& state) {
    const int seconds = 180;
    const std::string& mp3 = MusicMp3(seconds);
    for (auto _ : state) {
        // Rendered as exports are: the engine at the file's 44.1 kHz.
        AudioEngineConfig cfg;
        cfg.offline = true;
        cfg.rate = 44100;
        Amp3dj amp(cfg);
        amp.Load(0, mp3);
        if (state.range(0)) {
            amp.SetTempo(0, -10);
            amp.SetPitchSemitones(0, 2);
            amp.SetEqBand(0, 200, 24, 6);
            amp.SetEqBand(0, 1500, 24, -6);
            amp.SetEqBand(0, 10000, 24, 6);
            amp.EffectOn(0, kEffectCompressor, 1);
        }
        amp.Play(0);
        FileSink sink((std::filesystem::temp_directory_path() / "zv_bench_render.wav").string(), 44100, amp.Rate());
        std::vector<float> out(4096 * 2);
        // Tempo -10 stretches the song by 10/9: at 44100 Hz, 7,938,000 frames become 8,820,000, or
        // 200 s instead of 180. Changing the tempo above means changing this factor too.
        int64_t frames = int64_t(seconds) * amp.Rate() * (state.range(0) ? 10 : 9) / 9;
        // Whole blocks only, so the last one may run past the end: 7,938,000 frames take 1938
        // blocks, 48 frames extra.
        for (int64_t f = 0; f < frames; f += 4096) {
            amp.RenderOffline(out.data(), 4096);
            sink.Write(out.data(), 4096);
        }
        sink.Close();
    }
    // Source length, so it stays 180 even when the slowed deck renders 200 s.
    state.counters["audio_s"] = seconds;
}
BENCHMARK(BM_OfflineRenderProcessedDeck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DecodeOnly(benchmark::State& state) {
    const std::string& mp3 = MusicMp3(180);
    for (auto _ : state) {
        DecodedPcm s;
        DecodeToPcm(mp3, {}, s);
        benchmark::DoNotOptimize(s);
        // Two bytes a sample, divided by the 3 minutes of the 180 second file; the 3.0 must follow
        // that length.
        state.counters["MB_per_min"] = double(s.pcm.size() * 2) / 1e6 / 3.0;
    }
}
BENCHMARK(BM_DecodeOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// Loading a 5-minute MP3: the call, the whole decode behind it, and a seek
// to 4:00 right after the load until it sounds.
void BM_LoadFiveMinutes(benchmark::State& state) {
    const std::string& mp3 = MusicMp3(300);
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        Amp3dj amp(AudioEngineConfig{true, nullptr, nullptr, nullptr});
        auto t0 = Clock::now();
        amp.Load(0, mp3);
        auto t1 = Clock::now();
        amp.Seek(0, 240000);
        amp.Play(0);
        std::vector<float> out(256 * 2);
        amp.RenderOffline(out.data(), 256);  // waits until 4:00 is decoded
        auto t2 = Clock::now();
        // Goes to deck 1, leaving the load and seek on deck 0 undisturbed.
        amp.LoadFast(1, mp3);
        auto t3 = Clock::now();
        std::shared_ptr<Sound> s;
        auto t4 = Clock::now();
        // Decodes through a Sound of its own, without a deck; waiting for completion makes t5
        // cover the decode and not just its start.
        OpenSound(mp3, {}, s);
        s->StartDecoding({}, {});
        s->WaitComplete();
        auto t5 = Clock::now();
        // Counters are overwritten on each pass, so the figures reported come from the last of the
        // three iterations.
        state.counters["load_ms"] = ms(t0, t1);
        state.counters["seek_4min_audible_ms"] = ms(t1, t2);
        state.counters["load_fast_ms"] = ms(t2, t3);
        state.counters["full_decode_ms"] = ms(t4, t5);
        // One-second chunks of 16-bit stereo at 48 kHz.
        state.counters["MB_per_loaded_min"] = double(kChunkFrames) * 4 * 60 / 1e6;
    }
}
BENCHMARK(BM_LoadFiveMinutes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CallerCost(benchmark::State& state) {
    // Static because the library may call this function several times while it settles on an
    // iteration count; the engine is built once and shared by all three args.
    static Amp3dj amp(AudioEngineConfig{true, nullptr, nullptr, nullptr});
    std::vector<float> out(256 * 2);
    int i = 0;
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0: amp.SetVolume(17, float(i % 100), 0); break;
            case 1: amp.SetPitch(17, float(i % 5)); break;
            default: amp.Play(15); break;
        }
        // Keep the queue drained as the mixer would.
        if (++i % 64 == 0) {
            // Runs after every 64th call, with the clock stopped so that rendering doesn't count
            // towards the caller's cost.
            state.PauseTiming();
            amp.RenderOffline(out.data(), 256);
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_CallerCost)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

BENCHMARK_MAIN();
