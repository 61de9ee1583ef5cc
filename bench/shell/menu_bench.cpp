// Speed of the menu form, reported only: the captions of every menu in the
// interface language plus the song-list captions (budget 50 ms), and the
// opening logic of the main pop-up, the File menu and the grid-entry pop-up
// (10 ms each).

#include "core/app.h"
#include "core/core_state.h"
#include "shell/list_menus.h"
#include "shell/menu_form.h"
#include "songlists/songlists_state.h"
#include "shell/shell_state.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace menu_bench {

zv::App& BenchApp() {
    static zv::App app;
    static bool ready = false;
    if (!ready) {
        app.core.lang.UiText.assign(1000, std::string(40, 'x'));
        ready = true;
    }
    return app;
}

std::vector<std::string> ListNames() {
    std::vector<std::string> names(41);
    for (int i = 1; i <= 40; ++i) names[static_cast<size_t>(i)] = "Song list & number " + std::to_string(i);
    return names;
}

void BM_LocalizeMenusAndSongListCaptions(benchmark::State& state) {
    zv::App& app = BenchApp();
    const auto names = ListNames();
    for (auto _ : state) {
        zv::LocalizeMenus(app);
        zv::CompletaSongListName(app, names);
        benchmark::DoNotOptimize(app.shell.menuItems.size());
    }
}
BENCHMARK(BM_LocalizeMenusAndSongListCaptions)->Unit(benchmark::kMillisecond);

void BM_MainPopUpOpening(benchmark::State& state) {
    zv::App& app = BenchApp();
    const zv::LoadedSong song{"/music/some folder/a song & more.mid", 0, "MID", "A song"};
    for (auto _ : state) {
        zv::PopMen_Click(app, song);
        benchmark::DoNotOptimize(app.shell.menuItems.size());
    }
}
BENCHMARK(BM_MainPopUpOpening)->Unit(benchmark::kMicrosecond);

void BM_FileMenuOpening(benchmark::State& state) {
    zv::App& app = BenchApp();
    const zv::LoadedSong song{"/music/b.mid", 0, "MID", "b"};
    for (auto _ : state) {
        zv::PopFile_Click(app, song);
        benchmark::DoNotOptimize(app.shell.menuItems.size());
    }
}
BENCHMARK(BM_FileMenuOpening)->Unit(benchmark::kMicrosecond);

// The grid-entry pop-up over a list of 200,000 entries, the last one clicked
// (budget 10 ms).
void BM_GridEntryMenuOnALongList(benchmark::State& state) {
    zv::App& app = BenchApp();
    app.lists.SongGrid.assign(200000, zv::SongEntry{"A title & more", "/music/a.mid", "MID", 0});
    app.lists.CurrentSongList = 3;
    zv::GridEntryMenuInput in;
    in.currentList = 3;
    in.orderKind = 11;
    in.pickedPos = 17;
    in.pickedTitle = "Picked";
    in.pickedList = 3;
    in.clickedTitle = app.lists.SongGrid.back().Title;
    for (auto _ : state) {
        zv::OpenGridEntryMenu(app, in);
        benchmark::DoNotOptimize(app.shell.menuItems.size());
    }
}
BENCHMARK(BM_GridEntryMenuOnALongList)->Unit(benchmark::kMicrosecond);

}  // namespace menu_bench
