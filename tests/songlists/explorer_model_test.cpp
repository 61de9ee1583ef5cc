// The media explorer's list as data: the generic sort, find-next and
// type-ahead, the song a file books, and one listing at a time.

#include "songlists/explorer_model.h"

#include "tests/platform/qt_app.h"
#include "tests/support/event_loop_wait.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace zv::test::explorer_model_test {
namespace {

namespace fs = std::filesystem;

// Drops the path, so a list sorted on equal names looks the same here whichever path came first;
// checks on the path tie-break compare whole rows instead.
std::vector<std::string> Names(const std::vector<ExplorerRow>& rows) {
    std::vector<std::string> out;
    for (const ExplorerRow& r : rows) out.push_back(r.name);
    return out;
}

// Each case is given out of its wanted order, so a sort that leaves the rows alone fails.
TEST(ExplorerSort, NumbersBeforeTextByValueThenTextCaseFoldedThenExact) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        std::vector<std::string> sorted;
    };
    // As plain text "10" would stand before "9" and " 12 " before "3"; their values turn both
    // pairs round. "1e5" and "inf" would pass as numbers in many parsers, but here they sort as
    // text, so "10a" comes before "1e5" because 0 is below e. Without folding, capital Ä has the
    // lower code and Ärger would lead; folded, the second letter decides, p before r.
    const Case cases[] = {
        {"numbers by value, before text", {"abc", "10", "9", "2.5", "-1"}, {"-1", "2.5", "9", "10", "abc"}},
        {"blanks around a number", {" 12 ", "3"}, {"3", " 12 "}},
        {"only whole numbers count: these are text", {"1e5", "inf", "0x10", "10a"}, {"0x10", "10a", "1e5", "inf"}},
        {"case folded first, then exact", {"b.mid", "abc.mid", "ABC.mid", "Abc.mid"},
         {"ABC.mid", "Abc.mid", "abc.mid", "b.mid"}},
        {"non-ASCII folded too", {"Ärger.mp3", "äpfel.mp3", "Zebra.mp3"}, {"Zebra.mp3", "äpfel.mp3", "Ärger.mp3"}},
    };
    for (const Case& c : cases) {
        std::vector<ExplorerRow> rows;
        for (const std::string& n : c.names) rows.push_back({n, "/p/" + n});
        SortExplorerRows(rows);
        EXPECT_EQ(Names(rows), c.sorted) << c.what;
    }
}

TEST(ExplorerSort, ThePathBreaksTiesOfTheNameAndEqualRowsKeepTheirOrder) {
    // The exact name weighs more than the path: /m/Song.mid goes ahead of /a/song.mid although its
    // path is the greater one. The path decides only between the two rows named "10" and the two
    // named "song.mid".
    std::vector<ExplorerRow> rows = {{"song.mid", "/z/song.mid"}, {"song.mid", "/a/song.mid"},
                                     {"Song.mid", "/m/Song.mid"}, {"10", "/b/10"}, {"10", "/a/10"}};
    SortExplorerRows(rows);
    const std::vector<ExplorerRow> want = {{"10", "/a/10"}, {"10", "/b/10"}, {"Song.mid", "/m/Song.mid"},
                                           {"song.mid", "/a/song.mid"}, {"song.mid", "/z/song.mid"}};
    EXPECT_EQ(rows, want);
    // The two x.mid rows agree in name and path, so this asks that a duplicate survives the sort
    // and is not merged away.
    std::vector<ExplorerRow> same = {{"x.mid", "/x.mid"}, {"a.mid", "/a.mid"}, {"x.mid", "/x.mid"}};
    SortExplorerRows(same);
    EXPECT_EQ(Names(same), (std::vector<std::string>{"a.mid", "x.mid", "x.mid"}));
    // Only the sign of the result counts: negative when the first cell goes first. "1.0" and "1"
    // give 0 because numbers compare by value, with no second look at how they are written.
    EXPECT_LT(CompareGenericCells("2", "10"), 0);
    EXPECT_GT(CompareGenericCells("a", "10"), 0);
    EXPECT_EQ(CompareGenericCells("1.0", "1"), 0);
}

std::vector<ExplorerRow> RowsNamed(std::initializer_list<const char*> names) {
    std::vector<ExplorerRow> rows;
    for (const char* n : names) rows.push_back({n, std::string("/m/") + n});
    return rows;
}

TEST(ExplorerFind, FindNextAndTypeAhead) {
    // The two lists serve two kinds of search: songs differ in blanks, underscores and case within
    // the name, initials differ in the first character that is not a blank.
    const auto songs = RowsNamed({"MySong.mid", "my_song.mp3", "MY SONG.kar", "other.wav"});
    const auto initials = RowsNamed({"bass.mid", "Blue.mp3", "  Bb.mid", "BOSSA.kar", "7 Seas.mp3"});
    struct Case {
        const char* what;
        const std::vector<ExplorerRow>* rows;
        const char* text;
        // The row the search leaves from. The rows after it are tried first, then the search wraps
        // to the top and tries this row last, which is how "OTHER" from row 3 finds row 3 again. A
        // value past the end, such as 99, makes row 0 the first one tried.
        std::size_t start;
        // True looks for the text anywhere in the name, ignoring case and blanks. False is
        // type-ahead: the typed character must equal the name's first non-blank character, case
        // included.
        bool contains;
        std::optional<std::size_t> want;
    };
    // Two traces: "my song" from row 2 tries other.wav, wraps and stops at MySong.mid, row 0. "B"
    // from row 3 tries "7 Seas", then bass, whose small b does not match, and lands on Blue.mp3,
    // row 1.
    const Case cases[] = {
        {"blanks removed both sides, case aside", &songs, "my song", 3, true, 0},
        {"the next match after the start", &songs, "my song", 0, true, 2},
        {"wraps past the end, skipping my_song", &songs, "my song", 2, true, 0},
        {"a single match finds itself", &songs, "OTHER", 3, true, 3},
        {"an empty text moves to the next row", &songs, "", 1, true, 2},
        {"an empty text wraps to the top", &songs, "", 3, true, 0},
        {"no match", &songs, "zzz", 0, true, std::nullopt},
        {"no current row: from the top", &songs, "song", 99, true, 0},
        {"type-ahead B skips bass", &initials, "B", 0, false, 1},
        {"type-ahead B again, blanks before a name removed", &initials, "B", 1, false, 2},
        {"type-ahead B again", &initials, "B", 2, false, 3},
        {"type-ahead B wraps, never bass", &initials, "B", 3, false, 1},
        {"a digit", &initials, "7", 0, false, 4},
        {"lower case typed finds only lower-case initials", &initials, "b", 1, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindInExplorerRows(*c.rows, c.text, c.start, c.contains), c.want) << c.what;
    // With no rows there is nothing to wrap to, so the start value 0 must not come back as a
    // match.
    EXPECT_EQ(FindInExplorerRows({}, "x", 0, true), std::nullopt);
}

TEST(ExplorerSong, TitlePathTypeAsWrittenAndNoId) {
    struct Case {
        std::string path;
        std::string title;
        std::string type;
    };
    // The type keeps the case it has in the path, so "Mp3" stays "Mp3". For "/m/.mid"
    // std::filesystem would report the stem ".mid" and no extension; the song must get an empty
    // title and the type "mid" instead.
    const Case cases[] = {
        {"/m/My Song.Mp3", "My Song", "Mp3"},
        {"/m/X.cdg", "X", "cdg"},
        {"/m/.mid", "", "mid"},
        {"/m/Città.kar", "Città", "kar"},
    };
    for (const Case& c : cases) {
        const SongEntry e = ExplorerSongFromPath(c.path);
        EXPECT_EQ(e.Title, c.title) << c.path;
        EXPECT_EQ(e.File, c.path);
        EXPECT_EQ(e.Type, c.type) << c.path;
        EXPECT_EQ(e.ID, 0);
    }
}

// --- one listing at a time -----------------------------------------------------------------

struct ListingRig {
    // The walk's results arrive as queued calls: an event loop is needed.
    QCoreApplication* qt = platform_test::EnsureCoreApp();
    // Declared ahead of the listing, which is built on it and goes on watching it: the tests set
    // this flag during a walk to end it.
    std::atomic<bool> stop{false};
    ExplorerListing listing{stop};
    std::vector<ExplorerRow> rows;
    std::vector<std::string> progress;
    // A count and not a flag, so that an end reported twice, or one from a dropped walk, shows up
    // as 2.
    int finished = 0;
    platform::WalkSummary summary;
    ListingRig() {
        // Rows can come in several batches, so each is appended. Nothing here empties the list
        // when another listing starts; a test that starts twice has to clear it.
        listing.onRows = [this](std::vector<ExplorerRow> r) { rows.insert(rows.end(), r.begin(), r.end()); };
        listing.onProgress = [this](const std::string& f) { progress.push_back(f); };
        listing.onFinished = [this](const platform::WalkSummary& s) {
            ++finished;
            summary = s;
        };
    }
    // Delivers the walk's queued calls until it has ended.
    bool WaitForEnd() {
        return RunEventsUntil([this] { return !listing.Running(); });
    }
    // A set makes the checks independent of the order of delivery, but it also hides a file
    // delivered twice. Where that matters, the size of rows is checked as well.
    std::set<std::string> Paths() const {
        std::set<std::string> out;
        for (const ExplorerRow& r : rows) out.insert(r.path);
        return out;
    }
};

TEST(ExplorerListingRun, OneLevelListsTheFolderAloneAndSkipsShortNames) {
    QTemporaryDir dir;
    const fs::path root = fs::path(dir.path().toStdString()) / "tree";
    fs::create_directories(root / "sub");
    for (const char* name : {"SONG.MP3", "Song.Mid", "a.b", "a.mp3", "notes.txt", "sub/deep.mid"})
        std::ofstream(root / name) << "x";
    ListingRig r;
    // The pattern "*.b" does match a.b, so only the length rule can keep that file out. SONG.MP3
    // shows that patterns ignore case, and the closing semicolon must not act as an empty pattern
    // that lets notes.txt in.
    r.listing.Start({root, "*.mid;*.mp3;*.b;", false});
    ASSERT_TRUE(r.WaitForEnd());
    EXPECT_EQ(r.finished, 1);
    EXPECT_EQ(r.Paths(), (std::set<std::string>{(root / "SONG.MP3").string(), (root / "Song.Mid").string(),
                                                (root / "a.mp3").string()}))
        << "a.b has 3 characters; sub/ is below";
    EXPECT_EQ(r.rows.size(), 3u) << "each file once";
}

TEST(ExplorerListingRun, NoTypeListsNothingAndStartsNoWalk) {
    QTemporaryDir dir;
    std::ofstream(fs::path(dir.path().toStdString()) / "song.mid");
    // The folder holds a song and the listing goes into subfolders, so an empty result can only
    // come from the pattern.
    for (const char* pattern : {"", "nothing;useful"}) {
        ListingRig r;
        // Set beforehand to show that Start clears it at once: the next check runs before any
        // queued call is delivered.
        r.stop = true;
        r.listing.Start({dir.path().toStdString(), pattern, true});
        EXPECT_FALSE(r.stop) << "every listing clears the stop request";
        ASSERT_TRUE(r.WaitForEnd());
        EXPECT_EQ(r.finished, 1) << pattern;
        EXPECT_TRUE(r.rows.empty()) << pattern;
        // The end is still reported once although no walk ran, so a caller waiting for it is not
        // left hanging.
        EXPECT_EQ(r.listing.WalksStarted(), 0u) << pattern;
    }
}

TEST(ExplorerListingRun, ANewStartDropsTheRunningWalkWhichNeverReportsItsEnd) {
    QTemporaryDir dir;
    const fs::path first = fs::path(dir.path().toStdString()) / "first";
    const fs::path second = fs::path(dir.path().toStdString()) / "second";
    for (int f = 0; f < 20; ++f) {
        fs::create_directories(first / ("f" + std::to_string(f)));
        for (int i = 0; i < 20; ++i) std::ofstream(first / ("f" + std::to_string(f)) / ("song" + std::to_string(i) + ".mid"));
    }
    fs::create_directories(second);
    std::ofstream(second / "only.mid");

    ListingRig r;
    // The first walk holds at its fifth folder until the test has asked for
    // the second listing; what it found before is already queued.
    std::atomic<int> seen{0};
    std::atomic<bool> reached{false}, release{false};
    // Runs on the walk's own thread; the waiting loop inside would otherwise block the event loop
    // below. The test on the grandparent folder counts songs and leaves out the folders
    // themselves, and with 20 songs to a folder the hundredth lies in the fifth.
    r.listing.walkOptions.visitEntry = [&](const fs::path& p) {
        if (p.parent_path().parent_path() == first && ++seen == 100) {
            reached = true;
            while (!release) std::this_thread::yield();
        }
    };
    r.listing.Start({first, "*.mid;", true});
    ASSERT_TRUE(RunEventsUntil([&] { return reached.load(); }));
    // Drops what the first walk delivered while the loop above ran. Rows of that walk that are
    // still queued must be discarded by the second Start, or they would appear in the final
    // comparison.
    r.rows.clear();
    // The held walk spins until this is set, so it is let go before anything could wait for its
    // thread.
    release = true;
    r.listing.walkOptions.visitEntry = nullptr;
    r.listing.Start({second, "*.mid;", true});
    ASSERT_TRUE(r.WaitForEnd());
    EXPECT_EQ(r.finished, 1) << "only the second walk ends";
    EXPECT_EQ(r.Paths(), (std::set<std::string>{(second / "only.mid").string()}));
    // The dropped walk still counts as started, although its end is never reported.
    EXPECT_EQ(r.listing.WalksStarted(), 2u);
}

TEST(ExplorerListingRun, AStopKeepsWhatWasFoundAndEndsNormally) {
    QTemporaryDir dir;
    const fs::path root(dir.path().toStdString());
    for (const char* f : {"a", "b", "c", "d"}) {
        fs::create_directories(root / f);
        std::ofstream(root / f / "song.mid");
    }
    ListingRig r;
    // The stop comes as the walk reaches b's song: a's song stays, nothing
    // after it is listed.
    r.listing.walkOptions.visitEntry = [&](const fs::path& p) {
        // The hook is called before the entry becomes a row: the stop set here already keeps b's
        // own song out.
        if (p == root / "b" / "song.mid") r.stop = true;
    };
    r.listing.Start({root, "*.mid;", true});
    ASSERT_TRUE(r.WaitForEnd());
    EXPECT_EQ(r.finished, 1);
    // A stopped walk does report its end, unlike one replaced by a new Start, and the summary
    // tells it from a complete one.
    EXPECT_EQ(r.summary.end, platform::WalkEnd::Stopped);
    EXPECT_EQ(r.Paths(), (std::set<std::string>{(root / "a" / "song.mid").string()}));
}

// The listing sorts on its own thread: the rows handed over at the end are
// exactly the rows it delivered, in the grid's order, and they come before
// the end, for a finished walk and for a stopped one alike.
TEST(ExplorerListingRun, TheEndHandsOverEveryRowSortedBeforeItReportsTheEnd) {
    QTemporaryDir dir;
    const fs::path root(dir.path().toStdString());
    // Every folder gets the same five names, so each name occurs three times and the path has to
    // settle the order. "10 Alpha.mid" is text, not a number, and so sorts before "9 beta.mid".
    for (const char* f : {"b", "a", "c"}) {
        fs::create_directories(root / f);
        for (const char* n : {"zeta.mid", "10 Alpha.mid", "9 beta.mid", "Alpha.mid", "alpha.mid"})
            std::ofstream(root / f / n) << "x";
    }
    for (bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "finished");
        ListingRig r;
        std::vector<ExplorerRow> sorted;
        // Stays at -1 if the sorted rows never come. Otherwise it holds the count of ends seen at
        // that moment, and 0 means the rows came first.
        int sortedAt = -1;
        r.listing.onSorted = [&](std::vector<ExplorerRow> rows) {
            sorted = std::move(rows);
            sortedAt = r.finished;
        };
        if (stopped)
            r.listing.walkOptions.visitEntry = [&](const fs::path& p) {
                // Stops at the first entry inside c, when a and b have been listed in full.
                if (p.parent_path() == root / "c") r.stop = true;
            };
        r.listing.Start({root, "*.mid;", true});
        ASSERT_TRUE(r.WaitForEnd());
        EXPECT_EQ(sortedAt, 0) << "before the end";
        // The wanted order is built from the rows delivered during the walk, so a row missing from
        // either side breaks the comparison.
        std::vector<ExplorerRow> expected = r.rows;
        SortExplorerRows(expected);
        ASSERT_EQ(sorted.size(), expected.size());
        for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(sorted[i].path, expected[i].path) << i;
        // Five names in three folders make 15, and in the two folders before the stop 10.
        // Alpha.mid and alpha.mid must be separate files, so the numbers need a file system that
        // respects case.
        EXPECT_EQ(sorted.size(), stopped ? 10u : 15u);
    }
}

}  // namespace
}  // namespace zv::test::explorer_model_test
