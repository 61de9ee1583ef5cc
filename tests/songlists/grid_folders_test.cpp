// Folder song lists: the listing (one level, case-folded order, CD+G
// pairing, names), the shapes, the demo songs' pictures, and the failures
// that ask once and never loop.

#include "songlists/song_grid.h"
#include "songlists/song_grid_folders.h"
#include "songlists/songlists_state.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_song_list_window.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <memory>

namespace zv::test::gridfolders {
namespace {

namespace fs = std::filesystem;

// Folders made on disk are listed directly through ListFolderEntries, or opened as song lists
// through OpenSongList and OpenBrws. For the second kind FolderRig builds an App whose window,
// message box and dialogs are test doubles, so the tests read back what was shown and asked. A
// test sets the folder option, or queues a dialog answer, before it opens the list, because both
// are used during that call. The temporary directory also serves as the program folder, so the
// options file is written there.
void Touch(const fs::path& p, const std::string& text = "x") { std::ofstream(p) << text; }

std::vector<std::string> Titles(const std::vector<SongEntry>& v) {
    std::vector<std::string> t;
    for (const SongEntry& e : v) t.push_back(e.Title + "|" + e.Type);
    return t;
}

// The fourth case shows the case-folded order: a, b, C, Hit. Plain byte order would put the
// capitals C and Hit first. It also shows that "notes.doc" is left out while "C.txt" is listed.
TEST(FolderListing, CdgFilesTakeTheirMp3SiblingsPlaceAndNothingElse) {
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> entries;
        // For a CD+G entry this is the .mp3 path, even where that file was never created, as with
        // "A.mp3".
        std::string firstFile;  // the first entry's path, in the folder
    };
    for (const Case& k : {Case{{"Song.cdg", "SONG.MP3"}, {"Song|cdg"}, "SONG.MP3"},
                          Case{{"A.cdg", "B.mid"}, {"A|cdg", "B|mid"}, "A.mp3"},
                          Case{{"Song.cdg", "Song.kar", "Song.mp3"}, {"Song|cdg", "Song|kar"}, "Song.mp3"},
                          Case{{"b.MID", "a.kar", "C.txt", "notes.doc", "Hit.Mid"},
                               {"a|kar", "b|MID", "C|txt", "Hit|Mid"}, "a.kar"},
                          Case{{".mid"}, {"|mid"}, ".mid"}}) {
        QTemporaryDir dir;
        const fs::path d = dir.path().toStdString();
        for (const std::string& f : k.files) Touch(d / f);
        std::vector<SongEntry> out;
        ASSERT_TRUE(ListFolderEntries(d.string(), out));
        EXPECT_EQ(Titles(out), k.entries) << k.files.front();
        // The comparison above does not stop the test when it fails, so this check has to guard
        // the index below.
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0].File, (d / k.firstFile).string());
    }
}

// A link is listed under its own name, not its target's, hence "link" beside "real". A folder is
// left out even when its name ends in .mid, whether it is reached directly or through a link.
TEST(FolderListing, LinksToFilesCountAndFoldersAndOddNamesDoNot) {
    QTemporaryDir dir;
    const fs::path d = dir.path().toStdString();
    Touch(d / "real.mid");
    fs::create_directory(d / "folder.mid");
    fs::create_symlink(d / "real.mid", d / "link.mid");
    fs::create_directory_symlink(d / "folder.mid", d / "dirlink.mid");
    // The name holds a control character, which keeps it out of the list.
    Touch(d / "bad\x01name.mid");
    // The byte E9 opens a three-byte UTF-8 sequence but a dot follows it, so the name is not valid
    // UTF-8 and is left out.
    Touch(d / std::string("latin\xE9.mid"));
    std::vector<SongEntry> out;
    ASSERT_TRUE(ListFolderEntries(d.string(), out));
    EXPECT_EQ(Titles(out), (std::vector<std::string>{"link|mid", "real|mid"}));
    // A missing folder is reported by the return value.
    EXPECT_FALSE(ListFolderEntries((d / "missing").string(), out));
}

// The doubles are shared between the rig and the App, so a test can inspect them after a call. The
// directory is declared first and therefore destroyed last, after the App that uses it.
struct FolderRig {
    QTemporaryDir dir;
    App app;
    std::shared_ptr<RecordingSongListWindow> win = std::make_shared<RecordingSongListWindow>();
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    FolderRig() {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        // The table must have its full size before single texts are written by index. The two set
        // below are the ones the tests compare.
        app.core.lang.UiText.assign(1100, "");
        app.core.lang.UiText[kUiInvalidDirectory] = "Invalid directory. Choose valid directory.";
        app.core.lang.UiText[139] = "Empty list.Add file from folder?";
        app.lists.window = win;
        app.core.services.messages = boxes;
        app.core.services.dialogs = dialogs;
        app.core.opt.GridLayout = 1;
        RecreateSongGrid(app.lists, 24002, 10);
    }
    // Names run from s100.mp3 upwards, so up to 900 files have numbers of equal width and sort in
    // the order they were made. With 0 files the folder exists but is empty.
    fs::path Folder(const std::string& name, int files) {
        const fs::path d = fs::path(dir.path().toStdString()) / name;
        fs::create_directories(d);
        for (int i = 0; i < files; ++i) Touch(d / ("s" + std::to_string(100 + i) + ".mp3"));
        return d;
    }
};

// The rig's grid has 10 rows, so 25 files need 3 columns and 20 fill exactly 2.
TEST(FolderLists, ShapesCountTheEntries) {
    for (auto [files, cols] : {std::pair{25, 3}, {20, 2}}) {
        FolderRig r;
        r.app.core.opt.FolderListPath1 = r.Folder("f", files).string();
        OpenSongList(r.app, kFolderList1);
        EXPECT_EQ(r.app.lists.GridCols, cols) << files;
        EXPECT_EQ(r.app.lists.GridListNo, kFolderList1);
        EXPECT_TRUE(r.win->frameVisible);
    }
    FolderRig r;
    r.app.core.opt.GridLayout = 0;
    // The constructor built the grid under layout 1, so it is built again after the switch to 0.
    // In that layout 3 files give 4 rows, one more than the entries.
    RecreateSongGrid(r.app.lists, 1, 120000);
    r.app.core.opt.FolderListPath2 = r.Folder("g", 3).string();
    OpenSongList(r.app, kFolderList2);
    EXPECT_EQ(r.app.lists.GridRows, 4);
}

TEST(FolderLists, AnEmptyFolderAsksAndNoLeavesTheFrameHidden) {
    FolderRig r;
    r.app.core.opt.FolderListPath1 = r.Folder("empty", 0).string();
    OpenSongList(r.app, kFolderList1);
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].text, "Empty list.Add file from folder?");
    EXPECT_FALSE(r.win->frameVisible);
    // Declining the question must not open a dialog.
    EXPECT_TRUE(r.dialogs->asked.empty());
}

// No folder answer is queued, which stands for a cancelled dialog. The bad path stays in the
// option, so a folder on a drive that comes back later is still configured.
TEST(FolderLists, AMissingFolderAsksOnceAndCancelKeepsTheOption) {
    FolderRig r;
    const std::string missing = (fs::path(r.dir.path().toStdString()) / "unplugged").string();
    r.app.core.opt.FolderListPath1 = missing;
    OpenSongList(r.app, kFolderList1);
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    // The quoted path and the language text are joined without a space.
    EXPECT_EQ(r.boxes->shown[0].text, "'" + missing + "'Invalid directory. Choose valid directory.");
    EXPECT_EQ(r.boxes->shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(r.dialogs->asked, std::vector<std::string>{"folder"});
    EXPECT_EQ(r.app.core.opt.FolderListPath1, missing);
    EXPECT_EQ(r.app.lists.CurrentSongList, 0);
    EXPECT_FALSE(r.win->frameVisible);
    // The demo folder missing: one box, one question, no loop.
    FolderRig d;
    // The temporary program folder holds no demo songs, so this open fails too. Counts of exactly
    // one show that the failed open is not retried.
    OpenSongList(d.app, kDemoSongs);
    EXPECT_EQ(d.boxes->shown.size(), 1u);
    EXPECT_EQ(d.dialogs->asked.size(), 1u);
}

// One chosen folder has to reach four places: the option, the options file, the current list
// number and the grid with its 2 songs.
TEST(FolderLists, OpenBrwsFillsAndKeepsTheChosenFolder) {
    FolderRig r;
    const fs::path chosen = r.Folder("chosen", 2);
    r.dialogs->folderAnswers.push_back(chosen.string());
    OpenBrws(r.app, kFolderList1);
    EXPECT_EQ(r.app.core.opt.FolderListPath1, chosen.string());
    EXPECT_TRUE(fs::exists(fs::path(r.dir.path().toStdString()) / "zvopt.ini"));
    EXPECT_EQ(r.app.lists.CurrentSongList, kFolderList1);
    EXPECT_EQ(CountGridSongs(r.app.lists), 2);
    EXPECT_TRUE(r.win->frameVisible);
}

// The entry and the settings are the same in both calls, so the filler alone decides the picture.
TEST(FolderLists, OnlyTheDemoSongsShowTheKaraokePicture) {
    Settings o;
    const SongEntry mid{"a", "/a.mid", "mid"};
    EXPECT_EQ(GridCellIcon(o, GridFiller::FolderIcons, mid), CellIcon::Karaoke);
    EXPECT_EQ(GridCellIcon(o, GridFiller::Folder, mid), CellIcon::None);
}

}  // namespace
}  // namespace zv::test::gridfolders
