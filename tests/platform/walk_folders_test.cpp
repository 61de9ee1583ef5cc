// The folder walk: what it lists, in what order, and how it stops.

#include "platform/walk_folders.h"
#include "platform/walk_folders_qt.h"

#include "qt_app.h"
#include "temp_dir.h"
#include "tests/support/folder_tree.h"
#include "tests/support/recording_walk_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fts.h>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace zv::test::walkfolders {
namespace {

namespace fs = std::filesystem;
using platform::ExtensionSet;
using platform::ParseExtensionPattern;
using platform::WalkEnd;
using platform::WalkOptions;

// Runs the folder walk over real temporary trees and checks the rows, order, batches, progress and
// end state that reach a sink. The pattern tests come first, since a parsed extension set decides
// which files every later walk lists. Most walks use WalkFoldersHere and read the sink once it
// returns; WalkFolders hands back a thread that has to be joined before the sink is read. A stop
// flag and options are passed in, and GatedOpener can sit between the walk and the real directory
// opener to refuse folders and log attempts. The last test sends the same events through a Qt
// event loop.
const char* const kSongPattern = "*.mid;*.kar;*.mp3;*.wav;";

// An opener that fails the chosen folders with "permission denied" and
// records every folder asked for.
struct GatedOpener {
    // Compared as exact strings, so an entry has to be spelled as the walk builds it: the root as
    // given, then "/" and each name.
    std::set<std::string> denied;
    // Holds attempts in order, refused ones included, so back() is the last folder the walk tried.
    std::vector<std::string> opened;

    // The returned opener keeps a pointer to this object, so the GatedOpener must stay in place
    // and outlive every walk that uses it.
    platform::DirectoryOpener Make() {
        return [this](const fs::path& folder, fs::directory_iterator& out) {
            opened.push_back(folder.string());
            // out is left untouched on a refusal; the error code alone tells the walk that there
            // is nothing to iterate.
            if (denied.count(folder.string())) return std::make_error_code(std::errc::permission_denied);
            return platform::RealDirectoryOpener()(folder, out);
        };
    }
};

// The reference listing, from the C library's own tree walk (fts, which
// shares no code with the walk under test): every regular file and every
// link to a regular file below root, links never followed into folders,
// whose name ends in one of the extensions in any case. It runs in the test's
// process: a child process is what the thread checker cannot follow.
std::set<std::string> FtsMatching(const fs::path& root, const std::vector<std::string>& extensions) {
    // Folds ASCII letters only, independent of the locale, so the bytes of UTF-8 names pass
    // through unchanged.
    const auto lower = [](std::string t) {
        for (char& c : t)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return t;
    };
    const auto matches = [&](const std::string& name) {
        const std::string n = lower(name);
        for (const std::string& e : extensions) {
            const std::string dotted = "." + lower(e);
            // The length test must come first: for a shorter name the subtraction would wrap and
            // compare would throw. For "song.mid" and ".mid" the comparison starts at 8 - 4 = 4.
            // Including the dot keeps "amid" out, while a file called just ".mid" matches.
            if (n.size() >= dotted.size() && n.compare(n.size() - dotted.size(), dotted.size(), dotted) == 0) return true;
        }
        return false;
    };
    std::string top = root.string();
    // fts_open wants writable char pointers and a null pointer to end the list, hence the
    // non-const copy of the path in top.
    char* const roots[] = {top.data(), nullptr};
    // FTS_PHYSICAL reports links as links instead of following them. FTS_NOCHDIR leaves the
    // working directory alone; it belongs to the whole process, and a relative fts_path would stop
    // resolving if it moved.
    FTS* walk = fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    EXPECT_NE(walk, nullptr) << "fts_open " << top;
    std::set<std::string> paths;
    // EXPECT_NE records the failure but carries on, and fts_read must not be given a null handle.
    if (!walk) return paths;
    // The entry belongs to fts and may be reused by later reads, so only copies of its path are
    // kept.
    while (FTSENT* e = fts_read(walk)) {
        bool file = e->fts_info == FTS_F;
        if (e->fts_info == FTS_SL) {
            struct stat target {};
            // stat follows the link, so a dangling link fails here and a link to a folder is
            // turned down by S_ISREG.
            file = ::stat(e->fts_path, &target) == 0 && S_ISREG(target.st_mode);
        }
        EXPECT_NE(e->fts_info, FTS_ERR) << e->fts_path;
        if (file && matches(e->fts_name)) paths.insert(e->fts_path);
    }
    fts_close(walk);
    return paths;
}

TEST(ExtensionPattern, ParsesPatternTexts) {
    struct Case {
        const char* pattern;
        bool all;
        std::vector<std::string> extensions;
    };
    // Extensions come out in lower case, in pattern order and without the "*." prefix. A part that
    // means everything sets all but keeps the extensions already named, as "*.mid;*" shows.
    const Case cases[] = {
        {"*.mid;*.kar;", false, {"mid", "kar"}},
        {"*.MID;*.Mp3", false, {"mid", "mp3"}},
        {" *.wav ; *.WAV;*.wav", false, {"wav"}},  // blanks around parts, duplicates once
        {"*.tar.gz", false, {"tar.gz"}},
        {"", true, {}},  // the import's empty pattern means every file
        {";;", true, {}},
        {"*.*", true, {}},
        {"*.mid;*", true, {"mid"}},
        {"mid;a*.mid;*.m?d;*.;*.a/b;*.*x", false, {}},  // unknown forms are ignored...
        {"NONSELNIENT", false, {}},                     // ...so these match nothing
    };
    for (const Case& c : cases) {
        const ExtensionSet set = ParseExtensionPattern(c.pattern);
        EXPECT_EQ(set.all, c.all) << c.pattern;
        EXPECT_EQ(set.extensions, c.extensions) << c.pattern;
    }
    // Empty() cannot go by the extension list alone: both patterns leave it empty, but "" sets all
    // and so matches every file.
    EXPECT_TRUE(ParseExtensionPattern("NONSELNIENT").Empty());
    EXPECT_FALSE(ParseExtensionPattern("").Empty());
}

TEST(ExtensionPattern, MatchesTheExtensionWithoutRegardToCase) {
    const ExtensionSet set = ParseExtensionPattern("*.mid;*.tar.gz");
    struct Case {
        const char* name;
        bool matches;
    };
    // The extension has to end the name and follow a dot, though nothing need stand before that
    // dot. "a.midi" and "a.mid.txt" run on past it, and "mid" has no dot.
    const Case cases[] = {
        {"SONG.MID", true}, {"song.Mid", true}, {".mid", true},  {"a.b.mid", true}, {"x.TAR.GZ", true},
        {"mid", false},     {"a.midi", false},  {"amid", false}, {"a.mid.txt", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(set.Matches(c.name), c.matches) << c.name;
    // With all set the name is not examined for an extension, so one without a dot matches too.
    EXPECT_TRUE(ParseExtensionPattern("*.*").Matches("README"));
}

TEST(WalkFolders, RecursiveListingEqualsTheSystemWalkMinusTheSkippedNames) {
    TempDir dir;
    const MixedFolderTree tree = MakeMixedFolderTree(dir / "tree");
    // Declared after dir, so it is destroyed first, while the temporary folder still exists.
    const RemoveTreeOnExit cleanup{tree.root};
    GatedOpener opener;
    // fts does not go through this opener, so it still lists locked/held.mid; that is why the path
    // is erased from the expected set by hand below.
    opener.denied.insert(tree.locked.string());
    WalkOptions options;
    options.opener = opener.Make();
    RecordingWalkSink sink;
    std::atomic<bool> stop{false};

    const auto summary = platform::WalkFoldersHere(tree.root, ParseExtensionPattern(kSongPattern), sink, stop, options);

    // These are the extensions of kSongPattern written out again; the two lists have to change
    // together.
    std::set<std::string> expected = FtsMatching(tree.root, {"mid", "kar", "mp3", "wav"});
    const std::string r = tree.root.string();
    // Skipped: below a dot folder, names that cannot be shown, the unreadable folder.
    for (const std::string& skipped :
         {r + "/.cache/deep.mid", r + "/bad\xff.mid", r + "/ctl\x01.kar", r + "/locked/held.mid"})
        EXPECT_EQ(expected.erase(skipped), 1u) << skipped;
    // Without this, two empty listings would compare equal and the test would prove nothing.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(sink.PathSet(), expected);
    // PathSet() merges repeats, so the plain row count is compared as well.
    EXPECT_EQ(sink.Paths().size(), expected.size()) << "a file was listed twice";
    EXPECT_TRUE(expected.count(r + "/link.wav"));  // the link to a file is in both

    ASSERT_EQ(sink.summaries.size(), 1u);
    EXPECT_EQ(sink.events.back(), "finished");
    // A sub-folder that cannot be opened does not end the walk; it is only noted in unreadable.
    EXPECT_EQ(summary.end, WalkEnd::Completed);
    EXPECT_EQ(summary.rows, expected.size());
    EXPECT_EQ(summary.unreadable, std::vector<std::string>{tree.locked.string()});
    // The loop, the linked folder and the dot folder were never opened.
    for (const std::string& f : opener.opened) {
        EXPECT_EQ(f.find("/loop"), std::string::npos) << f;
        EXPECT_EQ(f.find("/cached"), std::string::npos) << f;
        EXPECT_EQ(f.find("/.cache"), std::string::npos) << f;
    }
}

// Folded order puts "link.wav" before "Song.Mid", and "Song.Mid" before "SONG.MP3" because "mi"
// sorts before "mp". Plain byte order would put "SONG.MP3" ahead of all three.
TEST(WalkFolders, OneLevelListingOfTheMixedFolder) {
    TempDir dir;
    const MixedFolderTree tree = MakeMixedFolderTree(dir / "tree");
    const RemoveTreeOnExit cleanup{tree.root};
    WalkOptions options;
    options.recursive = false;
    // The limit is inclusive: ".mid" has exactly four characters and is listed.
    options.minNameChars = 4;  // the explorer's rule: "a.b" is too short
    RecordingWalkSink sink;
    std::atomic<bool> stop{false};

    // "*.b" is in the pattern so that "a.b" matches by extension and only its length can keep it
    // out.
    platform::WalkFoldersHere(tree.root, ParseExtensionPattern("*.mid;*.kar;*.mp3;*.wav;*.b"), sink, stop, options);

    // Files in case-folded order; dot files and the link to a file listed; the
    // FIFO, the unshowable names, the folder named like a file and everything
    // below the root are not.
    EXPECT_EQ(sink.Names(), (std::vector<std::string>{".hidden.mid", ".mid", "link.wav", "Song.Mid", "SONG.MP3"}));
    EXPECT_EQ(sink.rows.front().path, tree.root.string() + "/.hidden.mid");
    ASSERT_EQ(sink.summaries.size(), 1u);
    // The root itself counts as a folder, so a walk that never descends reports one.
    EXPECT_EQ(sink.summaries[0].folders, 1u);
}

TEST(WalkFolders, DepthFirstWithEachFoldersFilesFirstAndFoldersInFoldedOrder) {
    TempDir dir;
    const fs::path root = dir / "order";
    // "a1" and "Z" inside A tell the orders apart: folded, a1 comes first; by bytes, Z would.
    for (const char* f : {"top.mid", "b/b1.mid", "A/a2.mid", "A/a1/deep.mid", "A/Z/z.mid", "c/C1/c.mid"})
        WriteFile(root / f, "");
    WalkOptions options;
    options.listFolders = true;
    RecordingWalkSink sink;
    std::atomic<bool> stop{false};

    platform::WalkFoldersHere(root, ParseExtensionPattern("*.mid"), sink, stop, options);

    std::vector<std::string> seen;
    // Cuts the root and the slash after it from each path and puts brackets round folder rows, so
    // one list shows both kinds in order of arrival.
    for (const auto& row : sink.rows)
        seen.push_back((row.isFolder ? "[" : "") + row.path.substr(root.string().size() + 1) + (row.isFolder ? "]" : ""));
    // Each folder's own row comes right before its contents, and a sub-tree is finished before the
    // next sibling starts.
    EXPECT_EQ(seen, (std::vector<std::string>{"top.mid", "[A]", "A/a2.mid", "[A/a1]", "A/a1/deep.mid", "[A/Z]",
                                              "A/Z/z.mid", "[b]", "b/b1.mid", "[c]", "[c/C1]", "c/C1/c.mid"}));
}

TEST(WalkFolders, FoldersAloneForTheImportScan) {
    TempDir dir;
    const fs::path root = dir / "scan";
    for (const char* f : {"A/A1/x.mid", "B/y.mid", "z.mid"}) WriteFile(root / f, "");
    WalkOptions options;
    options.listFiles = false;
    options.listFolders = true;
    RecordingWalkSink sink;
    std::atomic<bool> stop{false};

    // The empty pattern matches every file, so listFiles alone is what keeps x.mid, y.mid and
    // z.mid out.
    platform::WalkFoldersHere(root, ParseExtensionPattern(""), sink, stop, options);

    const std::string r = root.string();
    EXPECT_EQ(sink.Paths(), (std::vector<std::string>{r + "/A", r + "/A/A1", r + "/B"}));
}

TEST(WalkFolders, AStopAtTheKthFolderVisitsNoLaterFolder) {
    TempDir dir;
    const fs::path root = dir / "stop";
    // Six folders in walk order f0 .. f5, each with one file.
    for (int i = 0; i < 6; ++i) WriteFile(root / ("f" + std::to_string(i)) / ("s" + std::to_string(i) + ".mid"), "");
    // Each round needs a fresh flag, opener and count, because a stop flag once set would end the
    // next walk too.
    for (int k : {1, 3, 6}) {
        SCOPED_TRACE(k);
        GatedOpener opener;
        std::atomic<bool> stop{false};
        int foldersSeen = 0;
        WalkOptions options;
        options.opener = opener.Make();
        options.visitEntry = [&](const fs::path& entry) {
            // Counts folders instead of naming one, since the file system may hand back entries in
            // any order. The flag is set in the middle of reading the root.
            if (fs::is_directory(entry) && ++foldersSeen == k) stop = true;
        };
        RecordingWalkSink sink;

        const auto summary = platform::WalkFoldersHere(root, ParseExtensionPattern("*.mid"), sink, stop, options);

        // The root is read up to the k-th folder entry, and no folder is opened
        // after the stop: the rows found so far (none below the root) arrive.
        EXPECT_EQ(summary.end, WalkEnd::Stopped);
        // Even for k = 6, where the stop comes at the last folder entry, no sub-folder is opened:
        // the root is read to its end before any descent.
        EXPECT_EQ(opener.opened, std::vector<std::string>{root.string()});
        EXPECT_TRUE(sink.rows.empty());
        ASSERT_EQ(sink.summaries.size(), 1u);
    }
    // A stop in a sub-folder keeps what came before it.
    GatedOpener opener;
    std::atomic<bool> stop{false};
    WalkOptions options;
    options.opener = opener.Make();
    options.visitEntry = [&](const fs::path& entry) {
        // The stop falls while f2 is being read, so f0 and f1 have already delivered their files,
        // and s2.mid itself is not listed although its folder was opened.
        if (entry.filename() == "s2.mid") stop = true;
    };
    RecordingWalkSink sink;
    platform::WalkFoldersHere(root, ParseExtensionPattern("*.mid"), sink, stop, options);
    EXPECT_EQ(sink.Names(), (std::vector<std::string>{"s0.mid", "s1.mid"}));
    EXPECT_EQ(opener.opened.back(), (root / "f2").string());
}

TEST(WalkFolders, EndsAtTheCapAsIfStopped) {
    TempDir dir;
    MakeFlatFolder(dir / "flat", 10);
    WalkOptions options;
    options.cap = 4;
    RecordingWalkSink sink;
    std::atomic<bool> stop{false};

    const auto summary = platform::WalkFoldersHere(dir / "flat", ParseExtensionPattern("*.*"), sink, stop, options);

    // Reaching the cap has its own end value, so a caller can tell it from a stop that was asked
    // for. Ten files match, and the rows already found are kept.
    EXPECT_EQ(summary.end, WalkEnd::Capped);
    EXPECT_EQ(sink.rows.size(), 4u);
    EXPECT_EQ(summary.rows, 4u);
    EXPECT_EQ(platform::kWalkRowCap, 1'000'000u);
}

TEST(WalkFolders, RowsComeInBatchesAndProgressNamesEachFolder) {
    TempDir dir;
    const fs::path root = dir / "batches";
    for (const char* f : {"1.mid", "2.mid", "3.mid", "4.mid", "5.mid", "sub/6.mid"}) WriteFile(root / f, "");
    WalkOptions options;
    options.batchSize = 2;
    // A zero interval lets every folder report, so the expected list does not depend on how fast
    // the machine is.
    options.progressInterval = std::chrono::milliseconds(0);
    RecordingWalkSink sink;
    std::atomic<bool> stop{false};

    platform::WalkFoldersHere(root, ParseExtensionPattern("*.mid"), sink, stop, options);

    // A batch never spans two folders: the five root files go out as 2, 2 and 1, and sub/6.mid
    // follows alone. Filling up across folders would give 2, 2, 2.
    EXPECT_EQ(sink.batchSizes, (std::vector<std::size_t>{2, 2, 1, 1}));
    EXPECT_EQ(sink.progress, (std::vector<std::string>{root.string(), (root / "sub").string()}));
    EXPECT_EQ(sink.events.front(), "progress");
    EXPECT_EQ(sink.events.back(), "finished");
}

TEST(WalkFolders, ARootThatCannotBeReadEndsAtOnce) {
    TempDir dir;
    WriteFile(dir / "plain.mid", "");
    // One root does not exist and the other is a file, even one whose name matches the pattern;
    // both are reported as unreadable and give no row.
    for (const fs::path& root : {dir / "missing", dir / "plain.mid"}) {
        RecordingWalkSink sink;
        std::atomic<bool> stop{false};
        const auto summary = platform::WalkFoldersHere(root, ParseExtensionPattern("*.mid"), sink, stop);
        EXPECT_TRUE(sink.rows.empty());
        EXPECT_EQ(summary.unreadable, std::vector<std::string>{root.string()});
        // A failed root still sends its summary, so a receiver waiting for the end is always
        // released in these cases.
        EXPECT_EQ(sink.summaries.size(), 1u);
    }
}

TEST(WalkFolders, OddNamesAndLongPathsGiveAListingOrASkip) {
    TempDir dir;
    const fs::path root = dir / "odd";
    // 251 letters and ".mid" make 255 bytes, the longest name that common Linux file systems
    // accept.
    const std::string longName = std::string(251, 'n') + ".mid";  // 255 bytes
    WriteFile(root / longName, "");
    WriteFile(root / "new\nline.mid", "");
    // A chain of folders whose paths grow past 4,000 characters.
    fs::path deep = root;
    while (deep.string().size() + 51 < 4060) deep /= std::string(50, 'd');
    // Each step adds 51 characters, a slash and fifty letters, and the loop ends once another
    // would reach 4060. The path is then 4009 to 4059 long, and "/bottom.mid" adds 11, at most
    // 4070, still under Linux's path limit of 4096.
    ASSERT_GE(deep.string().size(), 4000u);
    fs::create_directories(deep);
    WriteFile(deep / "bottom.mid", "");
    RecordingWalkSink sink;
    std::atomic<bool> stop{false};

    platform::WalkFoldersHere(root, ParseExtensionPattern("*.mid"), sink, stop);

    const auto names = sink.Names();
    EXPECT_NE(std::find(names.begin(), names.end(), longName), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "bottom.mid"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "new\nline.mid"), names.end());
    EXPECT_EQ(sink.summaries.size(), 1u);
}

TEST(WalkFolders, PseudoFileSystemsBelowTheRootAreNotEntered) {
    struct statfs sfs {};
    // Without a real proc mount, /proc would be an ordinary folder and the check below would not
    // apply.
    if (::statfs("/proc", &sfs) != 0 || sfs.f_type != 0x9fa0) GTEST_SKIP() << "no proc file system at /proc";
    // Every folder but "/" is refused, so the walk stays quick: what matters
    // is which folders it tried to open.
    GatedOpener opener;
    WalkOptions options;
    // Written out instead of using Make(), whose list names what to refuse; here everything except
    // one folder is refused. The attempt is still recorded first.
    options.opener = [&opener](const fs::path& folder, fs::directory_iterator& out) {
        opener.opened.push_back(folder.string());
        if (folder != "/") return std::make_error_code(std::errc::permission_denied);
        return platform::RealDirectoryOpener()(folder, out);
    };
    RecordingWalkSink sink;
    std::atomic<bool> stop{false};

    platform::WalkFoldersHere("/", ParseExtensionPattern("*.mid"), sink, stop, options);

    const std::set<std::string> opened(opener.opened.begin(), opener.opened.end());
    EXPECT_TRUE(opened.count("/"));
    EXPECT_FALSE(opened.count("/proc"));
    // /sys is checked only where the expected file system is mounted there, as a container may
    // lack it.
    if (::statfs("/sys", &sfs) == 0 && sfs.f_type == 0x62656572) {
        EXPECT_FALSE(opened.count("/sys"));
    }
    if (fs::is_directory("/usr")) {
        // Shows that ordinary folders below "/" were tried, so the absence of /proc is not just a
        // walk that never descended.
        EXPECT_TRUE(opened.count("/usr"));
    }
}

TEST(WalkFolders, OnItsOwnThreadAStopEndsTheWalk) {
    TempDir dir;
    const MixedFolderTree tree = MakeMixedFolderTree(dir / "tree");
    const RemoveTreeOnExit cleanup{tree.root};
    const ExtensionSet songs = ParseExtensionPattern(kSongPattern);
    RecordingWalkSink here;
    std::atomic<bool> noStop{false};
    platform::WalkFoldersHere(tree.root, songs, here, noStop);

    RecordingWalkSink threaded;
    // The join must come before the sink is read, as the walk's thread fills it.
    platform::WalkFolders(tree.root, songs, threaded, noStop).join();
    // Compares lists, not sets, so the threaded walk has to give the same order too.
    EXPECT_EQ(threaded.Paths(), here.Paths());

    std::atomic<bool> stop{false};
    RecordingWalkSink stopped;
    WalkOptions options;
    // Runs on the walk's thread and sets the flag at the first entry visited, before any row is
    // delivered.
    options.visitEntry = [&](const fs::path&) { stop = true; };
    platform::WalkFolders(tree.root, songs, stopped, stop, options).join();
    ASSERT_EQ(stopped.summaries.size(), 1u);
    EXPECT_EQ(stopped.summaries[0].end, WalkEnd::Stopped);
    EXPECT_TRUE(stopped.rows.empty());
}

}  // namespace
}  // namespace zv::test::walkfolders

namespace zv::test::walkfolders {
namespace {

// The walk's thread hands everything to the window's thread, in order, and
// only through its event loop.
TEST(PostingWalkSink, DeliversOnTheContextsThreadInOrder) {
    // Posted calls need an application object before an event loop can deliver them.
    platform_test::EnsureCoreApp();
    TempDir dir;
    const fs::path root = dir / "posted";
    for (const char* f : {"a.mid", "b.mid", "sub/c.mid"}) WriteFile(root / f, "");
    // A QObject belongs to the thread that creates it, which makes this test's thread the one that
    // must receive the calls.
    QObject context;
    const std::thread::id uiThread = std::this_thread::get_id();
    std::vector<std::string> seen;
    bool offThread = false;
    // The three targets write to seen and offThread without a lock, which holds only because they
    // all run on the context's thread.
    platform::PostingWalkSink sink(&context, platform::WalkSinkTargets{
        [&](std::vector<platform::WalkRow> rows) {
            // |= keeps the flag set once any single call has arrived on another thread.
            offThread |= std::this_thread::get_id() != uiThread;
            for (const auto& r : rows) seen.push_back(r.name);
        },
        [&](const std::string& folder) {
            offThread |= std::this_thread::get_id() != uiThread;
            seen.push_back("progress " + fs::path(folder).filename().string());
        },
        [&](const platform::WalkSummary& s) {
            offThread |= std::this_thread::get_id() != uiThread;
            seen.push_back("end " + std::to_string(s.rows));
        }});
    std::atomic<bool> stop{false};
    WalkOptions options;
    // One row per batch makes each file a delivery of its own, so the order between separate posts
    // is tested.
    options.batchSize = 1;
    options.progressInterval = std::chrono::milliseconds(0);

    // After the join the walk has posted everything, yet no event has been processed on this
    // thread, so seen must still be empty.
    platform::WalkFolders(root, ParseExtensionPattern("*.mid"), sink, stop, options).join();
    EXPECT_TRUE(seen.empty()) << "nothing may arrive outside the event loop";
    // The summary is posted last, so waiting for "end 3" means the rows and progress before it
    // have arrived as well.
    ASSERT_TRUE(platform_test::ProcessEventsUntil([&] { return !seen.empty() && seen.back() == "end 3"; }));

    EXPECT_EQ(seen, (std::vector<std::string>{"progress posted", "a.mid", "b.mid", "progress sub", "c.mid", "end 3"}));
    EXPECT_FALSE(offThread);
}

}  // namespace
}  // namespace zv::test::walkfolders
