// The mute-channel frame: its boxes come only from a ChOff cell, OK writes
// the checked channels to its song or, after the question, to the
// selection; a key on a box closes it unwritten; and the file pickers.

#include "tests/database/ui/cell_editors_rig.h"

#include <QCheckBox>
#include <QFrame>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zv::db::frame_mute_test {
namespace {

using test::cell_editors_rig::EditWindow;
using test::cell_editors_rig::Song;
using Changed = std::vector<std::string>;

// Gives channel numbers, not box indexes: box i stands for channel i + 1, so box 4 is channel 5
// and the results lie between 1 and 16.
std::vector<int> Checked(EditWindow& e) {
    std::vector<int> on;
    for (int i = 0; i < 16; ++i)
        if (e.mute().muteCh(i)->isChecked()) on.push_back(i + 1);
    return on;
}

TEST(MuteFrame, AChOffCellPresetsTheBoxesAndOkWritesTheCheckedList) {
    EditWindow e;
    e.Edit(12, 10);  // KAR holding "2,10"
    ASSERT_TRUE(e.w->FrameMute()->isVisible());
    EXPECT_EQ(Checked(e), (std::vector<int>{2, 10}));
    e.mute().muteCh(4)->setChecked(true);
    // setChecked does not run the click handler, so the test calls it to bring MuteEditList up to
    // date. The list follows channel order and not click order: 5 goes between 2 and 10.
    e.mute().muteCh_Click(4);
    EXPECT_EQ(e.state().MuteEditList, "2,5,10");
    // Taken just before OK, so that ChangedSince, which names each changed cell as "id.column",
    // shows the effect of OK alone and proves that no other cell was touched.
    const auto before = e.Dump();
    e.mute().CmdOKMute_Click();
    EXPECT_EQ(e.Cell(12, "ChOff"), "text:'2,5,10'");
    EXPECT_EQ(e.ChangedSince(before), (Changed{"12.ChOff"}));
    EXPECT_FALSE(e.w->FrameMute()->isVisible());
    EXPECT_TRUE(e.grid().Redraw());
}

TEST(MuteFrame, OnlyAChannelListEverReachesChOff) {
    struct Case {
        const char* cell;
        int col;
        std::vector<int> boxes;
    };
    // The cell is split at its commas, and a part counts only if it is a whole number from 1 to
    // 16, spaces around it allowed. In "2;10, 16 ,x,0,17" the first part is no number, x is none
    // either, and 0 and 17 are out of range, which leaves 16. The SQL text ticks nothing.
    const std::vector<Case> cases = {
        {"", 10, {}},
        {"1'); DELETE FROM Songs;--", 10, {}},
        {"2;10, 16 ,x,0,17", 10, {16}},
        {"5,10 Live", 3, {}},  // opened from the pop-up on a Title cell
    };
    for (const auto& c : cases) {
        EditWindow e({Song(21, "KAR", "5,10 Live", {{SongsColumn::ChOff, DbValue(std::string(c.cell))}})});
        e.At(21, c.col);
        // True opens the frame as the pop-up does, false as the ChOff cell does. The title "5,10
        // Live" starts like a channel list, so this case shows that another column's text is not
        // taken for one.
        e.mute().CanaliMuti(c.col != 10);
        EXPECT_EQ(Checked(e), c.boxes) << c.cell;
        // No box is clicked, so what OK writes follows from the cell as it was read on opening:
        // the mixed list comes back as "16" and the SQL text as an empty one.
        e.mute().CmdOKMute_Click();
        std::string expected;
        for (int ch : c.boxes) expected += (expected.empty() ? "" : ",") + std::to_string(ch);
        EXPECT_EQ(e.Cell(21, "ChOff"), "text:'" + expected + "'") << c.cell;
        EXPECT_EQ(e.Cell(21, "Title"), "text:'5,10 Live'");
        EXPECT_EQ(e.db().execAndGet("SELECT count(*) FROM Songs").getInt(), 1);
    }
}

TEST(MuteFrame, AKeyOnABoxClosesTheFrameUnwritten) {
    EditWindow e;
    e.Edit(12, 10);
    e.mute().muteCh(0)->setChecked(true);
    // The pending list now differs from the cell. Without that, an unchanged database after the
    // key press would not show that the edit was dropped.
    e.mute().muteCh_Click(0);
    const auto before = e.Dump();
    QTest::keyClick(e.mute().muteCh(0), Qt::Key_Space);
    EXPECT_FALSE(e.w->FrameMute()->isVisible());
    EXPECT_TRUE(e.ChangedSince(before).empty());
    EXPECT_TRUE(e.grid().Redraw());
}

TEST(MuteFrame, ARightClickOnOkWritesTheCurrentRowEvenWithASelection) {
    EditWindow e;
    e.state().selection.Assign({4, 7});
    e.Edit(12, 10);
    e.mute().muteCh(4)->setChecked(true);
    e.mute().muteCh_Click(4);
    const auto before = e.Dump();
    // A real mouse event is needed because the right button takes its own path. Calling
    // CmdOKMute_Click with a selection would ask about the selection instead of writing row 12.
    QTest::mouseClick(e.mute().CmdOKMute(), Qt::RightButton);
    EXPECT_EQ(e.ChangedSince(before), (Changed{"12.ChOff"}));
    EXPECT_EQ(e.Cell(12, "ChOff"), "text:'2,5,10'");
    EXPECT_TRUE(e.boxes->shown.empty());
    EXPECT_EQ(e.state().selection.Count(), 2u);
}

TEST(MuteFrame, TheSelectionGetsTheListAfterTheQuestion) {
    // Yes: the MID and KAR songs of the list change, the list is emptied.
    {
        EditWindow e;
        e.state().selection.Assign({4, 7, 12});
        e.At(4, 3);
        e.mute().CanaliMuti(true);
        e.mute().muteCh(2)->setChecked(true);
        e.mute().muteCh(9)->setChecked(true);
        e.mute().muteCh_Click(9);
        e.boxes->answers = {MsgAnswer::Yes};
        const auto before = e.Dump();
        e.mute().CmdOKMute_Click();
        ASSERT_FALSE(e.boxes->shown.empty());
        EXPECT_EQ(e.boxes->shown[0].text, "Set mute channels for the selection ?");
        EXPECT_EQ(e.ChangedSince(before), (Changed{"4.ChOff", "12.ChOff"}));
        // Row 7 is an MP3, so it is passed over and keeps its "5" although it is in the selection.
        EXPECT_EQ(e.Cell(7, "ChOff"), "text:'5'");
        EXPECT_TRUE(e.state().selection.Empty());
        EXPECT_FALSE(e.w->FrameMute()->isVisible());
    }
    // No: nothing written, the frame closes, select-all off, the list kept.
    {
        EditWindow e;
        e.state().selection.Assign({4, 7, 12});
        e.At(4, 3);
        e.mute().CanaliMuti(true);
        e.boxes->answers = {MsgAnswer::No};
        const auto before = e.Dump();
        e.mute().CmdOKMute_Click();
        EXPECT_TRUE(e.ChangedSince(before).empty());
        EXPECT_FALSE(e.w->FrameMute()->isVisible());
        EXPECT_FALSE(e.state().AllSelected);
        EXPECT_EQ(e.state().selection.Count(), 3u);
    }
    // Select-all over the same three rows: all three change, MP3 included.
    {
        EditWindow e;
        e.w->SetGridRows({4, 7, 12});
        e.state().AllSelected = true;
        e.At(4, 3);
        // Set again after the move to the cell, so that select-all is certain to be on when the
        // frame opens.
        e.state().AllSelected = true;
        e.mute().CanaliMuti(true);
        e.mute().muteCh(2)->setChecked(true);
        e.mute().muteCh_Click(2);
        e.boxes->answers = {MsgAnswer::Yes};
        const auto before = e.Dump();
        e.mute().CmdOKMute_Click();
        // Here 7 changes too: select-all writes every row of the grid without looking at the file
        // kind, unlike the explicit selection above.
        EXPECT_EQ(e.ChangedSince(before), (Changed{"4.ChOff", "7.ChOff", "12.ChOff"}));
        EXPECT_FALSE(e.state().AllSelected);
    }
    // One refused update: no row of the list changes, and the box says why.
    {
        EditWindow e;
        // The trigger refuses the update of row 12 alone, while row 4 could be written on its own.
        // Finding both unchanged shows that the updates of a selection stand or fall together.
        e.db().exec("CREATE TEMP TRIGGER lock12 BEFORE UPDATE OF ChOff ON Songs WHEN old.Title = 'Twelve' "
                    "BEGIN SELECT RAISE(ABORT, 'locked'); END");
        e.state().selection.Assign({4, 7, 12});
        e.At(4, 3);
        e.mute().CanaliMuti(true);
        e.mute().muteCh(0)->setChecked(true);
        e.mute().muteCh_Click(0);
        e.boxes->answers = {MsgAnswer::Yes};
        const auto before = e.Dump();
        e.mute().CmdOKMute_Click();
        EXPECT_TRUE(e.ChangedSince(before).empty());
        // The question is the first box shown, so the error has to be looked for at the end of the
        // list.
        EXPECT_EQ(e.boxes->shown.back().title, "Error!");
        EXPECT_EQ(e.state().selection.Count(), 3u);
    }
}

// ---- The pickers -----------------------------------------------------------------

std::string MakeFile(const std::string& folder, const std::string& name, std::int64_t size) {
    const std::string p = folder + "/" + name;
    { std::ofstream(p, std::ios::binary) << ""; }
    // Setting the size avoids writing the data, and most file systems store such a file sparsely,
    // so the 2 GiB case costs little time or space.
    std::filesystem::resize_file(p, static_cast<std::uintmax_t>(size));
    return p;
}

TEST(Pickers, TheSizeAndKindOfTheChosenFileDecide) {
    struct Case {
        std::int64_t id;
        int col;
        std::string name;
        std::int64_t size;
        bool written;
        int box;  // 0 none, 124, 125
    };
    // The limits are tested on both sides. A .txt passes at 65534 bytes and is refused at 65535,
    // and a .jpg passes at 4177152 and is refused one byte later. An .rtf of 10 MiB and an .mp4 of
    // 2 GiB pass, so those limits do not cover them. D.TXT shows that the extension is compared
    // without regard to case.
    const std::vector<Case> cases = {
        {21, 15, "a.txt", 65534, true, 0},
        {21, 15, "b.txt", 65535, false, 124},
        {21, 15, "c.rtf", 10 * 1024 * 1024, true, 0},
        {21, 15, "D.TXT", 70000, false, 124},
        {21, 14, "e.jpg", 4177152, true, 0},
        {21, 14, "f.jpg", 4177153, false, 125},
        {21, 14, "g.mp4", 2LL * 1024 * 1024 * 1024, true, 0},
        {21, 14, "h.kar", 1000, false, 0},  // a MIDI row takes no MIDI media
        {7, 14, "h.kar", 1000, true, 0},
        {21, 14, "PIC.JPG", 100, true, 0},
    };
    for (const auto& c : cases) {
        EditWindow e;
        const std::string folder = e.dir.path().toStdString();
        const std::string path = MakeFile(folder, c.name, c.size);
        e.dialogs->openAnswers = {path};
        const auto before = e.Dump();
        e.Edit(c.id, c.col);
        const std::string column = c.col == 14 ? "Media" : "TextFile";
        if (c.written) {
            EXPECT_EQ(e.ChangedSince(before), (Changed{std::to_string(c.id) + "." + column})) << c.name;
            EXPECT_EQ(e.Cell(c.id, column), "text:'" + path + "'") << c.name;
        } else {
            EXPECT_TRUE(e.ChangedSince(before).empty()) << c.name;
        }
        if (c.box == 0) {
            EXPECT_TRUE(e.boxes->shown.empty()) << c.name;
        } else {
            ASSERT_EQ(e.boxes->shown.size(), 1u) << c.name;
            // The expected text is looked up by its slot in the loaded language, so the test holds
            // the slot numbers 124 and 125 and not the wording.
            EXPECT_EQ(e.boxes->shown[0].text, Ui(e.app.core.lang, c.box));
            EXPECT_EQ(e.boxes->shown[0].title, "Warning!");
            EXPECT_EQ(e.boxes->shown[0].icon, MsgIcon::None);
        }
    }
}

TEST(Pickers, CancelDirectoriesAndFifosChangeNothing) {
    EditWindow e;
    const std::string folder = e.dir.path().toStdString();
    std::filesystem::create_directory(folder + "/x.jpg");
    // Opening a FIFO for reading waits until something writes to it. A picker that opened the path
    // before checking its kind would hang here instead of failing.
    ASSERT_EQ(::mkfifo((folder + "/y.jpg").c_str(), 0644), 0);
    const auto before = e.Dump();
    for (const std::string& answer : {std::string(), folder + "/x.jpg", folder + "/y.jpg"}) {
        e.dialogs->openAnswers = {answer};
        e.Edit(21, 14);
        // Set again because the first Edit may have used up the answer, and column 15 has to be
        // given the same path.
        e.dialogs->openAnswers = {answer};
        e.Edit(21, 15);
    }
    EXPECT_TRUE(e.ChangedSince(before).empty());
    EXPECT_TRUE(e.boxes->shown.empty());
}

TEST(Pickers, TheFiltersListUpperCaseNamesAndMidiOnlyForOtherRows) {
    EditWindow e;
    e.Edit(21, 14);  // KAR
    e.Edit(7, 14);   // MP3
    e.Edit(21, 15);
    ASSERT_EQ(e.dialogs->fileRequests.size(), 3u);
    // The KAR row gets three filters and the MP3 row four. The additional one is for MIDI files,
    // which a MIDI row may not take as media.
    EXPECT_EQ(e.dialogs->fileRequests[0].filters.size(), 3u);
    EXPECT_EQ(e.dialogs->fileRequests[1].filters.size(), 4u);
    EXPECT_EQ(e.dialogs->fileRequests[1].filters[0].caption, "Image Files Supported (*.bmp;*.jpg;*.gif)");
    // Name patterns can be case-sensitive, as on Linux, so without the upper-case form a file such
    // as PIC.JPG would not be listed.
    EXPECT_NE(e.dialogs->fileRequests[1].filters[0].patterns.find("*.JPG"), std::string::npos);
    EXPECT_EQ(e.dialogs->fileRequests[2].filters[0].caption, "Text File (*.txt;*.rtf)");
}

}  // namespace
}  // namespace zv::db::frame_mute_test
