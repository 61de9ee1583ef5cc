// A crash at any named point of a file command leaves the library as it was
// before or as the command would have left it, never a mix, never missing.
// Each case starts the crash driver (tests/support/zv_db_driver), which kills
// itself at the point (the old-database import reads a 4.x library of 5,000
// songs from memory); then a fresh open clears the leftovers and the files
// are checked, on a library of 5,000 songs from the library generator.
// Skipped under ThreadSanitizer: it cannot follow a child
// process started from a threaded test binary.

#include "tests/support/sanitizers.h"
#include "database/song_db.h"
#include "database/staging.h"
#include "platform/db/text_fold.h"
#include "tests/support/db_file_ops.h"
#include "tests/support/song_library.h"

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

using zv::test::kUnderThreadSanitizer;

constexpr int kSongs = 5000;

struct Folder {
    fs::path root, main, backup, source, copy;
};

Folder Layout(const fs::path& root) {
    return {root, root / kDatabaseFolderName / kLibraryFileName, root / "backupDB.zv60bk",
            root / "source.zv6pro", root / "copy.zv6pro"};
}

// A library of ours with n generated songs at `file`.
void MakeLibrary(const fs::path& file, int n, uint64_t seed) {
    QTemporaryDir made;
    const fs::path built = CreateTestLibrary(made.path().toStdString());
    {
        SQLite::Database db(built.string(), SQLite::OPEN_READWRITE);
        platform::db::RegisterTextFold(db.getHandle());
        WriteSongLibrary(db, make_song_library(n, seed));
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    fs::create_directories(file.parent_path());
    fs::copy_file(built, file, fs::copy_options::overwrite_existing);
}

// The same files every time (copied from one made at the start), so hashes
// taken once hold for every case.
Folder Prepare(const fs::path& root) {
    static QTemporaryDir made;
    static const Folder original = [] {
        const Folder o = Layout(made.path().toStdString());
        fs::create_directories(o.root / "Database");
        MakeLibrary(o.main, kSongs, 1);
        MakeLibrary(o.backup, kSongs, 2);  // restore copies it: every row point is passed
        MakeLibrary(o.source, kSongs, 3);
        MakeLibrary(o.copy, 3, 4);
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

// The program's next open: the leftovers go, a fresh SongDb binds the file
// (its schema check included), and the integrity check runs on it.
std::string OpenAfterCrash(const Folder& f, bool* quickCheckOk) {
    RemoveInterruptedCopies(f.main);
    {
        SongDb fresh;
        std::string reason;
        *quickCheckOk = fresh.bind(f.main, &reason) &&
                        fresh.ui().db().execAndGet("PRAGMA quick_check").getString() == "ok";
        fresh.close();
    }
    return LibraryContentHash(f.main);
}

bool Valid(const fs::path& file) {
    SQLite::Database db(file.string(), SQLite::OPEN_READONLY);
    platform::db::RegisterTextFold(db.getHandle());  // its indexes sort by our collations
    return db.execAndGet("PRAGMA quick_check").getString() == "ok";
}

TEST(KillTest, EveryCommandKilledAtEveryPointLeavesTheBeforeOrTheAfterState) {
    if (kUnderThreadSanitizer) GTEST_SKIP() << "the thread checker cannot follow a child process";
    // The points each command passes: the replacements build a staging file
    // (the new database copies no songs), the copies a temporary file.
    const std::vector<std::string> staging = {dbpoints::kStagingCreated, dbpoints::Row(1),  dbpoints::Row(100),
                                              dbpoints::Row(4999),       dbpoints::kFilled, dbpoints::kChecked,
                                              dbpoints::kSynced};
    const std::vector<std::string> swap = {dbpoints::kLiveClosed, dbpoints::kLinked, dbpoints::kRenamed,
                                           dbpoints::kReopened};
    const std::vector<std::string> copy = {dbpoints::kTempFilled, dbpoints::kTempSynced, dbpoints::kTempRenamed};
    auto pointsOf = [&](const std::string& command) {
        std::vector<std::string> points;
        if (command == "backup" || command == "savecopy") return copy;
        for (const std::string& p : staging)
            if (command != "new" || p.rfind("row ", 0) != 0) points.push_back(p);
        points.insert(points.end(), swap.begin(), swap.end());
        return points;
    };
    for (const std::string command : {"open", "restore", "new", "backup", "savecopy", "merge", "import4x"}) {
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

        const std::vector<std::string> points = pointsOf(command);
        for (const std::string& point : points) {
            QTemporaryDir dir;
            const Folder f = Prepare(dir.path().toStdString());
            const int status = RunDriver(f, command, point);
            const bool wasKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            ASSERT_TRUE(wasKilled) << command << " never reached " << point << ", status " << status;
            bool ok = false;
            const std::string now = OpenAfterCrash(f, &ok);
            EXPECT_TRUE(ok) << command << " at " << point;
            EXPECT_TRUE(now == before || now == after) << command << " at " << point;
            EXPECT_TRUE(Valid(f.backup)) << command << " at " << point;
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
    }
}

}  // namespace kill_test
}  // namespace zv::test
