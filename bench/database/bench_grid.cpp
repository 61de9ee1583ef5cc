// The database grid's query side on a 200,000-song library: RefreshList for
// every sort in both directions and for each filter, a sort by a named
// column, the search filter, find next over the whole grid, and the
// duplicates view. Each measures the ID vector handed to the grid.

#include "bench/bench_stats.h"
#include "bench/database/library_setup.h"
#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/database_state.h"
#include "database/db_window_hooks.h"
#include "database/grid_controller.h"
#include "database/song_db.h"
#include "database/song_filter.h"
#include "platform/db/connection.h"

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zv::bench_grid {
namespace {

// Twenty timed runs each, reported as p50, p95 and max.
void Runs(benchmark::internal::Benchmark* b) { bench::TimedRuns(b); }

// A window that only keeps the rows it is handed.
class GridOnly : public db::DbWindowHooks {
public:
    std::vector<std::int64_t> rows;
    int current = 0;
    void mousePause() override {}
    void mouseReady() override {}
    void ShowWaitFrame(bool) override {}
    void LabelInfoWait(const std::string&) override {}
    void LockDatabaseWindow(bool) override {}
    void SetGridRedraw(bool) override {}
    void SetGridVisible(bool) override {}
    void SetGridRows(std::vector<std::int64_t> ids) override { rows = std::move(ids); }
    const std::vector<std::int64_t>& RowIds() const override { return rows; }
    int CurrentRow() const override { return current; }
    void GoToCell(int row, int) override { current = row; }
    void MarkCurrentRow() override {}
    void ShowSongInPreview() override {}
    void HideCellEditors() override {}
    void LabelShown(const std::string&) override {}
    void ShowSelectionCount() override {}
    void ShowDatabaseStats() override {}
    std::vector<std::int64_t> SelectedIds() const override { return {}; }
    int SelectionViewMode() const override { return 0; }
    void ClearGridSelection() override {}
    void ClearSelectionList() override {}
    void SetAllSelected(bool) override {}
    void SetCtrlSelecting(bool) override {}
    bool LoadingWindow() const override { return true; }
    void ShowFilterEntries(int, int) override {}
    bool SearchFrameVisible() const override { return false; }
    void SetSearchFrameVisible(bool) override {}
    void FocusSearchText() override {}
};

// The library is made once for the whole program.
struct Library {
    bench::BoundLibrary library;
    App& app = library.app;
    GridOnly window;
    db::DbSortOrder sort;
    std::unique_ptr<db::DbGridController> grid;

    Library() {
        grid = std::make_unique<db::DbGridController>(
            app, window, sort, [this]() -> SQLite::Database& { return app.db.songDb.ui().db(); });
    }
    static Library& Get() {
        static Library lib;
        return lib;
    }
};

// Arguments: sort column 1-17, descending 0/1.
void BM_RefreshListSorted(benchmark::State& state) {
    Library& lib = Library::Get();
    lib.sort = {static_cast<int>(state.range(0)), state.range(1) != 0};
    lib.grid->cmbFilterList_Click(0);
    lib.grid->CmbFilterType_Click(0);
    for (auto _ : state) {
        lib.grid->RefreshList();
        benchmark::DoNotOptimize(lib.window.rows.data());
    }
    state.counters["rows"] = static_cast<double>(lib.window.rows.size());
}
BENCHMARK(BM_RefreshListSorted)->ArgsProduct({benchmark::CreateDenseRange(1, 17, 1), {0, 1}})
    ->Apply(Runs);

// Arguments: list entry, type entry (sorted by title).
void BM_RefreshListFiltered(benchmark::State& state) {
    Library& lib = Library::Get();
    lib.sort = {3, false};
    lib.grid->cmbFilterList_Click(static_cast<int>(state.range(0)));
    lib.grid->CmbFilterType_Click(static_cast<int>(state.range(1)));
    for (auto _ : state) {
        lib.grid->RefreshList();
        benchmark::DoNotOptimize(lib.window.rows.data());
    }
    state.counters["rows"] = static_cast<double>(lib.window.rows.size());
    lib.grid->cmbFilterList_Click(0);
    lib.grid->CmbFilterType_Click(0);
}
BENCHMARK(BM_RefreshListFiltered)
    ->Args({7, 0})->Args({0, 1})->Args({0, 9})->Args({0, 24})->Args({7, 1})->Args({23, 3})
    ->Apply(Runs);

void BM_OrdinaDbGroupedByList(benchmark::State& state) {
    Library& lib = Library::Get();
    for (auto _ : state) {
        std::string a = "SongList ,", b = "Artist", other = " Desc";
        lib.grid->ordinaDB(a, b, other);
        benchmark::DoNotOptimize(lib.window.rows.data());
    }
}
BENCHMARK(BM_OrdinaDbGroupedByList)->Apply(Runs);

// Arguments: the field (0-3) and the text's index.
const char* const kTexts[] = {"ro", "rock", "perché", "straße", "yesterday"};
void BM_SearchFilter(benchmark::State& state) {
    Library& lib = Library::Get();
    lib.sort = {1, false};
    const auto field = static_cast<SearchField>(state.range(0));
    const std::string text = kTexts[state.range(1)];
    std::vector<std::int64_t> ids;
    for (auto _ : state) {
        ids = lib.grid->SearchIds(field, text);
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["rows"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_SearchFilter)->ArgsProduct({{0, 1, 3}, {0, 1, 2, 3, 4}})->Apply(Runs);

// A text found nowhere walks the whole grid and wraps.
void BM_FindNextFullWrap(benchmark::State& state) {
    Library& lib = Library::Get();
    lib.sort = {1, false};
    lib.grid->RefreshList();
    const std::string text = state.range(0) ? "qqzzxx" : "qz";
    for (auto _ : state) benchmark::DoNotOptimize(lib.grid->FindRowInGrid(text, 1000, 3));
}
BENCHMARK(BM_FindNextFullWrap)->Arg(0)->Arg(1)->Apply(Runs);

void BM_Duplicates(benchmark::State& state) {
    Library& lib = Library::Get();
    std::vector<std::int64_t> ids;
    for (auto _ : state) {
        ids = lib.grid->DuplicateIds();
        benchmark::DoNotOptimize(ids.data());
    }
    state.counters["rows"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_Duplicates)->Apply(Runs);

}  // namespace
}  // namespace zv::bench_grid
