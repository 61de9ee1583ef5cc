// PlaceFile on real temporary folders with the fault injector: what lies at
// the source, the target and in the folder after every outcome.

#include "platform/fs/place_file.h"
#include "tests/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace zv::place_file_test {

namespace fs = std::filesystem;
using platform::fs::DeletePlacedSource;
using platform::fs::PlaceFaults;
using platform::fs::PlaceFile;
using platform::fs::PlaceMode;
using platform::fs::PlaceRequest;
using platform::fs::PlaceResult;
using platform::fs::PlaceStatus;
using platform_test::ReadFile;
using platform_test::TempDir;
using platform_test::WriteFile;

// The same size and seed always give the same bytes. The top byte of each step is used because the
// lowest byte of such a generator repeats every 256 steps, and a copy with swapped or repeated
// blocks could then go unnoticed. The unsigned arithmetic wraps around by design.
std::string Bytes(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    unsigned v = seed * 2654435761u + 1;
    for (auto& c : s) {
        v = v * 1103515245u + 12345u;
        c = static_cast<char>(v >> 24);
    }
    return s;
}

// Follows links and gives 0 for a missing file, so two missing files would compare as equal. The
// device is not compared, which is enough inside one temporary folder.
ino_t InodeOf(const fs::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Every hidden temporary part still in a folder.
std::vector<std::string> Parts(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string n = e.path().filename().string();
        // The ending has seven characters, so a name that consists of it alone is not counted.
        if (n.size() > 7 && n.ends_with(".zvpart")) out.push_back(n);
    }
    return out;
}

// A source file and an absent target of the same name in two folders of one temporary folder, so a
// hard link between them is possible. The folder is declared first because both paths are built
// from it.
struct Rig {
    TempDir dir;
    fs::path src = dir / "from/song.mid";
    fs::path dst = dir / "to/song.mid";
    std::string data;
    explicit Rig(std::size_t size = 3000) : data(Bytes(size, 7)) {
        WriteFile(src, data);
        fs::create_directories(dst.parent_path());
    }
    // The faults are passed on as a pointer and must live until the call returns; null means none.
    PlaceResult Place(PlaceMode mode, bool overwrite = false, const PlaceFaults* f = nullptr,
                      std::stop_token stop = {}) {
        PlaceRequest r;
        r.source = src;
        r.target = dst;
        r.mode = mode;
        r.overwrite = overwrite;
        r.faults = f;
        r.stop = stop;
        return PlaceFile(r);
    }
};

// The outcomes that put the file at the target: the source always stays
// (deleting it is the caller's step after its commit).
TEST(PlaceFile, CopyAndMoveLeaveTheSourceAndPutTheSameBytesAtTheTarget) {
    struct Case {
        const char* name;
        PlaceMode mode;
        PlaceFaults faults;
        bool linked;    // hard link: same inode
        bool verified;  // cross-device copy read back
    };
    // Hard links cannot cross file systems, and link reports that as EXDEV. Setting the fault
    // takes the move down that road without a second device; the result must then be a copy that
    // was read back.
    PlaceFaults exdev;
    exdev.exdevOnLink = true;
    // Some file systems refuse hard links with EPERM. The move then falls back to a copy as well,
    // but without the reading back.
    PlaceFaults eperm;
    eperm.epermOnLink = true;
    const Case cases[] = {
        {"copy", PlaceMode::Copy, {}, false, false},
        {"move on one file system", PlaceMode::Move, {}, true, false},
        {"move across devices", PlaceMode::Move, exdev, false, true},
        {"move where links are refused", PlaceMode::Move, eperm, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 3145745 bytes, so the size is no multiple of a round chunk size.
        Rig rig(3 * 1024 * 1024 + 17);  // several chunks and a tail
        const PlaceResult r = rig.Place(c.mode, false, &c.faults);
        EXPECT_EQ(r.status, PlaceStatus::Placed);
        EXPECT_EQ(r.linked, c.linked);
        EXPECT_EQ(r.verified, c.verified);
        EXPECT_EQ(ReadFile(rig.src), rig.data);
        EXPECT_EQ(ReadFile(rig.dst), rig.data);
        // Equal bytes do not tell a link from a copy; the inode does.
        EXPECT_EQ(InodeOf(rig.src) == InodeOf(rig.dst), c.linked);
        EXPECT_TRUE(Parts(rig.dst.parent_path()).empty());
        // What is recorded here about the source is what DeletePlacedSource later compares with
        // the file on disk.
        EXPECT_TRUE(r.source.valid);
        EXPECT_EQ(r.source.size, rig.data.size());
    }
}

// Failures and refusals: the source is whole, the target as it was (absent
// or its old bytes), and no temporary part is left in the folder.
TEST(PlaceFile, FailuresLeaveSourceTargetAndFolderUnchanged) {
    struct Case {
        const char* name;
        PlaceMode mode;
        bool targetExists;
        bool overwrite;
        PlaceFaults faults;
        PlaceStatus status;
        int error;
    };
    // Lets a table row start from default faults and set just the fields it needs.
    auto f = [](auto set) {
        PlaceFaults x;
        set(x);
        return x;
    };
    // 1572864 bytes, exactly half of the 3 MiB source used below.
    const std::int64_t half = 1536 * 1024;
    const Case cases[] = {
        {"target exists, no overwrite", PlaceMode::Copy, true, false, {}, PlaceStatus::TargetExists, 0},
        {"target exists, move, no overwrite", PlaceMode::Move, true, false, {}, PlaceStatus::TargetExists, 0},
        {"disk full halfway", PlaceMode::Copy, false, false, f([&](PlaceFaults& x) { x.enospcAfterBytes = half; }),
         PlaceStatus::Failed, ENOSPC},
        {"disk full halfway over an old target", PlaceMode::Copy, true, true,
         f([&](PlaceFaults& x) { x.enospcAfterBytes = half; }), PlaceStatus::Failed, ENOSPC},
        {"I/O error on a cross-device move", PlaceMode::Move, false, false, f([&](PlaceFaults& x) {
             // The first fault rules out the link and forces the copy, so that the second one,
             // after 10 bytes, is reached at all.
             x.exdevOnLink = true;
             x.eioAfterBytes = 10;
         }),
         PlaceStatus::Failed, EIO},
        {"folder refuses the part", PlaceMode::Copy, false, false, f([](PlaceFaults& x) { x.eaccesOnCreate = true; }),
         PlaceStatus::Failed, EACCES},
        {"name taken at the rename", PlaceMode::Copy, false, false, f([](PlaceFaults& x) { x.eexistOnRename = true; }),
         PlaceStatus::TargetExists, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(3 * 1024 * 1024);
        const std::string old = "old target bytes";
        if (c.targetExists) WriteFile(rig.dst, old);
        const PlaceResult r = rig.Place(c.mode, c.overwrite, &c.faults);
        EXPECT_EQ(r.status, c.status);
        // A zero in the table means that no system error is expected, so neither the code nor the
        // message is checked.
        if (c.error) {
            EXPECT_EQ(r.errorCode, c.error);
        }
        if (c.error) {
            EXPECT_FALSE(r.message.empty());
        }
        EXPECT_EQ(ReadFile(rig.src), rig.data);
        if (c.targetExists) {
            // This also holds when overwriting was allowed and the disk filled up halfway, so new
            // bytes may not be written into the old target directly.
            EXPECT_EQ(ReadFile(rig.dst), old);
        } else {
            // Holds for the name taken at the rename too: that fault is only simulated, and no
            // other file really appears.
            EXPECT_FALSE(fs::exists(rig.dst));
        }
        EXPECT_TRUE(Parts(rig.dst.parent_path()).empty());
    }
}

TEST(PlaceFile, ConfirmedOverwriteReplacesTheTarget) {
    // A hard link cannot be made over an existing name, so replacing the target has to work for a
    // move as well as for a copy.
    for (PlaceMode mode : {PlaceMode::Copy, PlaceMode::Move}) {
        Rig rig(5000);
        WriteFile(rig.dst, "older");
        const PlaceResult r = rig.Place(mode, true);
        EXPECT_EQ(r.status, PlaceStatus::Placed);
        EXPECT_EQ(ReadFile(rig.dst), rig.data);
        EXPECT_EQ(ReadFile(rig.src), rig.data);
        EXPECT_TRUE(Parts(rig.dst.parent_path()).empty());
    }
}

// Identity by device and inode, never by spelling: a file is never copied
// onto itself, and the caller learns whether the two names are one entry.
TEST(PlaceFile, SameFileIsRecognisedByIdentity) {
    Rig rig;
    // The copy folder is the file's own folder.
    PlaceRequest same;
    same.source = rig.src;
    // Another spelling of the very same directory entry. Overwriting is allowed on purpose: even
    // then the file must not be opened for writing as its own target.
    same.target = rig.dir / "from/../from/song.mid";
    same.mode = PlaceMode::Move;
    same.overwrite = true;
    PlaceResult r = PlaceFile(same);
    EXPECT_EQ(r.status, PlaceStatus::SameFile);
    // One entry means that deleting the source would delete the only name of the file. With the
    // hard link below there are two entries, and the other name would remain.
    EXPECT_TRUE(r.sameEntry);
    EXPECT_EQ(ReadFile(rig.src), rig.data);

    // Another name of the same file (a hard link).
    ASSERT_EQ(::link(rig.src.c_str(), rig.dst.c_str()), 0);
    r = rig.Place(PlaceMode::Move, true);
    EXPECT_EQ(r.status, PlaceStatus::SameFile);
    EXPECT_FALSE(r.sameEntry);
    EXPECT_EQ(ReadFile(rig.dst), rig.data);
}

TEST(PlaceFile, StopAbandonsTheCopyAfterOneChunk) {
    Rig rig(5 * 1024 * 1024);
    std::stop_source stop;
    int chunks = 0;
    PlaceFaults f;
    f.pause = [&](std::string_view point) {
        // The stop is requested after the first chunk of a 5 MiB file. The count stays at 1 only
        // if the request is noticed before another chunk is written.
        if (point == platform::fs::kPointChunkWritten && ++chunks == 1) stop.request_stop();
    };
    const PlaceResult r = rig.Place(PlaceMode::Copy, false, &f, stop.get_token());
    EXPECT_EQ(r.status, PlaceStatus::Stopped);
    EXPECT_EQ(chunks, 1);
    EXPECT_FALSE(fs::exists(rig.dst));
    EXPECT_TRUE(Parts(rig.dst.parent_path()).empty());
    EXPECT_EQ(ReadFile(rig.src), rig.data);
}

TEST(PlaceFile, SourceChangedDuringTheCopyIsRefused) {
    Rig rig(3 * 1024 * 1024);
    PlaceFaults f;
    bool changed = false;
    f.pause = [&](std::string_view point) {
        // The flag makes the change happen once, after the first chunk. The old bytes stay in
        // front of the new ones, so the copied part alone would look right; the source itself has
        // to be checked again.
        if (point == platform::fs::kPointChunkWritten && !changed) {
            changed = true;
            WriteFile(rig.src, rig.data + "appended");
        }
    };
    const PlaceResult r = rig.Place(PlaceMode::Copy, false, &f);
    EXPECT_EQ(r.status, PlaceStatus::SourceChanged);
    EXPECT_FALSE(fs::exists(rig.dst));
    EXPECT_TRUE(Parts(rig.dst.parent_path()).empty());
    // The newer contents stay with the source; refusing the copy must not undo them.
    EXPECT_EQ(ReadFile(rig.src), rig.data + "appended");
}

// The deletion after the commit removes only the file that was placed.
TEST(PlaceFile, DeletePlacedSourceKeepsAChangedOrReplacedSource) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> meanwhile;
        bool deleted;
    };
    const Case cases[] = {
        {"unchanged", [](Rig&) {}, true},
        {"rewritten with other bytes", [](Rig& r) { WriteFile(r.src, r.data + "x"); }, false},
        {"replaced by another file", [](Rig& r) {
             // The replacement has the same bytes and size, so comparing contents would not reveal
             // it; it is a different file under the old name.
             WriteFile(r.dir / "other", r.data);
             fs::rename(r.dir / "other", r.src);
         },
         false},
        {"gone", [](Rig& r) { fs::remove(r.src); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // A copy, so the target keeps its bytes whatever happens to the
        // source (a linked move shares them).
        const PlaceResult r = rig.Place(PlaceMode::Copy);
        ASSERT_EQ(r.status, PlaceStatus::Placed);
        c.meanwhile(rig);
        std::string why;
        EXPECT_EQ(DeletePlacedSource(rig.src, r.source, &why), c.deleted);
        // A reason is given exactly when nothing was deleted, also when the source is already
        // gone.
        EXPECT_EQ(why.empty(), c.deleted);
        if (!c.deleted && std::string(c.name) != "gone") {
            EXPECT_TRUE(fs::exists(rig.src));
        }
        EXPECT_EQ(ReadFile(rig.dst), rig.data);
    }
}

TEST(PlaceFile, LeftoverPartsAreRemovedAndNothingElse) {
    TempDir dir;
    WriteFile(dir / ".song.mid.k3j2h1g0f9.zvpart", "half");
    WriteFile(dir / ".x.zvpart", "half");
    WriteFile(dir / "song.mid", "kept");
    WriteFile(dir / "keep.zvpart", "not hidden: not ours");
    WriteFile(dir / ".hidden", "kept");
    // A leftover needs both the dot in front and the ending. keep.zvpart lacks the dot and .hidden
    // lacks the ending, so two of the five files go, and the return value counts them.
    EXPECT_EQ(platform::fs::RemoveLeftoverParts(dir.path()), 2);
    EXPECT_TRUE(fs::exists(dir / "song.mid"));
    EXPECT_TRUE(fs::exists(dir / "keep.zvpart"));
    EXPECT_TRUE(fs::exists(dir / ".hidden"));
    EXPECT_FALSE(fs::exists(dir / ".x.zvpart"));
}

}  // namespace zv::place_file_test
