// Reading-desk sheets read from bytes, and the MP3 encoding of an export
// (a 4-minute 44.1 kHz stereo WAV at quality 6) off the UI thread.

#include "platform/audio/mp3_encoder.h"
#include "playback/mp3_export.h"
#include "playback/reading_desk.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The text is plain ASCII, so no byte needs converting from a code page.
void BM_DecodeTxtSheet1MB(benchmark::State& state) {
    std::string bytes;
    while (bytes.size() < (1u << 20)) bytes += "Quando il sole scende, canta con me\r\n";
    for (auto _ : state) benchmark::DoNotOptimize(zv::DecodeSheetText(bytes, 1));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeTxtSheet1MB)->Unit(benchmark::kMillisecond);

// A lone 0xE9 or 0xE8 followed by a space is not valid UTF-8, so this text can't pass for it and
// has to be read as single-byte characters.
void BM_DecodeCp1252Sheet1MB(benchmark::State& state) {
    std::string bytes;
    while (bytes.size() < (1u << 20)) bytes += "Perch\xE9 la notte \xE8 lunga\r\n";
    for (auto _ : state) benchmark::DoNotOptimize(zv::DecodeSheetText(bytes, 1));
}
BENCHMARK(BM_DecodeCp1252Sheet1MB)->Unit(benchmark::kMillisecond);

void WriteWav(const fs::path& path, int seconds) {
    const int rate = 44100;
    // 240 seconds give 10,584,000 frames; at 4 bytes a frame that is 42,336,000 bytes of data
    // after the 44-byte header.
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::string f(44 + frames * 4, '\0');
    // Writes the low n bytes of v, lowest first, as WAV requires: 44100 (0xAC44) becomes 44 AC.
    auto put = [&f](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    f.replace(0, 4, "RIFF");
    put(4, static_cast<uint32_t>(f.size() - 8), 4);
    f.replace(8, 8, "WAVEfmt ");
    put(16, 16, 4), put(20, 1, 2), put(22, 2, 2), put(24, rate, 4), put(28, rate * 4, 4), put(32, 4, 2), put(34, 16, 2);
    f.replace(36, 4, "data");
    put(40, frames * 4, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        // The cast to unsigned keeps the sample's two's complement bits: -1 is stored as FF FF.
        const auto v = static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.0625)));
        put(44 + i * 4, v, 2);
        put(46 + i * 4, v, 2);
    }
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the encoder opens it.
    std::ofstream(path, std::ios::binary) << f;
}

// Timed by the wall clock, because this thread's CPU time would miss encoding done on another
// thread.
void BM_Mp3Export4MinutesQuality6(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / "zv_bench_mp3_export";
    fs::create_directories(dir);
    WriteWav(dir / "in.wav", 240);
    for (auto _ : state) {
        zv::EngineMp3Job job;
        job.Start((dir / "in.wav").string(), zv::platform::Mp3QualityPreset(6), (dir / "out.mp3").string());
        benchmark::DoNotOptimize(job.Finish());
    }
    fs::remove_all(dir);
}
BENCHMARK(BM_Mp3Export4MinutesQuality6)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
