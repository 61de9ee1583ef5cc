// Memory of long file renders: the file sink and the MIDI export stream to
// disk, so the peak resident memory must not grow with the length.
// Reported (peak_MB over the process's state before the render), never
// asserted.

#include "platform/audio/audio_sink.h"
#include "sequencer/offline_render.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zv;
namespace fs = std::filesystem;

const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Resets the kernel's peak resident size to the current one.
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double KbOf(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size()));
    return 0;
}

// Growth of the peak over the resident size before `run`, in MB.
template <typename Fn>
double PeakGrowthMb(Fn&& run) {
    ResetPeak();
    const double before = KbOf("VmRSS:");
    run();
    return (KbOf("VmHWM:") - before) / 1024.0;
}

// Minutes of noise written through the file sink at 48 or 44.1 kHz.
void FileSinkRender(benchmark::State& st) {
    const int minutes = static_cast<int>(st.range(0)), rate = static_cast<int>(st.range(1));
    const std::string path = (fs::temp_directory_path() / "zv_bench_sink.wav").string();
    std::vector<float> block(256 * 2);
    uint32_t seed = 1;
    double peak = 0;
    for (auto _ : st) {
        peak = PeakGrowthMb([&] {
            platform::FileSink sink(path, rate);
            for (int64_t f = 0; f < int64_t{minutes} * 60 * 48000; f += 256) {
                for (float& v : block) {
                    seed = seed * 1664525u + 1013904223u;
                    v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
                }
                sink.Write(block.data(), 256);
            }
            sink.Close();
        });
    }
    st.counters["peak_MB"] = peak;
    st.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
    fs::remove(path);
}
BENCHMARK(FileSinkRender)->Args({1, 48000})->Args({22, 48000})->Args({22, 44100})->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void Vlq(std::string& out, uint32_t v) {
    std::string rev(1, static_cast<char>(v & 0x7F));
    while ((v >>= 7) != 0) rev.push_back(static_cast<char>(0x80 | (v & 0x7F)));
    out.append(rev.rbegin(), rev.rend());
}

// A piano chord every second for `minutes` (120 BPM, 480 ticks a quarter).
std::string LongSong(int minutes) {
    std::string trk;
    uint32_t wait = 0;
    for (int s = 0; s < minutes * 60; ++s) {
        for (uint8_t status : {0x90, 0x80}) {
            for (int k : {60, 64, 67}) {
                Vlq(trk, wait);
                wait = 0;
                trk += {static_cast<char>(status), static_cast<char>(k), static_cast<char>(status == 0x90 ? 100 : 0)};
            }
            wait = 480;
        }
    }
    Vlq(trk, wait);
    trk += std::string("\xFF\x2F\x00", 3);
    std::string f("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14);
    f += "MTrk";
    for (int i = 3; i >= 0; --i) f.push_back(static_cast<char>((trk.size() >> (8 * i)) & 0xFF));
    return f + trk;
}

// The MIDI export of a long song, and the refusal of one over the limit.
void MidiExport(benchmark::State& st) {
    if (!fs::exists(kFont)) return st.SkipWithError("SoundFont missing");
    const int minutes = static_cast<int>(st.range(0));
    const fs::path dir = fs::temp_directory_path();
    const std::string midi = (dir / "zv_bench_long.mid").string(), wav = (dir / "zv_bench_long.wav").string();
    std::ofstream(midi, std::ios::binary) << LongSong(minutes);
    OfflineMidiRenderer r({kFont});
    int rc = -1;
    double peak = 0, seconds = 0;
    for (auto _ : st) {
        const auto t0 = std::chrono::steady_clock::now();
        peak = PeakGrowthMb([&] { rc = r.RenderMidiFileToWav(midi, wav, {}); });
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    st.counters["result"] = rc;
    st.counters["peak_MB"] = peak;
    st.counters["seconds"] = seconds;
    st.counters["file_MB"] = fs::exists(wav) ? static_cast<double>(fs::file_size(wav)) / 1e6 : 0.0;
    fs::remove(wav);
    fs::remove(midi);
}
BENCHMARK(MidiExport)->Arg(5)->Arg(55)->Arg(120)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
