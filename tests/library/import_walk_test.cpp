// The walk's import mode: the panel's folder list and one folder's files in
// the order the import hands them over, and a folder import that never sees
// its own copies.

#include "library/import/import_job.h"
#include "library/import/import_walk.h"
#include "tests/platform/temp_dir.h"
#include "tests/support/import_rig.h"
#include "tests/support/song_library.h"
#include "tests/support/unprivileged.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace zv::import_walk_test {

namespace fs = std::filesystem;
using library::CollectFilesForImport;
using library::ListFoldersForImport;
using platform_test::TempDir;
using platform_test::WriteFile;

std::vector<std::string> Relative(const fs::path& root, const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const std::string& p : paths) out.push_back(fs::relative(p, root).string());
    return out;
}

TEST(ImportWalk, FolderListIsDepthFirstEachFolderBeforeItsSubFolders) {
    TempDir dir;
    const fs::path root = dir.path();
    for (const char* f : {"B", "A/A1", "a0", ".hidden/inner", "A/A1/deep"}) fs::create_directories(root / f);
    fs::create_directory_symlink(root / "A", root / "link to A");
    fs::create_directory_symlink(root, root / "A/A1/loop");
    std::atomic<bool> stop{false};
    std::vector<std::string> listed;
    const auto unreadable = ListFoldersForImport(root.string(), stop, [&](const std::string& f) { listed.push_back(f); });
    // Sorted by the case fold ("A" and "a0"), hidden folders and links to
    // folders not entered, so the loop ends.
    EXPECT_EQ(Relative(root, listed), (std::vector<std::string>{"A", "A/A1", "A/A1/deep", "a0", "B"}));
    EXPECT_TRUE(unreadable.empty());
}

TEST(ImportWalk, StopInADeepFolderVisitsNoFurtherFolder) {
    TempDir dir;
    const fs::path root = dir.path();
    for (const char* f : {"A/A1", "A/A2", "B"}) fs::create_directories(root / f);
    std::atomic<bool> stop{false};
    std::vector<std::string> listed;
    ListFoldersForImport(root.string(), stop, [&](const std::string& f) {
        listed.push_back(f);
        if (f.ends_with("A1")) stop.store(true);
    });
    EXPECT_EQ(Relative(root, listed), (std::vector<std::string>{"A", "A/A1"}));
}

// One folder's files: pattern part by pattern part, each part in case-fold
// order, each file once, extensions without regard to case.
TEST(ImportWalk, FilesComePartByPartEachOnce) {
    TempDir dir;
    const fs::path root = dir.path();
    for (const char* f : {"b.kar", "SONG.MID", "a.mid", "c.KAR", "notes.txt", "sub/in.mid", ".mid"})
        WriteFile(root / f, "x");
    struct Case {
        const char* pattern;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"*.mid;*.kar", {".mid", "a.mid", "SONG.MID", "b.kar", "c.KAR"}},
        {"*.kar;*.mid", {"b.kar", "c.KAR", ".mid", "a.mid", "SONG.MID"}},
        {"*.mid;*.*", {".mid", "a.mid", "SONG.MID", "b.kar", "c.KAR", "notes.txt"}},
        {"", {".mid", "a.mid", "b.kar", "c.KAR", "notes.txt", "SONG.MID"}},
        {"NONSELNIENT", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::atomic<bool> stop{false};
        const library::CollectedFiles got = CollectFilesForImport(root.string(), c.pattern, stop);
        EXPECT_EQ(Relative(root, got.files), c.files);
        EXPECT_TRUE(got.unreadable.empty());
    }
}

TEST(ImportWalk, UnreadableFolderContributesALineAndNoFile) {
    TempDir dir;
    const fs::path root = dir.path();
    WriteFile(root / "locked/x.mid", "x");
    WriteFile(root / "open/y.mid", "y");
    ::chmod((root / "locked").c_str(), 0);
    test::FileAccessAsNobody nobody;
    if (!test::FileAccessAsNobody::Active()) GTEST_SKIP() << "cannot drop file access rights";
    std::atomic<bool> stop{false};
    const auto got = CollectFilesForImport((root / "locked").string(), "*.mid", stop);
    EXPECT_TRUE(got.files.empty());
    EXPECT_EQ(got.unreadable, std::vector<std::string>{(root / "locked").string()});
    ::chmod((root / "locked").c_str(), 0755);
}

// A folder import lists every chosen folder before it places anything: a
// copy put into a walked folder is not imported again.
TEST(ImportWalk, CopiesIntoAWalkedFolderAreNotImportedAgain) {
    TempDir dir;
    const fs::path library = test::CreateTestLibrary(dir.path());
    const fs::path a = dir / "A", b = dir / "B";
    for (int i = 0; i < 5; ++i) WriteFile(a / ("a" + std::to_string(i) + ".mid"), "a");
    WriteFile(b / "b.mid", "b");
    library::ImportRequest req;
    req.kind = library::ImportKind::Folders;
    req.folders = {a.string(), b.string()};
    req.pattern = "*.mid";
    req.copyTo = true;
    req.copyFolder = b.string();
    auto log = std::make_shared<test::ScriptedCheckLog>();
    library::ImportEnv env;
    env.libraryFile = library;
    env.makeCheck = test::ScriptedCheckMaker(log);
    env.collectFiles = [](const std::string& folder, const std::string& pattern, const std::atomic<bool>& stop) {
        return CollectFilesForImport(folder, pattern, stop);
    };
    test::RecordingImportUi ui;
    library::ImportCalls calls;
    calls.askOverwrite = [&](const std::string& t) { return ui.AskOverwrite(t); };
    const library::ImportReport rep = library::RunImport(req, env, calls, {});
    EXPECT_EQ(rep.end, library::ImportEnd::Completed);
    // The five copies into B are not listed; b.mid's copy folder is its own
    // folder: the question, answered No here, so it adds nothing.
    EXPECT_EQ(log->checked.size(), 6u);
    EXPECT_EQ(ui.questions, std::vector<std::string>{(b / "b.mid").string()});
    EXPECT_EQ(rep.imported, 5);
}

}  // namespace zv::import_walk_test
