// The database window's import panel offscreen: the type pattern and the
// groove rule, the folder's matching files, the sub-folder scan and what it
// disables, select-all, and what its Import hands to the import window.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "database/ui/database_window.h"
#include "library/ui/import_panel.h"
#include "library/ui/import_window.h"
#include "library/ui/import_windows.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_db_window_host.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/songs_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zv::library::import_panel_test {
namespace {

namespace fs = std::filesystem;

// Holds one database window offscreen with the import panel on it, over a songs fixture with no
// rows. The fixture goes into dir and the folders a test browses into tree, so the database's
// files cannot turn up in a listing. Members are destroyed in reverse order: windows goes before
// w, w before host and app, and the temporary folders last. Keep that order, since the constructor
// hands references to the earlier members to the later ones.
struct PanelRig {
    QTemporaryDir dir;
    QTemporaryDir tree;
    App app;
    std::shared_ptr<test::ScriptedMessageBox> boxes = std::make_shared<test::ScriptedMessageBox>();
    std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
    test::RecordingDbWindowHost host;
    std::unique_ptr<db::DataBaseW> w;
    std::unique_ptr<ImportWindows> windows;
    ImportPanel* panel = nullptr;

    PanelRig() {
        LoadLanguageStrings(app, "EN");
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.services.messages = boxes;
        app.core.services.dialogs = dialogs;
        std::string reason;
        // A constructor cannot use ASSERT_*, which returns from the function, so a failed bind is
        // recorded as a failure with its reason and the set-up goes on.
        if (!app.db.songDb.bind(test::MakeSongsFixture(app.core.paths.ProgramFolder, {}), &reason))
            ADD_FAILURE() << reason;
        w = std::make_unique<db::DataBaseW>(app, host, nullptr);
        // The lambda reads w at each call, so a caller gets the window held at that moment, or
        // null once w is empty.
        windows = std::make_unique<ImportWindows>(app, nullptr, [this] { return w.get(); });
        panel = new ImportPanel(app, *w, *windows);
        w->Load();
        w->Show();
    }
    std::string Root() const { return tree.path().toStdString(); }
    // Creates the missing parent folders first, because ofstream does not make them and would fail
    // without a message. The content is one byte, as the panel tests go by file names.
    void Touch(const std::string& rel) {
        const fs::path p = fs::path(Root()) / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "x";
    }
    // Intermediate folders are made too: "A/A1" gives both A and A/A1, and the scan test counts on
    // both.
    void Folder(const std::string& rel) { fs::create_directories(fs::path(Root()) / rel); }
    // The index becomes part of the control's name, so Box(6) looks up "Check_TipoFile(6)". A
    // control of another class comes back as null from the cast.
    QCheckBox* Box(int i) { return qobject_cast<QCheckBox*>(w->Control("Check_TipoFile(" + std::to_string(i) + ")")); }
    QCheckBox* Groove() { return qobject_cast<QCheckBox*>(w->Control("Check_Groove")); }
    QPushButton* Button(const char* name) { return qobject_cast<QPushButton*>(w->Control(name)); }
    // Waits with qWait rather than a plain sleep, so that queued calls are delivered and the
    // scan's end can reach the panel. After 20 seconds it gives up without a failure of its own;
    // the checks that follow then show the unfinished state.
    void WaitScan() {
        QElapsedTimer t;
        t.start();
        while (panel->Scanning() && t.elapsed() < 20000) QTest::qWait(5);
    }
};

TEST(ImportPanel, TypeBoxesMakeThePatternInBoxOrder) {
    PanelRig r;
    // A new panel has its boxes ticked, so the pattern lists the fourteen types. Position in this
    // string is the box index: 0 is mid, 1 kar, 6 txt, 13 ytb.
    EXPECT_EQ(r.panel->Pattern(), "*.mid;*.kar;*.mp3;*.wav;*.mpg;*.avi;*.txt;*.flv;*.mp4;*.rtf;*.jpg;*.bmp;*.gif;*.ytb");
    r.Touch("a.mid");
    r.Touch("B.KAR");
    r.Touch("c.wmv");  // no box: never listed
    r.Touch("d.cdg");
    r.Touch("e.txt");
    r.panel->SetDir1(r.Root());
    // B.KAR is found by "*.kar" and stands between a.mid and e.txt, so neither the match nor the
    // sort looks at case. The name itself keeps its capitals.
    EXPECT_EQ(r.panel->File1Names(), (std::vector<std::string>{"a.mid", "B.KAR", "e.txt"}));
    // One click on each ticked box unticks it and leaves none.
    for (int i = 0; i < kTypeBoxCount; ++i) QTest::mouseClick(r.Box(i), Qt::LeftButton);
    // With no box ticked the pattern is this word and not an empty string. It names no extension,
    // so the file list becomes empty.
    EXPECT_EQ(r.panel->Pattern(), "NONSELNIENT");
    EXPECT_TRUE(r.panel->File1Names().empty());
    QTest::mouseClick(r.Box(1), Qt::LeftButton);
    QTest::mouseClick(r.Box(6), Qt::LeftButton);
    EXPECT_EQ(r.panel->Pattern(), "*.kar;*.txt");
    EXPECT_EQ(r.panel->File1Names(), (std::vector<std::string>{"B.KAR", "e.txt"}));
}

TEST(ImportPanel, GrooveKeepsTheFourMusicTypesAndLeavesTheOthersUnticked) {
    PanelRig r;
    QTest::mouseClick(r.Box(0), Qt::LeftButton);  // MID off before the groove
    QTest::mouseClick(r.Groove(), Qt::LeftButton);
    for (int i = 0; i < kTypeBoxCount; ++i) {
        // Box 0 was unticked before, so finding it ticked here shows that the groove ticks the
        // four music types itself and does not merely keep what was set.
        EXPECT_EQ(r.Box(i)->isChecked(), i < 4) << i;
        EXPECT_EQ(r.Box(i)->isEnabled(), i < 4) << i;
    }
    EXPECT_EQ(r.panel->Pattern(), "*.mid;*.kar;*.mp3;*.wav");
    QTest::mouseClick(r.Groove(), Qt::LeftButton);
    // Leaving the groove enables the other ten boxes but does not bring their ticks back, which is
    // why the pattern below is still the four music types.
    for (int i = 4; i < kTypeBoxCount; ++i) {
        EXPECT_TRUE(r.Box(i)->isEnabled()) << i;
        EXPECT_FALSE(r.Box(i)->isChecked()) << i;
    }
    EXPECT_EQ(r.panel->Pattern(), "*.mid;*.kar;*.mp3;*.wav");
}

TEST(ImportPanel, TheScanListsTheStartThenEverySubFolderDepthFirst) {
    PanelRig r;
    r.Folder("B");
    r.Folder("A/A1");
    r.Folder("a2");
    r.Folder(".hidden/inner");
    // A link back to A would list A and A1 a second time if the scan followed it. The expected
    // list has neither the link nor the dot folder.
    fs::create_directory_symlink(fs::path(r.Root()) / "A", fs::path(r.Root()) / "link");
    r.panel->SetDir1(r.Root());
    // The click's own handler, with no event run after it: the scan's end
    // arrives as a queued call, so the state while it runs can be seen.
    r.Button("Check_ScanSubDir")->setChecked(true);
    // setChecked changes the button without emitting clicked, so the handler has to be called
    // here.
    r.panel->Check_ScanSubDir_Click();
    // While the scan runs only its stop works.
    EXPECT_TRUE(r.panel->Scanning());
    // The scan button is in this list too, so a second scan cannot be started from it over the
    // first.
    for (const char* name : {"CmdImportDb", "Drive1", "Dir1", "Check_Groove", "CmdSelAllFile", "Check_ScanSubDir"})
        EXPECT_FALSE(r.w->Control(name)->isEnabled()) << name;
    EXPECT_FALSE(r.Box(0)->isEnabled());
    EXPECT_TRUE(r.w->Control("CMDSTOPScan")->isEnabled());
    const std::string root = r.Root();
    auto* warning = qobject_cast<QLabel*>(r.w->Control("LabelWarning"));
    EXPECT_EQ(warning->text().toStdString(), "Scanning all sub-directory for path \n" + root + "\n\nPlease wait...");
    r.WaitScan();
    QApplication::processEvents();
    // A parent comes directly before its own sub-folders, and siblings are sorted without regard
    // to case: A, A/A1, a2, B. A byte-wise sort would put B before a2.
    EXPECT_EQ(r.panel->FolderListEntries(),
              (std::vector<std::string>{root, root + "/A", root + "/A/A1", root + "/a2", root + "/B"}));
    EXPECT_TRUE(r.panel->FolderListShown());
    EXPECT_TRUE(r.w->Control("CmdImportDb")->isEnabled());
    // The end of the scan does not enable the drive box. It stays off as long as the folder list
    // is shown and comes back when the scan button is released.
    EXPECT_FALSE(r.w->Control("Drive1")->isEnabled());
    // The scan's message stays; the count of the folders found replaces its
    // "Please wait...".
    EXPECT_EQ(warning->text().toStdString(), "Scanning all sub-directory for path \n" + root + "\n\nFolders found: 5");

    // A folder without sub-folders: itself alone. Off shows the files again.
    QTest::mouseClick(r.Button("Check_ScanSubDir"), Qt::LeftButton);
    EXPECT_FALSE(r.panel->FolderListShown());
    EXPECT_TRUE(r.w->Control("Drive1")->isEnabled());
    r.panel->SetDir1(root + "/B");
    QTest::mouseClick(r.Button("Check_ScanSubDir"), Qt::LeftButton);
    r.WaitScan();
    QApplication::processEvents();
    EXPECT_EQ(r.panel->FolderListEntries(), (std::vector<std::string>{root + "/B"}));
}

TEST(ImportPanel, SelectAllSelectsEveryEntryOfTheListShown) {
    PanelRig r;
    for (const char* n : {"a.mid", "b.mid", "c.mp3", "d.txt"}) r.Touch(n);
    r.Folder("X");
    r.Folder("Y");
    r.panel->SetDir1(r.Root());
    QTest::mouseClick(r.Button("CmdSelAllFile"), Qt::LeftButton);
    EXPECT_EQ(r.panel->SelectedFiles(), r.panel->File1Names());
    EXPECT_EQ(r.panel->SelectedFiles().size(), 4u);
    QTest::mouseClick(r.Button("Check_ScanSubDir"), Qt::LeftButton);
    r.WaitScan();
    QApplication::processEvents();
    QTest::mouseClick(r.Button("CmdSelAllFile"), Qt::LeftButton);
    EXPECT_EQ(r.panel->SelectedFolders(), r.panel->FolderListEntries());
    // Three entries: the start folder itself, then X and Y.
    EXPECT_EQ(r.panel->SelectedFolders().size(), 3u);
}

TEST(ImportPanel, ImportHandsFilesOrFoldersToTheImportWindow) {
    PanelRig r;
    for (const char* n : {"a.mid", "b.kar", "c.mp3", "d.txt"}) r.Touch(n);
    r.panel->SetDir1(r.Root());

    // Nothing selected: the message, no window.
    QTest::mouseClick(r.Button("CmdImportDb"), Qt::LeftButton);
    // ASSERT stops the test here, as the next lines would otherwise index an empty vector.
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].text, "Select one song at least");
    EXPECT_EQ(r.boxes->shown[0].title, "Info");
    EXPECT_EQ(r.windows->Window(), nullptr);

    // Positions in the sorted file list: 0 is a.mid, 2 is c.mp3, 3 is d.txt. b.kar at 1 is left
    // out, so a hand-over of the whole list would be noticed.
    r.panel->SelectFiles({0, 2, 3});
    QTest::mouseClick(r.Button("CmdImportDb"), Qt::LeftButton);
    DataBaseF* f = r.windows->Window();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(f->Control("LabelTotalSongs"))->text().toStdString(), "3");
    EXPECT_TRUE(f->Control("ADD")->isHidden());
    EXPECT_FALSE(f->importingFolders);
    // The folder comes first and then the bare names, so three files make four entries.
    EXPECT_EQ(f->ImportPathList(), (std::vector<std::string>{r.Root(), "a.mid", "c.mp3", "d.txt"}));

    r.Folder("F1");
    r.Folder("F2");
    r.Folder("F3");
    QTest::mouseClick(r.Button("Check_ScanSubDir"), Qt::LeftButton);
    r.WaitScan();
    QApplication::processEvents();
    // Entry 0 is the start folder, so 1 and 3 are F1 and F3.
    r.panel->SelectFolders({1, 3});
    QTest::mouseClick(r.Button("CmdImportDb"), Qt::LeftButton);
    f = r.windows->Window();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(f->Control("LabelTotalSongs"))->text().toStdString(), "2 Folder/s");
    EXPECT_TRUE(f->Control("ADD")->isHidden());
    EXPECT_TRUE(f->importingFolders);
    EXPECT_EQ(r.panel->SelectedFolders(), (std::vector<std::string>{r.Root() + "/F1", r.Root() + "/F3"}));

    // ADD opens the import frame with its own file button.
    QTest::mouseClick(r.Button("ADD"), Qt::LeftButton);
    f = r.windows->Window();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(f->Control("ADD")->isHidden());
    EXPECT_FALSE(f->importingFolders);
}

TEST(ImportPanel, APlaceThatCannotBeReadSaysSo) {
    PanelRig r;
    auto* drive = qobject_cast<QComboBox*>(r.w->Control("Drive1"));
    ASSERT_GE(drive->count(), 1);
    EXPECT_EQ(drive->itemText(0).toStdString(), "/");
    // The added entry names a folder that was never created, so reading it must fail on whatever
    // machine runs the test.
    drive->addItem(QString::fromStdString(r.Root() + "/not-mounted"));
    const std::string before = r.panel->Dir1();
    r.panel->Drive1_Change(drive->count() - 1);
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].text, "Unit not available!");
    EXPECT_EQ(r.boxes->shown[0].title, "Info");
    // A refused drive leaves the panel in the folder it was in.
    EXPECT_EQ(r.panel->Dir1(), before);
}

TEST(ImportPanel, PatternHelpers) {
    std::array<bool, kTypeBoxCount> none{};
    EXPECT_EQ(TypePattern(none), "NONSELNIENT");
    std::array<bool, kTypeBoxCount> some{};
    // Set in reverse on purpose: the pattern follows the index, so mp3 (2) comes before ytb (13).
    some[13] = some[2] = true;
    EXPECT_EQ(TypePattern(some), "*.mp3;*.ytb");
    // The leading "*." is dropped, capitals are lowered, and a part that is no such pattern is
    // skipped.
    EXPECT_EQ(PatternExtensions("*.MID;*.kar;NONSELNIENT"), (std::vector<std::string>{"mid", "kar"}));
    EXPECT_TRUE(PatternExtensions("NONSELNIENT").empty());
}

}  // namespace
}  // namespace zv::library::import_panel_test
