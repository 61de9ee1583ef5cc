// A crash at any named point of a file command leaves the library as it was
// before or as the command would have left it, never a mix, never missing.
// Each case starts the crash driver (tests/support/zv_db_driver), which kills
// itself at the point; then a fresh open clears the leftovers and the files
// are checked. Skipped under ThreadSanitizer: it cannot follow a child
// process started from a threaded test binary.

#include "database/staging.h"
#include "tests/support/db_file_ops.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace zv::test {
namespace kill_test {

namespace fs = std::filesystem;

#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

constexpr int kSongs = 5000;

struct Folder {
    fs::path root, main, backup, source, copy;
};

Folder Layout(const fs::path& root) {
    return {root, root / "Database" / "ZV6.zv6pro", root / "backupDB.zv60bk", root / "source.zv6pro",
            root / "copy.zv6pro"};
}

// The same files every time (copied from one made at the start), so hashes
// taken once hold for every case.
Folder Prepare(const fs::path& root) {
    static QTemporaryDir made;
    static const Folder original = [] {
        const Folder o = Layout(made.path().toStdString());
        fs::create_directories(o.root / "Database");
        MakeStandInLibrary(o.main, kSongs);
        MakeStandInLibrary(o.backup, 10, 70000);
        MakeStandInLibrary(o.source, kSongs, 20000);
        MakeStandInLibrary(o.copy, 3, 90000);
        return o;
    }();
    fs::copy(original.root, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return Layout(root);
}

// Runs the driver; the wait status.
int RunDriver(const Folder& f, const std::string& command, const std::string& point) {
    const std::string target = command == "savecopy" ? f.copy.string() : f.source.string();
    std::vector<std::string> args = {ZV_DB_DRIVER, f.root.string(), command, point, target};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, ZV_DB_DRIVER, nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// What the program's next open does first, then the integrity check.
std::string OpenAfterCrash(const Folder& f, bool* quickCheckOk) {
    RemoveInterruptedCopies(f.main);
    {
        SQLite::Database db(f.main.string(), SQLite::OPEN_READWRITE);
        *quickCheckOk = db.execAndGet("PRAGMA quick_check").getString() == "ok";
    }
    return LibraryContentHash(f.main);
}

TEST(KillTest, EveryCommandKilledAtEveryPointLeavesTheBeforeOrTheAfterState) {
    if (kUnderThreadSanitizer) GTEST_SKIP() << "the thread checker cannot follow a child process";
    const std::vector<std::string> points = {
        dbpoints::kStagingCreated, dbpoints::Row(1),      dbpoints::Row(100),     dbpoints::Row(4999),
        dbpoints::kFilled,         dbpoints::kChecked,    dbpoints::kSynced,      dbpoints::kLiveClosed,
        dbpoints::kLinked,         dbpoints::kRenamed,    dbpoints::kReopened,    dbpoints::kTempFilled,
        dbpoints::kTempSynced,     dbpoints::kTempRenamed};
    for (const std::string command : {"open", "restore", "new", "backup", "savecopy", "merge"}) {
        QTemporaryDir refDir;
        const Folder ref = Prepare(refDir.path().toStdString());
        const std::string before = LibraryContentHash(ref.main);
        const std::string backupBefore = LibraryContentHash(ref.backup);
        const std::string sourceBefore = LibraryContentHash(ref.source);
        const std::string copyBefore = LibraryContentHash(ref.copy);
        const int whole = RunDriver(ref, command, "none");
        ASSERT_TRUE(WIFEXITED(whole) && WEXITSTATUS(whole) == 0) << command << " status " << whole;
        const std::string after = LibraryContentHash(ref.main);
        const std::string backupAfter = LibraryContentHash(ref.backup);
        const std::string copyAfter = LibraryContentHash(ref.copy);
        if (command != "backup" && command != "savecopy") {
            EXPECT_NE(before, after) << command;
        }

        int killed = 0;
        for (const std::string& point : points) {
            QTemporaryDir dir;
            const Folder f = Prepare(dir.path().toStdString());
            const int status = RunDriver(f, command, point);
            const bool wasKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            ASSERT_TRUE(wasKilled || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
                << command << " at " << point << " status " << status;
            killed += wasKilled;
            bool ok = false;
            const std::string now = OpenAfterCrash(f, &ok);
            EXPECT_TRUE(ok) << command << " at " << point;
            EXPECT_TRUE(now == before || now == after) << command << " at " << point;
            const std::string backupNow = LibraryContentHash(f.backup);
            EXPECT_TRUE(backupNow == backupBefore || backupNow == backupAfter) << command << " at " << point;
            const std::string copyNow = LibraryContentHash(f.copy);
            EXPECT_TRUE(copyNow == copyBefore || copyNow == copyAfter) << command << " at " << point;
            EXPECT_EQ(LibraryContentHash(f.source), sourceBefore) << command << " at " << point;
            for (const fs::path& folder : {f.root, f.root / "Database"})
                for (const auto& e : fs::directory_iterator(folder)) {
                    const std::string name = e.path().filename().string();
                    EXPECT_NE(name.rfind(".zv6-", 0), 0u) << command << " at " << point << ": " << name;
                }
        }
        EXPECT_GE(killed, 3) << command;  // backup and save copy have three points
    }
}

}  // namespace kill_test
}  // namespace zv::test
