// A crash at any moment of a MOVE import loses no file and leaves no wrong
// bytes under a final name; the library stays whole, with whole chunks of
// rows, each naming a file that holds its original bytes. Each case starts
// the import's crash driver (tests/support/zv_import_driver), which kills
// itself at a named point or after a seeded number of points, then checks
// what lies on disk against the manifest, then runs the import again over
// what is left and checks that every file ends up registered once.
// Skipped under ThreadSanitizer: it cannot follow a child process started
// from a threaded test binary.

#include "tests/support/sanitizers.h"
#include "database/song_db.h"
#include "platform/db/text_fold.h"
#include "platform/fs/write_journal.h"
#include "tests/support/song_library.h"

#include <cstdlib>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace zv::import_kill_test {

namespace fs = std::filesystem;

using zv::test::kUnderThreadSanitizer;

// The full size (2,000 files, one of 64 MiB) runs by hand with
// ZV_FULL_KILL_TEST=1; the suite's size still spans two row chunks and a
// large copy with many 1 MiB steps, at a fraction of the time.
bool FullKillTest() {
    const char* v = std::getenv("ZV_FULL_KILL_TEST");
    return v && *v && std::string(v) != "0";
}
const int kFiles = FullKillTest() ? 2000 : 1200;
constexpr int kLargeIndex = 777;
const std::size_t kLargeBytes = FullKillTest() ? (64u << 20) : (16u << 20);

QByteArray Sha(const fs::path& p) {
    QFile f(QString::fromStdString(p.string()));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

std::string NameOf(int i) { return "song" + std::to_string(10000 + i) + ".txt"; }

// The source tree and its manifest, made once and copied for every case.
QString ScratchTemplate();

struct Tree {
    QTemporaryDir dir{ScratchTemplate()};
    fs::path folder;
    std::map<std::string, QByteArray> manifest;  // name -> SHA-256
    Tree() : folder(fs::path(dir.path().toStdString()) / "src") {
        fs::create_directories(folder);
        std::mt19937 gen(2026);
        for (int i = 0; i < kFiles; ++i) {
            const std::size_t size = i == kLargeIndex ? kLargeBytes : 1000 + gen() % 3000;
            std::string bytes(size, '\0');
            for (std::size_t k = 0; k < size; k += 4) {
                const std::uint32_t v = gen();
                std::memcpy(bytes.data() + k, &v, std::min<std::size_t>(4, size - k));
            }
            std::ofstream(folder / NameOf(i), std::ios::binary) << bytes;
            manifest[NameOf(i)] = Sha(folder / NameOf(i));
        }
    }
};

Tree& SharedTree() {
    static Tree t;
    return t;
}

struct Case {
    std::string name;
    std::string killAt;
    int killCount = 1;
    long long killAfterPoints = 0;
    bool linksRefused = false;
    bool crossDevice = false;
};

// A process kill, not a power cut, is what this test makes: what reached
// the kernel survives it, so the folders live on tmpfs where the flushes
// cost nothing (the disk side of a cross-device move excepted).
QString ScratchTemplate() {
    struct stat st{};
    if (::stat("/dev/shm", &st) == 0 && ::access("/dev/shm", W_OK) == 0) return "/dev/shm/zv-import-kill-XXXXXX";
    return QDir::tempPath() + "/zv-import-kill-XXXXXX";
}

struct Rig {
    QTemporaryDir dir{ScratchTemplate()};
    fs::path root = dir.path().toStdString();
    fs::path library;
    fs::path src = root / "src";
    fs::path copy;
    // The journal folder of the program folder `root`, as the start sets it.
    fs::path journal = root / platform::fsops::kJournalFolderName;
    std::unique_ptr<QTemporaryDir> otherDevice;

    explicit Rig(bool crossDevice) {
        fs::create_directories(journal);
        library = test::CreateTestLibrary(root);
        fs::copy(SharedTree().folder, src, fs::copy_options::recursive);
        if (crossDevice) {
            otherDevice = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zv-import-kill-XXXXXX");
            copy = otherDevice->path().toStdString();
        } else {
            copy = root / "copy";
            fs::create_directories(copy);
        }
    }

    // The driver's wait status and, when it ended, its report.
    int Run(const Case& c, bool skipExisting, QJsonObject* report, bool move = true) {
        QJsonObject j;
        j["library"] = QString::fromStdString(library.string());
        j["folder"] = QString::fromStdString(src.string());
        j["copyFolder"] = QString::fromStdString(copy.string());
        j["move"] = move;
        j["journal"] = QString::fromStdString(journal.string());
        j["skipExisting"] = skipExisting;
        j["overwrite"] = true;
        j["linksRefused"] = c.linksRefused;
        j["killAt"] = QString::fromStdString(c.killAt);
        j["killCount"] = c.killCount;
        j["killAfterPoints"] = static_cast<qint64>(c.killAfterPoints);
        const fs::path request = root / "request.json";
        const fs::path out = root / "report.json";
        {
            QFile f(QString::fromStdString(request.string()));
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(QJsonDocument(j).toJson());
        }
        std::vector<std::string> args = {ZV_IMPORT_DRIVER, request.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, ZV_IMPORT_DRIVER, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (report) {
            QFile f(QString::fromStdString(out.string()));
            if (f.open(QIODevice::ReadOnly)) *report = QJsonDocument::fromJson(f.readAll()).object();
        }
        return status;
    }

    std::vector<std::string> RowFiles() {
        SQLite::Database db(library.string(), SQLite::OPEN_READWRITE);
        platform::db::RegisterTextFold(db.getHandle());
        std::vector<std::string> files;
        SQLite::Statement q(db, "SELECT File FROM Songs ORDER BY ID");
        while (q.executeStep()) files.push_back(q.getColumn(0).getString());
        return files;
    }
    std::string Integrity() {
        SQLite::Database db(library.string(), SQLite::OPEN_READWRITE);
        platform::db::RegisterTextFold(db.getHandle());
        return db.execAndGet("PRAGMA integrity_check").getString();
    }
};

// What must hold after any crash.
void CheckAfterKill(Rig& rig) {
    const auto& manifest = SharedTree().manifest;
    // Every file complete at its source or at its target.
    for (const auto& [name, sha] : manifest) {
        const bool atSource = fs::exists(rig.src / name) && Sha(rig.src / name) == sha;
        const bool atTarget = fs::exists(rig.copy / name) && Sha(rig.copy / name) == sha;
        EXPECT_TRUE(atSource || atTarget) << name << " lost";
    }
    // No final name with wrong bytes.
    for (const auto& e : fs::directory_iterator(rig.copy)) {
        const std::string n = e.path().filename().string();
        if (n.ends_with(".zvpart")) continue;
        ASSERT_TRUE(manifest.count(n)) << n;
        EXPECT_EQ(Sha(e.path()), manifest.at(n)) << n << " has wrong bytes";
    }
    EXPECT_EQ(rig.Integrity(), "ok");
    const std::vector<std::string> rows = rig.RowFiles();
    // Whole chunks only; a run that got to its end has its last, shorter one.
    EXPECT_TRUE(rows.size() % 1000 == 0 || rows.size() == static_cast<std::size_t>(kFiles)) << "rows " << rows.size();
    for (const std::string& f : rows) {
        const std::string name = fs::path(f).filename().string();
        EXPECT_EQ(fs::path(f).parent_path(), rig.copy);
        EXPECT_EQ(Sha(f), manifest.at(name)) << f;
        // A registered row's source may remain (deletion not reached), with the same bytes.
        if (fs::exists(rig.src / name)) {
            EXPECT_EQ(Sha(rig.src / name), manifest.at(name)) << name;
        }
    }
}

// The second run over what is left: every file registered once, in place.
void CheckSecondRun(Rig& rig) {
    QJsonObject report;
    const int status = rig.Run(Case{}, true, &report);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const std::vector<std::string> rows = rig.RowFiles();
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kFiles));
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()).size(), rows.size());
    const auto& manifest = SharedTree().manifest;
    for (const std::string& f : rows) EXPECT_EQ(Sha(f), manifest.at(fs::path(f).filename().string())) << f;
    for (const auto& e : fs::directory_iterator(rig.copy))
        EXPECT_FALSE(e.path().filename().string().ends_with(".zvpart")) << e.path();
}

std::vector<Case> Cases(bool crossDevice) {
    const std::string d = crossDevice ? " across devices" : "";
    std::vector<Case> cases = {
        // Links refused on one device, so the large file is copied.
        {"inside the large copy" + d, "place.chunk-written", kLargeIndex + 20, 0, !crossDevice, crossDevice},
        {"after a rename, before the commit" + d, "place.renamed", 500, 0, !crossDevice, crossDevice},
        {"after a link, before the commit" + d, "place.linked", 500, 0, false, crossDevice},
        {"inside the commit" + d, "import.in-commit", 1, 0, false, crossDevice},
        {"during the deletions after the commit" + d, "import.deleting", 300, 0, false, crossDevice},
    };
    std::mt19937 gen(crossDevice ? 11 : 7);
    for (int i = 0; i < 5; ++i) {
        // A MOVE of 2,000 files passes a few thousand points (more with copies).
        Case c{"random point " + std::to_string(i) + d, "", 1, 1 + static_cast<long long>(gen() % 6000), i % 2 == 0,
               crossDevice};
        cases.push_back(c);
    }
    if (crossDevice) {
        std::erase_if(cases, [](const Case& c) { return c.killAt == "place.linked"; });
    }
    return cases;
}

// The scratch folders (tmpfs) and the temporary folder lie on two devices.
bool OtherDeviceAvailable() {
    struct stat a{}, b{};
    QTemporaryDir probe(ScratchTemplate());
    if (::stat(probe.path().toStdString().c_str(), &b) != 0) return false;
    if (::stat(QDir::tempPath().toStdString().c_str(), &a) != 0) return false;
    return a.st_dev != b.st_dev;
}

void RunCases(bool crossDevice) {
    for (const Case& c : Cases(crossDevice)) {
        SCOPED_TRACE(c.name);
        Rig rig(crossDevice);
        QJsonObject report;
        const int status = rig.Run(c, false, &report);
        // Killed, or (a random point past the end) finished.
        ASSERT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 0 && c.killAt.empty()))
            << status;
        CheckAfterKill(rig);
        if (::testing::Test::HasFatalFailure()) return;
        CheckSecondRun(rig);
    }
}

TEST(ImportKill, MoveSurvivesAKillAtEveryPoint) {
    if (kUnderThreadSanitizer) GTEST_SKIP() << "the thread checker cannot follow a child process";
    RunCases(false);
}

TEST(ImportKill, MoveAcrossDevicesSurvivesAKillAtEveryPoint) {
    if (kUnderThreadSanitizer) GTEST_SKIP() << "the thread checker cannot follow a child process";
    // Long (every kill re-copies across devices); the cross-device copy and
    // its check are also in the placement tests, with EXDEV injected.
    if (!FullKillTest()) GTEST_SKIP() << "runs with ZV_FULL_KILL_TEST=1";
    if (!OtherDeviceAvailable()) GTEST_SKIP() << "no writable tmpfs on another device";
    RunCases(true);
}

}  // namespace zv::import_kill_test

namespace zv::import_kill_test {

std::string SongContainsIntegrity(const fs::path& library) {
    SQLite::Database db(library.string(), SQLite::OPEN_READWRITE);
    platform::db::RegisterTextFold(db.getHandle());
    try {
        db.exec("INSERT INTO SongContains(SongContains, rank) VALUES ('integrity-check', 0)");
        db.exec("INSERT INTO SongSearch(SongSearch, rank) VALUES ('integrity-check', 0)");
    } catch (const std::exception& e) {
        return e.what();
    }
    return "ok";
}

// A copy import killed before its rows are all committed: the next start
// reads the run's journal and removes every copy without a row and every
// part; the sources are never touched.
TEST(ImportKill, ACopyKilledLeavesOnlyFilesWithRowsAfterTheNextStart) {
    if (kUnderThreadSanitizer) GTEST_SKIP() << "the thread checker cannot follow a child process";
    const Case cases[] = {
        {"inside the large copy", "place.chunk-written", kLargeIndex + 5, 0, false, false},
        {"after a rename, before the first commit", "place.renamed", 500, 0, false, false},
        {"inside the second commit", "import.in-commit", 2, 0, false, false},
    };
    const auto& manifest = SharedTree().manifest;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(false);
        const int status = rig.Run(c, false, nullptr, false);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // What the kill left: copies beyond the rows (and maybe a part).
        const std::vector<std::string> before = rig.RowFiles();
        std::size_t copiesBefore = 0;
        for (const auto& e : fs::directory_iterator(rig.copy)) copiesBefore += e.is_regular_file() ? 1 : 0;
        EXPECT_GT(copiesBefore, before.size());

        const JournalCleanupSummary cleaned = CleanWriteJournals(rig.root);
        EXPECT_GT(cleaned.removed, 0);
        const std::vector<std::string> rows = rig.RowFiles();
        EXPECT_EQ(rows, before);
        std::set<std::string> registered(rows.begin(), rows.end());
        for (const auto& e : fs::directory_iterator(rig.copy)) {
            const std::string n = e.path().filename().string();
            EXPECT_FALSE(n.ends_with(platform::fsops::kPartSuffix)) << n;
            EXPECT_TRUE(registered.count(e.path().string())) << n << " has no row";
        }
        for (const std::string& f : rows) EXPECT_TRUE(fs::exists(f)) << f;
        for (const auto& [name, sha] : manifest) EXPECT_EQ(Sha(rig.src / name), sha) << name;
        EXPECT_TRUE(fs::is_empty(rig.journal));
        // The start then opens the library: the index upkeep the import had
        // suspended comes back, with every committed song in the search.
        {
            SongDb songDb;
            std::string reason;
            ASSERT_TRUE(songDb.bind(rig.library, &reason)) << reason;
            EXPECT_EQ(songDb.ui().db().execAndGet("SELECT count(*) FROM SongFold").getInt64(),
                      static_cast<long long>(rows.size()));
            songDb.close();
        }
        EXPECT_EQ(rig.Integrity(), "ok");
        EXPECT_EQ(SongContainsIntegrity(rig.library), "ok");
    }
}

}  // namespace zv::import_kill_test
