// "Database setup" offscreen, driven with the mouse and keyboard as a user
// does: what the dialog shows when it opens, the font limit, the boxes that
// act at once (on a mouse release only), OK, Cancel and Reset, and the
// opening with a sort column that has no entry.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/db_options_file.h"
#include "database/ui/dbsetupw.h"
#include "database/view_options.h"
#include "platform/atomic_file.h"
#include "tests/support/recording_db_view_targets.h"
#include "tests/support/scripted_dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zv {
namespace dbsetup_test {

// Date-made names come from v.nameSource, so a fixed day and a US English locale keep them the
// same on whatever day the tests run: 7 March 2026 gives the 3_7_26 that starts kTodayName.
const QDate kToday(2026, 3, 7);
const char* const kTodayName = "3_7_26Zv6Database.zv6pro";

// The dialog works directly on this object's app, v and window, and the tests read its results
// from there. A Rig therefore has to be declared before the dialog opened on it, so that the
// dialog is destroyed first.
struct Rig {
    QTemporaryDir dir;
    App app;
    DbViewOptions v;
    test::RecordingDbViewTargets window;
    std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
    Rig() {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.services.dialogs = dialogs;
        // The slots must exist before 353, 393 and 431 are set by index. The others stay empty, so
        // a caption that still shows a text, such as "Reset", does not come from the language
        // table.
        app.core.lang.UiText.assign(kUiTextSlotCount, "");
        app.core.lang.UiText[353] = "Sort A->Z";
        app.core.lang.UiText[393] = "Show / Hide field";
        app.core.lang.UiText[431] = "Decreasing";
        v.nameSource.date = kToday;
        v.nameSource.locale = QLocale(QLocale::English, QLocale::UnitedStates);
        v.CurrentDbName = "Library.zv6pro";
    }
    std::unique_ptr<DBSetupW> Open() {
        auto d = std::make_unique<DBSetupW>(app, v, window);
        d->show();
        return d;
    }
    // A file that cannot be read gives "<missing>", so a test can tell "nothing was saved" apart
    // from a saved text.
    std::string File() const {
        return platform::ReadFileBytes(app.core.paths.ProgramFolder / kDbOptionsFileName).value_or("<missing>");
    }
};

FontChoice Font(const std::string& name, double size, bool bold = false, bool italic = false) {
    FontChoice f;
    f.name = name;
    f.size = size;
    f.bold = bold;
    f.italic = italic;
    return f;
}

// A left click on a check box's indicator, as the mouse gives it.
void ClickBox(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2)); }

// Runs `answer` on the modal dialog of type D once it is open.
template <class D>
void AnswerNext(std::function<void(D&)> answer) {
    // The modal call blocks its caller, so the answer has to come from a timer running inside the
    // dialog's own event loop. It looks every 5 ms and gives up after about 2 seconds (401 tries).
    // In that case the answer does not run, so the caller has to check that it did.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, answer, tries = 0]() mutable {
        auto* d = dynamic_cast<D*>(QApplication::activeModalWidget());
        if (d || ++tries > 400) {
            // Stopping before the answer runs keeps a further event loop inside the answer from
            // firing the timer again. The deletion is deferred because the timer is still in the
            // middle of its own signal.
            timer->stop();
            timer->deleteLater();
        }
        if (d) answer(*d);
    });
    timer->start();
}

TEST(DbSetup, OpensWithTheSettingsAndTheGridAsTheyAre) {
    Rig r;
    // Sort columns count from 1 and combo entries from 0, so column 4 must open on entry 3,
    // "Artist".
    r.v.DbSortColumn = 4;
    r.v.DbSortDescending = true;
    // The stored colours keep red in the lowest byte: 0x0000FF has to show as QColor(255, 0, 0),
    // not as blue.
    r.v.DbColors = {0x0000FF, 0x00FF00, 0xFF0000, 0x010203};
    r.v.DbGridFont = {"Stored Font", 20, false, false};
    r.v.DbExplorerFont = {"Liberation Serif", 11, true, true};
    r.window.gridFont = Font("DejaVu Sans", 9.75, true);  // what the grid shows now
    // Grid column 0 has no check box, so box k stands for grid column k + 1. Hiding column 6 must
    // leave box 5 as the one unticked box in the loop below.
    r.window.widths[6] = 0;                                // File hidden
    auto d = r.Open();

    EXPECT_EQ(d->windowTitle(), "Database setup");
    EXPECT_EQ(d->LabelOrder->text(), "Sort A->Z");
    EXPECT_EQ(d->LabelFields->text(), "Show / Hide field");
    EXPECT_EQ(d->CheckDec->text(), "Decreasing");
    EXPECT_TRUE(d->CmdOk->text().isEmpty());
    EXPECT_TRUE(d->CmdAnnulla->text().isEmpty());
    EXPECT_EQ(d->CmdReset->text(), "Reset");
    ASSERT_EQ(d->ComboOrder->count(), 17);
    EXPECT_EQ(d->ComboOrder->itemText(0), "ID");
    EXPECT_EQ(d->ComboOrder->itemText(3), "Artist");
    EXPECT_EQ(d->ComboOrder->itemText(16), "Key");
    EXPECT_EQ(d->ComboOrder->currentIndex(), 3);
    for (int k = 0; k < 17; ++k) {
        EXPECT_EQ(d->CheckFields[k]->text(), d->ComboOrder->itemText(k));
        EXPECT_EQ(d->CheckFields[k]->isChecked(), k != 5) << k;
    }
    EXPECT_EQ(d->TextName->text(), "Library.zv6pro");
    EXPECT_TRUE(d->CheckDec->isChecked());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(d->SwatchColor(i), r.v.DbColors[i]);
    EXPECT_EQ(d->ShapeBackColor->palette().color(QPalette::Window), QColor(255, 0, 0));
    // The grid sample starts from the grid's font, not the stored one.
    EXPECT_EQ(d->GridFontSample(), Font("DejaVu Sans", 9.75, true));
    EXPECT_EQ(d->ExplorerFontSample(), Font("Liberation Serif", 11, true, true));
    EXPECT_EQ(d->LabelFont->font().family(), "DejaVu Sans");
}

TEST(DbSetup, FontsAreHeldToTwentyEightPoints) {
    struct Case {
        const char* what;
        double gridNow;                     // the grid's font size when the dialog opens
        std::optional<FontChoice> answer;   // nothing: the dialog was cancelled
        int stored;                         // the size kept after OK
    };
    // The stored size is a whole number of at most 28. 36 is cut to 28, and 10.5 becomes 10
    // because a half goes to the even neighbour. The cut also applies when the font dialog is
    // cancelled: a grid already at 36 is stored as 28. An answer without a font name is dropped
    // whole, so its size 20 does not replace the 8.
    const Case cases[] = {
        {"36 chosen", 8, Font("Carlito", 36), 28},
        {"12 chosen", 8, Font("Carlito", 12), 12},
        {"a fraction rounds half to even", 8, Font("Carlito", 10.5), 10},
        {"cancelled over a larger font", 36, std::nullopt, 28},
        {"no name: nothing changes", 8, Font("", 20), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sample 0 is the grid font behind CmdFont, sample 1 the explorer font behind Command5.
        // Both must follow the same limit, and a new Rig for each keeps one run's result out of
        // the next.
        for (int sample = 0; sample < 2; ++sample) {
            Rig r;
            r.window.gridFont = Font("Calibri", c.gridNow);
            // The explorer sample opens from the stored font, while the grid sample opens from the
            // window's. The starting size therefore has to be set in both places.
            r.v.DbExplorerFont.size = static_cast<int>(c.gridNow);
            r.dialogs->fontAnswers = {c.answer};
            auto d = r.Open();
            QTest::mouseClick(sample == 0 ? d->CmdFont : d->Command5, Qt::LeftButton);
            ASSERT_EQ(r.dialogs->fontStarts.size(), 1u);
            // The font dialog starts from the real size, 36 included. The limit applies to what is
            // kept afterwards, not to what is offered.
            EXPECT_EQ(r.dialogs->fontStarts[0].size, c.gridNow);
            QTest::mouseClick(d->CmdOk, Qt::LeftButton);
            EXPECT_EQ((sample == 0 ? r.v.DbGridFont : r.v.DbExplorerFont).size, c.stored) << sample;
        }
    }
}

TEST(DbSetup, AColumnBoxActsOnTheGridAtOnceOnAMouseReleaseOnly) {
    Rig r;
    {
        auto d = r.Open();
        QCheckBox* file = d->CheckFields[5];
        // The keyboard changes the box alone.
        QTest::keyClick(file, Qt::Key_Space);
        EXPECT_FALSE(file->isChecked());
        // Still the starting width: a key press changes the tick without running the code that
        // sets the column's width.
        EXPECT_EQ(r.window.WidthTwips(6), 3000);
        QTest::keyClick(file, Qt::Key_Space);
        ASSERT_TRUE(file->isChecked());

        ClickBox(file);
        EXPECT_FALSE(file->isChecked());
        EXPECT_EQ(r.window.WidthTwips(6), 0);
        QTest::mouseClick(d->CmdAnnulla, Qt::LeftButton);
        EXPECT_FALSE(d->isVisible());
    }
    // Cancel keeps the column hidden; the stored width waits for the window.
    EXPECT_EQ(r.window.WidthTwips(6), 0);
    EXPECT_EQ(r.v.DbColumnWidths[6], 3000);
    {
        // The new dialog reads the box from the grid, where the width is now 0, and not from the
        // stored 3000. Otherwise the box would open ticked over a hidden column.
        auto d = r.Open();
        QCheckBox* file = d->CheckFields[5];
        EXPECT_FALSE(file->isChecked());
        ClickBox(file);
        EXPECT_EQ(r.window.WidthTwips(6), 1050);
        // Ticking a shown column gives it the same width, whatever it had.
        ClickBox(d->CheckFields[2]);
        // The first click unticks box 2 and hides column 3, the second ticks it again. The column
        // returns at the fixed 1050 twips, not at the width it had before.
        ClickBox(d->CheckFields[2]);
        EXPECT_EQ(r.window.WidthTwips(3), 1050);
    }
}

TEST(DbSetup, DecreasingActsOnAMouseReleaseAndOkDoesNotReadTheBox) {
    {
        Rig r;
        auto d = r.Open();
        // The key ticks the box but leaves v.DbSortDescending false. OK then saves v as it stands,
        // so the tick is lost. Reading the box in OK would break this expectation.
        QTest::keyClick(d->CheckDec, Qt::Key_Space);
        EXPECT_TRUE(d->CheckDec->isChecked());
        QTest::mouseClick(d->CmdOk, Qt::LeftButton);
        EXPECT_FALSE(r.v.DbSortDescending);
        EXPECT_EQ(r.File(), FormatDbOptionsText(r.v));
    }
    {
        Rig r;
        auto d = r.Open();
        ClickBox(d->CheckDec);
        EXPECT_TRUE(r.v.DbSortDescending);
        QTest::mouseClick(d->CmdAnnulla, Qt::LeftButton);
        EXPECT_TRUE(r.v.DbSortDescending);  // kept after Cancel
        EXPECT_EQ(r.File(), "<missing>");   // reaching the file with the next save
    }
}

TEST(DbSetup, OkStoresTheFieldsSavesAndApplies) {
    Rig r;
    // The grid's 20 would be 300 twips at 15 twips a pixel. Finding 450 after OK proves that
    // column 0 is left out when the widths are copied from the grid, while column 10 takes its 80
    // * 15 = 1200.
    r.v.DbColumnWidths[0] = 450;
    r.window.widths[0] = 20;   // column 0 keeps its stored width
    r.window.widths[10] = 80;  // dragged in the grid: 1200 twips
    // The answers are used up in the order of the clicks below, so the button order is part of the
    // test: Command4, Command2, Command1 and Command3 fill colours 0 to 3. The third answer is a
    // cancel, which leaves colour 2 black.
    r.dialogs->colorAnswers = {0x0000FF, 0x00FF00, std::nullopt, 0x123456};
    r.dialogs->fontAnswers = {Font("DejaVu Sans", 8.5, true, false), Font("Liberation Mono", 14, false, true)};
    auto d = r.Open();
    d->TextName->setText("Live set.zv6pro");
    // Entry 2 must be stored as sort column 3, the reverse of the shift made when the dialog
    // opens.
    d->ComboOrder->setCurrentIndex(2);
    for (QPushButton* b : {d->Command4, d->Command2, d->Command1, d->Command3, d->CmdFont, d->Command5})
        QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(r.dialogs->asked, (std::vector<std::string>{"color", "color", "color", "color", "font", "font"}));
    QTest::mouseClick(d->CmdOk, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());

    EXPECT_EQ(r.v.CurrentDbName, "Live set.zv6pro");
    EXPECT_EQ(r.v.DbSortColumn, 3);
    // A cancelled colour dialog keeps the swatch.
    EXPECT_EQ(r.v.DbColors, (std::array<int, 4>{0x0000FF, 0x00FF00, kDbBlack, 0x123456}));
    // 8.5 was chosen and 8 is stored, by the same half-to-even rounding. The bold flag passes
    // through unchanged.
    EXPECT_EQ(r.v.DbGridFont, (DbFont{"DejaVu Sans", 8, true, false}));
    EXPECT_EQ(r.v.DbExplorerFont, (DbFont{"Liberation Mono", 14, false, true}));
    EXPECT_EQ(r.v.DbColumnWidths[0], 450);
    EXPECT_EQ(r.v.DbColumnWidths[10], 1200);
    EXPECT_EQ(r.v.DbColumnWidths[6], 3000);
    EXPECT_EQ(r.File(), FormatDbOptionsText(r.v));
    EXPECT_EQ(r.window.dbNameLabel, "Live set.zv6pro");
    EXPECT_EQ(r.window.gridBack, (ViewColor{255, 0, 0}));
    EXPECT_EQ(r.window.gridFont.name, "DejaVu Sans");
}

TEST(DbSetup, ResetRestoresTheDefaultsAndRenamesTheDatabase) {
    Rig r;
    r.v.DbSortColumn = 7;
    r.v.DbColors[kDbGridBack] = 0x123456;
    auto d = r.Open();
    d->TextName->setText("Typed by hand.zv6pro");
    QTest::mouseClick(d->CmdReset, Qt::LeftButton);
    EXPECT_FALSE(d->isVisible());
    // The defaults are built on a copy of r.v so that the copy has the same nameSource. The
    // database name made from the date then matches the one Reset made.
    DbViewOptions defaults = r.v;
    DBOpzioniDefault(defaults);
    EXPECT_TRUE(r.v.SameValues(defaults));
    // Reset ignores the text typed in TextName. The name comes from the date, and it reaches the
    // file and the window's label as well.
    EXPECT_EQ(r.v.CurrentDbName, kTodayName);
    EXPECT_EQ(r.File(), FormatDbOptionsText(defaults));
    EXPECT_EQ(r.window.dbNameLabel, kTodayName);
    EXPECT_EQ(r.window.gridBack, (ViewColor{255, 255, 255}));
}

TEST(DbSetup, ASortColumnWithoutAnEntryResetsEverythingThenShowsTheDefaults) {
    struct Case {
        int sortColumn;
        bool reset;
        int entry;  // ComboOrder's selection when the dialog shows
    };
    // The entry is the sort column minus 1. Column 17 gives 16, the last one, and 0 gives -1,
    // which a combo box accepts as "nothing selected", so neither resets. 18 would need entry 17
    // and -1 would need entry -2. Neither exists, so the settings go back to their defaults and
    // entry 0 shows.
    const Case cases[] = {{18, true, 0}, {-1, true, 0}, {0, false, -1}, {17, false, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sortColumn);
        Rig r;
        // As stored in dbopt.ini and read by the window.
        DbViewOptions stored = r.v;
        stored.DbSortColumn = c.sortColumn;
        // A colour unlike the default makes the reset visible: the swatch turns black after a
        // reset and stays 0x00FF00 without one. It also keeps the rows without a reset from
        // matching the defaults by chance.
        stored.DbColors[kDbGridFore] = 0x00FF00;
        ASSERT_TRUE(DBSalvaOpzioni(r.app, stored));
        ASSERT_TRUE(ReadDBOpzioni(r.app, r.v));
        ASSERT_EQ(r.v.DbSortColumn, c.sortColumn);

        bool shown = false;
        // The answer must be armed before ShowDbSetup, which does not return until the dialog
        // closes. Its last step presses Cancel, and without that the call would hang.
        AnswerNext<DBSetupW>([&](DBSetupW& d) {
            shown = true;
            EXPECT_EQ(d.ComboOrder->currentIndex(), c.entry);
            EXPECT_EQ(d.TextName->text().toStdString(), c.reset ? kTodayName : "Library.zv6pro");
            EXPECT_EQ(d.SwatchColor(kDbGridFore), c.reset ? kDbBlack : 0x00FF00);
            d.CmdAnnulla_Click();
        });
        ShowDbSetup(r.app, r.v, r.window, nullptr);
        EXPECT_TRUE(shown);
        DbViewOptions defaults = r.v;
        DBOpzioniDefault(defaults);
        EXPECT_EQ(r.v.SameValues(defaults), c.reset);
        // The dialog was cancelled, yet after a reset the file holds the defaults: the reset saves
        // by itself while the dialog is opening.
        EXPECT_EQ(r.File(), c.reset ? FormatDbOptionsText(defaults) : FormatDbOptionsText(stored));
    }
}

}  // namespace dbsetup_test
}  // namespace zv
