// The in-grid editors offscreen: each opens on its song, writes there by ID
// whatever happens to the grid meanwhile, and a refused write shows why
// and leaves the stored value in the cell.

#include "tests/database/ui/cell_editors_rig.h"

#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::db::cell_editors_test {
namespace {

using test::cell_editors_rig::EditWindow;
using Changed = std::vector<std::string>;

void TypeAndPress(QWidget* w, const QString& text, Qt::Key key) {
    QTest::keyClicks(w, text);
    QTest::keyClick(w, key);
}

// A fresh window for each case keeps an earlier write from hiding or causing a change in a later
// one.
TEST(CellEditors, TheTextBoxWritesItsSongsCellTyped) {
    struct Case {
        std::int64_t id;
        int col;
        const char* typed;
        const char* column;
        const char* stored;
    };
    // Numeric columns take a comma as the decimal point and read the leading number: 12,5 becomes
    // 12.5, 120 bpm becomes 120 and abc becomes 0. Empty input stores NULL, not 0. The doubled
    // quotes in the expected texts come from SQL quoting, not from the stored value.
    const std::vector<Case> cases = {
        {21, 3, "Rock 'n' Roll", "Title", "text:'Rock ''n'' Roll'"},
        {21, 3, "a'); DROP TABLE Songs;--", "Title", "text:'a''); DROP TABLE Songs;--'"},
        {7, 9, "12,5", "Tempo", "real:12.5"},
        {7, 9, "120 bpm", "Tempo", "integer:120"},
        {7, 9, "abc", "Tempo", "integer:0"},
        {7, 9, "", "Tempo", "null:NULL"},
        {21, 16, "3,5", "Ordine", "real:3.5"},
        {21, 4, "Smith, J.", "Interpreter", "text:'Smith, J.'"},  // a comma stays a comma
    };
    for (const auto& c : cases) {
        EditWindow e;
        const auto before = e.Dump();
        e.Edit(c.id, c.col);
        QLineEdit* box = e.editors().TextFlex();
        ASSERT_TRUE(box->isVisible()) << c.typed;
        // The box opens with the stored value, so it is emptied first; the case with no text then
        // submits a truly empty box.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        box->insert(QString::fromUtf8(c.typed));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(e.Cell(c.id, c.column), c.stored) << c.typed;
        // The full list is compared, so a write to another song or a second column fails as well.
        EXPECT_EQ(e.ChangedSince(before), (Changed{std::to_string(c.id) + "." + c.column})) << c.typed;
    }
}

TEST(CellEditors, TheTextBoxKeysEscDownAndUp) {
    EditWindow e;
    auto before = e.Dump();
    // Esc writes nothing.
    e.Edit(21, 3);
    QTest::keyClicks(e.editors().TextFlex(), "X");
    QTest::keyClick(e.editors().TextFlex(), Qt::Key_Escape);
    EXPECT_TRUE(e.ChangedSince(before).empty());
    EXPECT_FALSE(e.editors().TextFlex()->isVisible());

    // Up on row 1 does nothing: the box stays open, nothing is written.
    e.Edit(4, 3);
    QTest::keyClicks(e.editors().TextFlex(), "Y");
    QTest::keyClick(e.editors().TextFlex(), Qt::Key_Up);
    EXPECT_TRUE(e.editors().TextFlex()->isVisible());
    EXPECT_TRUE(e.ChangedSince(before).empty());
    // Closes the box that Up left open, so the Y typed into it is not carried into the next edit.
    QTest::keyClick(e.editors().TextFlex(), Qt::Key_Escape);

    // Down on the last row writes and opens the same cell again.
    e.Edit(90, 3);
    e.editors().TextFlex()->setText("Last");
    QTest::keyClick(e.editors().TextFlex(), Qt::Key_Down);
    EXPECT_EQ(e.Cell(90, "Title"), "text:'Last'");
    EXPECT_TRUE(e.editors().TextFlex()->isVisible());
    // There is no row below song 90, so the editor stays on it and reloads the value just written.
    EXPECT_EQ(e.editors().text.id, 90);
    EXPECT_EQ(e.editors().TextFlex()->text(), "Last");

    // Down on another row writes and moves the editor one row on.
    before = e.Dump();
    e.Edit(14, 3);
    e.editors().TextFlex()->setText("Fourteen!");
    QTest::keyClick(e.editors().TextFlex(), Qt::Key_Down);
    EXPECT_EQ(e.ChangedSince(before), (Changed{"14.Title"}));
    // From row 4 to row 5, which is ID 14 to ID 21.
    EXPECT_EQ(e.editors().text.id, 21);
    EXPECT_EQ(e.grid().Row(), e.grid().RowOfId(21));
}

TEST(CellEditors, ValidateThroughAClickOnThePreviewTitleWritesTheEditedSong) {
    EditWindow e;
    e.Edit(21, 3);
    QLineEdit* box = e.editors().TextFlex();
    // The box must hold the focus before it can lose it, and losing it is what triggers the write.
    box->setFocus();
    QApplication::processEvents();
    box->setText("Validated");
    // The focus moves to another control of the window.
    e.preview().Edited(EditableField::Title)->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(e.Cell(21, "Title"), "text:'Validated'");
    EXPECT_TRUE(box->isVisible());  // Validate writes without hiding
}

TEST(CellEditors, TheCombosWriteTheirChoiceAndStayOpen) {
    EditWindow e;
    auto before = e.Dump();
    // List combo: list 12 is entry 11.
    e.Edit(21, 2);
    // Entries count from 0 and lists from 1, so list 1 is entry 0, list 12 is entry 11 and the
    // reserved list 10 is entry 9.
    QComboBox* list = e.editors().ListCombo();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->currentIndex(), 0);  // list 1
    // The signal is emitted directly because Qt sends activated for a user's choice, not when code
    // sets the index.
    Q_EMIT list->activated(11);
    EXPECT_EQ(e.Cell(21, "Songlist"), "integer:12");
    EXPECT_TRUE(list->isVisible());
    // "10 (res)" is refused with the warning, nothing is written.
    before = e.Dump();
    Q_EMIT list->activated(9);
    ASSERT_EQ(e.boxes->shown.size(), 1u);
    EXPECT_EQ(e.boxes->shown[0].text, "F10 List is reserved.\r\nChoose another list");
    EXPECT_EQ(e.boxes->shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(e.boxes->shown[0].title, "Warning!");
    EXPECT_TRUE(e.ChangedSince(before).empty());
    // A refused choice closes the combo, whereas an accepted one leaves it open.
    EXPECT_FALSE(list->isVisible());

    // Yes/no: "N" at once, open; Enter closes; Esc before a choice writes nothing.
    before = e.Dump();
    e.Edit(21, 8);
    QComboBox* yn = e.editors().YNCombo();
    QTest::keyClick(yn, Qt::Key_Escape);
    EXPECT_TRUE(e.ChangedSince(before).empty());
    e.Edit(21, 8);
    Q_EMIT yn->activated(1);
    EXPECT_EQ(e.Cell(21, "Karaoke"), "text:'N'");
    EXPECT_TRUE(yn->isVisible());
    // N was stored when it was chosen; Enter just closes the combo.
    QTest::keyClick(yn, Qt::Key_Return);
    EXPECT_FALSE(yn->isVisible());
}

// A stored value that the combo does not offer as a choice must not look like one: the reserved
// list 10, a lower-case y and a text in the list column each open with index -1.
TEST(CellEditors, OddCellsOpenTheCombosWithNoEntryChosen) {
    EditWindow e({test::cell_editors_rig::Song(5, "MID", "Odd", {{SongsColumn::Songlist, DbValue(std::int64_t{10})},
                                                               {SongsColumn::Karaoke, DbValue(std::string("y"))}}),
                  test::cell_editors_rig::Song(6, "MID", "Text", {{SongsColumn::Songlist, DbValue(std::string("x"))}})});
    e.Edit(5, 2);
    EXPECT_EQ(e.editors().ListCombo()->currentIndex(), -1);
    e.Edit(5, 8);
    EXPECT_EQ(e.editors().YNCombo()->currentIndex(), -1);
    e.Edit(6, 2);
    EXPECT_EQ(e.editors().ListCombo()->currentIndex(), -1);
}

TEST(CellEditors, TheKeyComboWritesFourCodePageCharacters) {
    EditWindow e;
    e.Edit(21, 17);
    QComboBox* key = e.editors().KeyCombo();
    key->setEditText("");
    // Four characters fit, so Dbm7x is cut to Dbm7, the bytes 44 62 6D 37, and the x is dropped.
    TypeAndPress(key->lineEdit(), "Dbm7x", Qt::Key_Return);
    EXPECT_EQ(e.Cell(21, "Extra1"), "blob:X'44626D37'");
    EXPECT_FALSE(key->isVisible());

    // A chosen entry keeps its trailing blank.
    e.Edit(21, 17);
    // All four characters are stored, the final blank as 20, so a chosen entry must not be
    // trimmed.
    key->addItem("E m ");
    Q_EMIT key->activated(key->count() - 1);
    EXPECT_EQ(e.Cell(21, "Extra1"), "blob:X'45206D20'");

    // A character with no code-page byte is refused with the reason.
    const auto before = e.Dump();
    e.Edit(21, 17);
    key->setEditText("");
    key->lineEdit()->insert(QString::fromUtf8("F♯"));
    QTest::keyClick(key->lineEdit(), Qt::Key_Return);
    // The refusal covers the whole text: the F is not stored without its sharp sign.
    EXPECT_TRUE(e.ChangedSince(before).empty());
    ASSERT_FALSE(e.boxes->shown.empty());
    EXPECT_EQ(e.boxes->shown.back().title, "Error!");
    EXPECT_EQ(e.boxes->shown.back().text.rfind("The change was not saved.", 0), 0u);

    // Empty text writes the unknown key.
    e.Edit(21, 17);
    key->setEditText("");
    QTest::keyClick(key->lineEdit(), Qt::Key_Return);
    // Four 0xFF bytes mark an unknown key, so clearing the box writes those and neither NULL nor
    // an empty blob.
    EXPECT_EQ(e.Cell(21, "Extra1"), "blob:X'FFFFFFFF'");
}

TEST(CellEditors, TheSliderOpensWithItsRangeAndWritesOnEndOfChangeOrOk) {
    EditWindow e;
    const int widthBefore = 1000;
    // A known width below what the slider needs, so that both the widening to 2190 and the later
    // return to 1000 can be seen.
    e.grid().SetColWidth(11, widthBefore);
    e.Edit(21, 11);  // KAR, Tempo 120, TempoP empty
    QSlider* s = e.editors().GeneralSlider();
    ASSERT_TRUE(e.w->FrameEdit()->isVisible());
    // With a Tempo of 120 the slider runs from half to double, 60 to 240. TempoP is empty, so it
    // starts at the song's own 120.
    EXPECT_EQ(s->minimum(), 60);
    EXPECT_EQ(s->maximum(), 240);
    EXPECT_EQ(e.editors().GeneralDesk()->text(), "Tempo");
    EXPECT_EQ(e.editors().EditNumeric()->text(), "120");
    const int row = e.grid().RowOfId(21);
    // The row is already tall at this point, so the normal height is read from the header's
    // default and not from the row.
    const int normal = e.grid().verticalHeader()->defaultSectionSize();
    // Qt counts rows from 0 and the grid's own calls from 1, hence row - 1.
    EXPECT_EQ(e.grid().rowHeight(row - 1), 46);
    EXPECT_EQ(e.grid().ColWidth(11), 2190);

    // A value change shows in EditNumeric; the reset goes back to the default.
    s->setValue(132);
    EXPECT_EQ(e.editors().EditNumeric()->text(), "132");
    e.editors().GeneralSlider_Reset();
    EXPECT_EQ(e.editors().EditNumeric()->text(), "120");
    s->setValue(150);
    // End of change: written, the frame hides, the row stays tall.
    e.editors().GeneralSlider_EndOfChange();
    EXPECT_EQ(e.Cell(21, "TempoP"), "integer:150");
    EXPECT_FALSE(e.w->FrameEdit()->isVisible());
    EXPECT_EQ(e.grid().rowHeight(row - 1), 46);

    // OK writes, then the row and the column get their size back.
    const int volumeWidth = e.grid().ColWidth(13);
    e.Edit(21, 13);
    EXPECT_EQ(e.editors().EditNumeric()->text(), "100");  // Volume empty shows 100
    e.editors().GeneralSlider()->setValue(80);
    e.editors().CmdOKEdit_Click();
    EXPECT_EQ(e.Cell(21, "Volume"), "integer:80");
    EXPECT_EQ(e.grid().rowHeight(row - 1), normal);
    EXPECT_EQ(e.grid().ColWidth(13), volumeWidth);
    // Column 11 was widened by the first edit, which ended without restoring it; by now it has its
    // old width again too.
    EXPECT_EQ(e.grid().ColWidth(11), widthBefore);
}

TEST(CellEditors, AnEditorWritesToItsSongThroughAReQueryAndClosesWhenItsSongLeaves) {
    {
        EditWindow e;
        e.Edit(21, 11);
        e.editors().GeneralSlider()->setValue(130);
        // A re-query in another sort: ID 21 moves to another row.
        e.w->sort().DbSortColumn = 3;
        e.w->sort().DbSortDescending = true;
        // Fatal, because a failed re-query would leave the rows where they were and the rest would
        // prove nothing.
        ASSERT_TRUE(e.w->controller().RefreshList());
        // Sorted by descending title, Twenty-one comes first, so ID 21 leaves row 5. Without that
        // move, a write aimed at the old row would pass unnoticed.
        ASSERT_NE(e.grid().RowOfId(21), 5);
        const auto before = e.Dump();
        e.editors().CmdOKEdit_Click();
        EXPECT_EQ(e.ChangedSince(before), (Changed{"21.TempoP"}));
    }
    {
        EditWindow e;
        e.Edit(21, 11);
        e.editors().GeneralSlider()->setValue(130);
        // A filter that drops ID 21 (type entry of MP3 songs).
        const auto before = e.Dump();
        // Song 21 is not among the new rows, so its editor must close and drop the pending 130.
        e.w->SetGridRows({7, 55, 90});
        EXPECT_FALSE(e.w->FrameEdit()->isVisible());
        // OK after the close must find no open edit and write nothing.
        e.editors().CmdOKEdit_Click();
        EXPECT_TRUE(e.ChangedSince(before).empty());
    }
}

TEST(CellEditors, RefusedWritesShowTheStoredValueAndSayWhy) {
    EditWindow e;
    // A temporary trigger belongs to this connection, which is also the one the editors write
    // through. Its message must come through in the box, after the general line.
    e.db().exec("CREATE TEMP TRIGGER lock_title BEFORE UPDATE OF Title ON Songs "
                "BEGIN SELECT RAISE(ABORT, 'titles are locked'); END");
    const auto before = e.Dump();
    e.Edit(21, 3);
    e.editors().TextFlex()->setText("Nope");
    QTest::keyClick(e.editors().TextFlex(), Qt::Key_Return);
    EXPECT_TRUE(e.ChangedSince(before).empty());
    // The cell goes back to the stored title and does not keep the rejected Nope.
    EXPECT_EQ(e.grid().TextMatrix(e.grid().RowOfId(21), 3), "Twenty-one");
    ASSERT_EQ(e.boxes->shown.size(), 1u);
    EXPECT_EQ(e.boxes->shown[0].text, "The change was not saved.\r\ntitles are locked");

    // A deleted song.
    SQLite::Statement del(e.db(), "DELETE FROM Songs WHERE ID = ?");
    del.bind(1, std::int64_t{14});
    del.exec();
    // The grid still lists song 14 because it was deleted directly in the table, so the editor
    // opens and the loss shows up on writing. The trigger runs for each updated row, so with no
    // row left it stays silent.
    e.Edit(14, 3);
    e.editors().TextFlex()->setText("Gone");
    QTest::keyClick(e.editors().TextFlex(), Qt::Key_Return);
    EXPECT_EQ(e.boxes->shown.back().text, "The song is no longer in the database.");
}

TEST(CellEditors, HiddenColumnsIdAndTypeOpenNothing) {
    EditWindow e;
    e.grid().SetColWidth(3, 0);
    // Column 1 is the ID, column 7 the type, and column 3 would open if it had not been given zero
    // width.
    for (int col : {1, 3, 7}) {
        e.Edit(21, col);
        EXPECT_FALSE(e.editors().TextFlex()->isVisible()) << col;
        EXPECT_FALSE(e.editors().text.open()) << col;
    }
}

TEST(ClearCell, DeleteAsksForTheClearableColumnsAndWritesOnlyTheSong) {
    EditWindow e;
    // Every song gets an author, so clearing one is visible and a clear that hit other rows would
    // be too.
    e.db().exec("UPDATE Songs SET Author = 'Someone'");
    auto before = e.Dump();
    e.At(21, 5);
    e.boxes->answers = {MsgAnswer::No};
    e.editors().RemoveContents();
    EXPECT_TRUE(e.ChangedSince(before).empty());
    ASSERT_EQ(e.boxes->shown.size(), 1u);
    EXPECT_EQ(e.boxes->shown[0].text, "Delete content in the cell? ");
    EXPECT_EQ(e.boxes->shown[0].buttons, MsgButtons::YesNo);
    e.boxes->answers = {MsgAnswer::Yes};
    e.editors().RemoveContents();
    EXPECT_EQ(e.ChangedSince(before), (Changed{"21.Author"}));
    // Clearing stores an empty text, not NULL.
    EXPECT_EQ(e.Cell(21, "Author"), "text:''");
    // Title asks nothing.
    e.At(21, 3);
    e.editors().RemoveContents();
    // The count is still 2 from the two questions above, so the title column raised no box.
    EXPECT_EQ(e.boxes->shown.size(), 2u);
}

}  // namespace
}  // namespace zv::db::cell_editors_test
