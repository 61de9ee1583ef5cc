// The main window's mouse wheel: which list a turn scrolls and by how much,
// and the summing of small wheel deltas into whole notches.

#include "core/core_state.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"
#include "shell/wheel.h"
#include "tests/shell/shell_fakes.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace zv {
namespace wheel_test {

using test::ShellRig;

// Drives MouseWheel and WheelNotches through tables of cases and compares what a fake grid, a
// registered command or the accumulator recorded. The MouseWheel tests build a fresh shell per
// row, set what is visible, send one turn and read the result back, the grid's four line counters
// being gathered into a Moves. The accumulator is tested apart from MouseWheel: deltas go in one
// at a time, and both the notches handed out and the remainder left over are compared.
struct Moves {
    int up = 0, down = 0, left = 0, right = 0;
    // All four directions take part in the comparison, so a row expecting 5 lines up also fails if
    // the grid moves sideways.
    bool operator==(const Moves&) const = default;
};

// GoogleTest finds this operator through the namespace of Moves and prints readable counts when a
// row fails; without it the failure would show raw bytes.
std::ostream& operator<<(std::ostream& os, const Moves& m) {
    return os << "up " << m.up << " down " << m.down << " left " << m.left << " right " << m.right;
}

// The sign of the rotation picks the direction and its size is ignored: 360 gives the same 5 lines
// as 120, and -1 is a full step. Layouts 0 and 2 move 5 lines up or down, layout 1 moves one line
// left or right, and a rotation of 0 moves nothing.
TEST(MouseWheel, TheFirstListShownTakesTheTurn) {
    struct Case {
        const char* what;
        bool explorer, catalogue, frameList, grid;
        int layout;
        int rotation;
        Moves moved;
    };
    // The expected moves are listed as up, down, left, right. From "the media explorer shows" on,
    // each row changes visibility alone: either panel being shown, or either FrameList or the grid
    // being hidden, is enough to stop the grid.
    const Case cases[] = {
        {"single column, away from the performer", false, false, true, true, 0, 120, {5, 0, 0, 0}},
        {"single column, toward the performer", false, false, true, true, 0, -120, {0, 5, 0, 0}},
        {"single column on the right", false, false, true, true, 2, 120, {5, 0, 0, 0}},
        {"single column on the right, back", false, false, true, true, 2, -120, {0, 5, 0, 0}},
        {"several columns", false, false, true, true, 1, 120, {0, 0, 1, 0}},
        {"several columns, back", false, false, true, true, 1, -120, {0, 0, 0, 1}},
        {"a larger rotation is still one step", false, false, true, true, 0, 360, {5, 0, 0, 0}},
        {"a small rotation is a step too", false, false, true, true, 1, -1, {0, 0, 0, 1}},
        {"no rotation", false, false, true, true, 0, 0, {}},
        {"no rotation, several columns", false, false, true, true, 1, 0, {}},
        {"a layout the grid does not know", false, false, true, true, 3, 120, {}},
        {"the media explorer shows", true, false, true, true, 0, 120, {}},
        {"the catalogue shows", false, true, true, true, 1, -120, {}},
        {"explorer and catalogue", true, true, true, true, 0, 120, {}},
        {"the song list is hidden", false, false, false, true, 0, 120, {}},
        {"the grid is hidden", false, false, true, false, 1, 120, {}},
    };
    // The rig is rebuilt for each row because the grid's counters add up; a shared one would carry
    // the lines of one row into the next.
    for (const Case& c : cases) {
        ShellRig r;
        r.app.shell.view.MediaExplorerVisible = c.explorer;
        r.app.shell.view.CatalogueVisible = c.catalogue;
        r.c("FrameList").visible = c.frameList;
        r.c("MSfilesGrid").visible = c.grid;
        r.app.core.opt.GridLayout = c.layout;
        MouseWheel(r.app, r.s().controls(), r.grid, 0, c.rotation, 300, 200);
        // The outer parentheses are required: the preprocessor does not treat braces as grouping,
        // so the commas inside Moves{...} would otherwise split the macro's arguments.
        EXPECT_EQ((Moves{r.grid.linesUp, r.grid.linesDown, r.grid.linesLeft, r.grid.linesRight}), c.moved) << c.what;
        // The wheel only scrolls: the cursor and the selection stay.
        EXPECT_TRUE(r.grid.writes.empty()) << c.what;
        EXPECT_EQ(r.grid.selChanges, 0) << c.what;
    }
}

// Touchpads and fine wheels send parts of a notch; the lists move by whole
// notches and keep the remainder for the next event.
TEST(MouseWheel, DeltasAddUpToWholeNotches) {
    struct Case {
        const char* what;
        std::vector<int> deltas;
        std::vector<int> notches;  // after each delta
        int pending;
    };
    // Division by 120 rounds toward zero and the remainder keeps its sign: 100 then 50 makes 150,
    // so one notch and 30 left, while -40 gives 0 rather than -1. In the last row INT_MAX leaves 7
    // after 17895697 notches; 7 + INT_MAX no longer fits a 32-bit int, yet must give 17895697
    // again with 14 left.
    const Case cases[] = {
        {"three events of +40 make one notch", {40, 40, 40}, {0, 0, 1}, 0},
        {"one notch each way", {120, -120}, {1, -1}, 0},
        {"a fast turn of three notches", {360}, {3}, 0},
        {"the remainder is kept", {100, 50}, {0, 1}, 30},
        {"a turn back cancels a part-notch", {60, -60, 60}, {0, 0, 0}, 60},
        {"a turn back past zero", {100, -30, 50}, {0, 0, 1}, 0},
        {"backwards in small steps", {-40, -40, -40, -40}, {0, 0, -1, 0}, -40},
        {"a horizontal-only event adds nothing", {0}, {0}, 0},
        {"the largest deltas do not overflow", {INT_MAX, INT_MAX}, {17895697, 17895697}, 14},
    };
    for (const Case& c : cases) {
        // A new accumulator per row, since Pending carries over from one Add to the next.
        WheelNotches w;
        std::vector<int> got;
        for (int d : c.deltas) got.push_back(w.Add(d));
        // Comparing the whole sequence pins down which event completes the notch, not just the
        // total.
        EXPECT_EQ(got, c.notches) << c.what;
        EXPECT_EQ(w.Pending(), c.pending) << c.what;
    }
}

// While the media explorer shows, its own grid takes the turn (its
// SCROLL_FLEX command) with the rotation as given; the catalogue's does not.
TEST(MouseWheel, TheExplorerScrollsItsOwnGrid) {
    struct Case {
        const char* what;
        bool explorer, catalogue;
        int rotation;
        // One inner list per run of the command, holding its integer arguments; an empty outer
        // list means the command never ran.
        std::vector<std::vector<int>> calls;
    };
    const Case cases[] = {
        {"explorer, back", true, false, -120, {{-120}}},
        {"explorer, forward", true, false, 240, {{240}}},
        {"explorer before the catalogue", true, true, 120, {{120}}},
        {"catalogue only", false, true, 120, {}},
        {"neither", false, false, 120, {}},
    };
    for (const Case& c : cases) {
        ShellRig r;
        std::vector<std::vector<int>> calls;
        r.app.shell.commands.Register("MediaExplorerCtl.SCROLL_FLEX",
                                      [&calls](const CommandArgs& a) { calls.push_back(a.ints); });
        r.app.shell.view.MediaExplorerVisible = c.explorer;
        r.app.shell.view.CatalogueVisible = c.catalogue;
        MouseWheel(r.app, r.s().controls(), r.grid, 0, c.rotation, 300, 200);
        EXPECT_EQ(calls, c.calls) << c.what;
        // The main grid is checked only while the explorer shows, because with neither panel up it
        // may rightly take the turn itself.
        if (c.explorer) {
            EXPECT_EQ(r.grid.linesUp + r.grid.linesDown, 0) << c.what;
        }
    }
}

}  // namespace wheel_test
}  // namespace zv
