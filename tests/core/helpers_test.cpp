/*
 * Checks the core helpers for paths, text encoding, lists, whole-file access, byte edits,
 * temporary files and rounding. Many tests run a table of inputs against expected answers and
 * print the input when a case fails. Tests that touch the disk work in a folder of their own,
 * which goes away with its TempDir object. Where a failure should be reported to the user, a
 * scripted message box records what was shown, so both the text and the number of boxes can be
 * checked.
 */
#include "core/core_state.h"
#include "core/helpers.h"
#include "core/rounding.h"
#include "tests/support/fake_services.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace zv;

namespace {

// A uniquely named folder, deleted with its contents when the object goes out of scope; declare it
// before anything that uses its paths.
class TempDir {
public:
    TempDir() : dir_(QDir::tempPath() + "/zv-helpers-XXXXXX") {}
    fs::path path() const { return fs::path(dir_.path().toStdString()); }
    fs::path operator/(const std::string& name) const { return path() / name; }

private:
    QTemporaryDir dir_;
};

// Creates missing parent folders first, because an output stream does not. Binary mode keeps line
// ends as given.
void WriteFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as empty, so a test expecting "" does not prove that the file
// exists.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Bytes that differ from their neighbours, so a piece moved to the wrong
// place shows.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    // i * 7 alone would repeat every 256 bytes. The slowly growing i / 251 breaks that: byte 0 is
    // 0, while byte 256 is (1792 + 1) & 0xFF = 1.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return s;
}

// Points the temporary folder at a test folder for the test's duration.
class ScopedRuntimeDir {
public:
    explicit ScopedRuntimeDir(const fs::path& dir) {
        // Copies the old value at once, since the pointer from getenv may not survive the setenv
        // below.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
        fs::create_directories(dir);
        ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    // Puts the environment back for later tests. The optional tells a variable that was unset from
    // one that was set but empty.
    ~ScopedRuntimeDir() {
        if (old_) ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
    }

private:
    std::optional<std::string> old_;
};

struct CoreWithBoxes {
    // The core's message service and boxes are the same object, so a test reads in boxes->shown
    // what the helpers displayed.
    CoreState core;
    std::shared_ptr<test::ScriptedMessageBox> boxes = std::make_shared<test::ScriptedMessageBox>();
    CoreWithBoxes() { core.services.messages = boxes; }
};

}  // namespace

// --- path parts ---------------------------------------------------------------------

TEST(PathParts, FileNameFromPath) {
    // Without the extension, the last four characters of the name are dropped whatever they are:
    // "Track.flac" loses "flac" and keeps its dot, and ".mp3" leaves nothing. Both kinds of
    // separator count, even mixed in one path.
    struct {
        const char* path;
        bool withExt;
        const char* expected;
    } cases[] = {
        {"C:\\x\\My Song.mp3", false, "My Song"},
        {"C:\\x\\My Song.mp3", true, "My Song.mp3"},
        {"/a/b.c", false, ""},       // shorter than four characters: empty, not an error
        {"/a/b.c", true, "b.c"},
        {"", false, ""},
        {"", true, ""},
        {"song.kar", false, "song"},  // no separator: the whole text is the name
        {"/m/.mp3", false, ""},
        {"/m/Track.flac", false, "Track."},  // always the last four characters
        {"/m/Canción.mp3", false, "Canción"},
        {"/m/x.é12", false, "x"},            // characters, not bytes
        {"C:\\mixed/dir\\z.mid", true, "z.mid"},
        {"/m/dir/", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameFromPath(c.path, c.withExt), c.expected) << c.path << " " << c.withExt;
}

TEST(PathParts, LastPartAndParentFolder) {
    // The parent is the text between the last two separators, so it needs two of them. A path
    // ending in one separator gives the same text for both functions; with two at the end, both
    // answers are empty.
    struct {
        const char* path;
        const char* last;
        const char* parent;
    } cases[] = {
        {"C:\\Music\\Artist\\song.mp3", "song.mp3", "Artist"},
        {"/music/Artist/song.mp3", "song.mp3", "Artist"},
        {"C:\\Program Files\\Zavora\\", "Zavora", "Zavora"},  // between the last two separators
        {"/a/b//", "", ""},
        {"song.mp3", "song.mp3", ""},
        {"C:\\song.mp3", "song.mp3", ""},   // one separator: no folder name
        {"\\song.mp3", "song.mp3", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LastPathPart(c.path), c.last) << c.path;
        EXPECT_EQ(ParentFolderName(c.path), c.parent) << c.path;
    }
}

TEST(PathParts, FileNamesMadeSafe) {
    // Each forbidden character becomes one underscore, so the length stays the same.
    EXPECT_EQ(SafeFileName("Rock: Live?"), "Rock_ Live_");
    EXPECT_EQ(SafeFileName("a\"b/c\\d:e*f?g<h>i|j"), "a_b_c_d_e_f_g_h_i|j");  // "|" stays
    // The stripping variant removes characters instead of replacing them, and it also takes out
    // the "|" that SafeFileName keeps.
    EXPECT_EQ(StripInvalidFileChars("a\"b/c\\d:e*f?g<h>i|j"), "abcdefghij");
    // A name made up of forbidden characters alone ends up empty, so a caller must be ready for
    // that.
    EXPECT_EQ(StripInvalidFileChars("\\/:*?\"<>|"), "");
    EXPECT_EQ(StripInvalidFileChars("Caffè latte"), "Caffè latte");
}

TEST(FileTests, ExistsOnlyForFilesAndReadsEitherSeparator) {
    TempDir tmp;
    WriteFile(tmp / "res/kar.gif", "x");
    const std::string file = (tmp / "res/kar.gif").string();
    EXPECT_TRUE(FileExists(file));
    // The folder part has forward slashes and the rest backslashes; the file is found all the
    // same.
    EXPECT_TRUE(FileExists(tmp.path().string() + "\\res\\kar.gif"));
    EXPECT_FALSE(FileExists((tmp / "res").string()));  // a folder is not a file
    EXPECT_FALSE(FileExists((tmp / "missing").string()));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists("/."));  // two characters or fewer never exist

    // The attribute check differs from FileExists in accepting folders; a missing or empty path
    // fails in both.
    EXPECT_TRUE(FileExistsByAttr(file));
    EXPECT_TRUE(FileExistsByAttr((tmp / "res").string()));  // folders too
    EXPECT_FALSE(FileExistsByAttr((tmp / "missing").string()));
    EXPECT_FALSE(FileExistsByAttr(""));

    // The overload taking the core picks between the two checks by a flag that is off in a fresh
    // state, so the folder is rejected first and accepted once the flag is set.
    CoreState core;
    EXPECT_FALSE(FileExists(core, (tmp / "res").string()));
    core.derived.UseAttrFileCheck = true;  // during the import's folder walk
    EXPECT_TRUE(FileExists(core, (tmp / "res").string()));
    EXPECT_TRUE(FileExists(core, file));
}

// --- text for other languages ------------------------------------------------------

TEST(TextEncoding, SqlQuoteDoublesSingleQuotes) {
    // Only the quotes inside the text are doubled; the surrounding quotes of an SQL literal are
    // not added.
    EXPECT_EQ(SqlQuote("O'Neil"), "O''Neil");
    EXPECT_EQ(SqlQuote("''"), "''''");
    EXPECT_EQ(SqlQuote("no quotes"), "no quotes");
    EXPECT_EQ(SqlQuote(""), "");
}

TEST(TextEncoding, UrlEncode) {
    // Only ASCII letters and digits pass unchanged. The flag decides whether a blank becomes "+"
    // or "%20"; a literal "+" turns into "%2B", so it cannot be mistaken for a blank.
    struct {
        const char* text;
        bool plus;
        const char* expected;
    } cases[] = {
        {"a b\n", true, "a+b%0A"},
        {"a b", false, "a%20b"},
        {"AZaz09", false, "AZaz09"},
        {"-_.~%+", false, "%2D%5F%2E%7E%25%2B"},
        {"è", false, "%C3%A8"},          // UTF-8 bytes, two hex digits each
        {"\x01", false, "%01"},
        {"", true, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.text, c.plus), c.expected) << c.text;
}

TEST(TextChecks, SysExListSyntax) {
    // The function answers true for bad text. Groups of two upper-case digits are parted by
    // exactly one blank or "|", hence two blanks in a row or a leading blank fail, while empty
    // text and an unfinished last group pass.
    struct {
        const char* text;
        bool invalid;
    } cases[] = {
        {"F0 41|F7", false},
        {"", false},
        {"F0", false},
        {"F0 4", false},        // may end inside a group
        {"F0 41 ", false},
        {"0123456789ABCDEF", true},  // separators are required
        {"f0", true},           // lower-case digits are not hexadecimal here
        {"F0  41", true},
        {"F0,41", true},
        {"G0", true},
        {" F0", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsInvalidSysExText(c.text), c.invalid) << "'" << c.text << "'";
}

TEST(TextChecks, CountOccurrencesIgnoresCase) {
    EXPECT_EQ(CountOccurrences("a", "Banana"), 3);
    EXPECT_EQ(CountOccurrences("A", "banana"), 3);
    // The accented letter is two bytes long but counts as one character. Its capital matches too,
    // the plain "E" does not, which makes 2.
    EXPECT_EQ(CountOccurrences("è", "ÈèE"), 2);
    EXPECT_EQ(CountOccurrences("\n", "one\ntwo\nthree"), 2);
    EXPECT_EQ(CountOccurrences(",", ""), 0);
    // The text to look for must be exactly one character; longer or empty text throws rather than
    // returning a count.
    EXPECT_THROW(CountOccurrences("ab", "abab"), std::invalid_argument);
    EXPECT_THROW(CountOccurrences("", "abab"), std::invalid_argument);
}

TEST(TextChecks, StringConcatCollectsUntilCleared) {
    StringConcat buf;
    EXPECT_EQ(buf.GetStr(), "");
    std::string expected;
    // The 500 pieces come to 20 + 270 + 1600 = 1890 characters, compared with a plain string built
    // alongside.
    for (int i = 0; i < 500; ++i) {
        const std::string id = std::to_string(i) + ",";
        buf.ADD(id);
        expected += id;
    }
    EXPECT_EQ(buf.GetStr(), expected);
    buf.CLEAR();
    // Adding after the clear shows that nothing of the old text remains and that the buffer can be
    // used again.
    buf.ADD("7");
    EXPECT_EQ(buf.GetStr(), "7");
}

TEST(SmallConversions, ColoursAndCheckBoxes) {
    uint8_t r = 0, g = 0, b = 0;
    // Red sits in the lowest byte, green in the next and blue in the third, so the factors 1, 256
    // and 65536 place the three parts.
    SplitRgb(100 + 256 * 150 + 65536 * 200, r, g, b);
    EXPECT_EQ(r, 100);
    EXPECT_EQ(g, 150);
    EXPECT_EQ(b, 200);
    SplitRgb(16777215, r, g, b);
    // A byte holds at most 255, so a sum of 765 is possible only if all three parts are 255.
    EXPECT_EQ(r + g + b, 3 * 255);

    EXPECT_EQ(BoolToByte(true), 1);
    EXPECT_EQ(BoolToByte(false), 0);
    EXPECT_TRUE(ByteToBool(1));
    for (int v : {0, 2, -1, 255}) EXPECT_FALSE(ByteToBool(v)) << v;  // a greyed box (2) is not ticked
}

// --- lists --------------------------------------------------------------------------

TEST(Lists, SortAllAscendingIgnoringCaseAsTheFontListAsks) {
    std::vector<ListItem> fonts = {{"Verdana", 1}, {"arial", 2}, {"DejaVu Sans", 3}, {"Arial", 4}, {"carlito", 5}};
    // The empty text is not added here: the five fonts are merely put in order.
    ManageListItem(fonts, "", 0, true, true, false, false, true);
    std::vector<std::string> names;
    for (const auto& f : fonts) names.push_back(f.text);
    // A plain byte comparison would put the capitals first and "arial" behind "Verdana".
    EXPECT_EQ(names, (std::vector<std::string>{"arial", "Arial", "carlito", "DejaVu Sans", "Verdana"}));
    EXPECT_EQ(fonts[0].data, 2);  // equal texts keep their order
}

TEST(Lists, OtherOrdersAndAddingInPlace) {
    std::vector<ListItem> list = {{"b", 3}, {"B", 1}, {"a", 2}};
    ManageListItem(list, "", 0, false, false, true, false, true);  // by data, descending
    // The data runs 3, 2, 1, so checking both ends is enough to fix the order of three items.
    EXPECT_EQ(list[0].data, 3);
    EXPECT_EQ(list[2].data, 1);

    list = {{"a", 0}, {"c", 0}};
    // The new item lands between "a" and "c". By byte value "B" would come before "a", so this
    // also shows that case is ignored.
    ManageListItem(list, "B", 9, true, true, false, false, false);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].text, "B");
    EXPECT_EQ(list[1].data, 9);
}

TEST(Lists, CountFormsNamedIgnoresCase) {
    const std::vector<std::string> loaded = {"Mainw", "DataBaseW", "databasew"};
    // Two entries that differ only in case are both counted.
    EXPECT_EQ(CountFormsNamed(loaded, "DATABASEW"), 2);
    EXPECT_EQ(CountFormsNamed(loaded, "OpzioniW"), 0);
}

// --- whole text files -----------------------------------------------------------------

TEST(TextFiles, SaveEndsWithCrLfInTheLineFileEncoding) {
    TempDir tmp;
    CoreWithBoxes c;
    // The first text can be written with one byte for the accented letter. The second has
    // characters outside Windows-1252, so the whole file is stored as UTF-8.
    ASSERT_TRUE(SaveTextFile(c.core, (tmp / "a.txt").string(), "Caffè"));
    EXPECT_EQ(ReadFile(tmp / "a.txt"), "Caff\xE8\r\n");  // fits Windows-1252
    ASSERT_TRUE(SaveTextFile(c.core, (tmp / "b.txt").string(), "日本"));
    EXPECT_EQ(ReadFile(tmp / "b.txt"), "日本\r\n");  // does not: UTF-8
    // Loading is not told which encoding was used, yet both texts come back right. The line end
    // added by the save stays in the result.
    EXPECT_EQ(LoadTextFile(c.core, (tmp / "a.txt").string()), "Caffè\r\n");
    EXPECT_EQ(LoadTextFile(c.core, (tmp / "b.txt").string()), "日本\r\n");

    // A downloaded reply is stored byte for byte.
    const std::string reply("\xFF\xD8\x00\x01\r\n", 6);
    // Raw switches off the text conversion, not the line end: four bytes go in and the file holds
    // six, the last two being CR LF.
    ASSERT_TRUE(SaveTextFile(c.core, (tmp / "c.bin").string(), reply.substr(0, 4), TextFileEncoding::Raw));
    EXPECT_EQ(ReadFile(tmp / "c.bin"), reply);
    EXPECT_EQ(LoadTextFile(c.core, (tmp / "c.bin").string(), TextFileEncoding::Raw), reply);

    // A path stored with backslashes is written where it reads.
    ASSERT_TRUE(SaveTextFile(c.core, tmp.path().string() + "\\d.txt", "x"));
    // The backslash was taken as a folder separator; otherwise no d.txt would exist inside the
    // folder.
    EXPECT_EQ(ReadFile(tmp / "d.txt"), "x\r\n");
    EXPECT_TRUE(c.boxes->shown.empty());
}

TEST(TextFiles, FailuresShowTheFileAccessBox) {
    TempDir tmp;
    CoreWithBoxes c;
    // The table needs entries up to index 123 at least, because the box takes its title from
    // there.
    c.core.lang.UiText.assign(730, "");
    c.core.lang.UiText[123] = "Errore!";
    const std::string missing = (tmp / "none.txt").string();
    // Saving does not create missing folders, which makes this path fail.
    const std::string unwritable = (tmp / "no folder/x.txt").string();

    EXPECT_FALSE(SaveTextFile(c.core, unwritable, "x"));
    EXPECT_EQ(LoadTextFile(c.core, missing), "");
    // This form reports failure through its result and leaves the caller's text alone, whereas the
    // two-argument form can only return empty text.
    std::string kept = "old text";
    EXPECT_FALSE(LoadTextFile(c.core, missing, kept));
    EXPECT_EQ(kept, "old text");

    // Three failing calls give three boxes, one for the save and two for the loads. The assertion
    // ends the test here if any is missing, before the entries are indexed.
    ASSERT_EQ(c.boxes->shown.size(), 3u);
    EXPECT_EQ(c.boxes->shown[0].title, "Errore!");
    EXPECT_EQ(c.boxes->shown[0].text, "File access error.\r\nCannot save : " + unwritable);
    EXPECT_EQ(c.boxes->shown[0].icon, MsgIcon::Critical);
    EXPECT_EQ(c.boxes->shown[1].text, "File access error.\r\nCannot load : " + missing);
    EXPECT_EQ(c.boxes->shown[2].text, c.boxes->shown[1].text);

    // The quiet reader says nothing.
    EXPECT_EQ(ReadTextFileQuiet(missing), "");
    EXPECT_EQ(c.boxes->shown.size(), 3u);
}

TEST(TextFiles, TitleFallsBackToEnglishBeforeTheLanguageLoads) {
    TempDir tmp;
    CoreWithBoxes c;
    // The language table is still empty, so the title cannot come from it.
    LoadTextFile(c.core, (tmp / "none").string());
    ASSERT_EQ(c.boxes->shown.size(), 1u);
    EXPECT_EQ(c.boxes->shown[0].title, "Error!");
}

// --- in-place byte edits ------------------------------------------------------------------

TEST(FileBytes, InsertAndRemoveAcrossThePieceBoundaryRestoreTheFile) {
    TempDir tmp;
    const fs::path file = tmp / "song.mp3";
    // Longer than two pieces, so the bytes behind the insertion point do not fit into a single
    // piece.
    const std::string original = Pattern(2 * kFileMovePiece + 1000);
    WriteFile(file, original);
    const std::string block = "<SYNC>" + std::string(300, 's') + "</SYNC>";

    // The block straddles the first piece boundary, then starts just after it.
    for (int64_t pos : {int64_t{kFileMovePiece} - 10, int64_t{kFileMovePiece} + 1}) {
        std::string error;
        ASSERT_TRUE(InsertFileBytes(file.string(), block, pos, &error)) << pos << " " << error;
        std::string expected = original;
        // Positions count from 1 while std::string counts from 0, hence pos - 1.
        expected.insert(static_cast<size_t>(pos - 1), block);
        ASSERT_EQ(ReadFile(file), expected) << pos;
        // Removing the block's length at the same position is the exact inverse of the insertion,
        // so each round starts from the original bytes.
        ASSERT_TRUE(RemoveFileBytes(file.string(), pos, static_cast<int64_t>(block.size()), &error)) << error;
        ASSERT_EQ(ReadFile(file), original) << pos;
    }
}

TEST(FileBytes, PositionEqualToTheLengthLandsBeforeTheLastByte) {
    TempDir tmp;
    const fs::path file = tmp / "a.bin";
    WriteFile(file, "ABCD");
    // The new bytes go in front of the byte at the given position, here "D", the fourth.
    ASSERT_TRUE(InsertFileBytes(file.string(), "xy", 4));
    EXPECT_EQ(ReadFile(file), "ABCxyD");
    ASSERT_TRUE(InsertFileBytes(file.string(), "<", 1));
    EXPECT_EQ(ReadFile(file), "<ABCxyD");
    // The file is now 7 bytes long; position 8, one past the last byte, appends.
    ASSERT_TRUE(InsertFileBytes(file.string(), ">", 8));
    EXPECT_EQ(ReadFile(file), "<ABCxyD>");
}

TEST(FileBytes, RemovalRanges) {
    TempDir tmp;
    const fs::path file = tmp / "a.bin";
    WriteFile(file, "0123456789");
    ASSERT_TRUE(RemoveFileBytes(file.string(), 1, 2));
    EXPECT_EQ(ReadFile(file), "23456789");
    // Position 7 of the eight remaining bytes is "8", so only "89" is removed although 100 bytes
    // were asked for.
    ASSERT_TRUE(RemoveFileBytes(file.string(), 7, 100));  // runs past the end: up to the end
    EXPECT_EQ(ReadFile(file), "234567");
    // A count of zero succeeds and changes nothing.
    ASSERT_TRUE(RemoveFileBytes(file.string(), 3, 0));
    EXPECT_EQ(ReadFile(file), "234567");
}

TEST(FileBytes, FailuresLeaveTheFileUntouched) {
    TempDir tmp;
    const fs::path file = tmp / "a.bin";
    WriteFile(file, "ABCD");
    // The four calls run in the order listed while the array is filled, all on the same file. For
    // its 4 bytes, insertion is refused from position 6 and removal already from 5, because there
    // is no fifth byte to remove.
    struct {
        const char* what;
        bool ok;
    } results[] = {
        {"insert at 0", InsertFileBytes(file.string(), "x", 0)},
        {"insert past the end", InsertFileBytes(file.string(), "x", 6)},
        {"remove at 0", RemoveFileBytes(file.string(), 0, 1)},
        {"remove past the end", RemoveFileBytes(file.string(), 5, 1)},
    };
    for (const auto& r : results) EXPECT_FALSE(r.ok) << r.what;
    EXPECT_EQ(ReadFile(file), "ABCD");
    // No temporary copy is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1);

    std::string error;
    // The error text is optional: it is filled in when a pointer is given, and the next call does
    // without it.
    EXPECT_FALSE(InsertFileBytes((tmp / "missing").string(), "x", 1, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(RemoveFileBytes((tmp / "missing").string(), 1, 1));
}

// --- temporary files ------------------------------------------------------------------

TEST(TempFiles, DeleteRemovesExactlyTheSevenNamesInTheTempFolder) {
    TempDir tmp;
    ScopedRuntimeDir runtime(tmp / "run");
    Paths paths;
    paths.ProgramFolder = tmp / "pf";
    // Asking for the folder also creates it, as the stat below confirms.
    const fs::path temp = TempFolder(paths);
    ASSERT_EQ(temp, tmp / "run/zavora");
    struct stat st {};
    ASSERT_EQ(::stat(temp.c_str(), &st), 0);
    // The mask includes the set-id and sticky bits, so the mode must be exactly read, write and
    // search for the owner.
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    for (const char* name : kTempFileNames) WriteFile(temp / name, "t");
    // These names must survive, among them one with an extra suffix and one in capitals: a match
    // has to be the whole name in the same case.
    const char* keep[] = {"temp_exp.wav.bak", "TEMP.ZMID", "other.txt", "previewfile.mp3"};
    for (const char* name : keep) WriteFile(temp / name, "k");
    // A file in the program folder is left alone, since deletion is confined to the temporary
    // folder.
    WriteFile(paths.ProgramFolder / "temp_exp.wav", "the performer's file");

    DeleteTempFiles(paths);
    for (const char* name : kTempFileNames) EXPECT_FALSE(fs::exists(temp / name)) << name;
    for (const char* name : keep) EXPECT_TRUE(fs::exists(temp / name)) << name;
    EXPECT_EQ(ReadFile(paths.ProgramFolder / "temp_exp.wav"), "the performer's file");

    DeleteTempFiles(paths);  // nothing left to delete: no error
    EXPECT_EQ(TempFilePath(paths, "temp.zmp3"), temp / "temp.zmp3");
}

TEST(PlayedSongsLog, NamedFromTheStartTime) {
    const QDateTime start(QDate(2026, 12, 12), QTime(21, 5, 9));
    const std::string name = SiaeListFile("/home/u/zavora", start);
    EXPECT_EQ(name, "/home/u/zavora/SIAE/12_12_2026__21_05_09.txt");
    // The day comes before the month, which the first case cannot show because both are 12. Single
    // digits are padded to two.
    EXPECT_EQ(SiaeListFile("/pf", QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5))), "/pf/SIAE/02_01_2027__03_04_05.txt");
}

TEST(MediaLength, ZeroWithoutAnEngineOrForAnUnreadableLength) {
    struct Engine : IMediaLength {
        int32_t answer = 0;
        int32_t MediaLengthMs(const std::string&) override { return answer; }
    } engine;
    EXPECT_EQ(GetMediaLength(nullptr, "/a.mp3"), 0);
    engine.answer = -1;
    EXPECT_EQ(GetMediaLength(&engine, "/a.mp3"), 0);
    engine.answer = 183000;
    EXPECT_EQ(GetMediaLength(&engine, "/a.mp3"), 183000);
}

// --- rounding ---------------------------------------------------------------------------

TEST(Rounding, HalvesToEvenAndIntegerPartTruncates) {
    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2. The integer part cuts towards
    // zero: -2.9 gives -2, not the -3 that rounding down would give.
    struct {
        double x;
        int64_t rounded;
        int64_t integer;
    } cases[] = {
        {0.5, 0, 0},   {1.5, 2, 1},   {2.5, 2, 2},     {3.5, 4, 3},       {-0.5, 0, 0},
        {-1.5, -2, -1}, {-2.5, -2, -2}, {2.4999, 2, 2}, {2.5000001, 3, 2}, {-2.9, -3, -2},
        {2.9, 3, 2},   {0.0, 0, 0},   {1e6 + 0.5, 1000000, 1000000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundHalfEven(c.x), c.rounded) << c.x;
        EXPECT_EQ(integerPart(c.x), c.integer) << c.x;
    }
}

TEST(Rounding, OutOfRangeSaturatesInsteadOfOverflowing) {
    EXPECT_EQ(roundHalfEvenTo<int8_t>(300.0), 127);
    EXPECT_EQ(roundHalfEvenTo<int8_t>(-300.0), -128);
    EXPECT_EQ(roundHalfEvenTo<uint8_t>(-1.0), 0);
    // A tie just inside the range: 254 is even, so the result is neither 255 nor clamped.
    EXPECT_EQ(roundHalfEvenTo<uint8_t>(254.5), 254);
    EXPECT_EQ(integerPartTo<int16_t>(40000.7), 32767);
    EXPECT_EQ(roundHalfEven(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(roundHalfEven(-1e300), std::numeric_limits<int64_t>::min());
    // Not-a-number has no nearest limit to clamp to and gives 0.
    EXPECT_EQ(roundHalfEven(std::nan("")), 0);
    EXPECT_EQ(integerPart(std::numeric_limits<double>::infinity()), std::numeric_limits<int64_t>::max());
    // The fraction is rounded off before the limit matters, so the largest 32-bit value comes out
    // exactly.
    EXPECT_EQ(roundHalfEvenTo<int32_t>(2147483647.4), 2147483647);
}
