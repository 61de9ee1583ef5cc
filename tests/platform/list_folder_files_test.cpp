// One-level folder listing: which entries are listed and in what order.

#include "platform/list_folder_files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace zv::test::listfolder {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Names(const std::vector<platform::FolderFile>& files) {
    std::vector<std::string> out;
    for (const auto& f : files) out.push_back(f.name);
    return out;
}

TEST(ListFolderFiles, ListsMatchingRegularFilesInFoldedOrder) {
    QTemporaryDir dir{QDir::tempPath() + "/zv-lff-XXXXXX"};
    const fs::path d(dir.path().toStdString());
    for (const char* n : {"b.MID", "a.mid", "A.mid", "Émile.mp3", "c.txt", "zz.wav", ".mid", "notes.doc", "mid"})
        std::ofstream(d / n) << "x";
    fs::create_directory(d / "folder.mid");
    fs::create_directory(d / "sub");
    std::ofstream(d / "sub" / "inner.mid") << "x";
    fs::create_symlink(d / "b.MID", d / "link.kar");
    fs::create_directory_symlink(d / "sub", d / "linkdir.mp3");
    ::mkfifo((d / "pipe.mp3").c_str(), 0600);
    std::ofstream(d / "bad\x01name.mid") << "x";
    std::ofstream(d / "bad\xff.mid") << "x";

    const auto files = platform::ListFolderFiles(d, {"mid", "kar", "mp3"});
    ASSERT_TRUE(files);
    // Folded names first ("a.mid" and "A.mid" fold alike: the exact name
    // decides); a dot file is listed; folders, the FIFO, a linked folder and
    // names that cannot be shown are not.
    EXPECT_EQ(Names(*files),
              (std::vector<std::string>{".mid", "A.mid", "a.mid", "b.MID", "link.kar", "Émile.mp3"}));
    EXPECT_EQ(files->front().path, (d / ".mid").string());
}

TEST(ListFolderFiles, AFolderThatCannotBeListedGivesNothing) {
    EXPECT_FALSE(platform::ListFolderFiles("/nonexistent/zv-folder", {"mid"}));
    QTemporaryDir dir{QDir::tempPath() + "/zv-lff2-XXXXXX"};
    const fs::path file = fs::path(dir.path().toStdString()) / "plain.mid";
    std::ofstream(file) << "x";
    EXPECT_FALSE(platform::ListFolderFiles(file, {"mid"}));
    const auto empty = platform::ListFolderFiles(dir.path().toStdString(), {"mp3"});
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

}  // namespace
}  // namespace zv::test::listfolder
