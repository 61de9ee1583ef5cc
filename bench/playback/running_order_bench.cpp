// UI-thread cost of the running order without decoding, and the RTF reader
// on a 1 MB sheet.

#include "core/app.h"
#include "core/rtf_reader.h"
#include "playback/running_order.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A grid of 2,000 audio entries; the loaders do nothing.
class GridPeers : public zv::IPlaybackPeers {
public:
    std::vector<zv::SongEntry> cells;
    int row = 0, col = 0;
    zv::SongEntry GridEntry(int c, int r) override {
        const size_t i = static_cast<size_t>(c) * 20 + static_cast<size_t>(r);
        return c >= 0 && r >= 0 && r < 20 && i < cells.size() ? cells[i] : zv::SongEntry{};
    }
    int GridCols() override { return 100; }
    int GridRow() override { return row; }
    int GridCol() override { return col; }
    int GridRowSel() override { return row; }
    int GridColSel() override { return col; }
    void SetGridRow(int r) override { row = r; }
    void SetGridCol(int c) override { col = c; }
    bool ListFrameVisible() override { return true; }
    int LockListValue() override { return 1; }
};

void BM_LoadNextInList(benchmark::State& state) {
    zv::App app;
    auto peers = std::make_shared<GridPeers>();
    for (int i = 0; i < 2000; ++i)
        peers->cells.push_back({"song " + std::to_string(i), "/music/song" + std::to_string(i) + ".mp3", "MP3", i + 1});
    app.play.peers = peers;
    app.core.opt.GridLayout = 1;
    app.core.opt.RowsSlist = 20;
    zv::loadFromList(app);
    for (auto _ : state) {
        if (app.play.NothingFollows()) {
            peers->row = peers->col = 0;
            zv::loadFromList(app);
        }
        zv::LoadNextInList(app);
    }
}
BENCHMARK(BM_LoadNextInList);

void BM_ReadRtf1MB(benchmark::State& state) {
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\n";
    while (rtf.size() < (1u << 20))
        rtf += "\\pard\\qc{\\cf1\\b\\fs48 Verse} caf\\'e9 \\u8364? and some plain lyric words here\\par\n";
    rtf += "}";
    for (auto _ : state) benchmark::DoNotOptimize(zv::ReadRtf(rtf));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
}
BENCHMARK(BM_ReadRtf1MB)->Unit(benchmark::kMillisecond);

}  // namespace
