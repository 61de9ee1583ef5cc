#pragma once
// Folder trees on disk for the folder walk, the media explorer and their
// benchmarks.

#include <cstddef>
#include <filesystem>
#include <string>

namespace zv::test {

// A small tree holding every kind of entry a walk must get right:
//   root/SONG.MP3, root/Song.Mid, root/a.b, root/notes.txt, root/readme   mixed case, non-matching
//   root/.hidden.mid, root/.mid                                           dot files (listed)
//   root/.cache/deep.mid                                                  inside a dot folder (not entered)
//   root/cached -> root/.cache                                            a folder link (not followed)
//   root/pipe.mp3                                                         a FIFO
//   root/bad<0xFF>.mid, root/ctl<0x01>.kar                                 names that cannot be shown
//   root/link.wav -> sub/one.wav                                          a link to a file
//   root/Alpha/x.mid
//   root/folder.mid/in.mp3                                                a folder named like a file
//   root/locked/held.mid                                                  the folder tests make unreadable
//   root/sub/one.wav, root/sub/Two.KAR
//   root/sub/deeper/three.mid
//   root/sub/deeper/loop -> root                                          a folder link into a loop
//   root/sub/deeper/dangling.mid -> root/missing.mid                      a dangling link
struct MixedFolderTree {
    std::filesystem::path root;
    std::filesystem::path locked;  // root/locked
};
MixedFolderTree MakeMixedFolderTree(const std::filesystem::path& root);

// Removes a folder tree when it goes out of scope: QTemporaryDir cannot
// remove a name that is not valid UTF-8.
struct RemoveTreeOnExit {
    std::filesystem::path root;
    ~RemoveTreeOnExit();
};

// The benchmark's tree: `matching` files with the extensions mid, kar, mp3 and
// wav in mixed case, spread over `folders` folders at most 5 levels deep, plus
// `nonMatching` other files, a few links to files, a dangling link and a
// folder link back to the root.
struct BenchTreeShape {
    std::size_t matching = 100'000;
    std::size_t folders = 10'000;
    std::size_t nonMatching = 20'000;
};
struct BenchTreeCounts {
    std::size_t matchingFiles = 0;  // regular files that match (links to files excluded)
    std::size_t fileLinks = 0;      // links to matching files
    std::size_t folders = 0;
};
BenchTreeCounts MakeBenchFolderTree(const std::filesystem::path& root, const BenchTreeShape& shape = {});

// One folder of `files` empty files named "track_<n>.mid", and as many ".txt".
void MakeFlatFolder(const std::filesystem::path& folder, std::size_t files);

}  // namespace zv::test
