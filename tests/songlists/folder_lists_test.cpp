// Folder song lists: entries from a folder's files, the CD+G pairing, titles
// and types, .ytb items, and the grid shape.

#include "online/ytb.h"
#include "songlists/folder_lists.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace zv::test::folderlists {
namespace {

namespace fs = std::filesystem;

// Each test writes real files into a temporary directory, scans it and compares the resulting
// entries with the expected titles, types and paths. Folder supplies the directory, which goes
// away with the object, so a case that makes its own Folder sees no files from another. Titles
// flattens a scan into strings that one comparison can check. The .ytb reader and the shape
// calculation are also called directly, without a scan.
struct Folder {
    QTemporaryDir dir{QDir::tempPath() + "/zv-fl-XXXXXX"};
    fs::path path() const { return fs::path(dir.path().toStdString()); }
    // Binary mode keeps the bytes exact, including "\r\n" and zero bytes. The stream is a
    // temporary, so it is flushed and closed when the statement ends, before a scan can read the
    // file.
    void add(const std::string& name, const std::string& bytes = "x") const {
        std::ofstream(path() / name, std::ios::binary) << bytes;
    }
};

// The scan's order is kept, so comparing the result checks sorting as well as content.
std::vector<std::string> Titles(const FolderScan& s) {
    std::vector<std::string> out;
    for (const auto& e : s.entries) out.push_back(e.Title + "|" + e.Type);
    return out;
}

// A CD+G entry's File is the .mp3 to play, in the spelling found on disk: "Song.cdg" with
// "SONG.MP3" gives "SONG.MP3". With no such sibling the name is built from the stem, so "A.cdg"
// beside "B.mid" gives "A.mp3" although that file does not exist.
TEST(FolderLists, CdgPairingClaimsOnlyTheSameStemsMp3) {
    struct Case {
        std::vector<const char*> files;
        std::vector<std::string> entries;  // title|type
        const char* cdgPlays;              // the CDG entry's File, relative
    } cases[] = {
        {{"Song.cdg", "SONG.MP3"}, {"Song|cdg"}, "SONG.MP3"},
        {{"A.cdg", "B.mid"}, {"A|cdg", "B|mid"}, "A.mp3"},
        {{"Song.cdg", "Song.kar", "Song.mp3"}, {"Song|cdg", "Song|kar"}, "Song.mp3"},
        // The sibling sorts before its CD+G file: still claimed.
        {{"song.mp3", "Song.cdg", "Other.mp3"}, {"Other|mp3", "Song|cdg"}, "song.mp3"},
        {{"Last.cdg"}, {"Last|cdg"}, "Last.mp3"},
    };
    for (const Case& c : cases) {
        Folder f;
        for (const char* n : c.files) f.add(n);
        const FolderScan s = ScanFolderList(f.path());
        ASSERT_TRUE(s.listed);
        EXPECT_EQ(Titles(s), c.entries) << c.files[0];
        for (const auto& e : s.entries) {
            if (e.Type == "cdg") {
                EXPECT_EQ(e.File, (f.path() / c.cdgPlays).string()) << c.files[0];
            }
        }
    }
}

// Four files give three entries because "readme.doc" is skipped. ".mid" comes first since the dot
// sorts before letters.
TEST(FolderLists, NamesGiveTitlesAndTypesInTheirOwnCase) {
    Folder f;
    for (const char* n : {"Hit.Mid", ".mid", "Long title here.Mp3", "readme.doc"}) f.add(n);
    const FolderScan s = ScanFolderList(f.path());
    ASSERT_EQ(s.entries.size(), 3u);
    EXPECT_EQ(s.entries[0].Title, "");  // ".mid": listed, with an empty title
    EXPECT_EQ(s.entries[0].Type, "mid");
    EXPECT_EQ(s.entries[1].Title, "Hit");
    EXPECT_EQ(s.entries[1].Type, "Mid");
    EXPECT_EQ(s.entries[1].File, (f.path() / "Hit.Mid").string());
    EXPECT_EQ(s.entries[2].Type, "Mp3");
    for (const auto& e : s.entries) {
        EXPECT_EQ(e.ID, 0);
        EXPECT_FALSE(e.Karaoke);
        EXPECT_EQ(e.ListNo, 0);
    }
}

TEST(FolderLists, YtbItemsTakeTheirTitleArtistAndReference) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* title;
        const char* info;
        std::string file;
    } cases[] = {
        // The stored line 0 is the scrambled reference.
        {"a.ytb", online::ScrambleText("dQw4w9WgXcQ") + "\r\nReal Title\r\nThe Artist\r\n", "Real Title",
         "The Artist", "dQw4w9WgXcQ"},
        {"b.ytb", "ref\r\nX\r\nArtist\r\n", "b", "Artist", online::ScrambleText("ref")},  // a one-character title line is not used
        {"c.ytb", "ref\r\nOnly two", "c", "", online::ScrambleText("ref")},   // fewer than three lines
        {"d.ytb", "", "d", "", ""},                                           // empty: no reference
        {"e.ytb", std::string("\x00\x01\xff\r\n", 5), "e", "", ""},           // binary: no reference
        {"f.ytb", online::ScrambleText("../../etc/passwd") + "\r\nT\r\nA\r\n", "f", "A", ""},  // never a path
    };
    for (const Case& c : cases) {
        Folder f;
        f.add(c.name, c.bytes);
        const FolderScan s = ScanFolderList(f.path());
        // Even an empty or binary item still gives one entry, so a bad .ytb file stays visible in
        // the list under its stem.
        ASSERT_EQ(s.entries.size(), 1u) << c.name;
        EXPECT_EQ(s.entries[0].Title, c.title) << c.name;
        EXPECT_EQ(s.entries[0].Info, c.info) << c.name;
        EXPECT_EQ(s.entries[0].File, c.file) << c.name;
        // Bad content does not count as unreadable: these files could all be opened.
        EXPECT_TRUE(s.unreadableYtb.empty()) << c.name;
    }
}

TEST(FolderLists, AHugeYtbFileIsReadOnlyAtItsStart) {
    Folder f;
    // The three useful lines come first, followed by 2,097,152 filler bytes.
    f.add("big.ytb", "ref\r\nBig Title\r\nArtist\r\n" + std::string(2u << 20, 'z'));
    const YtbLines y = ReadYtbLines(f.path() / "big.ytb");
    EXPECT_TRUE(y.readable);
    EXPECT_EQ(y.title, "Big Title");
    EXPECT_FALSE(ReadYtbLines(f.path() / "missing.ytb").readable);
}

// With several columns the count is divided by the rows and rounded up, with at least one column:
// 21 entries in 10 rows need 3 columns, and 0 entries still give 1. With a single column the rows
// are the entries plus one, so 3 entries give 4 rows and 0 give 1.
TEST(FolderLists, ShapesCountTheEntriesAfterPairing) {
    struct Case {
        std::size_t entries;
        bool multi;
        int rows;
        ListShape shape;
    } cases[] = {
        {25, true, 10, {3, 10}}, {20, true, 10, {2, 10}}, {21, true, 10, {3, 10}},
        {3, false, 10, {1, 4}},  {0, true, 5, {1, 5}},    {0, false, 5, {1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderListShape(c.entries, c.multi, c.rows), c.shape) << c.entries;
}

// The listed flag separates a folder that cannot be read from one that is merely empty, since both
// leave no entries.
TEST(FolderLists, AMissingFolderIsNotListed) {
    EXPECT_FALSE(ScanFolderList("/nonexistent/zv-songs").listed);
    Folder f;
    const FolderScan empty = ScanFolderList(f.path());
    EXPECT_TRUE(empty.listed);
    EXPECT_TRUE(empty.entries.empty());
}

}  // namespace
}  // namespace zv::test::folderlists
