// The import window offscreen: the paths it takes, the dialog's filter, the
// song-list combo and its groups, the mute boxes, the copy boxes and their
// folder question, the stored options, the progress bars' colours, and the
// orphan frame over a database window on a small library.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "core/services.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/song_db.h"
#include "database/ui/database_window.h"
#include "library/ui/import_window.h"
#include "library/ui/import_windows.h"
#include "songlists/songlists_state.h"
#include "tests/support/fake_services.h"
#include "tests/support/recording_db_window_host.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/songs_fixture.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zv::library::import_window_test {
namespace {

using Ids = std::vector<std::int64_t>;
using namespace std::string_literals;

// Drives the real import and orphan windows offscreen: a test builds a rig, opens a window on its
// App, clicks controls by name and reads the result back from labels, combos, the options or the
// song database. Scripted message boxes and dialogs give the user's answers and record each
// question, so answers must be set before the click that asks. The import tests use the plain rig;
// the orphan tests extend it with a song database, a database window and the window holder that
// opens the frame over it. The App is shared state: what one window stores there, the next one
// opened on the same rig reads.
struct Rig {
    QTemporaryDir dir;
    App app;
    std::shared_ptr<test::ScriptedMessageBox> boxes = std::make_shared<test::ScriptedMessageBox>();
    std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
    Rig() {
        LoadLanguageStrings(app, "EN");
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.services.messages = boxes;
        app.core.services.dialogs = dialogs;
        // As the library's SongList rows load them: list n's name at index n.
        for (int l = 0; l <= 40; ++l) app.lists.SongListNames[static_cast<std::size_t>(l)] = "List" + std::to_string(l);
    }
    // Each call makes a new window over the same App, so a second call shows how stored options
    // come back. The window refers to the App and must be destroyed before the rig; a local
    // declared after the rig does that.
    std::unique_ptr<DataBaseF> Window() {
        auto f = std::make_unique<DataBaseF>(app, nullptr);
        f->Load();
        f->ShowImportFrame();
        return f;
    }
};

// The cast gives null for a control that is not a check box, and the callers use the result
// unchecked, so the name must be that of a check box.
QCheckBox* Box(DataBaseF& f, const std::string& name) { return qobject_cast<QCheckBox*>(f.Control(name)); }
std::string Text(DataBaseF& f, const std::string& name) {
    if (auto* l = qobject_cast<QLabel*>(f.Control(name))) return l->text().toStdString();
    if (auto* c = qobject_cast<QComboBox*>(f.Control(name))) return c->currentText().toStdString();
    return "<none>";
}
// A real press and release, so handlers of both clicked and toggled run; setChecked would emit
// toggled alone.
void ClickBox(DataBaseF& f, const std::string& name) { QTest::mouseClick(Box(f, name), Qt::LeftButton); }
// Returns copies of the texts, so a result stays valid after a group box has refilled the combo.
std::vector<std::string> ComboEntries(DataBaseF& f) {
    auto* c = qobject_cast<QComboBox*>(f.Control("cmbImportList"));
    std::vector<std::string> out;
    for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
    return out;
}

// One file is kept as a single full path, several as the folder followed by bare names. The count
// is of files, so the folder entry is left out: four entries in the second case mean 3.
TEST(ImportWindow, PathsFromTheHandedTextOrTheDialog) {
    Rig r;
    auto f = r.Window();
    struct Case {
        std::string text;
        std::vector<std::string> list;
        int count;
        std::vector<std::string> refused;
    };
    // The parts are separated by NUL characters, so these literals need the s suffix; without it
    // the string would end at the first NUL. In the last case the refusal leaves one name, and the
    // list falls back to the joined form, "/a" and "b.mid" giving "/a/b.mid".
    const Case cases[] = {
        {"/music/one song.mid", {"/music/one song.mid"}, 1, {}},
        {"/music\0a.mid\0b.kar\0c.mp3"s, {"/music", "a.mid", "b.kar", "c.mp3"}, 3, {}},
        // Names must be plain: ".." and names with a separator are refused
        // with a line, the rest stays.
        {"/a\0..\0b.mid\0x/y.mid\0c.mid"s, {"/a", "b.mid", "c.mid"}, 2,
         {"/a/..*  - Not a plain file name", "/a/x/y.mid*  - Not a plain file name"}},
        {"/a\0..\0b.mid"s, {"/a/b.mid"}, 1, {"/a/..*  - Not a plain file name"}},
    };
    // The cases share one window, so they also show that each call replaces both the list and the
    // refused lines of the call before.
    for (const Case& c : cases) {
        EXPECT_EQ(f->openCommonDialog(c.text), c.count) << c.text;
        EXPECT_EQ(f->ImportPathList(), c.list) << c.text;
        EXPECT_EQ(f->RefusedPaths(), c.refused) << c.text;
    }
    // A blank text: no files, the list as it was.
    EXPECT_EQ(f->openCommonDialog("   "), 0);
    // This is what the last case of the table left behind; a case added after it changes the
    // expected value here.
    EXPECT_EQ(f->ImportPathList(), (std::vector<std::string>{"/a/b.mid"}));

    // The dialog: three files of one folder, then one, then a cancel.
    r.dialogs->openFilesAnswers = {{"/m/x.mid", "/m/y.kar", "/m/z.mp3"}, {"/m/only.mp3"}};
    EXPECT_EQ(f->openCommonDialog(""), 3);
    EXPECT_EQ(f->ImportPathList(), (std::vector<std::string>{"/m", "x.mid", "y.kar", "z.mp3"}));
    EXPECT_EQ(f->openCommonDialog(""), 1);
    EXPECT_EQ(f->ImportPathList(), (std::vector<std::string>{"/m/only.mp3"}));
    QTest::mouseClick(qobject_cast<QPushButton*>(f->Control("ADD")), Qt::LeftButton);
    EXPECT_EQ(Text(*f, "LabelTotalSongs"), "0");
    // Two requests come from the calls above and the third from the ADD click, which finds no
    // scripted answer left and counts as a cancel. The blank text therefore opened no dialog.
    ASSERT_EQ(r.dialogs->fileRequests.size(), 3u);
    const std::vector<FileFilter>& filters = r.dialogs->fileRequests[0].filters;
    // Fourteen caption and pattern pairs; the bar that ends the filter text must not produce a
    // fifteenth, blank one.
    ASSERT_EQ(filters.size(), 14u);
    EXPECT_EQ(filters[1].caption, "Midi Sequence (*.mid;*.kar)");
    EXPECT_EQ(filters[1].patterns, "*.mid;*.kar");
}

TEST(ImportWindow, TheDialogFilterIsThePartsTextCharacterForCharacter) {
    Rig r;
    // Captions and patterns alternate, each closed by a bar, the last one included. The order
    // matters, because a filter is found by its position: the Midi pair is index 1 in the test
    // above.
    EXPECT_EQ(ImportDialogFilterText(r.app.core.lang),
              "Supported File (*.mid;*.kar;*.mp3;*.cdg;*.wav;*.mpg;*.avi;*.flv;*.mp4;*.wmv;*.txt;*.rtf)|"
              "*.mid;*.kar;*.mp3;*.cdg;*.wav;*.mpg;*.avi;*.flv;*.mp4;*.wmv;*.txt;*.rtf|"
              "Midi Sequence (*.mid;*.kar)|*.mid;*.kar|File AUDIO (*.mp3;*.cdg;*.wav)|*.mp3;*.cdg;*.wav|"
              "File VIDEO (*.mpg;*.avi;*.flv;*.mp4;*.wmv)|*.mpg;*.avi;*.flv;*.mp4;*.wmv|File MP3 (*.mp3)|*.mp3|"
              "File CDG (*.cdg)|*.cdg|File WAVE (*.wav)|*.wav|File AVI (*.avi)|*.avi|File MPG (*.mpg)|*.mpg|"
              "File FLV (*.flv)|*.flv|File MP4 (*.mp4)|*.mp4|File WindowsMediaVideo (*.wmv)|*.wmv|"
              "File TEXT (*.txt)|*.txt|File RTF (*.rtf)|*.rtf|");
}

TEST(ImportWindow, TheListComboFollowsTheStoredTargetAndTheGroupBoxes) {
    Rig r;
    // List 23 is position 3 of the Ctrl group. Shift adds 10 to the position and Ctrl adds 20, so
    // the groups are 1-9, 11-20, 21-30 and 31-40.
    r.app.core.opt.ImportTargetList = 23;
    auto f = r.Window();
    EXPECT_TRUE(Box(*f, "LsCtrl")->isChecked());
    EXPECT_FALSE(Box(*f, "LsSh")->isChecked());
    std::vector<std::string> ctrl = ComboEntries(*f);
    ASSERT_EQ(ctrl.size(), 10u);
    EXPECT_EQ(ctrl.front(), "Ctrl+F1 - 21 List21");
    EXPECT_EQ(ctrl.back(), "Ctrl+F10 - 30 List30");
    EXPECT_EQ(Text(*f, "cmbImportList"), "Ctrl+F3 - 23 List23");
    EXPECT_EQ(f->TargetList(), 23);

    // Group 0: nine entries, never list 10; with 23 stored, entry 3.
    ClickBox(*f, "LsCtrl");
    // The entries are taken after the click, since unticking Ctrl refills the combo for group 0.
    const std::vector<std::string> first = ComboEntries(*f);
    ASSERT_EQ(first.size(), 9u);
    EXPECT_EQ(first.front(), "F1 - 1 List1");
    EXPECT_EQ(first.back(), "F9 - 9 List9");
    EXPECT_EQ(f->TargetList(), 3);
    // Both boxes: lists 31-40.
    ClickBox(*f, "LsSh");
    // The first click passes through the Shift group and this one reaches 31-40. The position
    // still comes from the stored 23, so the target is 30 + 3 = 33.
    ClickBox(*f, "LsCtrl");
    EXPECT_EQ(ComboEntries(*f).front(), "Shift+Ctrl+F1 - 31 List31");
    EXPECT_EQ(f->TargetList(), 33);

    struct Case {
        int stored;
        bool sh, ctrl;
        int target;
    };
    // Stored 3 with Shift gives 10 + 3 = 13, and stored 10 gives 10 + 10 = 20. Stored 20 and 40
    // are both position 10, which group 0 lacks, so they fall back to list 1.
    const Case cases[] = {
        {3, true, false, 13},   // the position comes from the stored option
        {20, false, false, 1},  // group 0 has no tenth entry: the first
        {40, false, false, 1},
        {10, true, false, 20},
    };
    for (const Case& c : cases) {
        // A fresh rig for each case, because the stored target is read when the window opens.
        Rig rc;
        rc.app.core.opt.ImportTargetList = c.stored;
        auto g = rc.Window();
        // A click toggles, and opening has already ticked the boxes of the stored group, so only a
        // box in the wrong state is clicked. Stored 40 opens with both ticked and needs both
        // clicks.
        if (Box(*g, "LsSh")->isChecked() != c.sh) ClickBox(*g, "LsSh");
        if (Box(*g, "LsCtrl")->isChecked() != c.ctrl) ClickBox(*g, "LsCtrl");
        EXPECT_EQ(g->TargetList(), c.target) << c.stored;
    }
    // The same fallback without a window: position 10 in group 0 gives entry 0, the first.
    EXPECT_EQ(ImportListEntryFor(0, 20), 0);
    // Zero lies in none of the four ranges and must still give a valid group.
    EXPECT_EQ(ImportListGroupFor(0), 0);
}

TEST(ImportWindow, MuteBoxesMakeAnAscendingChannelList) {
    Rig r;
    auto f = r.Window();
    // The box index starts at 0 and the channel at 1, so box 9 is channel 10. It is clicked before
    // box 1 to show that the text is sorted by channel, not by click order.
    ClickBox(*f, "muteCh(9)");
    ClickBox(*f, "muteCh(1)");
    EXPECT_EQ(Text(*f, "labelCH"), "2,10");
    ClickBox(*f, "muteCh(15)");
    ClickBox(*f, "muteCh(0)");
    EXPECT_EQ(Text(*f, "labelCH"), "1,2,10,16");
    ClickBox(*f, "muteCh(9)");
    EXPECT_EQ(Text(*f, "labelCH"), "1,2,16");
}

TEST(ImportWindow, MoveTicksCopyAndAsksTheFolderACancelUnticksBoth) {
    Rig r;
    auto f = r.Window();
    ClickBox(*f, "AndDel");  // the dialog answers Cancel
    // One question only, although the click on the move box ticks the copy box as well.
    EXPECT_EQ(r.dialogs->asked, (std::vector<std::string>{"folder"}));
    EXPECT_FALSE(Box(*f, "CopyIn")->isChecked());
    EXPECT_FALSE(Box(*f, "AndDel")->isChecked());
    // The answer has to be in place before the click, because the question is asked while the
    // click is handled.
    r.dialogs->folderAnswers = {"/music/library"};
    ClickBox(*f, "AndDel");
    EXPECT_TRUE(Box(*f, "CopyIn")->isChecked());
    EXPECT_TRUE(Box(*f, "AndDel")->isChecked());
    EXPECT_EQ(Text(*f, "LabelCopyPath"), "/music/library");
    ClickBox(*f, "CopyIn");  // unticked: the folder goes
    EXPECT_EQ(Text(*f, "LabelCopyPath"), "");
}

TEST(ImportWindow, OptionsStoredFromTheBoxesComeBackAtTheNextOpening) {
    Rig r;
    {
        auto f = r.Window();
        // Without this answer the folder question would count as cancelled and the copy box would
        // untick itself.
        r.dialogs->folderAnswers = {"/copy/here"};
        ClickBox(*f, "CopyIn");
        ClickBox(*f, "CheckNomeTitolo");
        ClickBox(*f, "CheckCheck");  // quick check starts ticked
        ClickBox(*f, "CheckDuplicato");
        ClickBox(*f, "CheckFolderInt");
        ClickBox(*f, "LsSh");
        // Stored while the window still exists; the block then destroys it, so the second window
        // can take its state only from the App's options.
        f->StoreImportOptions();
    }
    const Settings& o = r.app.core.opt;
    // Shift moves the combo to lists 11-20, and 11 is the first of them.
    EXPECT_EQ(o.ImportTargetList, 11);
    EXPECT_TRUE(o.ImportCopyTo);
    EXPECT_FALSE(o.ImportMoveFiles);
    EXPECT_TRUE(o.ImportNameAsTitle);
    EXPECT_FALSE(o.ImportQuickCheck);
    EXPECT_TRUE(o.ImportSkipExisting);
    EXPECT_TRUE(o.ImportSingerFromFolder);
    EXPECT_EQ(o.ImportCopyFolder, "/copy/here");
    auto g = r.Window();
    EXPECT_TRUE(Box(*g, "CopyIn")->isChecked());
    EXPECT_TRUE(Box(*g, "CheckNomeTitolo")->isChecked());
    EXPECT_FALSE(Box(*g, "CheckCheck")->isChecked());
    EXPECT_TRUE(Box(*g, "CheckDuplicato")->isChecked());
    EXPECT_TRUE(Box(*g, "CheckFolderInt")->isChecked());
    EXPECT_TRUE(Box(*g, "LsSh")->isChecked());
    EXPECT_EQ(Text(*g, "LabelCopyPath"), "/copy/here");
    // The mute boxes are not stored.
    for (int i = 0; i < 16; ++i) EXPECT_FALSE(Box(*g, "muteCh(" + std::to_string(i) + ")")->isChecked());
}

TEST(ImportWindow, BothProgressBarsDrawLightBlueOnDarkGrey) {
    Rig r;
    auto f = r.Window();
    f->show();
    for (const char* name : {"ProgressBarImport", "ProgressBarOrphans"}) {
        auto* bar = qobject_cast<QProgressBar*>(f->Control(name));
        ASSERT_NE(bar, nullptr);
        bar->setMaximum(100);
        bar->setValue(50);
        // At 50 of 100 the fill covers about half of the bar, so each colour should take nearly
        // half of the pixels. Asking for more than a quarter leaves room for a border or text: of
        // 200 x 14 = 2800 pixels, over 700 each.
        bar->resize(200, 14);
        const QImage img = bar->grab().toImage();
        int blue = 0, grey = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                // The mask drops the alpha byte on both sides, so only red, green and blue are
                // compared.
                const QRgb p = img.pixel(x, y) & 0xFFFFFF;
                if (p == (qRgb(157, 211, 230) & 0xFFFFFF)) ++blue;
                if (p == (qRgb(34, 34, 34) & 0xFFFFFF)) ++grey;
            }
        EXPECT_GT(blue, img.width() * img.height() / 4) << name;
        EXPECT_GT(grey, img.width() * img.height() / 4) << name;
    }
}

TEST(ImportWindow, AShortPathAsksForASongInsteadOfOpening) {
    Rig r;
    // The callback supplies the database window; here there is none, and the short path must be
    // turned away without one.
    ImportWindows windows(r.app, nullptr, [] { return nullptr; });
    windows.ShowImportDialog("ab");
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].title, "Info");
    EXPECT_EQ(r.boxes->shown[0].text, "Select one song at least");
    // The refusal comes before a window is made, so the holder still has none.
    EXPECT_EQ(windows.Window(), nullptr);
}

// ---- The orphan frame over a database window ------------------------------------------

test::SongsFixtureRow SongAt(std::int64_t id, const std::string& file, const std::string& type = "MP3") {
    test::SongsFixtureRow row = test::TitledSong(id, "Song " + std::to_string(id), type, "Y");
    // The file cell is added to those the titled row already has; this is the path the scan checks
    // and the deletion and new-path tests start from.
    row.cells.push_back({SongsColumn::File, DbValue{file}});
    return row;
}

// Member order matters: the window holder is destroyed first, then the database window, then its
// host, and the App in the base last. The callback captures this rig and reads the window pointer
// when called, so the rig must stay where it was built.
struct OrphanRig : Rig {
    test::RecordingDbWindowHost host;
    std::unique_ptr<db::DataBaseW> w;
    std::unique_ptr<ImportWindows> windows;
    explicit OrphanRig(const std::vector<test::SongsFixtureRow>& rows) {
        std::string reason;
        // The database must be bound before the database window is created and loaded. A failed
        // bind is reported with ADD_FAILURE, since the fatal assertions cannot be used in a
        // constructor.
        if (!app.db.songDb.bind(test::MakeSongsFixture(app.core.paths.ProgramFolder, rows), &reason))
            ADD_FAILURE() << reason;
        w = std::make_unique<db::DataBaseW>(app, host, nullptr);
        w->Load();
        w->Show();
        windows = std::make_unique<ImportWindows>(app, nullptr, [this] { return w.get(); });
    }
    std::string File(const std::string& name) {
        const std::string p = dir.path().toStdString() + "/" + name;
        std::ofstream(p) << "x";
        return p;
    }
    // The window belongs to the holder, not to the caller. After a click that may close it, ask
    // the holder again, as the tests do, instead of using this reference.
    DataBaseF& Open() {
        windows->OpenOrphans();
        return *windows->Window();
    }
    // The scan goes on after the click returns, so the loop runs the event queue until it ends,
    // for 20 seconds at most. The last call delivers events still queued, such as those that
    // update the list or show the result. On a timeout nothing is reported here; the caller's
    // expectations fail instead.
    void Scan(DataBaseF& f) {
        QTest::mouseClick(qobject_cast<QPushButton*>(f.Control("CMDChekOrph")), Qt::LeftButton);
        QElapsedTimer t;
        t.start();
        while (f.OrphanScanRunning() && t.elapsed() < 20000) QTest::qWait(5);
        QApplication::processEvents();
    }
    // Reads the model rather than the view, so rows scrolled out of sight count too.
    std::vector<std::string> Listed(DataBaseF& f) {
        std::vector<std::string> out;
        auto* v = qobject_cast<QListView*>(f.Control("ListOrph"));
        for (int i = 0; i < v->model()->rowCount(); ++i) out.push_back(v->model()->index(i, 0).data().toString().toStdString());
        return out;
    }
    // Asks the database itself, so a deletion is proved independently of what a window shows; the
    // ordering makes the result comparable with a fixed list.
    Ids SongIds() {
        Ids ids;
        SQLite::Statement q(app.db.songDb.ui().db(), "SELECT ID FROM Songs ORDER BY ID");
        while (q.executeStep()) ids.push_back(q.getColumn(0).getInt64());
        return ids;
    }
    std::string FileOf(std::int64_t id) {
        SQLite::Statement q(app.db.songDb.ui().db(), "SELECT File FROM Songs WHERE ID = ?");
        q.bind(1, static_cast<int64_t>(id));
        return q.executeStep() ? q.getColumn(0).getString() : "<none>";
    }
};

// Songs 2, 5 and 9 point into a folder that is never created, while the other seven get a real
// one-byte file. The caller's folder must outlive the scan, or those seven would become orphans as
// well.
std::vector<test::SongsFixtureRow> TenWithThreeGone(QTemporaryDir& files) {
    std::vector<test::SongsFixtureRow> rows;
    for (int i = 1; i <= 10; ++i) {
        std::string p = files.path().toStdString() + "/s" + std::to_string(i) + ".mp3";
        if (i == 2 || i == 5 || i == 9) p = files.path().toStdString() + "/gone/s" + std::to_string(i) + ".mp3";
        else std::ofstream(p) << "x";
        rows.push_back(SongAt(i, p));
    }
    // Its File value is not a path on disk. The scan must not list it, yet it counts in the total,
    // hence "3 / 11".
    rows.push_back(SongAt(11, "dQw4w9WgXcQ", "YTB"));
    return rows;
}

TEST(OrphanFrame, TheScanListsTheGoneFilesWithTheirIdsAndTheCount) {
    QTemporaryDir files;
    OrphanRig r(TenWithThreeGone(files));
    DataBaseF& f = r.Open();
    EXPECT_FALSE(r.w->isEnabled());  // the database window waits for the frame
    EXPECT_TRUE(f.FrameOrfani()->isVisible());
    EXPECT_FALSE(f.FrameImport()->isVisible());
    // Orphans found, then all songs; the total is there before a scan has run.
    EXPECT_EQ(Text(f, "Label5"), "0 / 11");
    r.Scan(f);
    const std::string gone = files.path().toStdString() + "/gone/";
    EXPECT_EQ(r.Listed(f), (std::vector<std::string>{gone + "s2.mp3", gone + "s5.mp3", gone + "s9.mp3"}));
    // A comma follows each id, the last one included.
    EXPECT_EQ(f.OrphanIdList(), "2,5,9,");
    EXPECT_EQ(Text(f, "Label5"), "3 / 11");
    ASSERT_FALSE(r.boxes->shown.empty());
    EXPECT_EQ(r.boxes->shown.back().title, "Info");
    EXPECT_EQ(r.boxes->shown.back().text, "3  Orphan file/s not found.");
    // Closing gives the database window back.
    QTest::mouseClick(qobject_cast<QPushButton*>(f.Control("Command1")), Qt::LeftButton);
    EXPECT_TRUE(r.w->isEnabled());
}

TEST(OrphanFrame, DeleteAsksAndOnlyAConfirmedDeletionIsReported) {
    QTemporaryDir files;
    OrphanRig r(TenWithThreeGone(files));
    DataBaseF& f = r.Open();
    r.Scan(f);
    // The scan has already shown its own result box, so the boxes are counted from here.
    const std::size_t before = r.boxes->shown.size();
    r.boxes->answers = {MsgAnswer::No};
    QTest::mouseClick(qobject_cast<QPushButton*>(f.Control("ComErase")), Qt::LeftButton);
    // The folder of the three songs is missing too, but so few songs bring no question about
    // folders; compare the 25 in the next test.
    ASSERT_EQ(r.boxes->shown.size(), before + 1);  // the question only
    EXPECT_EQ(r.boxes->shown.back().text, "Delete the selected songs from the database?");
    EXPECT_EQ(r.SongIds().size(), 11u);
    ASSERT_NE(r.windows->Window(), nullptr);

    r.boxes->answers = {MsgAnswer::Yes};
    QTest::mouseClick(qobject_cast<QPushButton*>(f.Control("ComErase")), Qt::LeftButton);
    EXPECT_EQ(r.SongIds(), (Ids{1, 3, 4, 6, 7, 8, 10, 11}));
    EXPECT_EQ(r.boxes->shown.back().text, "3Files rimossi dal database!");
    // Lets the closing finish. The window may then be gone or only hidden, and the next line
    // accepts both.
    QApplication::processEvents();
    EXPECT_TRUE(r.windows->Window() == nullptr || !r.windows->Window()->isVisible());
}

TEST(OrphanFrame, ManySongsUnderOneMissingFolderNeedAnExtraYes) {
    QTemporaryDir files;
    std::vector<test::SongsFixtureRow> rows;
    // The disk that held K is gone: its folder, not each file, is missing.
    const std::string disk = files.path().toStdString() + "/K";
    // The songs lie in K/pop, but the question names K: the topmost folder that is missing, with
    // all 25 songs below it.
    for (int i = 1; i <= 25; ++i) rows.push_back(SongAt(i, disk + "/pop/" + std::to_string(i) + ".mp3"));
    // Its file is missing but its folder exists, so it is an orphan that the folder question does
    // not mention.
    rows.push_back(SongAt(26, files.path().toStdString() + "/lost.mp3"));
    OrphanRig r(rows);
    DataBaseF& f = r.Open();
    r.Scan(f);
    const std::size_t before = r.boxes->shown.size();
    r.boxes->answers = {MsgAnswer::No};
    QTest::mouseClick(qobject_cast<QPushButton*>(f.Control("ComErase")), Qt::LeftButton);
    ASSERT_EQ(r.boxes->shown.size(), before + 1);
    EXPECT_EQ(r.boxes->shown.back().text,
              "These folders do not exist (a disk or share not connected?):\r\n" + disk +
                  " (25 songs)\r\n\r\nDelete these songs anyway?");
    // No to the folder question stops the whole deletion, so song 26 stays as well.
    EXPECT_EQ(r.SongIds().size(), 26u);
    // Yes, then the deletion's own question.
    r.boxes->answers = {MsgAnswer::Yes, MsgAnswer::Yes};
    QTest::mouseClick(qobject_cast<QPushButton*>(f.Control("ComErase")), Qt::LeftButton);
    // After both answers all listed orphans go, including song 26 from the existing folder.
    EXPECT_TRUE(r.SongIds().empty());
}

TEST(OrphanFrame, NewPathRewritesTheOrphansAndShowWritesNothing) {
    QTemporaryDir files;
    OrphanRig r(TenWithThreeGone(files));
    DataBaseF& f = r.Open();
    r.Scan(f);
    QTest::mouseClick(qobject_cast<QPushButton*>(f.Control("cmdShow")), Qt::LeftButton);
    // The database window now shows just the orphans, while the stored path and the open frame
    // stay as they were.
    EXPECT_EQ(r.w->RowIds(), (Ids{2, 5, 9}));
    EXPECT_EQ(r.FileOf(2), files.path().toStdString() + "/gone/s2.mp3");
    ASSERT_NE(r.windows->Window(), nullptr);
    EXPECT_TRUE(r.windows->Window()->isVisible());

    // A cancelled folder question changes nothing.
    QTest::mouseClick(qobject_cast<QPushButton*>(f.Control("CmdNewPerc")), Qt::LeftButton);
    EXPECT_EQ(r.FileOf(5), files.path().toStdString() + "/gone/s5.mp3");
    r.dialogs->folderAnswers = {"/found"};
    QTest::mouseClick(qobject_cast<QPushButton*>(f.Control("CmdNewPerc")), Qt::LeftButton);
    // The new path is the chosen folder plus the old file name: ".../gone/s2.mp3" becomes
    // "/found/s2.mp3". The folder here need not hold the files.
    EXPECT_EQ(r.FileOf(2), "/found/s2.mp3");
    EXPECT_EQ(r.FileOf(5), "/found/s5.mp3");
    EXPECT_EQ(r.FileOf(9), "/found/s9.mp3");
    // Song 1 has its file, so it is no orphan and keeps its path.
    EXPECT_EQ(r.FileOf(1), files.path().toStdString() + "/s1.mp3");
    QApplication::processEvents();
    EXPECT_TRUE(r.windows->Window() == nullptr || !r.windows->Window()->isVisible());
}

TEST(OrphanFrame, MaximiseLaysTheListOutByThePartsTwips) {
    QTemporaryDir files;
    OrphanRig r(TenWithThreeGone(files));
    DataBaseF& f = r.Open();
    auto* expand = qobject_cast<QPushButton*>(f.Control("CmdexpRid"));
    EXPECT_EQ(expand->text().toStdString(), "Maximize >>>");
    QTest::mouseClick(expand, Qt::LeftButton);
    EXPECT_EQ(expand->text().toStdString(), "<<< Minimize");
    QApplication::processEvents();
    // The pending resize must be handled before this, or the old size would be read. At 1000 x 600
    // pixels this gives 15000 x 9000 twips.
    const int W = f.width() * 15, H = f.height() * 15;  // the window in twips
    // Guards the checks below: the window has to be wider than 7290 / 15 = 486 pixels.
    ASSERT_GT(W, 7200 + 90);
    QWidget* frame = f.FrameOrfani();
    QWidget* list = f.Control("ListOrph");
    // Twips at 15 a pixel: frame = window - 90 by window - 240; the list
    // frame - 90 wide and frame - 2310 high; the buttons 30 below it.
    EXPECT_EQ(frame->width(), (W - 90) / 15);
    EXPECT_EQ(frame->height(), (H - 240) / 15);
    EXPECT_EQ(list->width(), (W - 90 - 90) / 15);
    // For a height of 600 pixels: 9000 - 240 - 2310 = 6450 twips, or 430 pixels. The offsets are
    // all multiples of 15, so the divisions leave no remainder.
    EXPECT_EQ(list->height(), (H - 240 - 2310) / 15);
    // The list begins at 1500 twips. With a list of 6450 the buttons sit at (1500 + 6450 + 30) /
    // 15 = 532 pixels.
    for (const char* name : {"CmdNewPerc", "cmdShow", "ComErase"})
        EXPECT_EQ(f.Control(name)->y(), (1500 + (H - 240 - 2310) + 30) / 15) << name;
    QTest::mouseClick(expand, Qt::LeftButton);
    EXPECT_EQ(expand->text().toStdString(), "Maximize >>>");
}

}  // namespace
}  // namespace zv::library::import_window_test
