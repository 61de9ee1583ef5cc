// Speed of the folder walk and of the explorer's saved scan, reported only
// (nothing is asserted). Release build, warm page cache, on a generated tree
// of 100,000 matching files in 10,000 folders (at most 5 levels deep) plus
// 20,000 other files, a few links to files, a dangling link and a loop:
// - the recursive scan from the start to the rows sorted (target ≤ 5 s),
//   with `find -P TREE -type f ( -iname ... )` timed and counted beside it
//   (find leaves out the links to files that the walk lists);
// - the stop latency from setting the stop flag to the walk's end, over 50
//   stops at random points (target ≤ 200 ms at p99);
// - mediaindex.idx with 100,000 paths: written (≤ 500 ms), read back and
//   sorted (≤ 1 s);
// - the one-level listing of a folder of 2,000 matching files (≤ 100 ms),
//   beside `find DIR -maxdepth 1 -type f`.

#include "core/app.h"
#include "core/core_state.h"
#include "core/helpers.h"
#include "platform/walk_folders.h"
#include "songlists/explorer_files.h"
#include "tests/support/folder_tree.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace bench_walk {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// The trees, made once for the whole run.
struct Trees {
    QTemporaryDir dir{QDir::tempPath() + "/zv-bench-walk-XXXXXX"};
    fs::path big;
    fs::path flat;
    zv::test::BenchTreeCounts counts;

    Trees() {
        const fs::path root(dir.path().toStdString());
        big = root / "tree";
        flat = root / "flat";
        counts = zv::test::MakeBenchFolderTree(big);
        zv::test::MakeFlatFolder(flat, 2000);
    }
};

Trees& TheTrees() {
    static Trees trees;
    return trees;
}

// Collects rows, and tells a waiting thread when the walk ends.
class CollectingSink final : public zv::platform::IWalkSink {
public:
    void Rows(std::vector<zv::platform::WalkRow> batch) override {
        std::lock_guard lock(mutex_);
        for (auto& r : batch) rows.push_back(std::move(r));
    }
    void Progress(const std::string&) override { progressCalls.fetch_add(1); }
    void Finished(const zv::platform::WalkSummary&) override {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
            endedAt = Clock::now();
        }
        cv_.notify_all();
    }
    void WaitEnd() {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return done_; });
    }

    std::vector<zv::platform::WalkRow> rows;
    std::atomic<int> progressCalls{0};
    Clock::time_point endedAt{};

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool done_ = false;
};

// The grid's order for the scan's end: name, then path, names case-folded.
void SortRows(std::vector<zv::platform::WalkRow>& rows) {
    std::vector<std::pair<QString, std::size_t>> keys;
    keys.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) keys.emplace_back(QString::fromStdString(rows[i].name).toCaseFolded(), i);
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first < b.first;
        return rows[a.second].path < rows[b.second].path;
    });
    std::vector<zv::platform::WalkRow> sorted;
    sorted.reserve(rows.size());
    for (const auto& k : keys) sorted.push_back(std::move(rows[k.second]));
    rows.swap(sorted);
}

// Runs a shell command, returning its time and the number of lines it printed.
std::pair<double, std::size_t> TimeCommandLines(const std::string& command) {
    const auto t0 = Clock::now();
    std::FILE* p = ::popen(command.c_str(), "r");
    std::size_t lines = 0;
    if (p) {
        char buf[1 << 16];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) lines += static_cast<std::size_t>(std::count(buf, buf + n, '\0'));
        ::pclose(p);
    }
    return {Ms(Clock::now() - t0), lines};
}

const zv::platform::ExtensionSet& Songs() {
    static const zv::platform::ExtensionSet set = zv::platform::ParseExtensionPattern("*.mid;*.kar;*.mp3;*.wav;");
    return set;
}

void BM_RecursiveScanToSortedRows(benchmark::State& state) {
    Trees& t = TheTrees();
    std::size_t rows = 0;
    int progress = 0;
    std::atomic<bool> stop{false};
    for (auto _ : state) {
        CollectingSink sink;
        zv::platform::WalkOptions options;
        options.minNameChars = 4;
        zv::platform::WalkFolders(t.big, Songs(), sink, stop, options).join();
        SortRows(sink.rows);
        rows = sink.rows.size();
        progress = sink.progressCalls.load();
        benchmark::DoNotOptimize(sink.rows.data());
    }
    const auto [findMs, findCount] = TimeCommandLines(
        "find -P '" + t.big.string() +
        "' -type f \\( -iname '*.mid' -o -iname '*.kar' -o -iname '*.mp3' -o -iname '*.wav' \\) -print0");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["progress_calls"] = progress;
    state.counters["find_ms"] = findMs;
    state.counters["find_count"] = static_cast<double>(findCount);
    // find -type f leaves out the links to files; nothing else differs here.
    state.counters["counts_agree"] = rows == findCount + t.counts.fileLinks ? 1 : 0;
}
BENCHMARK(BM_RecursiveScanToSortedRows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StopLatency(benchmark::State& state) {
    Trees& t = TheTrees();
    std::mt19937 random(24);
    std::vector<double> latencies;
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i) {
            std::atomic<bool> stop{false};
            CollectingSink sink;
            std::jthread walk = zv::platform::WalkFolders(t.big, Songs(), sink, stop);
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 600)(random)));
            const auto stopAt = Clock::now();
            stop = true;
            sink.WaitEnd();
            latencies.push_back(Ms(sink.endedAt - stopAt));
        }
    }
    // A walk that ended before its stop counts as 0.
    for (double& l : latencies) l = std::max(l, 0.0);
    state.counters["p50_ms"] = Percentile(latencies, 0.5);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
    state.counters["max_ms"] = Percentile(latencies, 1.0);
}
BENCHMARK(BM_StopLatency)->Unit(benchmark::kMillisecond)->Iterations(1);

std::vector<std::string> IndexPaths() {
    std::vector<std::string> paths;
    paths.reserve(100'000);
    for (int i = 0; i < 100'000; ++i)
        paths.push_back("/home/performer/Music/Folder " + std::to_string(i % 997) + "/song " + std::to_string(i) + ".mid");
    return paths;
}

void BM_MediaIndexWrite(benchmark::State& state) {
    QTemporaryDir dir(QDir::tempPath() + "/zv-bench-idx-XXXXXX");
    zv::App app;
    app.core.paths.ProgramFolder = dir.path().toStdString();
    const std::vector<std::string> paths = IndexPaths();
    for (auto _ : state) benchmark::DoNotOptimize(zv::SaveMediaIndex(app, "/home/performer/Music", paths));
}
BENCHMARK(BM_MediaIndexWrite)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_MediaIndexReloadSorted(benchmark::State& state) {
    QTemporaryDir dir(QDir::tempPath() + "/zv-bench-idx-XXXXXX");
    zv::App app;
    app.core.paths.ProgramFolder = dir.path().toStdString();
    zv::SaveMediaIndex(app, "/home/performer/Music", IndexPaths());
    for (auto _ : state) {
        const auto index = zv::ReadMediaIndex(zv::MediaIndexPath(app));
        std::vector<zv::platform::WalkRow> rows;
        rows.reserve(index->paths.size());
        for (const std::string& p : index->paths) rows.push_back({zv::FileNameFromPath(p, true), p, false});
        SortRows(rows);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_MediaIndexReloadSorted)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_OneLevelListing2000(benchmark::State& state) {
    Trees& t = TheTrees();
    std::atomic<bool> stop{false};
    std::size_t rows = 0;
    for (auto _ : state) {
        CollectingSink sink;
        zv::platform::WalkOptions options;
        options.recursive = false;
        options.minNameChars = 4;
        zv::platform::WalkFoldersHere(t.flat, Songs(), sink, stop, options);
        SortRows(sink.rows);
        rows = sink.rows.size();
    }
    const auto [findMs, findCount] = TimeCommandLines("find '" + t.flat.string() + "' -maxdepth 1 -type f -print0");
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["find_ms"] = findMs;
    state.counters["find_count"] = static_cast<double>(findCount);
}
BENCHMARK(BM_OneLevelListing2000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace bench_walk
