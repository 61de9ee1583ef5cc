// The song-list manager window: what it shows, Save, Cancel, the resets, the
// busy flag on every close and a failed save.

#include "songlists/ui/song_list_manager.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "database/song_list_names.h"
#include "songlists/songlists_state.h"
#include "tests/support/fake_services.h"
#include "tests/support/song_library.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test::listmanagerui {
namespace {

// The tests drive a real song-list manager window over a temporary library and check the controls,
// the database rows and the copies in app state. The rig loads the interface texts, creates and
// binds the library, then fills the list names from it, so it must be complete before a window is
// built. Window rows count from 0 and lists from 1: row 4 edits list 5. Name() reads the table
// itself, which shows whether a save reached the database or just memory.
struct ManagerWindowRig {
    QTemporaryDir dir;
    App app;
    std::shared_ptr<ScriptedMessageBox> boxes = std::make_shared<ScriptedMessageBox>();
    ManagerWindowRig() {
        LoadLanguageStrings(app, "EN");
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.services.messages = boxes;
        std::string reason;
        // A constructor cannot use ASSERT_TRUE, which returns from the function, so a failed bind
        // is recorded as a failure and construction goes on.
        if (!app.db.songDb.bind(CreateTestLibrary(app.core.paths.ProgramFolder), &reason)) ADD_FAILURE() << reason;
        db::AddSongListName(app);
    }
    std::string Name(int id) {
        SQLite::Statement q(app.db.songDb.ui().db(), "SELECT Nome FROM SongList WHERE ID = ?");
        q.bind(1, id);
        return q.executeStep() ? q.getColumn(0).getString() : "";
    }
};

TEST(SongListManagerWindow, ShowsTheListsAndAnUnknownOrderAsTheFirstItem) {
    ManagerWindowRig r;
    // Order 200 is outside the 13 items, so list 3, shown in row 2, must fall back to item 0.
    // Order 11 on list 4 is valid and row 3 shows its text.
    r.app.lists.SongListOrder[3] = 200;
    r.app.lists.SongListOrder[4] = 11;
    r.app.lists.SongListStop[4] = true;
    SongListManager w(r.app);
    EXPECT_TRUE(r.app.core.derived.ModalDialogOpen);
    EXPECT_EQ(w.NameSongList[0]->text().toStdString(), r.app.lists.SongListNames[1]);
    EXPECT_EQ(w.ComboListOrder[2]->currentIndex(), 0);
    EXPECT_EQ(w.ComboListOrder[3]->currentText(), "ORDINE");
    EXPECT_TRUE(w.CheckStop[3]->isChecked());
    EXPECT_EQ(w.ComboListOrder[0]->itemText(0).toStdString(), Ui(r.app.core.lang, 355));
    EXPECT_EQ(w.ComboListOrder[0]->count(), 13);
    EXPECT_EQ(w.GROUP[0]->text().toStdString(), r.app.core.opt.GroupNameF);
}

TEST(SongListManagerWindow, SaveStoresOnceAndEveryCloseClearsTheBusyFlag) {
    ManagerWindowRig r;
    {
        SongListManager w(r.app);
        QSignalSpy changed(&w, &SongListManager::SongListNamesChanged);
        // Row 4 is list 5. The blanks at both ends must go before the name is stored, so the row
        // and the state both hold "Encores".
        w.NameSongList[4]->setText("  Encores ");
        // The comma becomes a hyphen and the double quotes are dropped, which leaves "Shift-
        // lists" in the options.
        w.GROUP[1]->setText("Shift, \"lists\"");
        w.show();
        w.cmdOK_Click();
        EXPECT_EQ(changed.count(), 1);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(r.app.core.derived.ModalDialogOpen);
    }
    EXPECT_EQ(r.Name(5), "Encores");
    EXPECT_EQ(r.app.lists.SongListNames[5], "Encores");
    EXPECT_EQ(r.app.core.opt.GroupNameShiftF, "Shift- lists");

    // Cancel and the close box store nothing and clear the flag too.
    for (int way = 0; way < 2; ++way) {
        SongListManager w(r.app);
        QSignalSpy changed(&w, &SongListManager::SongListNamesChanged);
        w.NameSongList[4]->setText("Not kept");
        w.show();
        if (way == 0) w.CMDAnnulla_Click();
        else w.close();
        EXPECT_FALSE(r.app.core.derived.ModalDialogOpen) << way;
        EXPECT_EQ(changed.count(), 0) << way;
        EXPECT_EQ(r.Name(5), "Encores") << way;
        EXPECT_EQ(r.app.lists.SongListNames[5], "Encores") << way;
    }
}

TEST(SongListManagerWindow, ResettingGroupTwosOrderTouchesRowsTwentyToTwentyNine) {
    ManagerWindowRig r;
    SongListManager w(r.app);
    for (auto* c : w.ComboListOrder) c->setCurrentIndex(4);
    // A tick inside the reset range: row 25 loses its order but must keep its melody flag.
    w.CheckMelody[25]->setChecked(true);
    w.ResetOrder_Click(2);
    for (int i = 0; i < kManagedLists; ++i)
        EXPECT_EQ(w.ComboListOrder[static_cast<size_t>(i)]->currentIndex(), i >= 20 && i <= 29 ? 0 : 4) << i;
    EXPECT_TRUE(w.CheckMelody[25]->isChecked());
}

TEST(SongListManagerWindow, AFailedSaveKeepsTheWindowAndWritesNoRow) {
    ManagerWindowRig r;
    // RAISE(ABORT) undoes just the statement that hit it, not earlier ones in the same
    // transaction. List 1 can keep its old name after an earlier update only if the save as a
    // whole is undone.
    r.app.db.songDb.ui().db().exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON SongList WHEN OLD.Nome = 'Song list 40' "
                                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    const std::string before = r.Name(1);
    SongListManager w(r.app);
    QSignalSpy changed(&w, &SongListManager::SongListNamesChanged);
    w.show();
    w.NameSongList[0]->setText("Lost?");
    w.cmdOK_Click();
    EXPECT_TRUE(w.isVisible());
    // The typed text must survive the failure, so the user can try again without entering it anew.
    EXPECT_EQ(w.NameSongList[0]->text(), "Lost?");
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(r.Name(1), before);
    ASSERT_EQ(r.boxes->shown.size(), 1u);
    EXPECT_EQ(r.boxes->shown[0].title, Ui(r.app.core.lang, 123));
    EXPECT_TRUE(r.app.core.derived.ModalDialogOpen);
}

}  // namespace
}  // namespace zv::test::listmanagerui
