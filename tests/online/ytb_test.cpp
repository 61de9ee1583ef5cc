// The .ytb readers: the scramble table, the reference rule that keeps paths
// out of the library, line reading at the file's edges and the encodings.

#include "online/ytb.h"
#include "tests/support/media_fixtures.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <set>
#include <vector>

namespace zv::test::ytbfiles {
namespace {

namespace fs = std::filesystem;
using online::ReadYtbLine;
using online::ReadYtbVideoRef;
using online::ScrambleAlphabet;
using online::ScrambleText;

struct YtbDir {
    QTemporaryDir dir{QDir::tempPath() + "/zv-ytb-XXXXXX"};
    fs::path path(const std::string& name) const { return fs::path(dir.path().toStdString()) / name; }
    fs::path write(const std::string& name, const std::string& bytes) const {
        return WriteFileBytes(path(name), bytes);
    }
};

TEST(YtbScramble, AlphabetIsFortyFourDistinctCharactersMirroredAroundItsMiddle) {
    ASSERT_EQ(ScrambleAlphabet.size(), 44u);
    EXPECT_EQ(std::set<char>(ScrambleAlphabet.begin(), ScrambleAlphabet.end()).size(), 44u);
    EXPECT_EQ(ScrambleText("A"), ",");
    EXPECT_EQ(ScrambleText(","), "A");
    EXPECT_EQ(ScrambleText(" "), "B");
    // Characters outside the table, bytes above 127 included, stay.
    const std::string outside = "0123456789-_=?&/.vwxyzVWXYZ\xC3\xA9";
    EXPECT_EQ(ScrambleText(outside), outside);
    for (const std::string& t : std::vector<std::string>{"dQw4w9WgXcQ?t=30", "Hello, World", std::string(ScrambleAlphabet)}) {
        EXPECT_EQ(ScrambleText(t).size(), t.size());
        EXPECT_EQ(ScrambleText(ScrambleText(t)), t);
    }
}

TEST(YtbReference, OnlyPlainVideoIdsWithAnOptionalQueryPass) {
    const struct {
        std::string ref;
        bool valid;
    } cases[] = {
        {"dQw4w9WgXcQ", true},
        {"abc?start=30", true},
        {"a_b-C?list=PL.x&index=2%20", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {"abc?" + std::string(200, 'q'), true},
        {"abc?" + std::string(201, 'q'), false},
        {"", false},
        {"?t=1", false},
        {"abc?", false},
        {"ab c", false},
        {"../x", false},
        {"/home/user/song.mp3", false},
        {"..", false},
        {"abc?x=/etc", false},
        {"abc?a?b", false},
        {"ab\tc", false},
        {"\xC3\xA9t\xC3\xA9", false},
    };
    for (const auto& c : cases) EXPECT_EQ(online::IsValidVideoReference(c.ref), c.valid) << c.ref;
}

TEST(YtbFile, LinesAndReferenceFollowTheFileShape) {
    YtbDir d;
    const std::string ref = ScrambleText("abc?start=30");
    const struct {
        const char* name;
        std::string bytes;
        std::string reference;
        std::vector<std::string> lines;  // ReadYtbLine 0..6
    } cases[] = {
        {"complete.ytb", ref + "\r\nTitle\r\nArtist\r\nAuthor\r\nC#  \r\n", "abc?start=30",
         {ref, "Title", "Artist", "Author", "C#  ", "", ""}},
        // Three lines without a final CR LF: no author, no key, no failure.
        {"three.ytb", ref + "\r\nTitle\r\nArtist", "abc?start=30", {ref, "Title", "Artist", "", "", "", ""}},
        // Two lines: a reference but no line is given.
        {"two.ytb", ref + "\r\nTitle", "abc?start=30", {"", "", "", "", "", "", ""}},
        // No CR LF at all: the whole text is the reference.
        {"bare.ytb", ref, "abc?start=30", {"", "", "", "", "", "", ""}},
        // Blanks around the reference are not part of it (a blank is in the
        // table: stored, it is a "B").
        {"blanks.ytb", ScrambleText("  abc?start=30 ") + "\r\nT\r\nA\r\n", "abc?start=30",
         {ScrambleText("  abc?start=30 "), "T", "A", "", "", "", ""}},
        // Bare LF is not a line end.
        {"lf.ytb", ref + "\nT\nA\n", "", {"", "", "", "", "", "", ""}},
        {"empty.ytb", "", "", {"", "", "", "", "", "", ""}},
        // A crafted reference naming a path is refused.
        {"path.ytb", ScrambleText("/home/me/song.mp3") + "\r\nT\r\nA\r\n", "",
         {ScrambleText("/home/me/song.mp3"), "T", "A", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        const fs::path p = d.write(c.name, c.bytes);
        EXPECT_EQ(ReadYtbVideoRef(p), c.reference) << c.name;
        for (int i = 0; i < 7; ++i) EXPECT_EQ(ReadYtbLine(p, i), c.lines[static_cast<std::size_t>(i)]) << c.name << i;
        EXPECT_EQ(ReadYtbLine(p, -1), "") << c.name;
    }
}

TEST(YtbFile, TextIsUtf8WhenValidElseWindows1252) {
    YtbDir d;
    const std::string ref = ScrambleText("abc");
    const fs::path utf8 = d.write("u.ytb", ref + "\r\nPerch\xC3\xA9\r\nA\r\n");
    const fs::path ansi = d.write("a.ytb", ref + "\r\nPerch\xE9 \x80\r\nA\r\n");
    EXPECT_EQ(ReadYtbLine(utf8, 1), "Perch\xC3\xA9");
    EXPECT_EQ(ReadYtbLine(ansi, 1), "Perch\xC3\xA9 \xE2\x82\xAC");
}

TEST(YtbFile, UnreadableOrOddFilesGiveNothing) {
    YtbDir d;
    EXPECT_EQ(ReadYtbVideoRef(d.path("missing.ytb")), "");
    EXPECT_EQ(ReadYtbLine(d.path("missing.ytb"), 1), "");
    // A folder and a FIFO named like a file are never read (a FIFO would block).
    fs::create_directories(d.path("folder.ytb"));
    EXPECT_EQ(ReadYtbVideoRef(d.path("folder.ytb")), "");
    ASSERT_EQ(::mkfifo(d.path("fifo.ytb").c_str(), 0600), 0);
    EXPECT_EQ(ReadYtbVideoRef(d.path("fifo.ytb")), "");
    EXPECT_EQ(ReadYtbLine(d.path("fifo.ytb"), 1), "");
    // Only the first 64 KiB are read: lines past them do not exist.
    const std::string ref = ScrambleText("abc");
    const fs::path big = d.write("big.ytb", ref + "\r\n" + std::string(online::kMaxYtbBytes, 'x') + "\r\nlate\r\n");
    EXPECT_EQ(ReadYtbVideoRef(big), "abc");
    EXPECT_EQ(ReadYtbLine(big, 2), "");
}

}  // namespace
}  // namespace zv::test::ytbfiles
