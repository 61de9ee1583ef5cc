// The writes whose temporary files a kill could leave outside any cleaning
// (the options file's atomic rewrite, the library's "save a copy" beside a
// destination the performer chose), each killed at random moments: after
// the next start's cleaning no temporary file of theirs remains, and the
// target is the old or the new file, whole. The writes run in the import's
// crash driver, in a loop, so every kill falls inside one.
// Skipped under ThreadSanitizer: it cannot follow a child process.

#include "database/song_db.h"
#include "platform/db/connection.h"
#include "platform/db/text_fold.h"
#include "platform/fs/write_journal.h"
#include "tests/support/sanitizers.h"
#include "tests/support/song_library.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace zv::journal_kill_test {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 20;

// Starts the driver with args and kills it after `delay`; false when it
// could not be started or ended by itself (a failed write).
bool RunAndKill(std::vector<std::string> args, std::chrono::microseconds delay) {
    args.insert(args.begin(), ZV_IMPORT_DRIVER);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, ZV_IMPORT_DRIVER, nullptr, nullptr, argv.data(), environ) != 0) return false;
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A whole file of the driver's atomic loop: 2,000 equal lines and "end".
bool WholeOptionsFile(const std::string& bytes) {
    if (bytes.size() < 4 || bytes.compare(bytes.size() - 4, 4, "end\n") != 0) return false;
    const std::string first = bytes.substr(0, bytes.find('\n') + 1);
    for (int k = 0; k < 2000; ++k)
        if (bytes.compare(static_cast<std::size_t>(k) * first.size(), first.size(), first) != 0) return false;
    return bytes.size() == 2000 * first.size() + 4;
}

struct Program {
    QTemporaryDir dir{QDir::tempPath() + "/zv-journal-kill-XXXXXX"};
    fs::path root = dir.path().toStdString();
    fs::path journal = root / platform::fsops::kJournalFolderName;
    Program() { fs::create_directories(journal); }
};

TEST(JournalKill, AnOptionsSaveKilledAnywhereLeavesTheOldOrNewFileAndNoTemporary) {
    if (test::kUnderThreadSanitizer) GTEST_SKIP() << "the thread checker cannot follow a child process";
    Program p;
    const fs::path target = p.root / "zvopt.ini";
    std::string old;
    for (int k = 0; k < 2000; ++k) old += "n x\n";
    std::ofstream(target) << old << "end\n";
    std::mt19937 gen(20261219);
    int temporariesSeen = 0;
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(RunAndKill({"--write-atomic", p.journal.string(), target.string()},
                               std::chrono::microseconds(50000 + gen() % 750000)));
        if (Names(p.root).size() > 2) ++temporariesSeen;
        CleanWriteJournals(p.root);
        EXPECT_EQ(Names(p.root), (std::vector<std::string>{"Journal", "zvopt.ini"}));
        EXPECT_TRUE(fs::is_empty(p.journal));
        EXPECT_TRUE(WholeOptionsFile(Read(target)));
    }
    // The kills did fall inside writes (else the test proves nothing).
    EXPECT_GT(temporariesSeen, 0);
}

TEST(JournalKill, ASaveCopyKilledAnywhereLeavesNothingBesideTheChosenFile) {
    if (test::kUnderThreadSanitizer) GTEST_SKIP() << "the thread checker cannot follow a child process";
    Program p;
    const fs::path library = test::CreateTestLibrary(p.root);
    {
        platform::db::Connection c(library, platform::db::OpenMode::WorkerWrite);
        test::WriteSongLibrary(c.db(), test::make_song_library(3000, 1));
    }
    QTemporaryDir outsideDir(QDir::tempPath() + "/zv-journal-outside-XXXXXX");
    const fs::path outside = outsideDir.path().toStdString();
    const fs::path target = outside / "copy.zv6pro";
    fs::copy_file(library, target);
    std::mt19937 gen(1219);
    int temporariesSeen = 0;
    for (int i = 0; i < kKills; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(RunAndKill({"--save-copy", p.journal.string(), library.string(), target.string()},
                               std::chrono::microseconds(50000 + gen() % 750000)));
        if (Names(outside).size() > 1) ++temporariesSeen;
        CleanWriteJournals(p.root);
        EXPECT_EQ(Names(outside), std::vector<std::string>{"copy.zv6pro"});
        EXPECT_TRUE(fs::is_empty(p.journal));
        // Read on a copy: a reader of a WAL file leaves its side files.
        const fs::path checked = p.root / "checked.zv6pro";
        fs::copy_file(target, checked, fs::copy_options::overwrite_existing);
        SQLite::Database db(checked.string(), SQLite::OPEN_READWRITE);
        platform::db::RegisterTextFold(db.getHandle());
        EXPECT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Songs").getInt(), 3000);
    }
    EXPECT_GT(temporariesSeen, 0);
}

}  // namespace
}  // namespace zv::journal_kill_test
