// Writing one grid cell by song ID and the mute list of many songs: the
// value lands typed in exactly the named cell, and a refused write changes
// nothing and says why.

#include "database/cell_writer.h"
#include "tests/database/cell_writer_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::db::cell_writer_test {
namespace {

using test::db_edit::EditRig;

TEST(CellWriter, GridColumnsMapToTheirSongsColumnsAndIdAndTypeAreNeverWritten) {
    const std::vector<std::pair<int, const char*>> map = {
        {2, "Songlist"}, {3, "Title"},     {4, "Interpreter"}, {5, "Author"},   {6, "File"},
        {8, "Karaoke"},  {9, "Tempo"},     {10, "ChOff"},      {11, "TempoP"},  {12, "Transpose"},
        {13, "Volume"},  {14, "Media"},    {15, "TextFile"},   {16, "Ordine"},  {17, "Extra1"}};
    for (const auto& [col, name] : map) {
        const auto c = GridWriteColumn(col);
        ASSERT_TRUE(c.has_value()) << col;
        EXPECT_EQ(SongsColumnName(*c), name);
    }
    // 1 and 7 are the ID and Type columns of the grid; -1, 0 and 18 lie outside its range of 1 to
    // 17.
    for (int col : {-1, 0, 1, 7, 18}) EXPECT_FALSE(GridWriteColumn(col).has_value()) << col;
}

// A new rig for each case keeps the diff to one write. The value must differ from what song 21
// already holds (list 1, Tempo 120, Karaoke Y), because an unchanged cell would not appear in the
// diff.
TEST(CellWriter, ValuesAreStoredWithTheirTypeInExactlyTheNamedCell) {
    struct Case {
        int col;
        const char* text;
        const char* column;
        const char* stored;  // typeof:quote
    };
    // quote() doubles single quotes, hence the doubled ones in the expected texts. Empty input
    // becomes NULL in the number column Tempo but stays an empty text in Title.
    const std::vector<Case> cases = {
        {9, "12.5", "Tempo", "real:12.5"},
        {9, "125", "Tempo", "integer:125"},
        {9, "", "Tempo", "null:NULL"},
        {16, "3.5", "Ordine", "real:3.5"},
        {16, "7", "Ordine", "real:7.0"},  // the column's REAL affinity
        {2, "12", "Songlist", "integer:12"},
        {3, "Rock 'n' Roll", "Title", "text:'Rock ''n'' Roll'"},
        {3, "a'); DROP TABLE Songs;--", "Title", "text:'a''); DROP TABLE Songs;--'"},
        {3, "", "Title", "text:''"},
        {5, "Müller", "Author", "text:'Müller'"},
        {8, "N", "Karaoke", "text:'N'"},
        {10, "2,10", "ChOff", "text:'2,10'"},
        {14, "/pics/a.jpg", "Media", "text:'/pics/a.jpg'"},
    };
    for (const auto& c : cases) {
        EditRig rig;
        const auto before = rig.Dump();
        const SongsColumn column = *GridWriteColumn(c.col);
        std::string reason;
        const auto value = CellValueFromText(column, c.text, &reason);
        ASSERT_TRUE(value.has_value()) << c.text << ": " << reason;
        const CellWriteResult r = WriteCell(rig.app, 21, column, *value);
        EXPECT_TRUE(r.ok()) << r.reason;
        EXPECT_EQ(rig.Cell(21, c.column), c.stored) << c.text;
        // The diff must hold this one entry, so a write that also touched another column or
        // another song would fail here.
        EXPECT_EQ(EditRig::Diff(before, rig.Dump()), std::vector<std::string>{"21." + std::string(c.column)})
            << c.text;
    }
}

// The whole text has to be a number: digits followed by a unit are refused, and so is a decimal
// comma, while 12.5 with a point is accepted above.
TEST(CellWriter, ANumberColumnRefusesTextThatIsNotANumber) {
    for (const char* text : {"abc", "12 bpm", "1,5", "2'); DELETE FROM Songs;--"}) {
        std::string reason;
        EXPECT_FALSE(CellValueFromText(SongsColumn::Tempo, text, &reason).has_value()) << text;
        EXPECT_NE(reason.find("not a number"), std::string::npos);
    }
    EXPECT_FALSE(CellValueFromText(SongsColumn::Extra1, "C").has_value());  // bytes come from the codec
}

// Three causes, two outcomes: a trigger and a busy library both give Refused, a deleted song gives
// Missing. The box is shown by ShowCellWriteFailure, called separately with the result.
TEST(CellWriter, RefusedWritesChangeNothingAndTheBoxSaysWhy) {
    // A trigger refuses the write.
    {
        EditRig rig;
        // A TEMP trigger exists only on the connection that created it and is not saved in the
        // file. That it fires shows that WriteCell uses the interface connection.
        rig.db().exec("CREATE TEMP TRIGGER no_title BEFORE UPDATE OF Title ON Songs "
                      "BEGIN SELECT RAISE(ABORT, 'titles are locked'); END");
        const auto before = rig.Dump();
        const CellWriteResult r = WriteCell(rig.app, 21, SongsColumn::Title, DbValue(std::string("X")));
        EXPECT_EQ(r.outcome, CellWriteOutcome::Refused);
        EXPECT_TRUE(EditRig::Diff(before, rig.Dump()).empty());
        ShowCellWriteFailure(rig.app, r);
        ASSERT_EQ(rig.boxes->shown.size(), 1u);
        EXPECT_EQ(rig.boxes->shown[0].title, "Error!");
        // The message given to RAISE follows the fixed sentence after a line break.
        EXPECT_EQ(rig.boxes->shown[0].text, "The change was not saved.\r\ntitles are locked");
    }
    // The song was deleted meanwhile.
    {
        EditRig rig;
        SQLite::Statement del(rig.db(), "DELETE FROM Songs WHERE ID = ?");
        del.bind(1, std::int64_t{21});
        del.exec();
        // Taken after the delete, so the diff covers WriteCell alone and not the removed row.
        const auto before = rig.Dump();
        const CellWriteResult r = WriteCell(rig.app, 21, SongsColumn::Title, DbValue(std::string("X")));
        EXPECT_EQ(r.outcome, CellWriteOutcome::Missing);
        EXPECT_TRUE(EditRig::Diff(before, rig.Dump()).empty());
        ShowCellWriteFailure(rig.app, r);
        ASSERT_EQ(rig.boxes->shown.size(), 1u);
        EXPECT_EQ(rig.boxes->shown[0].text, "The song is no longer in the database.");
    }
    // A file command holds the library.
    {
        EditRig rig;
        // Setting the flag by hand is enough to have the write refused; no command needs to run.
        rig.app.db.songDb.setBusy(true);
        const CellWriteResult r = WriteCell(rig.app, 21, SongsColumn::Title, DbValue(std::string("X")));
        rig.app.db.songDb.setBusy(false);
        EXPECT_EQ(r.outcome, CellWriteOutcome::Refused);
        EXPECT_EQ(rig.Cell(21, "Title"), "text:'Twenty-one'");
    }
}

// The term at index i belongs to grid column i + 1: index 0 is the ID, 2 the Title, 6 the Type and
// 16 Extra1.
TEST(CellWriter, ReadGridRowGivesTheSeventeenTermsOrNothingForAGoneSong) {
    EditRig rig;
    const auto row = ReadGridRow(rig.app, 21);
    ASSERT_TRUE(row.has_value());
    ASSERT_EQ(row->size(), 17u);
    EXPECT_EQ((*row)[0], DbValue(std::int64_t{21}));
    EXPECT_EQ((*row)[2], DbValue(std::string("Twenty-one")));
    EXPECT_EQ((*row)[6], DbValue(std::string("KAR")));
    // The rig's INSERT leaves Extra1 out, so this is the table default of four FF bytes, held as
    // DbBytes to keep it apart from text.
    EXPECT_EQ((*row)[16], DbValue(DbBytes{std::string(4, '\xFF')}));
    EXPECT_FALSE(ReadGridRow(rig.app, 999).has_value());
}

// Song 7 is an MP3 and still gets the list; here the type does not filter.
TEST(MuteWrite, SelectAllGivesEveryShownSongTheListWhateverItsType) {
    EditRig rig;
    const auto before = rig.Dump();
    const MuteWriteResult r = WriteMuteToEachRow(rig.app, {4, 7, 12}, "2,10");
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.notChanged, 0);
    EXPECT_EQ(EditRig::Diff(before, rig.Dump()), (std::vector<std::string>{"4.ChOff", "7.ChOff", "12.ChOff"}));
}

// Each row stands alone: the refusal on 7 neither stops 12 nor undoes 4, and failed stays false.
// The caller learns of skipped rows only through notChanged.
TEST(MuteWrite, UnderSelectAllARefusedRowIsSkippedAndCounted) {
    EditRig rig;
    // The trigger finds song 7 by its old title, so the other rows of the same call pass.
    rig.db().exec("CREATE TEMP TRIGGER no7 BEFORE UPDATE OF ChOff ON Songs WHEN old.Title = 'Seven' "
                  "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    const MuteWriteResult r = WriteMuteToEachRow(rig.app, {4, 7, 12, 999}, "2,10");
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.notChanged, 2);  // 7 refused, 999 gone
    EXPECT_EQ(rig.Cell(4, "ChOff"), "text:'2,10'");
    EXPECT_EQ(rig.Cell(7, "ChOff"), "text:''");
    EXPECT_EQ(rig.Cell(12, "ChOff"), "text:'2,10'");
}

// Unlike the write to each row, this one filters by type and is all or nothing. The MP3 song 7 is
// passed over without counting as a failure.
TEST(MuteWrite, ASelectionListChangesOnlyMidAndKarRowsAndARefusalChangesNone) {
    {
        EditRig rig;
        const auto before = rig.Dump();
        const MuteWriteResult r = WriteMuteToSelection(rig.app, {4, 7, 12}, "2,10");
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(EditRig::Diff(before, rig.Dump()), (std::vector<std::string>{"4.ChOff", "12.ChOff"}));
    }
    {
        EditRig rig;
        rig.db().exec("CREATE TEMP TRIGGER no12 BEFORE UPDATE OF ChOff ON Songs WHEN old.Title = 'Twelve' "
                      "BEGIN SELECT RAISE(ABORT, 'locked'); END");
        const auto before = rig.Dump();
        const MuteWriteResult r = WriteMuteToSelection(rig.app, {4, 7, 12}, "2,10");
        EXPECT_TRUE(r.failed);
        EXPECT_NE(r.reason.find("locked"), std::string::npos);
        // Song 4 stands before the refused 12 in the list and would have been accepted, yet it too
        // keeps its old value.
        EXPECT_TRUE(EditRig::Diff(before, rig.Dump()).empty());
    }
}

}  // namespace
}  // namespace zv::db::cell_writer_test
