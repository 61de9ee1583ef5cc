// The channel detail panel's timed work: the restore walk at the end of a
// 100,000-event song (goal 5 ms, the playback mutex held throughout), the
// drum view's items for 128 used notes (goal 2 ms) and the drum-map change
// of one row (the tick waits on it). Outputs are closed: the sends cost the
// MIDI-out layer's checks only.

#include "core/app.h"
#include "core/core_state.h"
#include "mixer/channel_manager.h"
#include "mixer/channel_panel_state.h"
#include "mixer/drum_edit.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "songsettings/channel_defaults.h"
#include "songsettings/songsettings_state.h"

#include <benchmark/benchmark.h>

namespace {

void FillSong(zv::SongModel& song, int events) {
    for (int i = 1; i <= events; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int kind = i % 4;
        song.EvStatus[k] = static_cast<std::uint8_t>(kind == 0 ? 0xC2 : kind == 1 ? 0xB2 : 0x92);
        song.EvData1[k] = static_cast<std::uint8_t>(kind == 1 ? (i % 3 == 0 ? 10 : 91) : i % 128);
        song.EvData2[k] = static_cast<std::uint8_t>(i % 128);
        song.EvTime[k] = i;
    }
    song.EvCount = events;
}

void BM_RestoreAtTheEndOfALongSong(benchmark::State& state) {
    zv::App app;
    zv::SetChannelDefaults(app.seq, false);
    FillSong(app.song, 99999);
    app.seq.SongPos = 1e9;
    for (auto _ : state) zv::RestoreChannel(app, 3);
}
BENCHMARK(BM_RestoreAtTheEndOfALongSong)->Unit(benchmark::kMillisecond);

void BM_DrumViewOf128Notes(benchmark::State& state) {
    zv::App app;
    zv::ChannelPanelState panel;
    zv::songset::BuildDrumNoteNames(app.songset);
    zv::songset::ResetDrumMapsLocked(app.seq);
    panel.SongDrumNoteUsed.fill(true);
    for (auto _ : state) {
        for (std::size_t n = 0; n < 128; n += 3) app.seq.DrumNoteHit[n] = 255;
        auto items = zv::DrumViewItems(app, panel);
        benchmark::DoNotOptimize(items.data());
    }
}
BENCHMARK(BM_DrumViewOf128Notes)->Unit(benchmark::kMicrosecond);

void BM_DrumRowChange(benchmark::State& state) {
    zv::App app;
    zv::songset::ResetDrumMapsLocked(app.seq);
    zv::songset::SetDefaultDrumEdit(app.songset.DrumEdits);
    int n = 0;
    for (auto _ : state) zv::ChooseDrumReplacement(app, 2, 36 + (n++ % 8), zv::PanelPage::DrumEditing);
}
BENCHMARK(BM_DrumRowChange)->Unit(benchmark::kMicrosecond);

}  // namespace
