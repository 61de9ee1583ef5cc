// Speed of the quick list's files, the folder lists and the search panel's
// number reading, reported only. Compare the folder listing with
//   find DIR -maxdepth 1 -type f | sort -f
// on the folder the benchmark prints.

#include "platform/list_folder_files.h"
#include "songlists/f10list.h"
#include "songlists/move.h"
#include "songlists/search_panel.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench_search {

namespace fs = std::filesystem;

std::vector<zv::F10Record> ListOf(std::size_t n) {
    std::vector<zv::F10Record> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back({static_cast<std::int32_t>(i + 1), "Interprete " + std::to_string(i), i % 3 == 0,
                       "Canzone numero " + std::to_string(i), "/home/show/Musica/Karaoke/Canzone " + std::to_string(i) + ".kar",
                       "KAR"});
    return out;
}

// .f10list of 2,031 records: the read (decode and parse) and the write with
// its atomic rename.
void F10ListRead(benchmark::State& state) {
    QTemporaryDir dir{QDir::tempPath() + "/zv-bench-f10-XXXXXX"};
    const fs::path p = fs::path(dir.path().toStdString()) / "show.f10list";
    zv::WriteF10Records(p, ListOf(zv::kQuickListFileLimit));
    for (auto _ : state) {
        auto list = zv::ReadF10Records(p, zv::kQuickListFileLimit);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(F10ListRead)->Unit(benchmark::kMillisecond);

void F10ListWrite(benchmark::State& state) {
    QTemporaryDir dir{QDir::tempPath() + "/zv-bench-f10w-XXXXXX"};
    const fs::path p = fs::path(dir.path().toStdString()) / "show.f10list";
    const auto list = ListOf(zv::kQuickListFileLimit);
    for (auto _ : state) benchmark::DoNotOptimize(zv::WriteF10Records(p, list));
}
BENCHMARK(F10ListWrite)->Unit(benchmark::kMillisecond);

// The listing of a folder list of 5,000 files (with CD+G pairs).
void FolderList5000(benchmark::State& state) {
    static QTemporaryDir dir{QDir::tempPath() + "/zv-bench-folder-XXXXXX"};
    const fs::path d(dir.path().toStdString());
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 5000; ++i) {
            const char* ext = i % 5 == 0 ? ".cdg" : i % 5 == 1 ? ".mp3" : ".kar";
            const int stem = i % 5 == 1 ? i - 1 : i;
            std::ofstream(d / ("Song " + std::to_string(stem) + ext)) << "x";
        }
        std::printf("folder: %s\n", d.c_str());
        made = true;
    }
    for (auto _ : state) {
        auto files = zv::platform::ListFolderFiles(d, {"mid", "kar", "mp3", "cdg", "wav", "mpg", "avi", "flv",
                                                      "mp4", "wmv", "txt", "rtf", "gif", "jpg", "bmp", "ytb"});
        benchmark::DoNotOptimize(files);
    }
}
BENCHMARK(FolderList5000)->Unit(benchmark::kMillisecond);

// Reading the panel's tempo and ID texts.
void SearchNumbers(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(zv::SearchTempo("99.5-120.5"));
        benchmark::DoNotOptimize(zv::SearchId("12345abc"));
    }
}
BENCHMARK(SearchNumbers);

// A quick-list release in a full list.
void QuickRelease(benchmark::State& state) {
    std::vector<zv::SongEntry> list(2000);
    for (std::size_t i = 0; i < list.size(); ++i) list[i].Title = std::to_string(i);
    for (auto _ : state) {
        zv::SongListPick pick{5, "x", 10};
        benchmark::DoNotOptimize(zv::ReleaseInQuickList(list, pick, 1990));
    }
}
BENCHMARK(QuickRelease);

}  // namespace bench_search
