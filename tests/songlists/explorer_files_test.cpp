// The media explorer's files: the type boxes' pattern, the saved scan
// mediaindex.idx and the favourite folders in zvfav.pathlist.

#include "songlists/explorer_files.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "shell/layout.h"
#include "shell/shell_state.h"
#include "songlists/songlists_state.h"
#include "tests/support/fake_services.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zv::test::explorerfiles {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF visible to the comparisons. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next call reads it. Earlier content is replaced.
void WriteAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Stands for the run of empty slots at the end of a favourites file, where each free slot is an
// empty line.
std::string CrLfs(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}

// The running program's state with its program folder in a fresh folder.
struct ExplorerFilesRig {
    QTemporaryDir dir{QDir::tempPath() + "/zv-exfiles-XXXXXX"};
    App app;
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();

    ExplorerFilesRig() {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.services.messages = boxes;
        app.core.lang.UiText.assign(kUiTextSlotCount, "");
        app.core.lang.UiText[123] = "Error!";
        app.core.lang.UiText[128] = "Info";
        app.core.lang.UiText[592] = "Max 'Favorites paths' reached, delete at least one to add new";
    }
    fs::path Folder() const { return app.core.paths.ProgramFolder; }
    fs::path Favorites() const { return Folder() / "zvfav.pathlist"; }

    // The menu's items as they show: index and caption of every visible one.
    std::vector<std::pair<int, std::string>> Items() {
        std::vector<std::pair<int, std::string>> out;
        for (int i = 0; i <= 20; ++i) {
            const auto it = app.shell.menuItems.find(ArrayName("popFavorite", i));
            if (it != app.shell.menuItems.end() && it->second.visible)
                out.emplace_back(i, it->second.caption.value_or("<none>"));
        }
        return out;
    }
};

using Items = std::vector<std::pair<int, std::string>>;

// --- the type boxes -------------------------------------------------------------

ExplorerTypeChecks Ticked(std::initializer_list<int> boxes) {
    // The braces start with each box unticked. The order of the arguments does not matter, since
    // they are used as indexes.
    ExplorerTypeChecks c{};
    for (int b : boxes) c[static_cast<std::size_t>(b)] = true;
    return c;
}

TEST(ExplorerTypeBoxes, BuildThePatternInBoxOrder) {
    EXPECT_EQ(ExplorerPatternFromChecks(Ticked({})), "");
    // Given as 2, 0 but written as 0, 2: the pattern follows the box numbers, and each type ends
    // with a semicolon.
    EXPECT_EQ(ExplorerPatternFromChecks(Ticked({2, 0})), "*.mid;*.mp3;");
    EXPECT_EQ(ExplorerPatternFromChecks(Ticked({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})),
              "*.mid;*.kar;*.mp3;*.wav;*.mpg;*.avi;*.txt;*.flv;*.mp4;*.rtf;*.jpg;*.bmp;*.gif;");
}

// The result is the boxes ticked before plus those whose pattern text occurs in the stored text.
// So unknown text changes nothing, and an empty text is no request to clear the boxes.
TEST(ExplorerTypeBoxes, RestoringTicksWhatTheTextNamesAndNeverUnticks) {
    struct Case {
        ExplorerTypeChecks before;
        const char* stored;
        ExplorerTypeChecks after;
    };
    const Case cases[] = {
        {Ticked({}), "*.kar;*.wav;", Ticked({1, 3})},
        {Ticked({0, 12}), "*.kar;*.wav;", Ticked({0, 1, 3, 12})},  // nothing is unticked
        {Ticked({}), "*.MID;*.Kar;", Ticked({})},                   // compared with case
        {Ticked({}), "x*.mp3y", Ticked({2})},                       // "occurs in", as it always did
        {Ticked({}), "NONSELNIENT", Ticked({})},
        {Ticked({5}), "", Ticked({5})},
    };
    for (const Case& c : cases) EXPECT_EQ(RestoreFileTypeChecks(c.before, c.stored), c.after) << c.stored;
    // Every combination of boxes comes back from the pattern it makes.
    for (unsigned mask = 0; mask < (1u << kExplorerTypeCount); ++mask) {
        ExplorerTypeChecks c{};
        for (std::size_t i = 0; i < kExplorerTypeCount; ++i) c[i] = (mask >> i) & 1u;
        ASSERT_EQ(RestoreFileTypeChecks({}, ExplorerPatternFromChecks(c)), c) << mask;
    }
}

// --- mediaindex.idx ---------------------------------------------------------------

TEST(MediaIndexFile, IsWrittenByteForByte) {
    // The count covers the files and not the folder line, so two files give 2. Quotes inside a
    // path are not escaped; the reader copes by taking the outermost pair.
    EXPECT_EQ(FormatMediaIndex("/m/Songs", {"/m/Songs/a.mid", "/m/Songs/say \"hi\".kar"}),
              "2\r\n\"/m/Songs\"\r\n\"/m/Songs/a.mid\"\r\n\"/m/Songs/say \"hi\".kar\"\r\n");
    // No file: the grid's blank row is written as one empty path.
    EXPECT_EQ(FormatMediaIndex("/m", {}), "1\r\n\"/m\"\r\n\"\"\r\n");
    // A line break in a text cannot split it into two lines.
    EXPECT_EQ(FormatMediaIndex("/m/a\nb", {"/m/x\r.mid"}), "1\r\n\"/m/a b\"\r\n\"/m/x .mid\"\r\n");
}

// The lenient reader: it takes what lines it finds and uses the count just as an upper limit.
// IsWholeMediaIndex, tested next, is the strict check that decides whether a saved file is used.
TEST(MediaIndexFile, ReadsThePathLinesThatAreThere) {
    struct Case {
        const char* text;
        const char* folder;
        std::vector<std::string> paths;
    };
    // In the case with bare lines, a text without quotes is taken whole and a lone opening quote
    // is dropped, giving "/bare.mid" and "/one". The count of 3 is larger than the two lines there
    // and does no harm.
    const Case cases[] = {
        // The count is not trusted to size anything: three lines give three rows.
        {"2000000000\r\n\"/m\"\r\n\"/m/a.mid\"\r\n\"/m/b.mid\"\r\n\"/m/c.mid\"\r\n", "/m", {"/m/a.mid", "/m/b.mid", "/m/c.mid"}},
        // ...but a smaller count is read as written.
        {"2\r\n\"/m\"\r\n\"/m/a.mid\"\r\n\"/m/b.mid\"\r\n\"/m/c.mid\"\r\n", "/m", {"/m/a.mid", "/m/b.mid"}},
        // LF alone; the path is what stands between the first and last quote.
        {"2\n\"/m\"\n\"/m/say \"hi\".kar\"\n  \"/m/x.mid\"  \n", "/m", {"/m/say \"hi\".kar", "/m/x.mid"}},
        {"x9\r\n\"/m\"\r\n\"/m/a.mid\"\r\n", "/m", {"/m/a.mid"}},  // a count that is no number limits nothing
        {"1\r\n\"/m\"\r\n\"\"\r\n", "/m", {}},                  // the blank row gives no row
        {"3\r\n/bare folder\r\n/bare.mid\r\n\"/one\r\n", "/bare folder", {"/bare.mid", "/one"}},
        {"", "", {}},
        {"5", "", {}},
    };
    for (const Case& c : cases) {
        const MediaIndex index = ParseMediaIndex(c.text);
        EXPECT_EQ(index.folder, c.folder) << c.text;
        EXPECT_EQ(index.paths, c.paths) << c.text;
    }
}

// Each text is checked directly and then through a file. A damaged file must give no folder and no
// paths, even where the lenient parser would find some, so a half-written scan is not shown as a
// complete one.
TEST(MediaIndexFile, OnlyAFileThatReadsWholeGivesRows) {
    struct Case {
        const char* what;
        std::string text;
        bool whole;
    };
    // The last line is 12 bytes with its CR LF. Cutting 5 leaves it without its closing quote;
    // cutting 12 removes it whole, so the count says 2 and one path is left.
    const std::string two = "2\r\n\"/m\"\r\n\"/m/a.mid\"\r\n\"/m/b.mid\"\r\n";
    // The text with a zero byte is built with its length, 31, because a plain C string would end
    // at the zero.
    const Case cases[] = {
        {"as written", two, true},
        {"as written with no file", FormatMediaIndex("/m", {}), true},
        {"LF alone", "1\n\"/m\"\n\"/m/a.mid\"\n", true},
        {"a quote inside a path", "1\r\n\"/m\"\r\n\"/m/say \"hi\".kar\"\r\n", true},
        {"cut inside its last line", two.substr(0, two.size() - 5), false},
        {"cut after a line", two.substr(0, two.size() - 12), false},
        {"a count larger than its lines", "2000000000\r\n\"/m\"\r\n\"/m/a.mid\"\r\n", false},
        {"more lines than its count", "1\r\n\"/m\"\r\n\"/m/a.mid\"\r\n\"/m/b.mid\"\r\n", false},
        {"a count that is no number", "x9\r\n\"/m\"\r\n\"/m/a.mid\"\r\n", false},
        {"a count of 0", "0\r\n\"/m\"\r\n", false},
        {"a line without its quotes", "2\r\n\"/m\"\r\n/m/a.mid\r\n\"/m/b.mid\"\r\n", false},
        {"bytes of another file", std::string("2\r\n\"/m\"\r\n\"/m/\0\x01\xFF\"\r\n\"/m/b.mid\"\r\n", 31), false},
        {"empty", "", false},
    };
    ExplorerFilesRig r;
    for (const Case& c : cases) {
        EXPECT_EQ(IsWholeMediaIndex(c.text), c.whole) << c.what;
        WriteAll(MediaIndexPath(r.app), c.text);
        const SavedMediaIndex saved = ReadMediaIndex(MediaIndexPath(r.app));
        EXPECT_EQ(saved.state, c.whole ? SavedMediaIndex::State::Whole : SavedMediaIndex::State::Damaged) << c.what;
        if (!c.whole) {
            EXPECT_TRUE(saved.index.paths.empty() && saved.index.folder.empty()) << c.what;
        }
    }
    // Set aside, it is gone from its place and kept beside it.
    ASSERT_TRUE(SetAsideMediaIndex(MediaIndexPath(r.app)));
    EXPECT_EQ(ReadMediaIndex(MediaIndexPath(r.app)).state, SavedMediaIndex::State::Missing);
    // The expected bytes are those of the last case in the table, the empty text.
    EXPECT_EQ(ReadAll(MediaIndexPath(r.app).string() + ".bad"), "");
}

TEST(MediaIndexFile, GivesAtMostAMillionRows) {
    // A count that is no number sets no limit, so the cap is what stops the reading, five lines
    // before the end.
    std::string text = "x\r\n\"/m\"\r\n";
    const std::string line = "\"/m/a.mid\"\n";
    // About eleven bytes a line for a million lines; reserving once avoids growing the string
    // again and again.
    text.reserve(text.size() + line.size() * (kMediaIndexRowCap + 5));
    for (std::size_t i = 0; i < kMediaIndexRowCap + 5; ++i) text += line;
    EXPECT_EQ(ParseMediaIndex(text).paths.size(), kMediaIndexRowCap);
}

// The file is written in Windows-1252 when its texts fit that encoding, else in UTF-8. The reader
// is not told which, yet must return the same UTF-8 strings for both.
TEST(MediaIndexFile, RoundTripsInEitherEncoding) {
    ExplorerFilesRig r;
    // No file: nothing to restore.
    EXPECT_EQ(ReadMediaIndex(MediaIndexPath(r.app)).state, SavedMediaIndex::State::Missing);

    const std::vector<std::string> cp1252 = {"/m/Chanson é.mp3", "/m/b.mid"};
    ASSERT_TRUE(SaveMediaIndex(r.app, "/m", cp1252));
    // In Windows-1252 the é is the single byte E9, not the two bytes it has in UTF-8.
    EXPECT_EQ(ReadAll(MediaIndexPath(r.app)), "2\r\n\"/m\"\r\n\"/m/Chanson \xE9.mp3\"\r\n\"/m/b.mid\"\r\n");
    auto back = ReadMediaIndex(MediaIndexPath(r.app));
    ASSERT_EQ(back.state, SavedMediaIndex::State::Whole);
    EXPECT_EQ(back.index.paths, cp1252);

    const std::vector<std::string> utf8 = {"/m/Жизнь.mp3", "/m/Chanson é.mp3"};
    ASSERT_TRUE(SaveMediaIndex(r.app, "/m/Песни", utf8));
    // The Cyrillic letters do not fit, and the choice is made for the file as a whole, so the é of
    // the last path is in UTF-8 too.
    EXPECT_EQ(ReadAll(MediaIndexPath(r.app)), "2\r\n\"/m/Песни\"\r\n\"/m/Жизнь.mp3\"\r\n\"/m/Chanson é.mp3\"\r\n");
    back = ReadMediaIndex(MediaIndexPath(r.app));
    ASSERT_EQ(back.state, SavedMediaIndex::State::Whole);
    EXPECT_EQ(back.index.folder, "/m/Песни");
    EXPECT_EQ(back.index.paths, utf8);
    EXPECT_TRUE(r.boxes->shown.empty());
}

TEST(MediaIndexFile, AFailedWriteShowsOneBoxAndKeepsTheOldIndex) {
    ExplorerFilesRig r;
    WriteAll(MediaIndexPath(r.app), "1\r\n\"/old\"\r\n\"/old/a.mid\"\r\n");
    // Takes write access from the folder, so no new file can be made in it. Read and enter rights
    // for others are added because the save runs as another user, who must still reach the folder.
    fs::permissions(r.Folder(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    // Starts as true, so the check below passes just when the save really ran and reported
    // failure.
    bool wrote = true;
    bool asNobody = false;
    {
        // Root is not held back by permission bits, so the save has to run under an unprivileged
        // user. The inner block ends that before the permissions are restored.
        FileAccessAsNobody nobody;
        asNobody = FileAccessAsNobody::Active();
        if (asNobody) wrote = SaveMediaIndex(r.app, "/new", {"/new/b.mid"});
    }
    // Comes before the skip and the checks, so the temporary folder can be removed however the
    // test ends.
    fs::permissions(r.Folder(), fs::perms::owner_all);
    if (!asNobody) GTEST_SKIP() << "cannot act as another user here";
    EXPECT_FALSE(wrote);
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].title, "Error!");
    EXPECT_EQ(r.boxes->shown[0].text,
              "File access error. Cannot save index\r\nCannot save : " + MediaIndexPath(r.app).string());
    EXPECT_EQ(r.boxes->shown[0].icon, MsgIcon::Critical);
    // Byte for byte the old index: a failed save must not have truncated or replaced it.
    EXPECT_EQ(ReadAll(MediaIndexPath(r.app)), "1\r\n\"/old\"\r\n\"/old/a.mid\"\r\n");
}

// --- zvfav.pathlist ---------------------------------------------------------------

TEST(FavoriteFolders, NoFileGivesTheRootItemAlone) {
    ExplorerFilesRig r;
    LoadFavoriteFolders(r.app);
    // Index 0 is the root item, present without a file, and loading does not create one.
    EXPECT_EQ(r.Items(), (Items{{0, "/"}}));
    EXPECT_FALSE(fs::exists(r.Favorites()));
}

TEST(FavoriteFolders, AddsAndDeletesWriteTheWholeList) {
    ExplorerFilesRig r;
    LoadFavoriteFolders(r.app);
    EXPECT_EQ(AddFavoriteFolder(r.app, "a"), 1);
    EXPECT_EQ(AddFavoriteFolder(r.app, "b"), 2);
    EXPECT_EQ(AddFavoriteFolder(r.app, "c"), 3);
    // The file has 21 lines, one per menu index. The first is the root's and stays empty, then
    // come three folders and seventeen empty slots: 3 + 17 + 1 = 21 line ends.
    EXPECT_EQ(ReadAll(r.Favorites()), "\r\na\r\nb\r\nc" + CrLfs(17) + "\r\n");
    EXPECT_EQ(r.Items(), (Items{{0, "/"}, {1, "a"}, {2, "b"}, {3, "c"}}));

    DeleteFavoriteFolder(r.app, 2);
    // Deleting closes the gap: "c" moves from slot 3 to slot 2, and one more empty line keeps the
    // total at 21.
    EXPECT_EQ(ReadAll(r.Favorites()), "\r\na\r\nc" + CrLfs(18) + "\r\n");
    EXPECT_EQ(r.Items(), (Items{{0, "/"}, {1, "a"}, {2, "c"}}));

    // The root item, or a dismissed menu, deletes nothing and writes nothing.
    fs::remove(r.Favorites());
    // With the file removed beforehand, a write of any kind would show up as the file being back.
    DeleteFavoriteFolder(r.app, 0);
    EXPECT_FALSE(fs::exists(r.Favorites()));
    EXPECT_EQ(r.Items(), (Items{{0, "/"}, {1, "a"}, {2, "c"}}));

    // The same folder twice gives two items; nothing checks it on disk.
    EXPECT_EQ(AddFavoriteFolder(r.app, "a"), 3);
    EXPECT_EQ(r.Items(), (Items{{0, "/"}, {1, "a"}, {2, "c"}, {3, "a"}}));
    EXPECT_TRUE(r.boxes->shown.empty());
}

// Twenty slots take twenty folders. The next add returns 0, which cannot be mistaken for a slot
// because index 0 belongs to the root.
TEST(FavoriteFolders, TheTwentyFirstAddShowsTheLimitAndRewritesTheFileUnchanged) {
    ExplorerFilesRig r;
    LoadFavoriteFolders(r.app);
    for (int i = 1; i <= 20; ++i) ASSERT_EQ(AddFavoriteFolder(r.app, "/f" + std::to_string(i)), i);
    const std::string full = ReadAll(r.Favorites());
    // Removed so that the comparison below proves the refused add wrote the file again, with the
    // same twenty folders.
    fs::remove(r.Favorites());

    EXPECT_EQ(AddFavoriteFolder(r.app, "/one more"), 0);

    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].text, "Max 'Favorites paths' reached, delete at least one to add new");
    EXPECT_EQ(r.boxes->shown[0].title, "Info");
    EXPECT_EQ(r.boxes->shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(ReadAll(r.Favorites()), full);
    EXPECT_EQ(r.Items().size(), 21u);
}

// A line's number is its slot. With the empty first line for the root, "/one" is in slot 1, the
// empty line leaves slot 2 free and "/three" is in slot 3; loading does not close the gap, as
// deleting does.
TEST(FavoriteFolders, HandWrittenFilesKeepTheirGaps) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string longFile = "\r\n";
    // Twenty-five folders after the root's line, five more than there are slots.
    for (int i = 1; i <= 25; ++i) longFile += "/l" + std::to_string(i) + "\r\n";
    const Case cases[] = {
        {"CR LF", "\r\n/one\r\n\r\n/three\r\n"},
        {"LF alone", "\n/one\n\n/three\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExplorerFilesRig r;
        WriteAll(r.Favorites(), c.bytes);
        LoadFavoriteFolders(r.app);
        EXPECT_EQ(r.Items(), (Items{{0, "/"}, {1, "/one"}, {3, "/three"}}));
        EXPECT_EQ(AddFavoriteFolder(r.app, "/two"), 2);  // the gap is the first free slot
        EXPECT_EQ(r.Items(), (Items{{0, "/"}, {1, "/one"}, {2, "/two"}, {3, "/three"}}));
    }
    ExplorerFilesRig r;
    WriteAll(r.Favorites(), longFile);
    LoadFavoriteFolders(r.app);
    // The root and slots 1 to 20.
    EXPECT_EQ(r.Items().size(), 21u);
    EXPECT_EQ(r.app.lists.FavoriteFolders[20], "/l20");  // lines past the 21st are ignored
}

// Saves one folder, checks the raw bytes, then loads them into a second program state. The two
// cases fall on either side of the choice between Windows-1252 and UTF-8.
TEST(FavoriteFolders, RoundTripInEitherEncoding) {
    struct Case {
        std::string folder;
        std::string bytesOnDisk;
    };
    const Case cases[] = {
        {"/música/é", "/m\xFAsica/\xE9"},  // fits Windows-1252: written in it
        {"/песни/Ж", "/песни/Ж"},           // does not: the whole file in UTF-8
    };
    for (const Case& c : cases) {
        ExplorerFilesRig r;
        LoadFavoriteFolders(r.app);
        AddFavoriteFolder(r.app, c.folder);
        // Again 21 lines: the root's, the folder's and nineteen empty ones.
        EXPECT_EQ(ReadAll(r.Favorites()), "\r\n" + c.bytesOnDisk + CrLfs(19) + "\r\n");
        // A new state shares no memory with the first, so the folder it finds must come from the
        // file.
        App fresh;
        fresh.core.paths.ProgramFolder = r.Folder();
        LoadFavoriteFolders(fresh);
        EXPECT_EQ(fresh.lists.FavoriteFolders[1], c.folder);
    }
}

// A single & in a menu caption marks the next letter as its shortcut key, so the caption doubles
// it. The stored folder keeps one, since it is used as a path.
TEST(FavoriteFolders, AnAmpersandInAFolderStaysACharacterOfTheCaption) {
    ExplorerFilesRig r;
    LoadFavoriteFolders(r.app);
    AddFavoriteFolder(r.app, "/Rock & Roll");
    EXPECT_EQ(r.Items(), (Items{{0, "/"}, {1, "/Rock && Roll"}}));
    EXPECT_EQ(r.app.lists.FavoriteFolders[1], "/Rock & Roll");
}

}  // namespace
}  // namespace zv::test::explorerfiles
