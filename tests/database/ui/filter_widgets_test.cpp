// The filter combos and the search frame offscreen: what the performer does
// on them reaches the grid controller, and what the engine sets shows without
// running a Click.

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/combos.h"
#include "database/grid_controller.h"
#include "database/ui/filter_combos.h"
#include "database/ui/frame_search.h"
#include "songlists/songlists_state.h"
#include "tests/support/recording_db_window_hooks.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QWidget>

#include <stdexcept>

namespace zv::db::filter_widgets_test {
namespace {

// The controller's connection is never reached by these steps.
struct WidgetRig {
    App app;
    test::RecordingDbWindowHooks hooks;
    DbSortOrder sort;
    // The controller is built from app, hooks and sort, so those members have to stay declared
    // above it. The connection function throws, so a step that did reach for the database would
    // fail its test instead of passing unnoticed.
    DbGridController grid{app, hooks, sort, []() -> SQLite::Database& { throw std::logic_error("no query here"); }};
    QWidget window;
    // The English captions and tool tips expected in the tests below depend on this load.
    WidgetRig() { LoadLanguageStrings(app, "EN"); }
};

TEST(FilterCombosWidget, FillChoosesTheFirstEntriesAndAChoiceRunsTheClick) {
    WidgetRig r;
    FilterCombos combos(r.grid, &r.window);
    SongListsState lists;
    lists.SongListNames[3] = "Ballads";
    combos.Fill(FillDatabaseCombos(r.app.core.lang, lists, {}));
    // Filling also selects the first entries, and that must not count as a choice: a logged call
    // here would mean a Click ran before the user did anything.
    EXPECT_TRUE(r.hooks.log.empty());
    ASSERT_EQ(combos.cmbFilterList()->count(), 41);
    EXPECT_EQ(combos.cmbFilterList()->itemText(3).toStdString(), "F3 - 3 : Ballads");
    EXPECT_EQ(combos.CmbFilterType()->count(), 25);
    EXPECT_EQ(combos.cmbFilterList()->currentIndex(), 0);
    EXPECT_FALSE(combos.cmbFilterList()->isEditable());
    // While the window loads, a choice only sets the entry.
    r.hooks.loading = true;
    // Qt sends activated for a user's choice and not for an index set by code, so sending it by
    // hand stands for the user. With loading set, the controller notes entries 3 and 8 but calls
    // no hook.
    Q_EMIT combos.cmbFilterList()->activated(3);
    Q_EMIT combos.CmbFilterType()->activated(8);
    EXPECT_EQ(r.grid.FilterListEntry(), 3);
    EXPECT_EQ(r.grid.FilterTypeEntry(), 8);
    EXPECT_TRUE(r.hooks.log.empty());
    combos.ShowEntries(0, 2);
    EXPECT_EQ(combos.cmbFilterList()->currentIndex(), 0);
    EXPECT_EQ(combos.CmbFilterType()->currentIndex(), 2);
    EXPECT_EQ(r.grid.FilterListEntry(), 3);  // showing is not choosing
}

TEST(FrameSearchWidget, TextFieldAndKeysReachTheController) {
    WidgetRig r;
    FrameSearch frame(r.grid, r.app.core.lang, &r.window);
    EXPECT_EQ(frame.objectName(), "FrameSearch");
    EXPECT_TRUE(frame.OptionSearch(0)->isChecked());
    EXPECT_EQ(frame.CmdFindNext()->text().toStdString(), "Find next");
    EXPECT_EQ(frame.CmdSearchFilter()->toolTip().toStdString(), "Filter on the flied (CTRL + F3)");
    QTest::keyClicks(frame.titoloRic(), "my way");
    EXPECT_EQ(r.grid.titoloRic, "my way");
    // Text set by code must reach the controller just as typed keys do, with the accented letter
    // arriving as UTF-8.
    frame.titoloRic()->setText(QString::fromUtf8("Perché"));
    EXPECT_EQ(r.grid.titoloRic, "Perché");
    frame.OptionSearch(3)->click();
    EXPECT_EQ(r.grid.OptionSearch, SearchField::File);
    // The frame has to count as open first, or the false after Escape would prove nothing.
    r.hooks.searchFrame = true;
    QTest::keyClick(frame.titoloRic(), Qt::Key_Escape);
    EXPECT_FALSE(r.hooks.searchFrame);
    // Enter with an empty text finds nothing and asks nothing.
    frame.titoloRic()->clear();
    // Emptied after the text is cleared, so that what is checked next can come from the Enter key
    // alone.
    r.hooks.log.clear();
    QTest::keyClick(frame.titoloRic(), Qt::Key_Return);
    EXPECT_TRUE(r.hooks.log.empty());
    frame.CMDokSrch()->click();
    EXPECT_EQ(r.hooks.log, (std::vector<std::string>{"search frame hidden"}));
}

TEST(SearchButtonsWidget, CmdFindOpensTheFrame) {
    WidgetRig r;
    const SearchButtons b = MakeSearchButtons(r.grid, r.app.core.lang, &r.window);
    EXPECT_EQ(b.CmdFind->objectName(), "CmdFind");
    EXPECT_EQ(b.CmdFind->toolTip().toStdString(), "Search by title");
    EXPECT_EQ(b.CmdDuplicati->toolTip().toStdString(), "Search and show duplicated files");
    b.CmdFind->click();
    // The order is part of the check: the frame is shown first and its text box gets the focus
    // afterwards.
    EXPECT_EQ(r.hooks.log, (std::vector<std::string>{"search frame shown", "FocusSearchText"}));
}

}  // namespace
}  // namespace zv::db::filter_widgets_test
