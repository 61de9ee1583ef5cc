// The import's benchmark, run by hand (bench/library/run.sh):
//
//   bench_library make_import_tree N seed DIR
//       writes the benchmark tree (100 files a folder, three levels; the
//       mix of tests/support/import_tree.h) and DIR/manifest.tsv.
//   bench_library import DIR MODE [LIBRARY_ROWS]
//       imports the tree into a new library of the project's schema (empty,
//       or holding make_song_library(LIBRARY_ROWS, 1)) and prints one line:
//       files, seconds, files/s, commit seconds summed over the chunks, stop
//       latency (a second run stopped at half), the worst lateness of a 20 ms
//       heartbeat on the main thread, peak RSS growth and bytes read per MP3.
//       MODE: a (the extension rules, no file opened), b (the default run,
//       quick check), c (the full check), d (c with the duplicate test).
//
// Each tree is walked once before anything is timed (warm cache).

#include "library/import/import_check.h"
#include "library/import/import_job.h"
#include "library/import/import_walk.h"
#include "library/import/program_check.h"
#include "online/ytb.h"
#include "platform/time/monotonic_clock.h"
#include "tests/support/import_tree.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zv;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

long long ProcField(const char* file, const char* key) {
    std::ifstream in(file);
    std::string line;
    const std::string k = key;
    while (std::getline(in, line))
        if (line.compare(0, k.size(), k) == 0) return std::stoll(line.substr(k.size()));
    return -1;
}

// Mode a: the kind from the extension alone, as the check's table has it;
// no file is opened.
class ExtensionRulesCheck final : public library::IImportCheck {
public:
    library::CheckedFile Check(const std::string& path) override {
        library::CheckedFile f;
        std::string e = path.size() >= 3 ? path.substr(path.size() - 3) : "";
        for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        f.result[library::kFileCheckStatus] = "ok";
        f.result[library::kFileCheckType] = e;
        f.result[library::kFileCheckKaraoke] = (e == "KAR" || e == "TXT" || e == "RTF" || e == "YTB") ? "Y" : "N";
        if (e == "YTB") f.ytbReference = "benchref";
        return f;
    }
    void Added(const std::string&) override {}
};

std::vector<std::string> LeafFolders(const std::string& root) {
    std::atomic<bool> stop{false};
    std::vector<std::string> all{root};
    library::ListFoldersForImport(root, stop, [&](const std::string& f) { all.push_back(f); });
    return all;
}

library::ImportEnv EnvFor(const fs::path& libraryFile, char mode) {
    library::ImportEnv env;
    env.libraryFile = libraryFile;
    if (mode == 'a') {
        env.makeCheck = [](SQLite::Database&, const library::ImportRequest&) {
            return std::unique_ptr<library::IImportCheck>(std::make_unique<ExtensionRulesCheck>());
        };
    } else {
        library::CheckOptions o;
        o.quickCheck = mode == 'b';
        o.skipExisting = mode == 'd';
        env.makeCheck = library::MakeProgramCheck(o);
    }
    env.collectFiles = [](const std::string& folder, const std::string& pattern, const std::atomic<bool>& stop) {
        return library::CollectFilesForImport(folder, pattern, stop);
    };
    env.validVideoReference = [](const std::string& r) { return online::IsValidVideoReference(r); };
    return env;
}

fs::path NewLibrary(const fs::path& folder, int rows) {
    const fs::path file = test::CreateTestLibrary(folder);
    if (rows > 0) {
        SQLite::Database db(file.string(), SQLite::OPEN_READWRITE);
        test::WriteSongLibrary(db, test::make_song_library(rows, 1));
    }
    return file;
}

class Ui final : public library::IImportUi {
public:
    void ShowImportProgress(const library::ImportProgress&) override {}
    bool AskOverwrite(const std::string&) override { return false; }
    void ImportFinished(const library::ImportReport& r) override {
        report = r;
        done = true;
    }
    library::ImportReport report;
    bool done = false;
};

int MakeTree(int n, unsigned long long seed, const fs::path& dir) {
    test::ImportTreeShape shape;
    shape.files = n;
    shape.seed = seed;
    shape.perFolder = 100;
    shape.everyKind = false;
    const auto files = test::MakeImportTree(dir, shape);
    std::ofstream m(dir / "manifest.tsv");
    for (const auto& f : files)
        m << f.path << '\t' << f.extension << '\t' << f.trackName << '\t' << f.tagTitle << '\t' << f.tagArtist << '\t'
          << f.tagComposer << '\t' << (f.cdg ? "cdg" : "") << '\n';
    std::printf("%zu files\n", files.size());
    return 0;
}

int Import(int argc, char** argv, const fs::path& tree, char mode, int libraryRows) {
    QCoreApplication app(argc, argv);
    const std::vector<std::string> folders = LeafFolders(tree.string());
    std::size_t files = 0, mp3 = 0;
    for (const std::string& f : folders) {  // the warm-up walk
        std::atomic<bool> stop{false};
        for (const std::string& p : library::CollectFilesForImport(f, "", stop).files) {
            ++files;
            if (p.ends_with(".mp3")) ++mp3;
        }
    }
    QTemporaryDir work;
    library::ImportRequest req;
    req.kind = library::ImportKind::Folders;
    req.folders = folders;
    req.pattern = "*.mid;*.kar;*.mp3;*.wav;*.mpg;*.avi;*.mp4;*.flv;*.wmv;*.txt;*.rtf;*.jpg;*.bmp;*.gif;*.ytb";
    req.targetList = 23;
    req.quickCheck = mode == 'b';
    req.skipExisting = mode == 'd';

    // The timed run, on a worker as in the program, with the heartbeat.
    const fs::path libraryFile = NewLibrary(fs::path(work.path().toStdString()) / "run", libraryRows);
    library::ImportEnv env = EnvFor(libraryFile, mode);
    double commit = 0;
    Clock::time_point commitStart;
    env.point = [&](std::string_view p) {
        if (p == library::importpoints::kBeforeCommit) commitStart = Clock::now();
        if (p == library::importpoints::kAfterCommit) commit += Seconds(Clock::now() - commitStart);
    };
    const long long rss0 = ProcField("/proc/self/status", "VmRSS:");
    const long long rchar0 = ProcField("/proc/self/io", "rchar: ");
    platform::SteadyMonotonicClock clock;
    Ui ui;
    double worstLate = 0;
    Clock::time_point lastBeat = Clock::now();
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        worstLate = std::max(worstLate, Seconds(now - lastBeat) - 0.020);
        lastBeat = now;
    });
    const auto t0 = Clock::now();
    library::ImportJob job(req, env, ui, library::QtUiPoster(), clock);
    job.Start();
    beat.start(20);
    lastBeat = Clock::now();
    while (!ui.done) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double total = Seconds(Clock::now() - t0);
    beat.stop();
    const long long peak = ProcField("/proc/self/status", "VmHWM:");
    const long long rchar = ProcField("/proc/self/io", "rchar: ") - rchar0;

    // The stop latency: a second run, stopped when half the files were
    // started; the last file touched after the stop.
    const fs::path library2 = NewLibrary(fs::path(work.path().toStdString()) / "stop", libraryRows);
    library::ImportEnv env2 = EnvFor(library2, mode);
    std::atomic<long long> started{0};
    std::atomic<long long> lastTouchNs{0};
    env2.point = [&](std::string_view p) {
        if (p == library::importpoints::kFileStart) {
            ++started;
            lastTouchNs = Clock::now().time_since_epoch().count();
        }
    };
    Ui ui2;
    library::ImportJob job2(req, env2, ui2, library::QtUiPoster(), clock);
    job2.Start();
    while (started.load() < static_cast<long long>(files / 2) && job2.Running()) std::this_thread::yield();
    const long long stopNs = Clock::now().time_since_epoch().count();
    job2.RequestStop();
    job2.StopAndWait();
    const double stopLatency = std::max(0.0, (lastTouchNs.load() - stopNs) / 1e9);

    std::printf("mode %c rows %d: files %zu imported %d seconds %.3f files/s %.0f commit %.3f stop %.3f "
                "heartbeat-late %.3f rss-growth-MB %.1f read-per-mp3-KiB %.1f\n",
                mode, libraryRows, files, ui.report.imported, total, files / total, commit, stopLatency, worstLate,
                (peak - rss0) / 1024.0, mp3 ? rchar / 1024.0 / static_cast<double>(mp3) : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "make_import_tree")
        return MakeTree(std::stoi(argv[2]), std::stoull(argv[3]), argv[4]);
    if (argc >= 4 && std::string(argv[1]) == "import")
        return Import(argc, argv, argv[2], argv[3][0], argc >= 5 ? std::stoi(argv[4]) : 0);
    std::fprintf(stderr,
                 "usage: bench_library make_import_tree N seed DIR\n"
                 "       bench_library import DIR a|b|c|d [LIBRARY_ROWS]\n");
    return 2;
}
