// UI-thread cost of the running order without decoding, and the RTF reader
// on a 1 MB sheet.

#include "core/app.h"
#include "core/core_state.h"
#include "core/rtf_reader.h"
#include "playback/playback_state.h"
#include "playback/playback_window.h"
#include "playback/running_order.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// A grid of 2,000 audio entries; without an audio engine the loader does nothing.
class GridWindow : public zv::IPlaybackWindow {
public:
    std::vector<zv::SongEntry> cells;
    int row = 0, col = 0;
    // Songs are stored column after column, 20 to a column: column 3, row 5 is index 3 × 20 + 5 =
    // 65. Negative positions, rows past 19 and indexes past the end give an empty SongEntry.
    zv::SongEntry GridEntry(int c, int r) override {
        const size_t i = static_cast<size_t>(c) * 20 + static_cast<size_t>(r);
        return c >= 0 && r >= 0 && r < 20 && i < cells.size() ? cells[i] : zv::SongEntry{};
    }
    // Both sizes must agree with GridEntry's stride of 20: 100 columns of 20 rows hold exactly the
    // 2,000 songs, the last at column 99, row 19.
    int GridRows() override { return 20; }
    int GridCols() override { return 100; }
    int GridRow() override { return row; }
    int GridCol() override { return col; }
    // The selection ends where it starts, so callers see one selected cell, at the cursor.
    int GridRowSel() override { return row; }
    int GridColSel() override { return col; }
    // The cursor is real state: what a caller sets here is read back through GridRow and GridCol.
    void SetGridRow(int r) override { row = r; }
    void SetGridCol(int c) override { col = c; }
    void SetGridLeftCol(int) override {}
    void SetGridTopRow(int) override {}
    void SetGridRedraw(bool) override {}
    int CountGridSongs() override { return static_cast<int>(cells.size()); }
    bool ListFrameVisible() override { return true; }
    int LockListValue() override { return 1; }
    bool MainWindowVisible() override { return true; }
    bool LogoVisible() override { return false; }
    void FocusPicture1() override {}
    void Move_barraAccordi() override {}
    void SetNextTitleCaption(const std::string&) override {}
    void SetNextInterpreterCaption(const std::string&) override {}
    void SetNextAuthorCaption(const std::string&) override {}
    void ShowSongTypeLabels(const std::string&) override {}
    bool Picture1Visible() override { return true; }
    bool MediaExplorerVisible() override { return false; }
    void HideLabelSave() override {}
    void DefaultMousePointer() override {}
    bool VideoBackgroundActive() override { return false; }
    void ShowWaitWindow(const std::string&, const std::string&, bool) override {}
    void SetWaitSubtitle(const std::string&) override {}
    std::string ShowOpenDialog(const std::string&) override { return {}; }
    bool AddToQuickList(const std::string&) override { return false; }
    int CurrentSongList() override { return 0; }
    bool CurrentListStops() override { return false; }
    void OpenSongList(int) override {}
    void SetTitleCaption(const std::string&) override {}
    void SetAuthorCaption(const std::string&) override {}
    void SetInterpreterCaption(const std::string&) override {}
    std::string InterpreterCaption() override { return {}; }
    void SetCurrentCaption(const std::string&) override {}
    void SetTempoCaption(const std::string&) override {}
    void EnableSaveSettings(bool) override {}
    void HideCdgPicture() override {}
    std::string SongMediaPath() override { return {}; }
    void SetSongMediaPath(const std::string&) override {}
    void SetMainBackground(const std::string&, int) override {}
    void ShowLogo2() override {}
    DeskArea ReadingDeskArea() override { return {}; }
    void ShowTabletButton() override {}
    void HideTabletButton() override {}
};

// Steps the running order one song per iteration. The local peers pointer is kept beside
// app.play.window so that the loop can move the cursor directly.
void BM_LoadNextInList(benchmark::State& state) {
    zv::App app;
    auto peers = std::make_shared<GridWindow>();
    for (int i = 0; i < 2000; ++i)
        peers->cells.push_back({"song " + std::to_string(i), "/music/song" + std::to_string(i) + ".mp3", "MP3", i + 1});
    app.play.window = peers;
    app.core.opt.GridLayout = 1;
    app.core.opt.RowsSlist = 20;
    zv::loadFromList(app);
    for (auto _ : state) {
        // At the end of the list the cursor goes back to the first cell and the list is loaded
        // again. This happens inside the timed loop, so its cost is spread over the reported
        // average.
        if (app.play.NothingFollows()) {
            peers->row = peers->col = 0;
            zv::loadFromList(app);
        }
        zv::LoadNextInList(app);
    }
}
BENCHMARK(BM_LoadNextInList);

void BM_ReadRtf1MB(benchmark::State& state) {
    // Opens the outer group, which stays open until the brace appended after the loop balances it.
    std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\n";
    // The repeated line mixes formatting, a nested group, a hex escape (\'e9, é) and a Unicode
    // escape whose ? is the fallback character. The loop stops at the first line that reaches
    // 1,048,576 bytes, so the sheet ends slightly over that.
    while (rtf.size() < (1u << 20))
        rtf += "\\pard\\qc{\\cf1\\b\\fs48 Verse} caf\\'e9 \\u8364? and some plain lyric words here\\par\n";
    rtf += "}";
    for (auto _ : state) benchmark::DoNotOptimize(zv::ReadRtf(rtf));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(rtf.size()));
}
BENCHMARK(BM_ReadRtf1MB)->Unit(benchmark::kMillisecond);

}  // namespace
