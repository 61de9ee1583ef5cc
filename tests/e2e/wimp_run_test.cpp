// A user's import in the running program: files chosen on the database
// window's panel imported into a song list, the skip of a file already in
// the library, the options kept for the next opening, and the main window's
// import of a YouTube item. The rows are read back from the library file.

#include "tests/e2e/library_import_rig.h"

#include "database/database_state.h"
#include "library/import/import_state.h"
#include "library/ui/import_panel.h"
#include "songlists/songlists_state.h"
#include "songsettings/songsettings_state.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zv::e2e {
namespace wimp_run {

// Drives the import by simulated clicks and judges it from the library file, the message boxes and
// the stored options. Rig adds helpers to the shared library rig: ChooseList23 sets the target,
// WaitRunEnd turns the event loop until the run is over, Rows reads the Songs table back, and
// Texts gives the boxes shown. In the panel tests, the files must exist before the panel lists
// their folder, and the rows are read after the run has ended.
struct Row {
    std::int64_t id, list, ordine;
    std::string title, file, type, karaoke;
    bool tempoNull;
};

struct Rig : LibraryImportRig {
    using LibraryImportRig::LibraryImportRig;
    std::vector<Row> Rows() {
        std::vector<Row> out;
        // A separate read-only connection sees what the program has committed and cannot change
        // the library under test.
        SQLite::Database db(LibraryFile(), SQLite::OPEN_READONLY);
        // ORDER BY ID lets the tests index the result: stored rows with lower IDs come first, then
        // new ones. TempoP IS NULL yields 0 or 1, so a missing value stays distinct from a stored
        // 0.
        SQLite::Statement q(db, "SELECT ID, Songlist, Ordine, Title, File, Type, Karaoke, TempoP IS NULL FROM Songs ORDER BY ID");
        while (q.executeStep())
            out.push_back({q.getColumn(0).getInt64(), q.getColumn(1).getInt64(), q.getColumn(2).getInt64(),
                           q.getColumn(3).getString(), q.getColumn(4).getString(), q.getColumn(5).getString(),
                           q.getColumn(6).getString(), q.getColumn(7).getInt() != 0});
        return out;
    }
    // Ticks list group Ctrl and picks entry 3: list 23.
    void ChooseList23(library::DataBaseF& f) {
        auto* ctrl = qobject_cast<QCheckBox*>(f.Control("LsCtrl"));
        // A click toggles the box. The window can open with it already ticked from stored options,
        // and a click would then untick it.
        if (!ctrl->isChecked()) QTest::mouseClick(ctrl, Qt::LeftButton);
        qobject_cast<QComboBox*>(f.Control("cmbImportList"))->setCurrentIndex(2);
        ASSERT_EQ(f.TargetList(), 23);
    }
    // The result is false when the limit passes with the run still going, so callers assert on it.
    bool WaitRunEnd(library::DataBaseF* f) {
        return h->RunUntil([&] { return !f || !f->RunInProgress(); }, 20000);
    }
    // Title and text are joined with a bar, so a box without a title gives a string that begins
    // with "|".
    std::vector<std::string> Texts() {
        std::vector<std::string> t;
        for (const auto& s : h->boxes().shown) t.push_back(s.title + "|" + s.text);
        return t;
    }
};

TEST(WimpRun, OneFileFromThePanelLandsInListTwentyThreeAndTheWindowCloses) {
    Rig r;
    const std::string kar = CopyTestFile("midi/twinkle.kar", r.Folder());
    db::DataBaseW* w = r.OpenDatabase();
    ASSERT_NE(w, nullptr);
    library::ImportPanel* panel = library::ImportPanel::Of(*w);
    ASSERT_NE(panel, nullptr);
    panel->SetDir1(r.Folder());
    // Index 0 is the copied .kar in the panel's file list; the File check on the imported row
    // confirms it.
    panel->SelectFiles({0});
    QTest::mouseClick(w->Control("CmdImportDb"), Qt::LeftButton);
    library::DataBaseF* f = r.ImportWindow();
    ASSERT_NE(f, nullptr);
    r.ChooseList23(*f);
    QTest::mouseClick(f->Control("CmdImport"), Qt::LeftButton);
    ASSERT_TRUE(r.WaitRunEnd(f));
    // The wait ends once the run is no longer in progress. A little more event loop time lets what
    // follows the run finish before the checks.
    r.h->RunFor(50);
    const std::vector<Row> rows = r.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].list, 23);
    // A new row takes its own ID as its Ordine.
    EXPECT_EQ(rows[0].ordine, rows[0].id);
    EXPECT_EQ(rows[0].file, kar);
    EXPECT_EQ(rows[0].type, "KAR");
    EXPECT_EQ(rows[0].karaoke, "Y");
    EXPECT_EQ(r.Texts(), (std::vector<std::string>{"|Song imported in song list 23"}));
    // The window counts as closed whether it was destroyed or just hidden.
    EXPECT_TRUE(r.ImportWindow() == nullptr || !r.ImportWindow()->isVisible());
    // The options were stored and come back at the next opening.
    EXPECT_EQ(r.h->app().core.opt.ImportTargetList, 23);
    QTest::mouseClick(w->Control("ADD"), Qt::LeftButton);
    // The pointer is looked up again because the first window may no longer exist after its run.
    f = r.ImportWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->TargetList(), 23);
    EXPECT_TRUE(qobject_cast<QCheckBox*>(f->Control("LsCtrl"))->isChecked());
    // The grid shows the new song.
    EXPECT_EQ(w->RowIds(), (std::vector<std::int64_t>{rows[0].id}));
}

TEST(WimpRun, AFileAlreadyInTheLibraryIsSkippedAndListedAfterTheCount) {
    QTemporaryDir songs;
    const std::string folder = songs.path().toStdString();
    // The three copies have the same bytes, so a match on content would not let both a.mid and
    // c.mid in.
    const std::string a = CopyTestFile("midi/test.mid", folder, "a.mid");
    const std::string b = CopyTestFile("midi/test.mid", folder, "b.mid");
    const std::string c = CopyTestFile("midi/test.mid", folder, "c.mid");
    test::SongsFixtureRow stored = test::TitledSong(7, "B", "MID", "N");
    // The stored path shares the name b.mid but not the folder, so the skip cannot depend on equal
    // full paths.
    stored.cells.push_back({SongsColumn::File, DbValue{"/elsewhere/b.mid"}});
    Rig r({stored});
    db::DataBaseW* w = r.OpenDatabase();
    ASSERT_NE(w, nullptr);
    library::ImportPanel* panel = library::ImportPanel::Of(*w);
    panel->SetDir1(folder);
    QTest::mouseClick(w->Control("CmdSelAllFile"), Qt::LeftButton);
    QTest::mouseClick(w->Control("CmdImportDb"), Qt::LeftButton);
    library::DataBaseF* f = r.ImportWindow();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(f->Control("LabelTotalSongs"))->text().toStdString(), "3");
    r.ChooseList23(*f);
    // The run is started with this box switched from its opening state; the skip of b.mid is
    // checked with that setting.
    QTest::mouseClick(f->Control("CheckDuplicato"), Qt::LeftButton);
    QTest::mouseClick(f->Control("CmdImport"), Qt::LeftButton);
    ASSERT_TRUE(r.WaitRunEnd(f));
    r.h->RunFor(50);
    const std::vector<Row> rows = r.Rows();
    // One stored row plus two imports gives 3. Row 0 is the stored song with ID 7, so the new rows
    // are at 1 and 2.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].file, a);
    EXPECT_EQ(rows[2].file, c);
    EXPECT_EQ(rows[1].list, 23);
    EXPECT_FALSE(rows[1].tempoNull);
    // Three files chosen less one skipped gives the count of 2. The second box names the chosen
    // file b, not the stored path, and ends its line with a carriage return and line feed.
    EXPECT_EQ(r.Texts(), (std::vector<std::string>{"|Import of 2 songs in song list 23",
                                                   "Existing files not imported :|" + b + "\r\n"}));
}

TEST(WimpRun, TheMainWindowsImportOfAYoutubeItemAddsOneRow) {
    Rig r;
    App& app = r.h->app();
    // The song is placed straight into the program's state, so nothing has to be played or
    // fetched. For this type, File holds a video reference instead of a path.
    app.play.CurrentSong.File = "dQw4w9WgXcQ";
    app.play.CurrentSong.Type = "YTB";
    app.songset.SongTitle = "Never Gonna";
    app.songset.SongInterpreter = "Rick";
    app.songset.SongAuthor = "SAW";
    app.songset.SongKey = "A   ";
    // Set before the window opens, because the window takes its target from the options; the
    // callback checks that it shows 23.
    app.core.opt.ImportTargetList = 23;
    // The timer must be armed before the click: the main window's button opens the import modally,
    // so the callback has to run inside that window's event loop.
    QTimer::singleShot(50, [&] {
        library::DataBaseF* f = r.ImportWindow();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->TargetList(), 23);
        QTest::mouseClick(f->Control("CmdImport"), Qt::LeftButton);
    });
    r.h->Click("CmdImport");
    // No separate wait is needed here: the row is already in the file when Click returns.
    const std::vector<Row> rows = r.Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].type, "YTB");
    EXPECT_EQ(rows[0].file, "dQw4w9WgXcQ");
    EXPECT_EQ(rows[0].title, "Never Gonna");
    EXPECT_EQ(rows[0].karaoke, "Y");
    // The item is stored with no tempo, unlike the MIDI files of the skip test, whose TempoP is
    // filled.
    EXPECT_TRUE(rows[0].tempoNull);
    EXPECT_EQ(rows[0].ordine, rows[0].id);
    EXPECT_EQ(r.Texts(), (std::vector<std::string>{"|Song imported in song list 23"}));
    EXPECT_TRUE(app.lists.SongListNeedsReload);
    EXPECT_EQ(app.core.opt.ImportTargetList, 23);
    // The pending flag must be down again once the import is over.
    EXPECT_FALSE(app.play.ExternalImportPending);

    // A reference that is not a video reference adds nothing.
    app.play.CurrentSong.File = "../../etc/passwd";
    QTimer::singleShot(50, [&] {
        // Either behaviour passes, no window at all or one that refuses the item; the row count
        // decides.
        if (library::DataBaseF* f = r.ImportWindow()) {
            QTest::mouseClick(f->Control("CmdImport"), Qt::LeftButton);
            r.h->RunFor(200);
            // The window is looked up again because it may have gone during the wait. If it is
            // still open it must be closed, or the modal click would not return.
            if (r.ImportWindow() && r.ImportWindow()->isVisible()) r.ImportWindow()->close();
        }
    });
    r.h->Click("CmdImport");
    // The single row is the one from the first import.
    EXPECT_EQ(r.Rows().size(), 1u);
}

}  // namespace wimp_run
}  // namespace zv::e2e
