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
//   bench_library window DIR [LIBRARY_ROWS] [full]
//       the same import as the host starts it: the import window's own
//       request (DataBaseF::BuildRequest with the window's default boxes,
//       the panel's default type pattern and every folder of the tree
//       selected), StartImport on a program state with its options, its
//       language and its library bound, the window itself as the run's
//       window (progress bar, end messages); prints the line of `import`.
//       "full" unticks the quick check, as the host does for a full check.
//   bench_library make_mp3_tree COUNT MIB DIR
//       writes COUNT tagged MP3s of MIB MiB each into DIR, for the bytes
//       read per MP3 when the files are large (import DIR c reads them).
//   bench_library folder_scan [FOLDERS] [RUNS]
//       the import panel's sub-folder scan (ListFoldersForImport) of the
//       explorer benchmark's tree with FOLDERS folders (default 10,000),
//       beside `find -type d`; prints the best and worst of RUNS runs.
//   bench_library orphan_scan [ROWS] [MISSING_PERCENT]
//       the orphan scan (ScanOrphans) of ROWS library rows (default
//       100,000) whose files exist but for MISSING_PERCENT of them (default
//       3): half of the missing ones alone, half under one missing folder.
//
// Each tree is walked once before anything is timed (warm cache).

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/database_state.h"
#include "database/schema.h"
#include "library/import/import_state.h"
#include "library/ui/import_window.h"
#include "library/import/import_check.h"
#include "library/import/import_job.h"
#include "core/helpers.h"
#include "library/import/import_walk.h"
#include "library/import/orphans.h"
#include "library/import/program_check.h"
#include "online/ytb.h"
#include "platform/db/connection.h"
#include "platform/time/monotonic_clock.h"
#include "tests/support/folder_tree.h"
#include "tests/support/import_tree.h"
#include "tests/support/media_fixtures.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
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

// The library's schema needs the program's text folds: the rows go in on a
// connection of the program's own.
fs::path NewLibrary(const fs::path& folder, int rows) {
    const fs::path file = test::CreateTestLibrary(folder);
    if (rows > 0) {
        platform::db::Connection c(file, platform::db::OpenMode::WorkerWrite);
        test::WriteSongLibrary(c.db(), test::make_song_library(rows, 1));
    }
    return file;
}

// A second library like the first, copied rather than written again (the
// first one's connection is closed, its log folded in).
fs::path CopyLibrary(const fs::path& from, const fs::path& folder) {
    const fs::path file = folder / from.filename();
    fs::create_directories(folder);
    fs::copy_file(from, file);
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
    QTemporaryDir work;
    library::ImportRequest req;
    req.kind = library::ImportKind::Folders;
    req.folders = folders;
    req.pattern = "*.mid;*.kar;*.mp3;*.wav;*.mpg;*.avi;*.mp4;*.flv;*.wmv;*.txt;*.rtf;*.jpg;*.bmp;*.gif;*.ytb";
    req.targetList = 23;
    req.quickCheck = mode == 'b';
    req.skipExisting = mode == 'd';
    // The warm-up walk counts what the run will handle (companions and the
    // manifest are not among them).
    std::size_t files = 0, mp3 = 0;
    for (const std::string& f : folders) {
        std::atomic<bool> stop{false};
        for (const std::string& p : library::CollectFilesForImport(f, req.pattern, stop).files) {
            ++files;
            if (p.ends_with(".mp3")) ++mp3;
        }
    }

    // The timed run, on a worker as in the program, with the heartbeat.
    const fs::path base = NewLibrary(fs::path(work.path().toStdString()) / "base", libraryRows);
    const fs::path libraryFile = CopyLibrary(base, fs::path(work.path().toStdString()) / "run");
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
    const fs::path library2 = CopyLibrary(base, fs::path(work.path().toStdString()) / "stop");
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


// The message boxes of the window's end, answered at once.
class CountingBoxes final : public IMessageBox {
public:
    MsgAnswer Show(const std::string&, const std::string&, MsgIcon, MsgButtons buttons) override {
        ++shown;
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
    }
    int shown = 0;
};

int WindowImport(int argc, char** argv, const fs::path& tree, int libraryRows, bool full) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::vector<std::string> folders = LeafFolders(tree.string());
    QTemporaryDir work;
    const fs::path program = fs::path(work.path().toStdString()) / "program";
    const fs::path libraryFile = NewLibrary(program, libraryRows);
    App app;
    LoadLanguageStrings(app, "EN");
    app.core.paths.ProgramFolder = program;
    auto boxes = std::make_shared<CountingBoxes>();
    app.core.services.messages = boxes;
    std::string reason;
    if (!app.db.songDb.bind(libraryFile, &reason)) {
        std::fprintf(stderr, "window: %s\n", reason.c_str());
        return 1;
    }
    // The window as the panel's folder import opens it.
    library::DataBaseF window(app, nullptr);
    window.Load();
    window.importingFolders = true;
    window.ShowImportFrame();
    if (full) {
        auto* quick = qobject_cast<QCheckBox*>(window.Control("CheckCheck"));
        if (quick && quick->isChecked()) quick->click();
    }
    library::ImportRequest req = window.BuildRequest();
    // What the panel hands over: every listed folder selected, its default
    // type boxes.
    req.folders = folders;
    req.pattern = "*.mid;*.kar;*.mp3;*.wav;*.mpg;*.avi;*.txt;*.flv;*.mp4;*.rtf;*.jpg;*.bmp;*.gif;*.ytb";
    std::size_t files = 0;
    for (const std::string& f : folders) {
        std::atomic<bool> stop{false};
        files += library::CollectFilesForImport(f, req.pattern, stop).files.size();
    }
    double commit = 0;
    Clock::time_point commitStart;
    auto overrides = std::make_shared<library::ImportEnvOverrides>();
    overrides->point = [&](std::string_view p) {
        if (p == library::importpoints::kBeforeCommit) commitStart = Clock::now();
        if (p == library::importpoints::kAfterCommit) commit += Seconds(Clock::now() - commitStart);
    };
    app.imp.overrides = overrides;
    const long long rss0 = ProcField("/proc/self/status", "VmRSS:");
    const auto t0 = Clock::now();
    if (!library::StartImport(app, req, window)) {
        std::fprintf(stderr, "window: the import did not start\n");
        return 1;
    }
    while (library::ImportInProgress(app) || window.RunInProgress())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double total = Seconds(Clock::now() - t0);
    const long long peak = ProcField("/proc/self/status", "VmHWM:");
    int imported = 0;
    {
        platform::db::Connection c(libraryFile, platform::db::OpenMode::WorkerRead);
        SQLite::Statement q(c.db(), "SELECT count(*) FROM Songs");
        q.executeStep();
        imported = q.getColumn(0).getInt() - libraryRows;
    }
    // The own-schema floor: the same rows written by SQLite alone into an
    // empty library of our schema, the upkeep suspended and rebuilt once.
    const char* const kCols = "Songlist, Title, Interpreter, Author, File, Type, Karaoke, Tempo, ChOff, TempoP, Extra1";
    std::vector<std::array<std::string, 11>> rows;
    std::vector<std::array<bool, 11>> nulls;
    {
        platform::db::Connection c(libraryFile, platform::db::OpenMode::WorkerRead);
        SQLite::Statement q(c.db(), std::string("SELECT ") + kCols + " FROM Songs WHERE ID > " +
                                        std::to_string(libraryRows) + " ORDER BY ID");
        while (q.executeStep()) {
            std::array<std::string, 11> r;
            std::array<bool, 11> n{};
            for (int k = 0; k < 11; ++k) {
                n[static_cast<std::size_t>(k)] = q.getColumn(k).isNull();
                r[static_cast<std::size_t>(k)] = q.getColumn(k).getString();
            }
            rows.push_back(std::move(r));
            nulls.push_back(n);
        }
    }
    const fs::path floorLib = NewLibrary(fs::path(work.path().toStdString()) / "floor", libraryRows);
    double floor = 0;
    {
        platform::db::Connection c(floorLib, platform::db::OpenMode::WorkerWrite);
        const auto f0 = Clock::now();
        c.db().exec("BEGIN IMMEDIATE");
        SuspendBulkUpkeep(c.db());
        SQLite::Statement ins(c.db(), std::string("INSERT INTO Songs (") + kCols + ") VALUES (?,?,?,?,?,?,?,?,?,?,?)");
        for (std::size_t i = 0; i < rows.size(); ++i) {
            for (int k = 0; k < 11; ++k) {
                const auto kk = static_cast<std::size_t>(k);
                if (nulls[i][kk]) ins.bind(k + 1);
                else if (k == 10) ins.bind(k + 1, rows[i][kk].data(), static_cast<int>(rows[i][kk].size()));
                else ins.bind(k + 1, rows[i][kk]);
            }
            ins.exec();
            ins.reset();
        }
        c.db().exec("UPDATE Songs SET Ordine = ID WHERE ID > " + std::to_string(libraryRows));
        RestoreBulkUpkeep(c.db(), libraryRows);
        c.db().exec("COMMIT");
        floor = Seconds(Clock::now() - f0);
    }
    std::printf("window %s rows %d: files %zu imported %d seconds %.3f files/s %.0f commit %.3f "
                "rss-growth-MB %.1f boxes %d own-schema-floor %.3f ratio %.2f\n",
                req.quickCheck ? "quick" : "full", libraryRows, files, imported, total, files / total, commit,
                (peak - rss0) / 1024.0, boxes->shown, floor, floor > 0 ? total / floor : 0.0);
    return 0;
}

int MakeMp3Tree(int count, int mib, const fs::path& dir) {
    // 417-byte frames after the tag: as many as make the size asked for.
    const int frames = static_cast<int>((static_cast<long long>(mib) << 20) / 417);
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        test::WriteFileBytes(dir / ("big_" + n + ".mp3"),
                             test::Mp3Bytes({"Big title " + n, "Big artist " + n, "Composer " + n}, frames));
    }
    std::printf("%d files of %d MiB\n", count, mib);
    return 0;
}

double TimedShell(const std::string& command) {
    const auto t0 = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
    return Seconds(Clock::now() - t0);
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

int RunFolderScan(std::size_t folders, int runs) {
    QTemporaryDir work;
    const fs::path root = fs::path(work.path().toStdString()) / "tree";
    test::BenchTreeShape shape;
    shape.folders = folders;
    const test::BenchTreeCounts counts = test::MakeBenchFolderTree(root, shape);
    const std::string find = "find " + Quoted(root) + " -type d > /dev/null";
    TimedShell(find);  // warm cache
    double best = 1e9, worst = 0, findBest = 1e9;
    std::size_t listed = 0;
    for (int r = 0; r < runs; ++r) {
        // As the panel's scan thread does it: the start first, then each
        // folder the walk hands over.
        std::atomic<bool> stop{false};
        const auto t0 = Clock::now();
        std::vector<std::string> found{root.string()};
        library::ListFoldersForImport(root.string(), stop, [&found](const std::string& f) { found.push_back(f); });
        const double s = Seconds(Clock::now() - t0);
        best = std::min(best, s);
        worst = std::max(worst, s);
        listed = found.size();
        findBest = std::min(findBest, TimedShell(find));
    }
    std::printf("folder_scan: folders %zu listed %zu seconds %.3f worst %.3f find-type-d %.3f ratio %.1f\n",
                counts.folders, listed, best, worst, findBest, findBest > 0 ? best / findBest : 0.0);
    return 0;
}

int RunOrphanScan(int rows, double missingPercent) {
    QTemporaryDir work;
    const fs::path base(work.path().toStdString());
    test::SongLibrary lib = test::make_song_library(rows, 1);
    // Every row gets a file of its own: most are written, some are missing
    // alone, and some sit in folders that are gone as a whole (an unplugged
    // disk); YouTube items keep their reference and are never orphans.
    std::mt19937_64 gen(1);
    std::uniform_real_distribution<double> pick(0, 100);
    const int perFolder = 100;
    std::size_t written = 0, expected = 0;
    const std::size_t folderCount = (lib.rows.size() + perFolder - 1) / perFolder;
    // Whole folders missing: about half of the missing rows.
    std::vector<bool> folderGone(folderCount, false);
    for (std::size_t f = 0; f < folderCount; ++f) folderGone[f] = pick(gen) < missingPercent / 2;
    for (std::size_t i = 0; i < lib.rows.size(); ++i) {
        DataRow& row = lib.rows[i];
        const bool ytb = row.type == "YTB" || row.type == "ytb";
        if (ytb) continue;
        const std::size_t folder = i / perFolder;
        const fs::path path = base / "disk" / ("f" + std::to_string(folder)) / ("song_" + std::to_string(i) + ".mp3");
        row.file = path.string();
        const bool gone = folderGone[folder] || pick(gen) < missingPercent / 2;
        if (gone) {
            ++expected;
        } else {
            fs::create_directories(path.parent_path());
            std::ofstream(path) << 'x';
            ++written;
        }
    }
    const fs::path file = test::CreateTestLibrary(base / "program");
    std::vector<std::int64_t> ids;
    {
        platform::db::Connection c(file, platform::db::OpenMode::WorkerWrite);
        ids = test::WriteSongLibrary(c.db(), lib);
    }
    TimedShell("find " + Quoted(base / "disk") + " -type f > /dev/null");  // warm cache

    // As the database window's scan: a read connection of its own on a
    // worker, the window's file test, progress every page.
    std::string error;
    std::unique_ptr<platform::db::Connection> conn =
        platform::db::OpenConnection(file, platform::db::OpenMode::WorkerRead, &error);
    if (!conn) {
        std::fprintf(stderr, "orphan_scan: %s\n", error.c_str());
        return 1;
    }
    std::atomic<bool> stop{false};
    library::OrphanScanCalls calls;
    calls.fileExists = [](const std::string& p) { return FileExists(p); };
    std::atomic<int> progressCalls{0};
    calls.progress = [&progressCalls](int, int) { ++progressCalls; };
    library::OrphanScan scan;
    const auto t0 = Clock::now();
    std::thread worker([&] { scan = library::ScanOrphans(conn->db(), ids, stop, calls); });
    worker.join();
    const double s = Seconds(Clock::now() - t0);
    std::printf("orphan_scan: rows %zu files %zu orphans %zu expected %zu capped %d seconds %.3f rows/s %.0f%s%s\n",
                ids.size(), written, scan.orphans.size(), expected, scan.capped ? 1 : 0, s,
                static_cast<double>(ids.size()) / s, scan.error.empty() ? "" : " error ", scan.error.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::string(argv[1]) == "make_import_tree")
        return MakeTree(std::stoi(argv[2]), std::stoull(argv[3]), argv[4]);
    if (argc >= 4 && std::string(argv[1]) == "import")
        return Import(argc, argv, argv[2], argv[3][0], argc >= 5 ? std::stoi(argv[4]) : 0);
    if (argc >= 3 && std::string(argv[1]) == "window")
        return WindowImport(argc, argv, argv[2], argc >= 4 ? std::stoi(argv[3]) : 0,
                            argc >= 5 && std::string(argv[4]) == "full");
    if (argc >= 5 && std::string(argv[1]) == "make_mp3_tree")
        return MakeMp3Tree(std::stoi(argv[2]), std::stoi(argv[3]), argv[4]);
    if (argc >= 2 && std::string(argv[1]) == "folder_scan")
        return RunFolderScan(argc >= 3 ? std::stoul(argv[2]) : 10'000, argc >= 4 ? std::stoi(argv[3]) : 5);
    if (argc >= 2 && std::string(argv[1]) == "orphan_scan")
        return RunOrphanScan(argc >= 3 ? std::stoi(argv[2]) : 100'000, argc >= 4 ? std::stod(argv[3]) : 3.0);
    std::fprintf(stderr,
                 "usage: bench_library make_import_tree N seed DIR\n"
                 "       bench_library import DIR a|b|c|d [LIBRARY_ROWS]\n"
                 "       bench_library window DIR [LIBRARY_ROWS] [full]\n"
                 "       bench_library make_mp3_tree COUNT MIB DIR\n"
                 "       bench_library folder_scan [FOLDERS] [RUNS]\n"
                 "       bench_library orphan_scan [ROWS] [MISSING_PERCENT]\n");
    return 2;
}
