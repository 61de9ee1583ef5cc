// The library import's windows in the running program: the database
// window's import panel and buttons, the import window's openers (ADD, the
// menu items, the main window's import button), the orphan check acting on
// the library file, and the unload closing the import window.

#include "tests/e2e/library_import_rig.h"

#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/song_db.h"
#include "library/ui/import_panel.h"
#include "shell/command_registry.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wimp_window {

using Ids = std::vector<std::int64_t>;

// Checks how the import window is opened, what it shows in each case and how it goes away again.
// Clicks and menu items go through the rig, scripted answers stand ready for dialogs and message
// boxes, and results are read from the controls, the program's state and, after the orphan check,
// the library file. SongAt builds library rows with a chosen file path, while Touch puts a real
// file on disk. Answers and timers must be set before the click that needs them.
test::SongsFixtureRow SongAt(std::int64_t id, const std::string& file, const std::string& type = "MP3") {
    test::SongsFixtureRow r = test::TitledSong(id, "Song " + std::to_string(id), type, "Y");
    r.cells.push_back({SongsColumn::File, DbValue{file}});
    return r;
}

struct Rig : LibraryImportRig {
    using LibraryImportRig::LibraryImportRig;
    // Writes one byte so that the file really exists, and returns its full path for use as a
    // song's File.
    std::string Touch(const std::string& name) {
        const std::string p = Path(name);
        std::ofstream(p) << "x";
        return p;
    }
    // Reads the IDs from the file itself, so a deletion that only changed the grid would show up
    // as a difference.
    Ids SongIds() {
        Ids ids;
        SQLite::Database db(LibraryFile(), SQLite::OPEN_READONLY);
        SQLite::Statement q(db, "SELECT ID FROM Songs ORDER BY ID");
        while (q.executeStep()) ids.push_back(q.getColumn(0).getInt64());
        return ids;
    }
};

// A null control is reported as a failure instead of being clicked. The assertion leaves this
// helper only, so the calling test goes on.
void ClickButton(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
}

TEST(WimpWindow, TheDatabaseWindowCarriesTheImportPanelAndItsButtons) {
    Rig r;
    db::DataBaseW* w = r.OpenDatabase();
    ASSERT_NE(w, nullptr);
    library::ImportPanel* panel = library::ImportPanel::Of(*w);
    ASSERT_NE(panel, nullptr);
    for (const char* name : {"Drive1", "Dir1", "File1", "FolderList", "Check_TipoFile(0)", "Check_TipoFile(13)",
                             "Check_Groove", "Check_ScanSubDir", "CMDSTOPScan", "CmdSelAllFile", "ADD", "CommandOrph"})
        EXPECT_NE(w->Control(name), nullptr) << name;
    // Fourteen masks joined by semicolons, from the type boxes as they open; WMV is not among
    // them.
    EXPECT_EQ(panel->Pattern(), "*.mid;*.kar;*.mp3;*.wav;*.mpg;*.avi;*.txt;*.flv;*.mp4;*.rtf;*.jpg;*.bmp;*.gif;*.ytb");
    // The load put the import options back to their defaults.
    EXPECT_EQ(r.h->app().core.opt.ImportTargetList, 1);
    EXPECT_TRUE(r.h->app().core.opt.ImportQuickCheck);

    // ADD: the import frame, not modal, with its own file button.
    ClickButton(w->Control("ADD"));
    library::DataBaseF* f = r.ImportWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    EXPECT_TRUE(f->FrameImport()->isVisible());
    // isHidden tells whether the button itself was hidden. The main window's import hides this
    // same button, so its state tells the two openings apart.
    EXPECT_FALSE(f->Control("ADD")->isHidden());
    SaveArtifact(f->grab().toImage(), "import_window");
    SaveArtifact(w->grab().toImage(), "database_window_import_panel");
    // Its Select asks the open dialog for files.
    r.dialogs->openFilesAnswers = {{"/m/a.mid", "/m/b.kar"}};
    ClickButton(f->Control("ADD"));
    EXPECT_EQ(qobject_cast<QLabel*>(f->Control("LabelTotalSongs"))->text().toStdString(), "2");

    // The menu item popDB7 opens the same; the window's close takes it away.
    r.h->ChooseMenuItem("popDB7");
    // Looked up afresh instead of reusing f, as the menu item may have replaced the window.
    ASSERT_NE(r.ImportWindow(), nullptr);
    EXPECT_TRUE(r.ImportWindow()->isVisible());
    QTest::mouseClick(w->Control("LabelClose"), Qt::LeftButton);
    r.h->RunFor(50);
    // Both windows are looked up again because w and f may point to destroyed objects after the
    // close.
    EXPECT_EQ(LoadedDatabaseWindow(r.h->mainw()), nullptr);
    EXPECT_EQ(r.ImportWindow(), nullptr);
}

TEST(WimpWindow, TheOrphanCheckFindsTheLostFilesAndDeletesThemFromTheLibrary) {
    QTemporaryDir songs;
    const std::string here = songs.path().toStdString();
    std::vector<test::SongsFixtureRow> rows;
    for (int i = 1; i <= 6; ++i) {
        const std::string p = here + "/s" + std::to_string(i) + ".mp3";
        // Files are written for 1, 2, 4 and 5. Songs 3 and 6 get a library row but no file, which
        // makes them the orphans.
        if (i % 3 != 0) std::ofstream(p) << "x";
        rows.push_back(SongAt(i, p));
    }
    // A video reference is not a path on disk, so this row must not be reported as lost.
    rows.push_back(SongAt(7, "dQw4w9WgXcQ", "YTB"));
    Rig r(rows);
    db::DataBaseW* w = r.OpenDatabase();
    ASSERT_NE(w, nullptr);
    ClickButton(w->Control("CommandOrph"));
    library::DataBaseF* f = r.ImportWindow();
    ASSERT_NE(f, nullptr);
    // The database window is disabled while the orphan check is open, and must be usable again
    // after the deletion.
    EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(f->FrameOrfani()->isVisible());
    ClickButton(f->Control("CMDChekOrph"));
    // The scan goes on after the click returns, so the event loop has to turn until it reports its
    // end.
    ASSERT_TRUE(r.h->RunUntil([&] { return !f->OrphanScanRunning(); }, 10000));
    r.h->RunFor(20);
    // Each ID is followed by a comma, the last one too.
    EXPECT_EQ(f->OrphanIdList(), "3,6,");
    // Two orphans out of seven rows: the YTB row counts in the total though it is not an orphan.
    EXPECT_EQ(qobject_cast<QLabel*>(f->Control("Label5"))->text().toStdString(), "2 / 7");
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(r.h->boxes().shown.empty());
    EXPECT_EQ(r.h->boxes().shown.back().text, "2  Orphan file/s not found.");

    // The deletion asks for confirmation, so the Yes must be ready before the click.
    r.h->boxes().answers = {MsgAnswer::Yes};
    ClickButton(f->Control("ComErase"));
    EXPECT_EQ(r.h->boxes().shown.back().text, "2Files rimossi dal database!");
    EXPECT_EQ(r.SongIds(), (Ids{1, 2, 4, 5, 7}));
    // The window is enabled again and its grid refreshed through the event loop, hence the short
    // run before these checks.
    r.h->RunFor(20);
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(w->RowIds(), (Ids{1, 2, 4, 5, 7}));
}

TEST(WimpWindow, TheMainWindowsImportButtonOpensTheImportModallyForTheLoadedSong) {
    Rig r;
    App& app = r.h->app();
    const std::string song = r.Touch("loaded song.mid");
    app.play.CurrentSong.File = song;
    app.play.CurrentSong.Type = "MID";
    // The callback copies what it sees into these variables, as the window is gone when they are
    // checked. Their starting values fail the checks below, so a callback that finds no window
    // cannot pass unnoticed.
    bool pendingWhileOpen = false;
    std::string total;
    bool addHidden = false, modal = false;
    // Armed before the click, because Click does not return while the modal window is open.
    QTimer::singleShot(50, [&] {
        library::DataBaseF* f = r.ImportWindow();
        if (!f) return;
        pendingWhileOpen = app.play.ExternalImportPending;
        total = qobject_cast<QLabel*>(f->Control("LabelTotalSongs"))->text().toStdString();
        addHidden = f->Control("ADD")->isHidden();
        modal = f->isModal();
        EXPECT_EQ(f->ImportPathList(), (std::vector<std::string>{song}));
        // Closing the window without importing ends the modal loop and lets the click return.
        QTest::mouseClick(f->Control("CommandClose"), Qt::LeftButton);
    });
    r.h->Click("CmdImport");
    EXPECT_TRUE(pendingWhileOpen);
    EXPECT_EQ(total, "1");
    EXPECT_TRUE(addHidden);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(app.play.ExternalImportPending);

    // The pop-up's import of a song from outside the library asks first.
    r.h->boxes().answers = {MsgAnswer::No};
    // Earlier boxes stay in the list, so the count taken here proves that the menu item showed
    // exactly one more.
    const std::size_t before = r.h->boxes().shown.size();
    r.h->ChooseMenuItem("popImportPerf");
    ASSERT_EQ(r.h->boxes().shown.size(), before + 1);
    EXPECT_EQ(r.h->boxes().shown.back().text, "Import to Database");
    // After the answer No, the import window is not opened.
    EXPECT_EQ(r.ImportWindow(), nullptr);
}

}  // namespace wimp_window
}  // namespace zv::e2e
