/*
 * Runs AtomicFileWriter against real temporary folders: Open, Write in pieces, then Commit, with
 * the target's content, mode and neighbours checked around a dropped, a committed and a failed
 * write.
 */
#include "platform/atomic_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace zv::platform;
using zv::platform_test::ReadFile;
using zv::platform_test::TempDir;
using zv::platform_test::WriteFile;

namespace {
// Counts direct entries only; 1 means the target stands alone, with no temporary copy beside it.
size_t EntriesIn(const fs::path& dir) {
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}
}  // namespace

TEST(AtomicFileWriter, PiecesReplaceTheFileOnlyOnCommit) {
    TempDir tmp;
    const fs::path file = tmp / "song.mp3";
    WriteFile(file, "old");
    ::chmod(file.c_str(), 0600);

    {
        AtomicFileWriter w(file);
        ASSERT_TRUE(w.Open());
        ASSERT_TRUE(w.Write("new "));
        EXPECT_EQ(ReadFile(file), "old");  // nothing visible before the commit
    }  // dropped: the half-written copy goes away
    EXPECT_EQ(ReadFile(file), "old");
    EXPECT_EQ(EntriesIn(tmp.path()), 1u);

    // Had the dropped piece survived, this second round would give "new new content".
    AtomicFileWriter w(file);
    ASSERT_TRUE(w.Open());
    ASSERT_TRUE(w.Write("new "));
    ASSERT_TRUE(w.Write("content"));
    ASSERT_TRUE(w.Commit());
    EXPECT_EQ(ReadFile(file), "new content");
    EXPECT_EQ(EntriesIn(tmp.path()), 1u);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask strips the file-type bits, which st_mode also holds.
    EXPECT_EQ(st.st_mode & 07777, 0600u);  // the replaced file keeps its mode
}

TEST(AtomicFileWriter, ReportsAFolderItCannotWriteIn) {
    TempDir tmp;
    // The parent folder doesn't exist, so Open fails even for root, which permission bits wouldn't
    // stop.
    AtomicFileWriter w(tmp / "no folder/x.txt");
    std::string error;
    EXPECT_FALSE(w.Open(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(w.Write("x"));
    EXPECT_FALSE(w.Commit());
}
