/*
 * Builds folder trees on disk for folder walks to be tested and timed on. Regular files come from
 * TouchTreeFile and hold no bytes, so names, kinds and links are what a walk finds. Both tree
 * builders make links with calls that fail on a name already there, so they need a root without an
 * earlier tree. Filesystem errors throw while building, but RemoveTreeOnExit drops them while
 * removing.
 */
#include "folder_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zv::test {

namespace {

namespace fs = std::filesystem;

void TouchTreeFile(const fs::path& p) {
    // The path's bytes go to open() unchanged, so names that are not valid UTF-8 work too.
    const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error("cannot create " + p.string());
    ::close(fd);
}

}  // namespace

RemoveTreeOnExit::~RemoveTreeOnExit() {
    std::error_code ec;
    // The error_code form keeps filesystem errors from throwing out of a destructor. Links are
    // removed, not followed, so the link back to the root does no harm.
    fs::remove_all(root, ec);
}

MixedFolderTree MakeMixedFolderTree(const fs::path& root) {
    fs::create_directories(root);
    for (const char* name : {"SONG.MP3", "Song.Mid", "a.b", "notes.txt", "readme", ".hidden.mid", ".mid",
                             "bad\xff.mid", "ctl\x01.kar"})
        TouchTreeFile(root / name);
    fs::create_directories(root / ".cache");
    TouchTreeFile(root / ".cache" / "deep.mid");
    // mkfifo reports failure by its return value, also when the name exists, so it is turned into
    // an exception here.
    if (::mkfifo((root / "pipe.mp3").c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    fs::create_directories(root / "Alpha");
    TouchTreeFile(root / "Alpha" / "x.mid");
    fs::create_directories(root / "folder.mid");
    TouchTreeFile(root / "folder.mid" / "in.mp3");
    // Permissions stay normal here: held.mid must be created before a test locks the folder.
    fs::create_directories(root / "locked");
    TouchTreeFile(root / "locked" / "held.mid");
    fs::create_directories(root / "sub" / "deeper");
    TouchTreeFile(root / "sub" / "one.wav");
    TouchTreeFile(root / "sub" / "Two.KAR");
    TouchTreeFile(root / "sub" / "deeper" / "three.mid");
    fs::create_symlink(root / "sub" / "one.wav", root / "link.wav");
    fs::create_directory_symlink(root, root / "sub" / "deeper" / "loop");
    fs::create_directory_symlink(root / ".cache", root / "cached");
    fs::create_symlink(root / "missing.mid", root / "sub" / "deeper" / "dangling.mid");
    return MixedFolderTree{root, root / "locked"};
}

BenchTreeCounts MakeBenchFolderTree(const fs::path& root, const BenchTreeShape& shape) {
    static const char* const kExt[] = {"mid", "KAR", "Mp3", "wav", "MID", "kar", "mp3", "WAV"};
    static const char* const kOther[] = {"txt", "jpg", "cdg", "doc"};
    BenchTreeCounts counts;
    fs::create_directories(root);
    // Folder i hangs below folder i / 10 - 1 (the first ten below the root):
    // 10, 100, 1,000, then the rest on the fourth level.
    std::vector<fs::path> folders;
    folders.reserve(shape.folders);
    for (std::size_t i = 0; i < shape.folders; ++i) {
        // Integer division finds a parent with a lower index, so it already exists. Folder 9999
        // lies in 998, that in 98, that in 8, and 8 in the root.
        const fs::path parent = i < 10 ? root : folders[i / 10 - 1];
        folders.push_back(parent / ("Folder " + std::to_string(i)));
        fs::create_directory(folders.back());
    }
    counts.folders = folders.size();
    const std::size_t slots = folders.empty() ? 1 : folders.size();
    // Files go round the folders in turn, or all into the root when there are none.
    auto folderOf = [&](std::size_t n) { return folders.empty() ? root : folders[n % slots]; };
    for (std::size_t n = 0; n < shape.matching; ++n)
        TouchTreeFile(folderOf(n) / ("song " + std::to_string(n) + "." + kExt[n % 8]));
    counts.matchingFiles = shape.matching;
    for (std::size_t n = 0; n < shape.nonMatching; ++n)
        TouchTreeFile(folderOf(n + 7) / ("other " + std::to_string(n) + "." + kOther[n % 4]));
    if (shape.matching > 0) {
        for (std::size_t k = 0; k < 5; ++k) {
            // Repeats the name formula of the matching loop and must change with it: k = 2 gives
            // "song 2.Mp3" in folder 2.
            const fs::path target = folderOf(k) / ("song " + std::to_string(k) + "." + kExt[k % 8]);
            fs::create_symlink(target, root / ("linked " + std::to_string(k) + ".mid"));
            ++counts.fileLinks;
        }
    }
    fs::create_symlink(root / "gone.mid", root / "dangling.mid");
    fs::create_directory_symlink(root, folderOf(3) / "back to root");
    return counts;
}

void MakeFlatFolder(const fs::path& folder, std::size_t files) {
    fs::create_directories(folder);
    for (std::size_t n = 0; n < files; ++n) {
        TouchTreeFile(folder / ("track_" + std::to_string(n) + ".mid"));
        TouchTreeFile(folder / ("track_" + std::to_string(n) + ".txt"));
    }
}

}  // namespace zv::test
