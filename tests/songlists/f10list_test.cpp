// The ".f10list" records: exact bytes written, anchored reading, encodings,
// limits and all-or-nothing reads.

#include "songlists/f10list.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zv::test::f10list {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

TEST(F10ListCodec, RecordsAreWrittenByteForByte) {
    struct Case {
        F10Record r;
        const char* line;
    } cases[] = {
        // A database song: ID bare, karaoke #TRUE#, the title's quotes gone.
        {{12, "Vasco", true, "Say \"Hello\" Now", "/m/say.kar", "KAR"},
         "12,\"Vasco\",#TRUE#,\"Say Hello Now\",\"/m/say.kar\",\"KAR\"\r\n"},
        // A song added by path starts like a backtrack record.
        {{0, "", false, "Song", "/m/Song.mp3", "mp3"}, "0,\"\",#FALSE#,\"Song\",\"/m/Song.mp3\",\"mp3\"\r\n"},
        // A blank type is three blanks; a longer one is cut; Info loses its quotes.
        {{-5, "a\"b", false, "T", "/m/x", ""}, "-5,\"ab\",#FALSE#,\"T\",\"/m/x\",\"   \"\r\n"},
        {{1, "", false, "T", "/m/x.midi", "MIDI"}, "1,\"\",#FALSE#,\"T\",\"/m/x.midi\",\"MID\"\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeF10Record(c.r), c.line) << c.line;
    EXPECT_EQ(EncodeF10List({}), "");
}

TEST(F10ListCodec, ReadingIsAnchoredAtBothEndsSoQuotedPathsRoundTrip) {
    // A quote, a comma and the text "," inside a Linux file name.
    const F10Record odd{7, "Info", false, "Title", "/m/say \"hi\", \",\" x.mp3", "mp3"};
    const auto back = ParseF10Record(EncodeF10Record(odd).substr(0, EncodeF10Record(odd).size() - 2));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, odd);

    struct Case {
        const char* line;
        bool valid;
        const char* file;
        const char* type;
    } cases[] = {
        {"3,\"\",#false#,\"T\",\"/a.mid\",\"MIDI\"", true, "/a.mid", "MID"},     // cut to three
        {"3 , \"\" , #TRUE# , \"T\" , \"/a.mid\" , \"K\"  ", true, "/a.mid", "K  "},  // blanks around items
        {"3,\"\",#FALSE#,\"T\",\"/a.mid\"", false, "", ""},                      // no type
        {"3,\"\",#FALSE#,\"T\"", false, "", ""},
        {"x,\"\",#FALSE#,\"T\",\"/a\",\"mid\"", false, "", ""},                  // ID not a number
        {"99999999999,\"\",#FALSE#,\"T\",\"/a\",\"mid\"", false, "", ""},        // ID beyond 32 bits
        {"3,\"\",YES,\"T\",\"/a\",\"mid\"", false, "", ""},                      // not a Boolean
        {"3,\"\",#FALSE#,\"T\",\"\",\"mid\"", true, "", "mid"},                  // empty path
        {"3,\"unterminated", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto r = ParseF10Record(c.line);
        ASSERT_EQ(r.has_value(), c.valid) << c.line;
        if (!r) continue;
        EXPECT_EQ(r->File, c.file) << c.line;
        EXPECT_EQ(r->Type, c.type) << c.line;
    }
}

TEST(F10ListCodec, ListLimitsAreAllOrNothing) {
    const std::string rec = "0,\"\",#FALSE#,\"T\",\"/m/t.mp3\",\"mp3\"\r\n";
    std::string full;
    for (size_t i = 0; i < kQuickListFileLimit; ++i) full += rec;
    ASSERT_TRUE(DecodeF10List(full, kQuickListFileLimit));
    EXPECT_EQ(DecodeF10List(full, kQuickListFileLimit)->size(), 2031u);
    EXPECT_FALSE(DecodeF10List(full + rec, kQuickListFileLimit));
    // The backtrack list reads at most 2,001.
    EXPECT_FALSE(DecodeF10List(full, kBacktrackFileLimit));
    // A last record cut short spoils the whole file, not just itself.
    EXPECT_FALSE(DecodeF10List(rec + rec + "0,\"\",#FALSE#,\"T\",\"/m/t.mp3\"\r\n", kQuickListFileLimit));
    // Empty and blank-line files are empty lists.
    ASSERT_TRUE(DecodeF10List("", kQuickListFileLimit));
    EXPECT_TRUE(DecodeF10List("", kQuickListFileLimit)->empty());
    EXPECT_EQ(DecodeF10List(rec + "\r\n", kQuickListFileLimit)->size(), 1u);
}

TEST(F10ListFiles, EncodingFollowsTheCharactersAndReadsBackExactly) {
    QTemporaryDir dir{QDir::tempPath() + "/zv-f10-XXXXXX"};
    const fs::path folder(dir.path().toStdString());
    struct Case {
        const char* title;
        std::string expectBytes;  // how the title stands on disk
    } cases[] = {
        {"Café", "Caf\xE9"},           // fits Windows-1252
        {"Жизнь", "\xD0\x96"},         // does not: the whole file is UTF-8
    };
    for (const Case& c : cases) {
        const fs::path p = folder / "list.f10list";
        const std::vector<F10Record> list = {{1, "é", false, c.title, "/m/é.mp3", "mp3"},
                                             {2, "", true, "Plain", "/m/p.kar", "kar"}};
        ASSERT_TRUE(WriteF10Records(p, list));
        EXPECT_NE(ReadBytes(p).find(c.expectBytes), std::string::npos) << c.title;
        const auto back = ReadF10Records(p, kQuickListFileLimit);
        ASSERT_TRUE(back) << c.title;
        EXPECT_EQ(*back, list) << c.title;
    }
    EXPECT_FALSE(ReadF10Records(folder / "missing.f10list", kQuickListFileLimit));
}

TEST(F10ListFiles, AFailedWriteKeepsTheOldFile) {
    QTemporaryDir dir{QDir::tempPath() + "/zv-f10ro-XXXXXX"};
    const fs::path root(dir.path().toStdString());
    const fs::path folder = root / "ro";
    fs::create_directory(folder);
    const fs::path p = folder / "show.f10list";
    WriteBytes(p, "old");
    fs::permissions(root, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    std::string why;
    bool wrote = true;
    {
        FileAccessAsNobody nobody;
        wrote = WriteF10Records(p, {{1, "", false, "T", "/m/t.mp3", "mp3"}}, &why);
    }
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(ReadBytes(p), "old");
}

}  // namespace
}  // namespace zv::test::f10list
