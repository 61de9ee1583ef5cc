// The preview panel: what a row shows, the picture that never erases
// anything, and the field edits that go to the song shown when the field
// got the focus.

#include "tests/database/ui/cell_editors_rig.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace zv::db::preview_panel_test {
namespace {

using test::cell_editors_rig::EditWindow;
using test::cell_editors_rig::Song;
using Changed = std::vector<std::string>;

std::string Text(EditWindow& e, PreviewField f) { return e.preview().Field(f)->text().toStdString(); }

// The panel is filled by the second call, not by the move alone, so a test can call At by itself
// to leave the shown song while its values stay in the fields.
void Show(EditWindow& e, std::int64_t id) {
    e.At(id, 3);
    e.preview().ShowSongInPreview();
}

TEST(PreviewPanel, StartTextsThenARowsCells) {
    {
        // The typed empty vector asks for a window with no rows. A default-constructed EditWindow
        // is no substitute, since UnchangedTextWritesNothing finds a song 21 in one.
        EditWindow empty(std::vector<test::SongsFixtureRow>{});
        const std::vector<std::pair<PreviewField, const char*>> start = {
            {PreviewField::ID, "0"},     {PreviewField::Title, "No song"}, {PreviewField::Info, "?"},
            {PreviewField::Tempo, "120"}, {PreviewField::TempoOr, "120"},  {PreviewField::Tone, "+0"},
            {PreviewField::Vol, "100"}};
        for (const auto& [f, t] : start) EXPECT_EQ(Text(empty, f), t);
    }
    // Tempo and TempoP differ on purpose: the Tempo field must show TempoP (132) and TempoOr must
    // show Tempo (120), so a swap of the two would fail.
    EditWindow e({Song(21, "KAR", "Twenty-one",
                       {{SongsColumn::Tempo, DbValue(std::int64_t{120})},
                        {SongsColumn::TempoP, DbValue(std::int64_t{132})},
                        {SongsColumn::Transpose, DbValue(std::int64_t{-2})},
                        {SongsColumn::Volume, DbValue(std::int64_t{90})},
                        {SongsColumn::ChOff, DbValue(std::string("2,10"))}})});
    Show(e, 21);
    EXPECT_EQ(Text(e, PreviewField::ID), "21");
    EXPECT_EQ(Text(e, PreviewField::Title), "Twenty-one");
    EXPECT_EQ(Text(e, PreviewField::Info), "KAR");
    EXPECT_EQ(Text(e, PreviewField::Tempo), "132");
    EXPECT_EQ(Text(e, PreviewField::TempoOr), "120");
    EXPECT_EQ(Text(e, PreviewField::Tone), "-2");
    EXPECT_EQ(Text(e, PreviewField::Vol), "90");
    EXPECT_EQ(Text(e, PreviewField::CH), "2,10");
    // No File cell is set above, so this path is the one the rig's Song gives a row by itself.
    EXPECT_EQ(Text(e, PreviewField::Perc), "/songs/Twenty-one.x");
}

TEST(PreviewPanel, APictureThatCannotBeShownNeverTouchesMedia) {
    QTemporaryDir pics;
    const std::string good = pics.path().toStdString() + "/a.bmp";
    {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::green);
        ASSERT_TRUE(img.save(QString::fromStdString(good), "BMP"));
    }
    const std::string junk = pics.path().toStdString() + "/junk.jpg";
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the panel tries to load them.
    std::ofstream(junk) << "not a picture";
    EditWindow e({Song(1, "KAR", "Good", {{SongsColumn::Media, DbValue(good)}}),
                  Song(2, "KAR", "Sound", {{SongsColumn::Media, DbValue(std::string("/x/y.mp3"))}}),
                  Song(3, "KAR", "Missing", {{SongsColumn::Media, DbValue(std::string("C:\\pics\\a.jpg"))}}),
                  Song(4, "KAR", "Junk", {{SongsColumn::Media, DbValue(junk)}}),
                  Song(5, "KAR", "None")});
    // Taken before the first row is shown, so the last check covers all the moves below, including
    // those to rows whose picture fails.
    const auto before = e.Dump();
    Show(e, 1);
    EXPECT_FALSE(e.preview().Picture().isNull());
    Show(e, 2);  // a sound file keeps the picture shown
    EXPECT_FALSE(e.preview().Picture().isNull());
    Show(e, 3);
    EXPECT_TRUE(e.preview().Picture().isNull());
    EXPECT_EQ(e.preview().Notice()->text(), "File Not Found.");
    // Going back to a good picture must also take away the notice left by row 3.
    Show(e, 1);
    EXPECT_TRUE(e.preview().Notice()->text().isEmpty());
    Show(e, 4);
    EXPECT_EQ(e.preview().Notice()->text(), "Picture cannot be shown");
    // Row 4 left a notice, so a good picture is put back first. Otherwise the null check after row
    // 5 could pass without row 5 having cleared anything.
    Show(e, 1);
    Show(e, 5);  // an empty Media clears it
    EXPECT_TRUE(e.preview().Picture().isNull());
    EXPECT_TRUE(e.boxes->shown.empty());
    EXPECT_TRUE(e.ChangedSince(before).empty());
}

TEST(PreviewPanel, FieldEditsAreWrittenToTheSongShownAtFocusOrRefused) {
    struct Case {
        EditableField field;
        const char* typed;
        const char* column;
        // Written as type and SQL literal, with quotes doubled. An emptied CH is an accepted edit
        // stored as text:'', which is not the same as the empty string here.
        const char* stored;  // "" when refused
        // Compared with the field only when the edit is refused, where it is the value the row had
        // before.
        const char* shown;
    };
    // Accepted and refused values stand side by side: Tone takes -6 but not 7, Vol takes 100 but
    // not 0, Tempo takes 240 but not 59. Text that is no number becomes 0 for Tone, and a channel
    // list is trimmed, sorted and freed of duplicates, so " 10, 2,2" is stored as 2,10.
    const std::vector<Case> cases = {
        {EditableField::Tone, "-6", "Transpose", "integer:-6", "-6"},
        {EditableField::Tone, "abc", "Transpose", "integer:0", "0"},
        {EditableField::Tone, "7", "Transpose", "", "-2"},
        {EditableField::Vol, "100", "Volume", "integer:100", "100"},
        {EditableField::Vol, "0", "Volume", "", "90"},
        {EditableField::Tempo, "240", "TempoP", "integer:240", "240"},
        {EditableField::Tempo, "59", "TempoP", "", "132"},
        {EditableField::CH, " 10, 2,2", "ChOff", "text:'2,10'", "2,10"},
        {EditableField::CH, "", "ChOff", "text:''", ""},
        {EditableField::CH, "3' x", "ChOff", "", "5"},
        {EditableField::Title, "Rock 'n' Roll", "Title", "text:'Rock ''n'' Roll'", "Rock 'n' Roll"},
    };
    for (const auto& c : cases) {
        // A new window for each case, so that no accepted edit changes the starting values the
        // refused cases expect to see again. Song 7 is there only to be moved to.
        EditWindow e({Song(21, "KAR", "Twenty-one",
                           {{SongsColumn::Tempo, DbValue(std::int64_t{120})},
                            {SongsColumn::TempoP, DbValue(std::int64_t{132})},
                            {SongsColumn::Transpose, DbValue(std::int64_t{-2})},
                            {SongsColumn::Volume, DbValue(std::int64_t{90})},
                            {SongsColumn::ChOff, DbValue(std::string("5"))}}),
                      Song(7, "MP3", "Seven")});
        Show(e, 21);
        const auto before = e.Dump();
        QLineEdit* f = e.preview().Edited(c.field);
        // Must come before the move to row 7, because this call fixes which song the edit belongs
        // to.
        e.preview().Field_GotFocus(c.field);
        f->setText(QString::fromUtf8(c.typed));
        // The user clicks row 7 meanwhile: the edit still goes to ID 21.
        e.At(7, 3);
        e.preview().Field_Validate(c.field);
        if (*c.stored) {
            // The whole list is compared, so a write to song 7 or to a second column of song 21
            // fails too.
            EXPECT_EQ(e.ChangedSince(before), (Changed{"21." + std::string(c.column)})) << c.typed;
            EXPECT_EQ(e.Cell(21, c.column), c.stored) << c.typed;
        } else {
            EXPECT_TRUE(e.ChangedSince(before).empty()) << c.typed;
            EXPECT_EQ(f->text().toStdString(), c.shown) << c.typed;
        }
        EXPECT_TRUE(e.boxes->shown.empty()) << c.typed;
    }
}

TEST(PreviewPanel, UnchangedTextWritesNothing) {
    EditWindow e;
    Show(e, 21);
    const auto before = e.Dump();
    for (EditableField f : {EditableField::Title, EditableField::Tempo, EditableField::Tone, EditableField::Vol,
                            EditableField::CH}) {
        // Focus and validation are called with no typing between them, as when the user only tabs
        // through the fields.
        e.preview().Field_GotFocus(f);
        e.preview().Field_Validate(f);
    }
    EXPECT_TRUE(e.ChangedSince(before).empty());
}

TEST(PreviewPanel, PlayWithAShortPathDoesNothing) {
    EditWindow e({Song(1, "KAR", "x", {{SongsColumn::File, DbValue(std::string("a.kr"))}})});
    Show(e, 1);
    // Set to a known value first, so that a change made by the click would show in the check
    // below.
    e.app.core.opt.Autostart = 0;
    e.preview().vbkPlay_Click();
    EXPECT_EQ(e.app.core.opt.Autostart, 0);
    EXPECT_TRUE(e.boxes->shown.empty());
}

}  // namespace
}  // namespace zv::db::preview_panel_test
