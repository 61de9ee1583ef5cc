// The song-load pipeline from the page cache (parse, merge and sort, ms
// conversion, tempo map, melody, lines, chords), the lyric catch-up after a
// seek, the save, and the block search. Files come from ZV_BENCH_SONG_FILES
// (colon-separated) or default to the big benchmark file and the real files.

#include "zv_paths.h"
#include "core/app.h"
#include "platform/midifile/midi_file.h"
#include "song/file_search.h"
#include "song/lyric_engine.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "song/song_save.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Registers a load, a lyric and a save benchmark for each listed song, plus one load near the size
// cap and one byte search. Register builds the names from Files during static initialisation; the
// songs themselves are read when their benchmark runs. In the song runs the reading comes before
// the timed loop, as does the load that the lyric and save runs start from, so disk time stays out
// of those figures. ReadAll gives an empty string for a file it cannot open, and the loader then
// gets zero bytes.
std::string ReadAll(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Files() {
    std::vector<std::string> out;
    // A set variable replaces the default files entirely. Empty pieces are dropped, so "a::b"
    // gives two files and an empty value gives none, which leaves just the huge load and the
    // search.
    if (const char* env = std::getenv("ZV_BENCH_SONG_FILES")) {
        std::stringstream ss(env);
        std::string f;
        while (std::getline(ss, f, ':'))
            if (!f.empty()) out.push_back(f);
        return out;
    }
    std::string dir = std::string(ZV_TESTDATA_DIR) + "/midi/";
    for (const char* n : {"test.mid", "twinkle.kar", "lindaamiga.mid", "Schubert_Standchen.mid"}) out.push_back(dir + n);
    return out;
}

void BM_Load(benchmark::State& st, std::string path) {
    std::string bytes = ReadAll(path);
    // One model serves every iteration, so each load after the first overwrites a table that is
    // already filled.
    auto song = std::make_unique<zv::SongModel>();
    for (auto _ : st) {
        zv::LoadReport r;
        benchmark::DoNotOptimize(zv::LoadSongFromBytes(*song, bytes, {}, r));
    }
    st.counters["events"] = song->EvCount;
    // Divided by the table's capacity, not by the events loaded. The fixed columns add 3 + 4 + 8 =
    // 15 bytes per slot to the share of the text table.
    st.counters["table_bytes_per_slot"] =
        double(song->EvText.PoolBytes() + song->EvText.ColumnBytes() +
               zv::kEvSlots * (3 * sizeof(uint8_t) + sizeof(int32_t) + sizeof(double))) /
        zv::kEvSlots;
}

void BM_AdvanceLyricsAll(benchmark::State& st, std::string path) {
    auto app = std::make_unique<zv::App>();
    zv::LoadReport r;
    zv::LoadSongFromBytes(app->song, ReadAll(path), {}, r);
    for (auto _ : st) {
        // Part of the timed pass: without it a second pass would start from the progress the first
        // one left.
        zv::ResetLyricProgress(app->song);
        for (int i = 1; i <= app->song.EvCount; ++i) zv::AdvanceLyrics(*app, i, false);
    }
}

void BM_Save(benchmark::State& st, std::string path) {
    auto app = std::make_unique<zv::App>();
    zv::LoadReport r;
    zv::LoadSongFromBytes(app->song, ReadAll(path), {}, r);
    std::string out;
    for (auto _ : st) benchmark::DoNotOptimize(zv::BuildSongMidiBytes(*app, zv::SaveSongArgs::Identity(), out));
}

void BM_SearchFileBytes(benchmark::State& st) {
    std::string path = (std::filesystem::temp_directory_path() / "zv_bench_search.bin").string();
    {
        std::ofstream o(path, std::ios::binary);
        // The 28 bytes of text start at offset 99,999,959, so 12 bytes remain for resize_file to
        // fill with zeros. The inner scope closes the stream first; text still in its buffer would
        // otherwise miss the resize.
        o.seekp(99999999 - 40);
        o << "<ZV5SYNCT>0||1|a|/<ZV5SYNCT>";
    }
    std::filesystem::resize_file(path, 99999999);
    auto app = std::make_unique<zv::App>();
    for (auto _ : st) benchmark::DoNotOptimize(zv::SearchFileBytes(*app, path, "<ZV5SYNCT>", 0));
    std::filesystem::remove(path);
}

// A file just under the 64 MiB cap, one track of note pairs (about 16
// million events): the loader reads only what the event table can hold.
std::string HugeSmf() {
    std::string track;
    // Each pair takes 8 bytes, so the loop stops at 67,108,800 bytes, or 16,777,200 events. The
    // end event and the 22 header bytes bring the file to 67,108,826, which is 38 under 64 MiB.
    while (track.size() < 64u * 1024 * 1024 - 64) {
        const char pair[] = {1, char(0x90), 60, 100, 0, char(0x80), 60, 0};
        track.append(pair, sizeof pair);
    }
    // The explicit length is needed because the text begins with a zero byte, where a plain C
    // string would end.
    track.append("\x00\xFF\x2F\x00", 4);
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    return std::string("MThd") + be32(6) + std::string("\x00\x00\x00\x01\x00\x60", 6) + "MTrk" +
           be32(static_cast<uint32_t>(track.size())) + track;
}

void BM_LoadHugeFile(benchmark::State& st) {
    const std::string bytes = HugeSmf();
    auto song = std::make_unique<zv::SongModel>();
    for (auto _ : st) {
        zv::LoadReport r;
        benchmark::DoNotOptimize(zv::LoadSongFromBytes(*song, bytes, {}, r));
    }
    st.counters["file_MiB"] = double(bytes.size()) / (1024 * 1024);
    st.counters["events"] = song->EvCount;
}

int Register() {
    benchmark::RegisterBenchmark("load/huge_64MiB", BM_LoadHugeFile)->Unit(benchmark::kMillisecond)->Iterations(3);
    for (const auto& f : Files()) {
        // Only the file name goes into the benchmark name, so equally named files from two folders
        // report under the same name.
        std::string name = std::filesystem::path(f).filename().string();
        benchmark::RegisterBenchmark(("load/" + name).c_str(), BM_Load, f)->Unit(benchmark::kMillisecond)->MinTime(0.5);
        benchmark::RegisterBenchmark(("advance_lyrics/" + name).c_str(), BM_AdvanceLyricsAll, f)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("save/" + name).c_str(), BM_Save, f)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("search_99999999_bytes", BM_SearchFileBytes)->Unit(benchmark::kMillisecond)->Iterations(3);
    return 0;
}
// Initialising this constant is what runs Register before main; without it nothing here would be
// registered.
const int registered = Register();

}  // namespace
