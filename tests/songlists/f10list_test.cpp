// The ".f10list" records: exact bytes written, anchored reading, encodings,
// limits and all-or-nothing reads.

#include "songlists/f10list.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "songlists/f10list_dialogs.h"
#include "songlists/songlists_state.h"
#include "tests/support/fake_services.h"
#include "shell/shell_hooks.h"
#include "shell/shell_state.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace zv::test::f10list {
namespace {

namespace fs = std::filesystem;

// Binary mode leaves the line ends as they stand on disk. A file that can't be opened reads as an
// empty string, not as an error.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held; binary mode keeps each "\r\n" as the two bytes given.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// The type always fills three characters: "" becomes three blanks and "MIDI" is cut to "MID".
// Quotes are taken out of Info and the title, since a quote there would end the item early when
// the line is read back.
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
    // The format has no header, so a list without records is a file of no bytes.
    EXPECT_EQ(EncodeF10List({}), "");
}

TEST(F10ListCodec, ReadingIsAnchoredAtBothEndsSoQuotedPathsRoundTrip) {
    // A quote, a comma and the text "," inside a Linux file name.
    const F10Record odd{7, "Info", false, "Title", "/m/say \"hi\", \",\" x.mp3", "mp3"};
    // The parser takes a line without its end, so the closing "\r\n" is cut off. The path keeps
    // its quotes and commas: the items before it are read from the front and the type from the
    // back, and all that is left between them is the path.
    const auto back = ParseF10Record(EncodeF10Record(odd).substr(0, EncodeF10Record(odd).size() - 2));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, odd);

    // The file and type columns count only for valid lines. Reading brings the type to three
    // characters just as writing does, so "K" comes back as "K" and two blanks. The Boolean may be
    // in either case, and an empty path is still a valid record.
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
        // This has to be an ASSERT: the lines below look inside the record and may do so only when
        // there is one.
        ASSERT_EQ(r.has_value(), c.valid) << c.line;
        if (!r) continue;
        EXPECT_EQ(r->File, c.file) << c.line;
        EXPECT_EQ(r->Type, c.type) << c.line;
    }
}

TEST(F10ListCodec, ListLimitsAreAllOrNothing) {
    const std::string rec = "0,\"\",#FALSE#,\"T\",\"/m/t.mp3\",\"mp3\"\r\n";
    std::string full;
    // Fills the list to exactly the limit, the largest size that must still be read.
    for (size_t i = 0; i < kQuickListFileLimit; ++i) full += rec;
    ASSERT_TRUE(DecodeF10List(full, kQuickListFileLimit));
    // The number is written out so that a changed constant fails here instead of moving the test
    // along with it.
    EXPECT_EQ(DecodeF10List(full, kQuickListFileLimit)->size(), 2031u);
    // One record too many refuses the whole list; it is not cut down to the first 2,031.
    EXPECT_FALSE(DecodeF10List(full + rec, kQuickListFileLimit));
    // The backtrack list reads at most 2,001.
    EXPECT_FALSE(DecodeF10List(full, kBacktrackFileLimit));
    // A last record cut short spoils the whole file, not just itself.
    EXPECT_FALSE(DecodeF10List(rec + rec + "0,\"\",#FALSE#,\"T\",\"/m/t.mp3\"\r\n", kQuickListFileLimit));
    // Empty and blank-line files are empty lists.
    ASSERT_TRUE(DecodeF10List("", kQuickListFileLimit));
    EXPECT_TRUE(DecodeF10List("", kQuickListFileLimit)->empty());
    // The blank line after the record is passed over; it is neither a second record nor a damaged
    // one that would spoil the file.
    EXPECT_EQ(DecodeF10List(rec + "\r\n", kQuickListFileLimit)->size(), 1u);
}

TEST(F10ListFiles, EncodingFollowsTheCharactersAndReadsBackExactly) {
    QTemporaryDir dir{QDir::tempPath() + "/zv-f10-XXXXXX"};
    const fs::path folder(dir.path().toStdString());
    // The byte E9 straight after "Caf" is é in Windows-1252; UTF-8 would need the two bytes C3 A9.
    // D0 96 is the UTF-8 form of Ж, a letter Windows-1252 does not have.
    struct Case {
        const char* title;
        std::string expectBytes;  // how the title stands on disk
    } cases[] = {
        {"Café", "Caf\xE9"},           // fits Windows-1252
        {"Жизнь", "\xD0\x96"},         // does not: the whole file is UTF-8
    };
    for (const Case& c : cases) {
        const fs::path p = folder / "list.f10list";
        // Info and the path hold an é in both cases. Beside the Cyrillic title it must be written
        // as UTF-8 too, because one file has one encoding.
        const std::vector<F10Record> list = {{1, "é", false, c.title, "/m/é.mp3", "mp3"},
                                             {2, "", true, "Plain", "/m/p.kar", "kar"}};
        ASSERT_TRUE(WriteF10Records(p, list));
        EXPECT_NE(ReadBytes(p).find(c.expectBytes), std::string::npos) << c.title;
        // The reader is not told which encoding was used and has to find it from the bytes. The
        // second case also writes over the first one's file, so nothing of the old content may
        // remain.
        const auto back = ReadF10Records(p, kQuickListFileLimit);
        ASSERT_TRUE(back) << c.title;
        EXPECT_EQ(*back, list) << c.title;
    }
    // A missing file is a failure, unlike an empty one, which is a valid list of no records.
    EXPECT_FALSE(ReadF10Records(folder / "missing.f10list", kQuickListFileLimit));
}

TEST(F10ListFiles, AFailedWriteKeepsTheOldFile) {
    QTemporaryDir dir{QDir::tempPath() + "/zv-f10ro-XXXXXX"};
    const fs::path root(dir.path().toStdString());
    const fs::path folder = root / "ro";
    fs::create_directory(folder);
    const fs::path p = folder / "show.f10list";
    WriteBytes(p, "old");
    // A temporary folder is open to its owner alone. Others need to read and enter it here, or the
    // write would fail on the way in and not at the read-only folder.
    fs::permissions(root, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // Without write permission on the folder, no file can be created, renamed or removed inside
    // it, whatever the file's own permissions say.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    std::string why;
    // Starts as true, so the check below passes only if the write ran and returned false.
    bool wrote = true;
    {
        // Permission bits do not hold back root, so the write runs with lesser rights. The braces
        // end that before the permissions are restored.
        FileAccessAsNobody nobody;
        wrote = WriteF10Records(p, {{1, "", false, "T", "/m/t.mp3", "mp3"}}, &why);
    }
    // Restored before the checks, so that the temporary folder can be removed whatever their
    // outcome.
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(why.empty());
    // The old bytes are still whole, so the target was not emptied before the failure was known.
    EXPECT_EQ(ReadBytes(p), "old");
}

// The quick list's files in the running program's state.
struct ListFileRig {
    QTemporaryDir dir{QDir::tempPath() + "/zv-f10app-XXXXXX"};
    App app;
    // Shared with the program's services, so the tests can queue answers and read what was shown
    // after the code has run.
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::vector<int> opened;  // the lists shown
    ListFileRig() {
        LoadLanguageStrings(app, "EN");
        // The save dialog starts in a folder below this one, so the proposed path lies in the
        // temporary folder.
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.services.messages = boxes;
        app.core.services.dialogs = dialogs;
        // Stands in for the real display and only notes the list number; CurrentSongList is left
        // as the calling code set it.
        app.shell.hooks.OpenSongList = [this](int list) { opened.push_back(list); };
        // Two songs, titled "a" and "b" with the types "mid" and "kar", both taken from the name
        // by position. A count of 2 in the tests therefore means the list was not touched.
        for (const char* name : {"a.mid", "b.kar"}) {
            SongEntry e;
            e.Title = std::string(name).substr(0, 1);
            e.File = std::string("/m/") + name;
            e.Type = std::string(name).substr(2);
            app.lists.QuickList.push_back(e);
        }
    }
    // An empty name gives the temporary folder itself.
    fs::path At(const std::string& name) const { return fs::path(dir.path().toStdString()) / name; }
};

TEST(F10ListApp, AnInvalidFileKeepsTheQuickListWhole) {
    const std::string rec = "0,\"\",#FALSE#,\"T\",\"/m/t.mp3\",\"mp3\"\r\n";
    std::string tooMany;
    // One record more than the 2,031 a quick list file may hold.
    for (int i = 0; i < 2032; ++i) tooMany += rec;
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        // The size of the quick list afterwards: 2 is the rig's own list kept. The case "one" ends
        // at 1 and not 3, because a load replaces the list and does not add to it.
        int count;
    } cases[] = {
        {"empty", "", true, 0},
        {"one", rec, true, 1},
        {"no type", rec + "0,\"\",#FALSE#,\"T\",\"/m/t.mp3\"\r\n", false, 2},
        {"2,032 records", tooMany, false, 2},
        {"missing", "", false, 2},
    };
    for (const Case& c : cases) {
        ListFileRig r;
        // A pick is set before each read: it must be gone after a good file, whose rows are new,
        // and still stand after a bad one.
        r.app.lists.Pick = {1, "b", kQuickList};
        if (std::string(c.name) != "missing") WriteBytes(r.At("l.f10list"), c.bytes);
        EXPECT_EQ(ReadF10ListFile(r.app, r.At("l.f10list").string()), c.ok) << c.name;
        EXPECT_EQ(static_cast<int>(r.app.lists.QuickList.size()), c.count) << c.name;
        EXPECT_EQ(r.app.lists.Pick.picked(), !c.ok) << c.name;  // a load drops a pick
        if (c.ok) {
            EXPECT_TRUE(r.boxes->shown.empty()) << c.name;
            continue;
        }
        // Exactly one box for each failure, checked before its text is read from the first entry.
        ASSERT_EQ(r.boxes->shown.size(), 1u) << c.name;
        EXPECT_EQ(r.boxes->shown[0].text, "*  - Invalid file");
        EXPECT_EQ(r.boxes->shown[0].title, Ui(r.app.core.lang, 123));
        EXPECT_EQ(r.boxes->shown[0].icon, MsgIcon::Critical);
    }
}

TEST(F10ListApp, TheOpenDialogShowsListTenAfreshAndCancelDoesNothing) {
    ListFileRig r;
    r.app.lists.CurrentSongList = 5;
    // No answer is queued, so the scripted dialog acts as cancelled; neither the current list nor
    // the display may change.
    OpenF10ListDialog(r.app);  // cancelled
    EXPECT_EQ(r.app.lists.CurrentSongList, 5);
    EXPECT_TRUE(r.opened.empty());
    WriteBytes(r.At("bad.f10list"), "garbage\r\n");
    r.dialogs->openAnswers.push_back(r.At("bad.f10list").string());
    // List 10 is already the current one, the case in which a plain request to show it could be
    // taken for no change.
    r.app.lists.CurrentSongList = kQuickList;
    OpenF10ListDialog(r.app);
    // List 10 is filled afresh, also after an invalid file.
    EXPECT_EQ(r.app.lists.CurrentSongList, 0);
    EXPECT_EQ(r.opened, std::vector<int>{kQuickList});
    // The rig's two songs survive the damaged file, although the list is shown again.
    EXPECT_EQ(r.app.lists.QuickList.size(), 2u);
    // The cancelled dialog is recorded as well, so the first request belongs to it.
    ASSERT_EQ(r.dialogs->fileRequests.size(), 2u);
    EXPECT_EQ(r.dialogs->fileRequests[0].filters.at(0).caption, "Zavora F10 List  (*.f10list)");
    EXPECT_EQ(r.dialogs->fileRequests[0].filters.at(0).patterns, "*.f10list");
}

TEST(F10ListApp, SavingAsksBeforeReplacingAndAddsTheExtension) {
    ListFileRig r;
    // A typed "show" saves show.f10list.
    r.dialogs->saveAnswers.push_back(r.At("show").string());
    SaveF10ListDialog(r.app);
    const std::string written = ReadBytes(r.At("show.f10list"));
    // The rig's songs carry no ID and no karaoke mark, so both records start with 0 and hold
    // #FALSE#, even the one of type kar.
    EXPECT_EQ(written, "0,\"\",#FALSE#,\"a\",\"/m/a.mid\",\"mid\"\r\n0,\"\",#FALSE#,\"b\",\"/m/b.kar\",\"kar\"\r\n");
    EXPECT_EQ(r.dialogs->fileRequests[0].folder, (fs::path(r.dir.path().toStdString()) / "USER").string());
    EXPECT_EQ(r.dialogs->fileRequests[0].fileName, "My_F10");
    // The dialog's own prompt is off because the program asks by itself once the extension is
    // added. The dialog would look for "show" and miss an existing show.f10list.
    EXPECT_FALSE(r.dialogs->fileRequests[0].overwritePrompt);
    EXPECT_TRUE(r.boxes->shown.empty());

    // An existing file: No keeps it, Yes replaces it.
    r.app.lists.QuickList.push_back(r.app.lists.QuickList[0]);
    // The list has a third song by now, so a real save must change the bytes. No comes first,
    // while the file still holds what the first save wrote.
    for (MsgAnswer a : {MsgAnswer::No, MsgAnswer::Yes}) {
        r.dialogs->saveAnswers.push_back(r.At("show.f10list").string());
        r.boxes->answers.push_back(a);
        SaveF10ListDialog(r.app);
        EXPECT_EQ(r.boxes->shown.back().text, Ui(r.app.core.lang, 245));
        EXPECT_EQ(r.boxes->shown.back().title, Ui(r.app.core.lang, 126));
        EXPECT_EQ(r.boxes->shown.back().buttons, MsgButtons::YesNo);
        // One comparison for both answers: the bytes are unchanged exactly when the answer was No.
        EXPECT_EQ(ReadBytes(r.At("show.f10list")) == written, a == MsgAnswer::No);
    }
}

TEST(F10ListApp, AFailedSaveShowsOneBoxAndKeepsTheOldFile) {
    ListFileRig r;
    const fs::path folder = r.At("ro");
    fs::create_directory(folder);
    WriteBytes(folder / "show.f10list", "old");
    // Opens the temporary folder itself to others, so that the failure comes from the read-only
    // folder inside it.
    fs::permissions(r.At(""), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    bool wrote = true;
    {
        FileAccessAsNobody nobody;
        // The same failure as in the codec's test, but through the program's own save, which has
        // to report it in a box as well as return false.
        wrote = WriteF10ListFile(r.app, (folder / "show.f10list").string());
    }
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_FALSE(wrote);
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    // The box names the full path of the file that could not be saved, on a line of its own.
    EXPECT_EQ(r.boxes->shown[0].text, "File access error.\r\nCannot save : " + (folder / "show.f10list").string());
    EXPECT_EQ(ReadBytes(folder / "show.f10list"), "old");
}

}  // namespace
}  // namespace zv::test::f10list
