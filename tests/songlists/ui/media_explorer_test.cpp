// The media explorer panel: type boxes, listings and the saved list, places
// and folders, the default-folder buttons, favourites, the grid's search,
// keys, wheel and fonts, and the actions on the selected file.

#include "songlists/ui/media_explorer_ctl.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "playback/playback_state.h"
#include "shell/command_registry.h"
#include "shell/db_menus.h"
#include "shell/shell_state.h"
#include "songlists/explorer_files.h"
#include "songlists/songlists_state.h"
#include "tests/support/event_loop_wait.h"
#include "tests/support/fake_services.h"
#include "tests/support/fake_time.h"
#include "tests/support/folder_tree.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zv::test::media_explorer {
namespace {

namespace fs = std::filesystem;

// Drives the explorer panel through its own widgets on real files in a temporary folder, with the
// clock, timers, message boxes, pop-up menus and file opener replaced by fakes. A folder change, a
// type box or the scan button starts a listing whose walk reports back through queued calls, so a
// test must run events until the listing has ended before it reads rows, labels or the index file.
// Rig holds that cycle: Show, then ListFolder, then the checks. Answers to message boxes and menu
// choices must be set before the click that needs them.
std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of its statement, so the one-byte file is
// complete when the call returns and a walk can start at once.
void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

// The order of the members matters. The folder paths are built from dir, and timers is built from
// clock, so each source stands before what uses it. The panel works on app and is declared after
// it, so it is destroyed first.
struct Rig {
    QTemporaryDir dir;
    fs::path base{dir.path().toStdString()};
    fs::path program = base / "program";
    App app;
    FakeMonotonicClock clock;
    std::shared_ptr<ManualTimerService> timers = std::make_shared<ManualTimerService>(clock);
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    std::unique_ptr<MediaExplorerCtl> panel;
    std::vector<ExplorerPlace> places;
    int arranged = 0, minimised = 0;
    std::vector<std::pair<int, int>> keys;
    std::vector<std::string> opened;
    // What the fake opener reports back. With 0 the panel treats the folder as opened; the tests
    // use 2 for a failed open, and the panel shows that number in its error box.
    int openResult = 0;
    // The item the performer clicks in the next pop-up menu ("" dismisses it).
    std::string menuChoice;
    std::vector<std::string> menus;

    // ProgramFolder is set before the favourites are loaded, because their file lies in that
    // folder. The pattern and the host's callbacks are set before Initialise, which finds the type
    // boxes' state in the one and may call the other.
    explicit Rig(const std::string& pattern = "*.mid;*.kar;*.mp3;*.wav;") {
        fs::create_directories(program);
        LoadLanguageStrings(app, "EN");
        app.core.paths.ProgramFolder = program;
        app.core.services.timers = timers;
        app.core.services.messages = boxes;
        app.core.opt.MediaExplorerPattern = pattern;
        RegisterDbMenuCommands(app);  // popFavorite's click
        LoadFavoriteFolders(app);     // as the main window's load does
        places = {{"/", "/"}, {"Songs", base.string()}};
        panel = std::make_unique<MediaExplorerCtl>(app);
        MediaExplorerHost& h = panel->host;
        h.arrangeMainWindow = [this] { ++arranged; };
        h.minimiseMainWindow = [this] { ++minimised; };
        h.shortcutKey = [this](int k, int s) { keys.emplace_back(k, s); };
        h.places = [this] { return places; };
        // Nothing is launched. The target is recorded as the one string the panel passed, so a
        // test can tell whether a path with blanks stayed whole.
        h.opener = [this](const std::string& target) {
            opened.push_back(target);
            return openResult;
        };
        // Plays the part of the performer: the chosen item's command runs first, as a click would
        // run it, and then its name is returned to the panel. An empty choice runs nothing and
        // returns "", which is a dismissed menu. The position is ignored.
        h.popUpMenu = [this](const std::string& menu, int, int) {
            menus.push_back(menu);
            if (!menuChoice.empty()) app.shell.commands.RunItem(menuChoice);
            return menuChoice;
        };
        panel->resize(1000, 400);
        panel->Initialise();
    }
    // The panel shown by the view command.
    void Show() {
        // Showing the widget may already have run the panel's Shown step by the time the events
        // are processed. The view flag tells whether it did, so Shown is called by hand only when
        // needed and the counts of arranged stay exact.
        panel->show();
        QCoreApplication::processEvents();
        if (!app.shell.view.MediaExplorerVisible) panel->Shown();
        WaitForListing();
    }
    // Delivers the walk's queued calls until the listing has ended.
    bool WaitForListing() {
        // The condition is that no walk is running, so a listing that needed no walk, as with no
        // type ticked, counts as ended at once. The result has to be checked where a test depends
        // on the rows being complete.
        return RunEventsUntil([this] { return !panel->listing().Running(); });
    }
    // rows() holds files only. The blank row that an empty list shows is counted by the model's
    // rowCount() but is not found here, so an empty result can go with a rowCount() of 1.
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        for (const ExplorerRow& r : panel->model().rows()) out.push_back(r.path);
        return out;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const ExplorerRow& r : panel->model().rows()) out.push_back(r.name);
        return out;
    }
    std::string Total() const { return panel->LabelTotal->text().toStdString(); }
    // A wait that fails is reported with the folder's name but does not stop the test, since
    // EXPECT is used. The folder change alone starts the listing; no further call is needed.
    void ListFolder(const fs::path& folder) {
        panel->SetFolder(folder.string());
        EXPECT_TRUE(WaitForListing()) << folder;
    }
    void Select(int row) {
        panel->Flex_Media->setCurrentIndex(panel->model().index(row, 0));
    }
    // The key goes straight to the grid widget, so these tests don't depend on which widget has
    // the focus.
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(panel->Flex_Media, static_cast<Qt::Key>(key), mods);
    }
};

// --- type boxes ------------------------------------------------------------------------------------

TEST(ExplorerTypeBoxes, BuildThePatternAndRestoreItWithoutUnticking) {
    {
        // Boxes follow a fixed order in which 0 is mid, 1 kar, 2 mp3 and 3 wav. The pattern
        // "*.kar;*.wav;" therefore ticks 1 and 3 of the thirteen and no other. The inner block
        // ends this panel before the next one is made.
        Rig r("*.kar;*.wav;");
        std::vector<bool> ticked;
        for (QCheckBox* b : r.panel->Check_TipoFile) ticked.push_back(b->isChecked());
        std::vector<bool> want(13, false);
        want[1] = want[3] = true;
        EXPECT_EQ(ticked, want);
    }
    // Starting from an empty pattern, two clicks build "*.mid;*.mp3;", where each type brings its
    // own semicolon. Unticking both leads back to the empty string, with no separator left over.
    Rig r("");
    for (QCheckBox* b : r.panel->Check_TipoFile) EXPECT_FALSE(b->isChecked());
    r.panel->Check_TipoFile[0]->click();
    r.panel->Check_TipoFile[2]->click();
    EXPECT_EQ(r.app.core.opt.MediaExplorerPattern, "*.mid;*.mp3;");
    r.panel->Check_TipoFile[0]->click();
    r.panel->Check_TipoFile[2]->click();
    EXPECT_EQ(r.app.core.opt.MediaExplorerPattern, "");
}

// The folder does hold a matching kind of file, so the empty result comes from the missing types
// alone. With none ticked the panel answers without starting a walk, and still ends in the "Ready"
// state.
TEST(ExplorerTypeBoxes, NoneTickedListsNothingWithoutAWalk) {
    Rig r("");
    Touch(r.base / "songs" / "one.mid");
    r.Show();
    r.ListFolder(r.base / "songs");
    EXPECT_EQ(r.panel->model().rowCount(), 1) << "one blank row";
    EXPECT_TRUE(r.Paths().empty());
    EXPECT_EQ(r.Total(), "Total : 0");
    EXPECT_EQ(r.panel->listing().WalksStarted(), 0u);
    EXPECT_EQ(r.panel->LabelAnalize->text().toStdString(), "Ready");
}

TEST(ExplorerTypeBoxes, AChangeListsTheFolderAgainAndReleasesTheScanButton) {
    Rig r("*.mid;");
    Touch(r.base / "songs" / "one.mid");
    Touch(r.base / "songs" / "two.mp3");
    r.Show();
    r.ListFolder(r.base / "songs");
    EXPECT_EQ(r.Names(), (std::vector<std::string>{"one.mid"}));
    // setChecked emits no clicked signal, unlike the click() with which other tests start a scan.
    // The button just has to be down here, so that its release by the type change can be seen.
    r.panel->Check_ScanSubDir->setChecked(true);
    r.panel->Check_TipoFile[2]->click();  // MP3
    r.WaitForListing();
    EXPECT_EQ(r.Names(), (std::vector<std::string>{"one.mid", "two.mp3"}));
    EXPECT_FALSE(r.panel->Check_ScanSubDir->isChecked());
}

// --- listings --------------------------------------------------------------------------------------

TEST(ExplorerListing, OneLevelOfTheMixedTree) {
    // "*.b;" is in the pattern so that a.b would match by type and is left out only for its length
    // of 3 characters. The other types are written in lower case, while files such as SONG.MP3
    // must match in any case.
    Rig r("*.mid;*.kar;*.mp3;*.wav;*.b;");
    const MixedFolderTree tree = MakeMixedFolderTree(r.base / "tree");
    r.Show();
    r.ListFolder(tree.root);
    const std::vector<std::string> names = r.Names();
    // A multiset keeps repeated names, so a count of 1 also proves that the file was not listed
    // twice.
    const std::multiset<std::string> got(names.begin(), names.end());
    EXPECT_EQ(got.count("a.b"), 0u) << "3 characters";
    EXPECT_EQ(got.count("SONG.MP3"), 1u);
    EXPECT_EQ(got.count("Song.Mid"), 1u);
    EXPECT_EQ(got.count("pipe.mp3"), 0u) << "a FIFO";
    EXPECT_EQ(got.count(".hidden.mid"), 1u) << "dot files are files";
    EXPECT_EQ(got.count("deep.mid"), 0u) << "nothing below a dot folder";
    EXPECT_EQ(got.count("link.wav"), 1u) << "a linked file";
    EXPECT_EQ(got.count("one.wav"), 0u) << "one level only";
    for (const std::string& n : names) EXPECT_EQ(n.find('\xFF'), std::string::npos) << "invalid UTF-8 is skipped";
    // Sorted by name, then path; the total counts the files.
    std::vector<ExplorerRow> sorted = r.panel->model().rows();
    // A copy is sorted with the panel's own rule and must come out unchanged, which checks the
    // order without writing out the names of the tree here.
    SortExplorerRows(sorted);
    EXPECT_EQ(sorted, r.panel->model().rows());
    EXPECT_EQ(r.Total(), "Total : " + std::to_string(names.size()));
    EXPECT_EQ(r.panel->LabelPerc->text().toStdString(), r.Paths().front()) << "the first row is current";
}

TEST(ExplorerListing, ARecursiveScanWritesTheIndexInGridOrderByteForByte) {
    Rig r("*.mid;");
    for (const char* f : {"b/Zeta.mid", "a/alpha.mid", "b/c/beta.mid"}) Touch(r.base / "music" / f);
    r.Show();
    r.ListFolder(r.base / "music");
    // The music folder has no song directly in it, so the one-level listing before this click
    // found nothing and the rows below come from the scan. They are ordered by file name
    // regardless of case: beta.mid in b/c stands before Zeta.mid in b.
    r.panel->Check_ScanSubDir->click();
    ASSERT_TRUE(r.WaitForListing());
    const fs::path m = r.base / "music";
    EXPECT_EQ(r.Paths(), (std::vector<std::string>{(m / "a/alpha.mid").string(), (m / "b/c/beta.mid").string(),
                                                   (m / "b/Zeta.mid").string()}));
    EXPECT_EQ(r.Total(), "Total : 3");
    // The index starts with the number of files, then the scanned folder in quotes, then one
    // quoted path for each row. Each line, the last included, ends in CR LF, whatever the
    // platform's own line end is.
    std::string want = "3\r\n\"" + m.string() + "\"\r\n";
    for (const std::string& p : r.Paths()) want += "\"" + p + "\"\r\n";
    EXPECT_EQ(Bytes(r.program / "mediaindex.idx"), want);
}

// The hook sees an entry before the entry becomes a row, so raising StopScan at two.mid leaves
// only one.mid. The index is then a complete small one: its count is 1, matching the rows kept
// rather than the songs in the folder.
TEST(ExplorerListing, AStopKeepsTheRowsFoundSoFarAndStillWritesTheIndex) {
    Rig r("*.mid;");
    for (const char* f : {"a/one.mid", "b/two.mid", "c/three.mid"}) Touch(r.base / "music" / f);
    const fs::path m = r.base / "music";
    r.Show();
    r.ListFolder(m);
    // Stop is pressed as the walk reaches b's song.
    r.panel->listing().walkOptions.visitEntry = [&](const fs::path& p) {
        if (p == m / "b" / "two.mid") r.app.lists.explorer.StopScan = true;
    };
    r.panel->Check_ScanSubDir->click();
    ASSERT_TRUE(r.WaitForListing());
    EXPECT_EQ(r.Paths(), (std::vector<std::string>{(m / "a/one.mid").string()}));
    EXPECT_EQ(r.panel->LabelAnalize->text().toStdString(), "Ready");
    EXPECT_EQ(r.Total(), "Total : 1");
    EXPECT_EQ(Bytes(r.program / "mediaindex.idx"),
              "1\r\n\"" + m.string() + "\"\r\n\"" + (m / "a/one.mid").string() + "\"\r\n");
}

TEST(ExplorerListing, AFolderChangeDuringAScanDropsItsRowsAndWritesNoIndex) {
    Rig r("*.mid;");
    const fs::path big = r.base / "big";
    // Ten folders of 30 songs make 300, so a scan held at the 100th song has clearly begun and
    // still has most of its work ahead.
    for (int f = 0; f < 10; ++f)
        for (int i = 0; i < 30; ++i) Touch(big / ("f" + std::to_string(f)) / ("song" + std::to_string(i) + ".mid"));
    Touch(r.base / "other" / "only.mid");
    r.Show();
    r.ListFolder(big);
    // Atomics, because the hook runs in the walk's thread while the test's thread reads and sets
    // them.
    std::atomic<bool> reached{false}, release{false};
    std::atomic<int> seen{0};
    r.panel->listing().walkOptions.visitEntry = [&](const fs::path& p) {
        // Only songs are counted, since the extension is tested before seen goes up. The value 100
        // occurs once, so a single entry waits for release and later ones pass freely.
        if (p.extension() == ".mid" && ++seen == 100) {
            reached = true;
            while (!release) std::this_thread::yield();
        }
    };
    r.panel->Check_ScanSubDir->click();
    ASSERT_TRUE(RunEventsUntil([&] { return reached.load(); }));
    release = true;
    r.panel->listing().walkOptions.visitEntry = nullptr;
    // Rows of the big scan may still be queued when this folder change comes. They must not appear
    // among the new folder's rows, and a scan given up in this way writes no index, unlike one
    // ended by StopScan.
    r.ListFolder(r.base / "other");
    EXPECT_EQ(r.Paths(), (std::vector<std::string>{(r.base / "other" / "only.mid").string()}));
    EXPECT_FALSE(fs::exists(r.program / "mediaindex.idx"));
    EXPECT_FALSE(r.panel->Check_ScanSubDir->isChecked());
}

// --- the saved list --------------------------------------------------------------------------------

TEST(ExplorerIndex, TheFirstShowingRestoresTheLastScanOrListsTheFolder) {
    // The text of index has "%F" where the saved folder's path goes, since that path is known only
    // once the Rig exists. The damaged field marks the case where the index is expected to be set
    // aside under another name.
    struct Case {
        const char* what;
        const char* index;  // nullptr: no file
        bool restored;
        bool damaged = false;
    };
    const Case cases[] = {
        {"three files come back sorted", "3\r\n\"%F\"\r\n\"/z/c.mid\"\r\n\"/z/A.mid\"\r\n\"/z/b.mid\"\r\n", true},
        // A count beyond its lines: a file cut short, set aside unread.
        {"a huge N is set aside", "2000000000\r\n\"%F\"\r\n\"/z/c.mid\"\r\n\"/z/A.mid\"\r\n\"/z/b.mid\"\r\n", false,
         true},
        {"one file is replaced by a listing", "1\r\n\"%F\"\r\n\"/z/c.mid\"\r\n", false},
        {"no index: a listing", nullptr, false},
    };
    // A fresh Rig for each case, because these rules apply to the panel's first showing and depend
    // on which index file it finds then.
    for (const Case& c : cases) {
        Rig r("*.mid;");
        const fs::path saved = r.base / "saved";
        Touch(saved / "one.mid");
        Touch(r.base / "start" / "one.mid");  // fewer than 2 matches where Dir1 starts
        // The start folder differs from the one named in the index, so Folder() and the rows tell
        // which of the two the panel used.
        r.panel->SetFolder((r.base / "start").string());
        if (c.index) {
            std::string text = c.index;
            text.replace(text.find("%F"), 2, saved.string());
            std::ofstream(r.program / "mediaindex.idx", std::ios::binary) << text;
        }
        // Taken after SetFolder, so the difference later counts only the walks that the showing
        // itself starts.
        const std::uint64_t walks = r.panel->listing().WalksStarted();
        r.Show();
        if (c.restored) {
            // Restored paths are taken from the index as they stand; the test creates no files
            // under /z. They are sorted again on the way in, A, b, c regardless of case, and no
            // walk is started.
            EXPECT_EQ(r.Paths(), (std::vector<std::string>{"/z/A.mid", "/z/b.mid", "/z/c.mid"})) << c.what;
            EXPECT_EQ(r.panel->Folder(), saved.string()) << c.what;
            EXPECT_EQ(r.panel->listing().WalksStarted(), walks) << c.what;
            EXPECT_EQ(r.Total(), "Total : 3") << c.what;
        } else {
            // A listing of the folder Dir1 shows: the saved one when a list was read.
            const fs::path listed = c.index && !c.damaged ? saved : r.base / "start";
            // An index whose count exceeds its lines is renamed with .bad added, and its folder is
            // ignored too, so the start folder is listed. The index with one file is sound: its
            // folder is taken over and the file stays, but one row is too few to keep, so a walk
            // replaces it.
            EXPECT_EQ(fs::exists(r.program / "mediaindex.idx.bad"), c.damaged) << c.what;
            EXPECT_EQ(fs::exists(r.program / "mediaindex.idx"), c.index && !c.damaged) << c.what;
            EXPECT_EQ(r.Paths(), (std::vector<std::string>{(listed / "one.mid").string()})) << c.what;
            EXPECT_EQ(r.panel->listing().WalksStarted(), walks + 1) << c.what;
        }
        // Taking over the saved folder is itself a folder change. If the skip flag were left up
        // after it, the performer's next change would be swallowed, which the listing of the next
        // folder below would show.
        EXPECT_FALSE(r.panel->SkipNextFolderChange) << c.what;
        EXPECT_EQ(r.arranged, 1) << c.what;
        // The next folder change lists the new folder.
        Touch(r.base / "next" / "x1.mid");
        r.ListFolder(r.base / "next");
        EXPECT_EQ(r.Names(), (std::vector<std::string>{"x1.mid"})) << c.what;
    }
}

TEST(ExplorerIndex, AFailedWriteShowsOneBoxWithThePartsText) {
    Rig r("*.mid;");
    Touch(r.base / "music" / "a" / "one.mid");
    // The program folder is a file: nothing can be written under it.
    r.app.core.paths.ProgramFolder = r.base / "music" / "a" / "one.mid";
    r.Show();
    r.ListFolder(r.base / "music");
    // Empties the record, so that the count of boxes below covers the scan alone.
    r.boxes->shown.clear();
    // The scan ends normally and only the saving fails, so the one box names the path that could
    // not be written and the rows and the total remain.
    r.panel->Check_ScanSubDir->click();
    ASSERT_TRUE(r.WaitForListing());
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    const std::string target = (r.base / "music" / "a" / "one.mid" / "mediaindex.idx").string();
    EXPECT_EQ(r.boxes->shown[0].text, "File access error. Cannot save index\r\nCannot save : " + target);
    EXPECT_EQ(r.boxes->shown[0].title, "Error!");
    EXPECT_EQ(r.boxes->shown[0].icon, MsgIcon::Critical);
    EXPECT_EQ(r.Total(), "Total : 1") << "the list on screen stays";
}

// --- places and folders ----------------------------------------------------------------------------

TEST(ExplorerPlaces, AnUnreadablePlaceSaysSoAndTheFolderStays) {
    Rig r("*.mid;");
    r.places.push_back({"Gone", (r.base / "unmounted").string()});
    // The panel reads the host's places again here; the entry pushed just above was not there when
    // it was built. The new place becomes index 2, after "/" and "Songs".
    r.panel->RefreshPlaces();
    const std::string before = r.panel->Folder();
    r.panel->ChoosePlace(2);
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].text, "Unit not available!");
    EXPECT_EQ(r.boxes->shown[0].title, "Info");
    EXPECT_EQ(r.panel->Folder(), before);
    // A place that can't be read stays in the box, so it can be chosen again later.
    EXPECT_EQ(r.panel->Drive1->count(), 3);
    r.panel->ChoosePlace(1);
    EXPECT_EQ(r.panel->Folder(), r.base.string());
}

TEST(ExplorerFolders, AChangeListsOneLevelAndTheSkipFlagSwallowsExactlyOne) {
    Rig r("*.mid;");
    Touch(r.base / "one" / "a1.mid");
    Touch(r.base / "one" / "sub" / "deep.mid");
    Touch(r.base / "two" / "b1.mid");
    Touch(r.base / "three" / "c1.mid");
    r.Show();
    // The button is put down first, so the folder change has something to release. The listing
    // that follows is one level deep, which is why deep.mid in sub is missing.
    r.panel->Check_ScanSubDir->setChecked(true);
    r.ListFolder(r.base / "one");
    EXPECT_EQ(r.Names(), (std::vector<std::string>{"a1.mid"}));
    EXPECT_FALSE(r.panel->Check_ScanSubDir->isChecked());
    // The flag suppresses the listing, not the change: Folder() moves to two while the rows of one
    // stay. It is used up by that change, so the move to three lists again.
    r.panel->SkipNextFolderChange = true;
    r.ListFolder(r.base / "two");
    EXPECT_EQ(r.Names(), (std::vector<std::string>{"a1.mid"})) << "the skipped change lists nothing";
    EXPECT_EQ(r.panel->Folder(), (r.base / "two").string());
    r.ListFolder(r.base / "three");
    EXPECT_EQ(r.Names(), (std::vector<std::string>{"c1.mid"}));
    // A folder that doesn't exist is refused with false and the current folder is kept, so callers
    // need not restore it.
    EXPECT_FALSE(r.panel->SetFolder((r.base / "missing").string()));
    EXPECT_EQ(r.panel->Folder(), (r.base / "three").string());
}

// --- default-folder buttons ------------------------------------------------------------------------

TEST(ExplorerDefaultFolders, SetTheFolderOrOpenAWindow) {
    Rig r("*.mid;");
    r.Show();
    const std::string before = r.panel->Folder();
    r.panel->CmdFixedPerc->click();
    // isVisibleTo asks about the frame relative to the panel, so the answer doesn't depend on the
    // panel itself being on screen.
    EXPECT_TRUE(r.panel->Frame2->isVisibleTo(r.panel.get()));
    // The folder is looked for at the time of the click. Without STORE the current folder stays;
    // once STORE has been created, the same button goes there and Frame1 takes the place of Frame2
    // again.
    r.panel->vbkFlat[2]->click();  // vbkFlat3: no STORE yet
    EXPECT_EQ(r.panel->Folder(), before);
    fs::create_directories(r.program / "STORE");
    r.panel->CmdFixedPerc->click();
    r.panel->vbkFlat[2]->click();
    EXPECT_EQ(r.panel->Folder(), (r.program / "STORE").string());
    EXPECT_TRUE(r.panel->Frame1->isVisibleTo(r.panel.get()));
    EXPECT_FALSE(r.panel->Frame2->isVisibleTo(r.panel.get()));
    EXPECT_TRUE(r.opened.empty());

    r.panel->vbkFlat[6]->click();  // vbkFlat7 opens STORE in the file manager
    EXPECT_EQ(r.opened, (std::vector<std::string>{(r.program / "STORE").string()}));
    // The main window is minimised only after a successful open, to let the file manager be seen.
    // After the failed open further down, the count must still be 1, since the performer has to
    // see the error box.
    EXPECT_EQ(r.minimised, 1);
    EXPECT_TRUE(r.boxes->shown.empty());
    r.openResult = 2;
    r.panel->vbkFlat[6]->click();
    EXPECT_EQ(r.minimised, 1) << "a failed open leaves the window";
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].text, Ui(r.app.core.lang, 132) + "\r\nError!: 2.");
}

TEST(ExplorerDefaultFolders, AProgramFolderWithBlanksAndSemicolonsIsOneTarget) {
    Rig r("*.mid;");
    const fs::path odd = r.base / "My Songs; -rf x";
    fs::create_directories(odd / "STORE");
    // Changed after the panel was built: the button reads ProgramFolder when it is clicked, not
    // once at the start. The opener must receive the whole path as one target, not cut at a blank
    // or a semicolon.
    r.app.core.paths.ProgramFolder = odd;
    r.panel->vbkFlat[6]->click();
    EXPECT_EQ(r.opened, (std::vector<std::string>{(odd / "STORE").string()}));
}

// --- favourites --------------------------------------------------------------------------------------

TEST(ExplorerFavorites, AddChooseAndDelete) {
    Rig r("*.mid;");
    const fs::path a = r.base / "a", b = r.base / "b", c = r.base / "c";
    for (const fs::path& p : {a, b, c}) fs::create_directories(p);
    r.Show();
    for (const fs::path& p : {a, b, c}) {
        r.ListFolder(p);
        // The answer is queued before the click, because the question is asked and answered while
        // the click is being handled.
        r.boxes->answers.push_back(MsgAnswer::Yes);
        r.panel->CmdAddFav->click();
        EXPECT_EQ(r.boxes->shown.back().text, "Add to 'Favorites'\r\n'" + p.string() + "'");
    }
    // The file has a fixed length of 21 lines: an empty first line and then twenty slots. Three
    // folders fill slots 1 to 3, the 17 line ends of the loop belong to the free slots, and the
    // last one is appended in the comparison.
    std::string three = "\r\n" + a.string() + "\r\n" + b.string() + "\r\n" + c.string();
    for (int i = 0; i < 17; ++i) three += "\r\n";
    EXPECT_EQ(Bytes(r.program / "zvfav.pathlist"), three + "\r\n");

    // Choose: the menu's "/" and the three folders; the second is chosen.
    r.menuChoice = "popFavorite(2)";
    // Item 0 is always "/" here, so item 2 is the second favourite, b. Items of free slots are
    // hidden rather than shown empty, which is why 3 is visible and 4 is not.
    r.panel->CmdFav->click();
    EXPECT_EQ(r.panel->Folder(), b.string());
    EXPECT_EQ(r.app.shell.menuItems["popFavorite(0)"].caption, std::optional<std::string>("/"));
    EXPECT_TRUE(r.app.shell.menuItems["popFavorite(3)"].visible);
    EXPECT_FALSE(r.app.shell.menuItems["popFavorite(4)"].visible);

    // Delete: dismissing the menu or choosing "/" asks nothing.
    const std::size_t boxes = r.boxes->shown.size();
    for (const char* choice : {"", "popFavorite(0)"}) {
        r.menuChoice = choice;
        r.panel->CmdDelFav->click();
        EXPECT_EQ(r.boxes->shown.size(), boxes) << choice;
    }
    r.menuChoice = "popFavorite(2)";
    r.boxes->answers.push_back(MsgAnswer::Yes);
    // Deleting closes the gap: c moves from slot 3 to slot 2, and the file keeps its 21 lines with
    // 18 free slots. From here on popFavorite(2) means c.
    r.panel->CmdDelFav->click();
    EXPECT_EQ(r.boxes->shown.back().text, "Remove from 'Favorites'\r\n'" + b.string() + "'");
    std::string want = "\r\n" + a.string() + "\r\n" + c.string();
    for (int i = 0; i < 18; ++i) want += "\r\n";
    EXPECT_EQ(Bytes(r.program / "zvfav.pathlist"), want + "\r\n");

    // A favourite that is gone says so, and the folder stays.
    fs::remove(c);
    // The folder is moved to a first, so that a failed choice can be told from one that led
    // somewhere.
    r.ListFolder(a);
    r.menuChoice = "popFavorite(2)";
    r.panel->CmdFav->click();
    EXPECT_EQ(r.boxes->shown.back().text, "Path not find/not valid\r\n'" + c.string() + "'");
    EXPECT_EQ(r.boxes->shown.back().title, "Info");
    EXPECT_EQ(r.panel->Folder(), a.string());
}

TEST(ExplorerFavorites, TheTwentyFirstShowsTheLimitAndRewritesTheFileUnchanged) {
    Rig r("*.mid;");
    fs::create_directories(r.base / "f");
    r.Show();
    r.ListFolder(r.base / "f");
    // The same folder is added twenty times and each one takes a slot, so repeats are not merged.
    for (int i = 0; i < 20; ++i) {
        r.boxes->answers.push_back(MsgAnswer::Yes);
        r.panel->CmdAddFav->click();
    }
    const std::string full = Bytes(r.program / "zvfav.pathlist");
    // With the file removed, its presence after the next click proves that it was written again,
    // which a comparison of contents alone could not show.
    fs::remove(r.program / "zvfav.pathlist");
    r.boxes->answers.push_back(MsgAnswer::Yes);
    r.panel->CmdAddFav->click();
    EXPECT_EQ(r.boxes->shown.back().text, Ui(r.app.core.lang, 592));
    EXPECT_EQ(Bytes(r.program / "zvfav.pathlist"), full) << "saved again, unchanged";
    // A No adds nothing and saves nothing.
    fs::remove(r.program / "zvfav.pathlist");
    r.boxes->answers.push_back(MsgAnswer::No);
    r.panel->CmdAddFav->click();
    EXPECT_FALSE(fs::exists(r.program / "zvfav.pathlist"));
}

// --- the grid ---------------------------------------------------------------------------------------

struct GridRig : Rig {
    // The names mix cases and differ only by a blank or an underscore in places, so sorting,
    // searching and type-ahead each have near matches to tell apart.
    GridRig() : Rig("*.mid;*.kar;*.mp3;") {
        for (const char* n : {"bass.mid", "Blue.mp3", "BOSSA.kar", "MySong.mid", "my_song.mp3", "MY SONG.kar"})
            Touch(base / "grid" / n);
        Show();
        ListFolder(base / "grid");
    }
    // Gives the name in the current row, or an empty string when no cell is current. The blank row
    // of an empty list has no entry in rows(), so this is for lists that hold files.
    std::string Current() const {
        const QModelIndex at = panel->Flex_Media->currentIndex();
        return at.isValid() ? panel->model().rows()[static_cast<std::size_t>(at.row())].name : "";
    }
};

TEST(ExplorerGrid, FindNextTypeAheadAndTheHeaderClick) {
    GridRig r;
    // The three "my" names are decided by their third character with case ignored: the blank comes
    // first, then the underscore, then the s.
    ASSERT_EQ(r.Names(), (std::vector<std::string>{"bass.mid", "Blue.mp3", "BOSSA.kar", "MY SONG.kar", "my_song.mp3",
                                                   "MySong.mid"}));
    // Blanks are ignored in the comparison but underscores are not, so "my song" finds MY SONG.kar
    // and MySong.mid and passes over my_song.mp3. Each search starts after the current row; the
    // second match is the last row, so the third search wraps round to the first match.
    r.panel->titoloRic->setText("my song");
    std::vector<std::string> found;
    for (int i = 0; i < 3; ++i) {
        r.panel->Search();
        found.push_back(r.Current());
    }
    EXPECT_EQ(found, (std::vector<std::string>{"MY SONG.kar", "MySong.mid", "MY SONG.kar"}));
    EXPECT_EQ(r.panel->LabelPerc->text().toStdString(), (r.base / "grid" / "MY SONG.kar").string());

    // Type-ahead also starts below the current row and ignores case. From bass.mid in row 0 the
    // key B gives Blue.mp3, then BOSSA.kar; the third press wraps and is expected on Blue.mp3
    // again, not on row 0.
    r.Select(0);
    found.clear();
    for (int i = 0; i < 3; ++i) {
        r.Key(Qt::Key_B);
        found.push_back(r.Current());
    }
    EXPECT_EQ(found, (std::vector<std::string>{"Blue.mp3", "BOSSA.kar", "Blue.mp3"}));

    r.Select(3);
    // Emits the header's signal directly in place of a mouse click. The header leads back to the
    // first row from wherever the selection was.
    r.panel->Flex_Media->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(r.Current(), "bass.mid");
}

TEST(ExplorerGrid, KeysReachTheShortcutsOnlyWithExactlyCtrlAlt) {
    GridRig r;
    r.Key(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
    r.Key(Qt::Key_P, Qt::ControlModifier);
    r.Key(Qt::Key_P, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // Only the first of the three key presses arrives, as key code 80 for P with 6 for Ctrl and
    // Alt together. Ctrl alone and the combination with Shift added are not passed on.
    EXPECT_EQ(r.keys, (std::vector<std::pair<int, int>>{{80, 6}}));
}

TEST(ExplorerGrid, F3FindsNextAndBackspaceGoesToTheSearchBox) {
    GridRig r;
    r.panel->show();
    QApplication::setActiveWindow(r.panel.get());
    r.panel->titoloRic->setText("bossa nova and much more than thirty-two characters");
    r.Select(0);
    r.panel->Flex_Media->setFocus();
    // The long text matches no file in the list, so only the F3 after the text is changed to
    // "bossa" can lead to BOSSA.kar.
    QTest::keyClick(r.panel->Flex_Media, Qt::Key_F3);
    r.panel->titoloRic->setText("bossa");
    QTest::keyClick(r.panel->Flex_Media, Qt::Key_F3);
    EXPECT_EQ(r.Current(), "BOSSA.kar");
    r.panel->titoloRic->setText("bossa nova and much more than thirty-two characters");
    QTest::keyClick(r.panel->Flex_Media, Qt::Key_Backspace);
    // Some platforms refuse to give a test window the focus. The F3 check above has already
    // counted by then; only the part that needs the focus is skipped.
    if (!r.panel->titoloRic->hasFocus()) GTEST_SKIP() << "no focus on this platform";
    // The selection stops at 32 characters although the text is longer.
    EXPECT_EQ(r.panel->titoloRic->selectedText().size(), 32);
    // In the search box Backspace edits the text.
    QTest::keyClick(r.panel->titoloRic, Qt::Key_End);
    // End has first dropped the selection, so Backspace removes just the final s. With the 32
    // characters still selected, it would delete those instead.
    QTest::keyClick(r.panel->titoloRic, Qt::Key_Backspace);
    EXPECT_EQ(r.panel->titoloRic->text().toStdString(), "bossa nova and much more than thirty-two character");
}

// The sizes are kept between 8 and 20 points: at 8 the smaller button changes nothing, at 20 the
// larger one changes nothing, and between them a click moves by 2, from 10 to 12.
TEST(ExplorerGrid, FontsStopAtTheirBoundsAndTheWheelScrollsFiveLines) {
    GridRig r;
    QFont f = r.panel->Flex_Media->font();
    f.setPointSize(8);
    r.panel->Flex_Media->setFont(f);
    r.panel->cmdFont[0]->click();
    EXPECT_EQ(r.panel->Flex_Media->font().pointSize(), 8);
    f.setPointSize(20);
    r.panel->Flex_Media->setFont(f);
    r.panel->cmdFont[1]->click();
    EXPECT_EQ(r.panel->Flex_Media->font().pointSize(), 20);
    f.setPointSize(10);
    r.panel->Flex_Media->setFont(f);
    r.panel->cmdFont[1]->click();
    EXPECT_EQ(r.panel->Flex_Media->font().pointSize(), 12);

    // The rows go straight into the model, with no folder or walk behind them. There are 200 so
    // that the scroll bar's range in a panel 300 pixels high reaches well past 55.
    std::vector<ExplorerRow> many;
    for (int i = 0; i < 200; ++i) many.push_back({"n" + std::to_string(i), "/p/n" + std::to_string(i)});
    r.panel->model().Reset(many);
    r.panel->resize(800, 300);
    r.panel->show();
    // The layout has to be worked out before the bar is used; a bar whose range is still short
    // would clamp the 50 set below.
    QCoreApplication::processEvents();
    QScrollBar* bar = r.panel->Flex_Media->verticalScrollBar();
    bar->setValue(50);
    // A negative turn of the wheel scrolls down by five rows, 50 to 55, and the opposite turn
    // comes back by the same amount. A turn of 0 must not count as either direction.
    r.panel->SCROLL_FLEX(-120);
    EXPECT_EQ(bar->value(), 55);
    r.panel->SCROLL_FLEX(120);
    EXPECT_EQ(bar->value(), 50);
    r.panel->SCROLL_FLEX(0);
    EXPECT_EQ(bar->value(), 50);
}

// --- actions on the selected file -----------------------------------------------------------------------

TEST(ExplorerActions, ImportAsksThenCallsTheImportAndShowsTheWindowAgain) {
    GridRig r;
    std::vector<std::string> imported;
    // The hook disables the window to imitate a dialog that leaves it so. After the hook returns,
    // the panel has to enable and show the window itself, which the last two checks confirm.
    r.app.lists.explorer.hooks.ShowImportDialog = [&](const std::string& p) {
        imported.push_back(p);
        r.panel->window()->setEnabled(false);
    };
    // Row 1 is Blue.mp3 in the sorted list. A No ends the action before the hook is called; a Yes
    // hands over the full path, not just the name shown.
    r.Select(1);
    r.boxes->answers.push_back(MsgAnswer::No);
    r.panel->CmdImport->click();
    EXPECT_TRUE(imported.empty());
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].text, "Import to Database");
    EXPECT_EQ(r.boxes->shown[0].title, "Info");
    r.boxes->answers.push_back(MsgAnswer::Yes);
    r.panel->CmdImport->click();
    EXPECT_EQ(imported, (std::vector<std::string>{(r.base / "grid" / "Blue.mp3").string()}));
    EXPECT_TRUE(r.panel->window()->isEnabled());
    EXPECT_TRUE(r.panel->window()->isVisible());
}

// The blank row can be selected like a real one, so each action has to find out for itself that
// there is no file behind it, and must do so before it asks anything.
TEST(ExplorerActions, OnTheBlankRowNothingActs) {
    Rig r("*.mid;");
    fs::create_directories(r.base / "empty");
    r.Show();
    r.ListFolder(r.base / "empty");
    ASSERT_EQ(r.panel->model().rowCount(), 1);
    r.Select(0);
    int imports = 0;
    r.app.lists.explorer.hooks.ShowImportDialog = [&](const std::string&) { ++imports; };
    r.app.play.ExplorerSong.File = "untouched";
    // Yes is queued for each of the four actions, so if one did ask its question it would go on to
    // act and be caught by the checks below.
    r.boxes->answers.assign(4, MsgAnswer::Yes);
    r.panel->CmdImport->click();
    r.panel->cmdPrenota->click();
    r.panel->ButtonToF10->click();
    r.Key(Qt::Key_Return);
    EXPECT_EQ(imports, 0);
    EXPECT_TRUE(r.boxes->shown.empty()) << "not even the question";
    EXPECT_EQ(r.app.play.ExplorerSong.File, "untouched");
    EXPECT_TRUE(r.app.lists.QuickList.empty());
}

// The button has no effect of its own to check; it runs the registered command by name, so the
// view is left in the same way as from the menu.
TEST(ExplorerActions, DiscardRunsThePerformanceView) {
    GridRig r;
    int views = 0;
    r.app.shell.commands.RegisterPlain("PopPerformanceView", [&] { ++views; });
    r.panel->DiscardButton->click();
    EXPECT_EQ(views, 1);
}

// --- showing ----------------------------------------------------------------------------------------

TEST(ExplorerShow, SetsTheViewFlagArrangesTheWindowAndFocusesTheGridLater) {
    Rig r("*.mid;");
    Touch(r.base / "s" / "a1.mid");
    Touch(r.base / "s" / "a2.mid");
    r.panel->SetFolder((r.base / "s").string());
    // Brings up Frame2 before the showing, so that the visible Frame1 afterwards is the work of
    // the showing and not just the starting state.
    r.panel->CmdFixedPerc->click();
    r.Show();
    EXPECT_TRUE(r.app.shell.view.MediaExplorerVisible);
    EXPECT_EQ(r.arranged, 1);
    EXPECT_TRUE(r.panel->Frame1->isVisibleTo(r.panel.get()));
    EXPECT_EQ(r.panel->Flex_Media->columnWidth(0), 300);
    EXPECT_EQ(r.Total(), "Total : 2");
    // The grid width: the panel less Frame1 less 3 pixels.
    EXPECT_EQ(r.panel->Flex_Media->width(), r.panel->width() - r.panel->Frame1->width() - 3);
    // The focus is put off by a 50 ms timer. The fake clock is not advanced here, so the timer is
    // still listed.
    EXPECT_TRUE(r.timers->Intervals() == std::vector<int>{50});
    // A second showing keeps a list of two files.
    r.panel->hide();
    // Hiding lowers the view flag, which also lets Show run the Shown step for a second time.
    EXPECT_FALSE(r.app.shell.view.MediaExplorerVisible);
    const std::uint64_t walks = r.panel->listing().WalksStarted();
    r.Show();
    // The list already holds two files, enough to be kept, so the second showing only arranges the
    // window again and starts no walk.
    EXPECT_EQ(r.panel->listing().WalksStarted(), walks);
    EXPECT_EQ(r.arranged, 2);
}

}  // namespace
}  // namespace zv::test::media_explorer
