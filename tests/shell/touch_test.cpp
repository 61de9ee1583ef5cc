// Touch use: drag scrolling of the song grid and the slider commit of the
// gesture tick, the tablet keypad, and the status message with TimerNotify.

#include "core/core_state.h"
#include "playback/tempo_key_state.h"
#include "sequencer/sequencer_state.h"
#include "tests/shell/shell_fakes.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::CallLog;
using test::ShellRig;

// Exercises the shell's touch handling over fakes, with time advanced by Tick. A gesture test sets
// the pointer and runs one gesture tick, so a drag is a series of sampled positions measured from
// the last unpressed one. A keypad test presses a button and reads back either the call it logged
// or the key it stands for. The tablet's auto-hide and the status message share one notify timer,
// so a message running out can also close the tablet.
struct Gestures : ::testing::Test {
    ShellRig r;
    void SetUp() override {
        r.app.core.opt.GridLayout = 0;
        r.app.core.derived.GridRowHeight = 450;  // 30 px
        r.c("FrameList").visible = true;
        r.s().SetTimerGesturesEnabled(true);
    }
    // The pointer is set before the time moves, so the tick samples the new position; one call
    // stands for one sample of the finger.
    void At(int buttons, double x, double y) {
        r.pointer.buttons = buttons;
        r.pointer.x = x;
        r.pointer.y = y;
        r.Tick(kTimerGesturesMs);
    }
};

TEST_F(Gestures, DragScrollsOneLinePerRowHeightMoved) {
    struct Case {
        double to;
        int linesUp;
    };
    // From y 150 with 30 px rows, 180 is exactly one row away and scrolls nothing, 181 is just
    // past it and scrolls one line, and 242 is 92 px away and scrolls three.
    for (Case k : {Case{180, 0}, Case{181, 1}, Case{242, 3}}) {
        // Each case needs its own rig because line counts and drag state would carry over, so the
        // fixture's setup is repeated here.
        ShellRig rig;
        rig.app.core.opt.GridLayout = 0;
        rig.app.core.derived.GridRowHeight = 450;
        rig.c("FrameList").visible = true;
        rig.s().SetTimerGesturesEnabled(true);
        rig.pointer.x = 200;
        rig.pointer.y = 150;
        // This unpressed tick fixes y 150 as the origin; the press and the whole movement then
        // arrive together in the next tick.
        rig.Tick(kTimerGesturesMs);
        rig.pointer.buttons = 1;
        rig.pointer.y = k.to;
        rig.Tick(kTimerGesturesMs);
        EXPECT_EQ(rig.grid.linesUp, k.linesUp) << k.to;
        EXPECT_EQ(rig.grid.linesDown, 0);
        EXPECT_TRUE(rig.s().state().GridDragActive);
        EXPECT_FALSE(rig.grid.enabled);
    }
}

TEST_F(Gestures, LeavingTheZoneFreezesAndReentryCatchesUp) {
    At(0, 200, 150);
    At(1, 200, 160);
    At(1, 200, 390);  // bottom band: outside the zone
    EXPECT_EQ(r.grid.linesUp, 0);
    // Back in the zone at 150 px from the origin: four rows use up 120 px, and the remaining 30 px
    // do not exceed a row, so the count is 4 and not 5.
    At(1, 200, 300);
    EXPECT_EQ(r.grid.linesUp, 4);
}

TEST_F(Gestures, OtherButtonsDoNothing) {
    At(0, 200, 150);
    At(2, 200, 300);
    // Buttons are a bit mask, and 3 includes the left button; a drag needs the left button alone.
    At(3, 200, 300);
    EXPECT_EQ(r.grid.linesUp, 0);
    EXPECT_FALSE(r.s().state().GridDragActive);
    EXPECT_TRUE(r.grid.enabled);
}

TEST_F(Gestures, ReleaseEndsTheDragOnce) {
    At(0, 200, 150);
    At(1, 200, 200);
    At(0, 200, 200);
    EXPECT_TRUE(r.grid.enabled);
    EXPECT_EQ(r.view.focused.back(), "MSfilesGrid");
    EXPECT_EQ(r.grid.selChanges, 1);
    EXPECT_FALSE(r.s().state().GridDragActive);
    // A further unpressed tick must not report the selection change again.
    At(0, 200, 200);
    EXPECT_EQ(r.grid.selChanges, 1);
}

TEST_F(Gestures, GridReenabledBySomeoneElseStillEndsTheDrag) {
    At(0, 200, 150);
    At(1, 200, 200);
    // The end of the drag has to follow the drag state, not the grid's enabled flag, or this
    // release would go unnoticed.
    r.grid.enabled = true;
    At(0, 200, 200);
    At(0, 200, 200);
    At(0, 200, 200);
    EXPECT_EQ(r.grid.selChanges, 1);
    EXPECT_FALSE(r.s().state().GridDragActive);
}

TEST_F(Gestures, ZeroRowHeightScrollsNothingAndReturns) {
    r.app.core.derived.GridRowHeight = 0;
    At(0, 200, 150);
    // With a row height of 0 no number of rows could use up the 200 px moved, so the tick has to
    // return without scrolling.
    At(1, 200, 350);
    EXPECT_EQ(r.grid.linesUp + r.grid.linesDown, 0);
}

TEST_F(Gestures, MultiColumnDragsByColumnWidth) {
    r.app.core.opt.GridLayout = 1;
    r.app.core.opt.SlistWidth = 1500;  // 100 px
    At(0, 150, 200);
    // 210 px to the right holds two 100 px columns; the row height plays no part in this layout.
    At(1, 360, 200);
    EXPECT_EQ(r.grid.linesLeft, 2);
    At(1, 140, 200);
    EXPECT_EQ(r.grid.linesRight, 2);
}

TEST_F(Gestures, SliderCommitOnlyWithNoButtonHeld) {
    r.app.controls.SliderSeekPending = true;
    // The pending seek survives this tick because a finger may still be moving the slider; the
    // next unpressed tick commits it.
    At(1, 10, 10);
    EXPECT_TRUE(r.log.empty());
    At(0, 10, 10);
    EXPECT_EQ(r.log, (CallLog{"CommitSliderSeek"}));
    EXPECT_EQ(r.view.focused.back(), "Picture1");
}

TEST_F(Gestures, SwitchingTheTimerOff) {
    r.s().SetTimerGesturesEnabled(false);
    r.app.controls.SliderSeekPending = true;
    At(0, 10, 10);
    EXPECT_TRUE(r.log.empty());
}

// --- tablet keypad --------------------------------------------------------------

struct Keypad : ::testing::Test {
    ShellRig r;
    // Returns the last logged call, or the key as text when the press logged nothing. The key is
    // looked up after the press, so a press that closes the list changes the list state used for
    // the lookup.
    std::string Press(int index) {
        r.log.clear();
        r.s().TButton_MouseDown(index);
        if (!r.log.empty()) return r.log.back();
        const ShortcutKey k =
            KeypadShortcut(index, r.c("FrameList").visible, r.app.seq.peers.IsMixing, r.s().ToggleShiftState());
        // Key code 0 means the button has no shortcut, which gives an empty string.
        if (!k.keyCode) return {};
        return "HandleShortcutKey(" + std::to_string(k.keyCode) + "," + std::to_string(k.shift) + ")";
    }
};

TEST_F(Keypad, KeysByListState) {
    r.c("FrameList").visible = true;
    r.c("CheckTSh").value = 1;
    r.c("CheckTCtrl").value = 1;
    r.c("CheckLockList").value = 1;  // Space reserves without closing the list
    EXPECT_EQ(Press(0), "HandleShortcutKey(27,0)");
    r.c("FrameList").visible = true;  // Esc closed it
    EXPECT_EQ(Press(1), "loadFromList");
    EXPECT_EQ(Press(2), "HandleShortcutKey(32,0)");
    // Both toggles are on, Shift as 1 and Ctrl as 2, yet only some buttons carry the sum 3; Esc,
    // Space and Enter go out with 0.
    EXPECT_EQ(Press(3), "HandleShortcutKey(77,3)");
    EXPECT_EQ(Press(4), "HandleShortcutKey(45,0)");
    EXPECT_EQ(Press(5), "HandleShortcutKey(46,0)");
    EXPECT_EQ(Press(8), "Mix_now(0)");
    // While mixing, button 1 sends Enter even though the list is open, instead of loading from it.
    r.app.seq.peers.IsMixing = true;
    EXPECT_EQ(Press(1), "HandleShortcutKey(13,0)");

    r.app.seq.peers.IsMixing = false;
    r.c("FrameList").visible = false;
    EXPECT_EQ(Press(1), "HandleShortcutKey(13,0)");
    EXPECT_EQ(Press(4), "HandleShortcutKey(107,3)");
    EXPECT_EQ(Press(5), "HandleShortcutKey(109,3)");
    EXPECT_EQ(Press(6), "HandleShortcutKey(82,0)");
    EXPECT_EQ(Press(7), "HandleShortcutKey(70,0)");
}

TEST_F(Keypad, TogglesSendNothingAndFunctionKeysCarryThem) {
    r.s().CheckTSh_Click();
    EXPECT_TRUE(r.log.empty());
    EXPECT_EQ(r.s().ToggleShiftState(), 1);
    r.s().TSlist_MouseDown(3);
    EXPECT_EQ(r.log, CallLog{"OpenSongList(14)"});  // Shift+F4
    EXPECT_EQ(r.view.focused.back(), "Picture1");
}

TEST_F(Keypad, PagingSingleColumn) {
    r.c("FrameList").visible = true;
    r.app.core.opt.GridLayout = 0;
    r.app.core.opt.RowsSlist = 5;
    r.grid.rows = 12;
    r.grid.topRow = 10;
    // 10 plus a page of 5 would be row 15, so it stops at 11, the last of 12 rows.
    Press(7);
    EXPECT_EQ(r.grid.topRow, 11);
    EXPECT_EQ(r.grid.row, 11);
    r.grid.topRow = 2;
    // 2 minus 5 is below zero and stops at row 0.
    Press(6);
    EXPECT_EQ(r.grid.row, 0);
    EXPECT_EQ(r.grid.topRow, 0);
    EXPECT_EQ(r.grid.backColorSel, r.grid.cellFore);
}

TEST_F(Keypad, PagingMultiColumnByColumnsThatFit) {
    r.c("FrameList").visible = true;
    r.app.core.opt.GridLayout = 1;
    r.app.core.opt.SlistWidth = 3000;  // 15360 / 3000: 5 columns a page
    r.grid.cols = 8;
    Press(7);
    EXPECT_EQ(r.grid.leftCol, 5);
    // The order matters here: the view is scrolled first, then the cell is selected.
    EXPECT_EQ(r.grid.writes, (std::vector<std::string>{"LeftCol=5", "Col=5"}));
    // 5 plus 5 passes the end and stops at 7, the last of 8 columns.
    Press(7);
    EXPECT_EQ(r.grid.leftCol, 7);
    r.grid.leftCol = 2;
    Press(6);
    EXPECT_EQ(r.grid.col, 0);
    r.app.core.opt.SlistWidth = 0;  // one column a page, no division by zero
    r.grid.leftCol = 3;
    Press(7);
    EXPECT_EQ(r.grid.leftCol, 4);
}

TEST_F(Keypad, AutoHideAfterThreeSecondsRestartedByTouches) {
    r.app.core.opt.AutoHideTablet = true;
    r.s().OpenTablet();
    EXPECT_TRUE(r.c("FrameTablet").visible);
    r.Tick(2000);
    r.s().TButton_MouseDown(0);
    // The touch at 2000 ms restarted the period, so the tablet is still open 4999 ms after
    // opening.
    r.Tick(2999);
    EXPECT_TRUE(r.c("FrameTablet").visible);
    r.Tick(1);
    EXPECT_FALSE(r.c("FrameTablet").visible);
    r.s().CheckTCtrl_Click();  // after the timer fired: stays off
    EXPECT_FALSE(r.s().TimerNotifyRunning());
}

TEST_F(Keypad, WithoutAutoHideStaysUntilClosed) {
    r.s().OpenTablet();
    r.Tick(60000);
    EXPECT_TRUE(r.c("FrameTablet").visible);
    r.s().closeTbl_MouseDown();
    EXPECT_FALSE(r.c("FrameTablet").visible);
}

// --- status message -------------------------------------------------------------------

TEST(StatusMessage, ShowsForExactly3000Ms) {
    ShellRig r;
    r.s().ShowStatusMessage("Saved");
    EXPECT_TRUE(r.c("LabelSave").visible);
    EXPECT_EQ(r.c("LabelSave").caption, "Saved");
    r.Tick(2999);
    EXPECT_TRUE(r.c("LabelSave").visible);
    r.Tick(1);
    EXPECT_FALSE(r.c("LabelSave").visible);
}

TEST(StatusMessage, ANewMessageRestartsTheTime) {
    ShellRig r;
    r.s().ShowStatusMessage("one");
    r.Tick(2000);
    r.s().ShowStatusMessage("two");
    // 4999 ms after the first message, but only 2999 ms after the second.
    r.Tick(2999);
    EXPECT_EQ(r.c("LabelSave").caption, "two");
    EXPECT_TRUE(r.c("LabelSave").visible);
    r.Tick(1);
    EXPECT_FALSE(r.c("LabelSave").visible);
}

TEST(StatusMessage, HidesTheAutoHideTablet) {
    ShellRig r;
    r.app.core.opt.AutoHideTablet = true;
    // Shown directly rather than through OpenTablet, so only the message's timer can be what hides
    // it.
    r.c("FrameTablet").visible = true;
    r.s().ShowStatusMessage("x");
    r.Tick(3000);
    EXPECT_FALSE(r.c("FrameTablet").visible);
}

}  // namespace
}  // namespace zv
