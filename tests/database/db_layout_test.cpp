// The database window's layout calculator: the regions for a main window's
// size, in twips and in pixels, borderless and framed, normal, maximised and
// minimised, and sizes from nothing to huge.

#include "database/db_layout.h"

#include <gtest/gtest.h>

#include <QRect>

namespace zv::db::db_layout_test {
namespace {

// Runs one table of inputs through ComputeDbLayout and compares single edges and sizes, all in
// twips. The expected numbers are whole or half twips, which a double holds exactly, so EXPECT_EQ
// can compare them without a tolerance.
TEST(DbLayout, TheRegionsFollowTheMainWindowsSize) {
    struct Case {
        const char* name;
        DbLayoutInput in;
        double frame1Height, statusWidth, minLeft, maxLeft, closeLeft, infoWidth, infoTop, gridWidth, gridHeight,
            waitLeft, waitTop;
    };
    DbLayoutInput borderless;
    DbLayoutInput maximised = borderless;
    // Being maximised moves one expected value: FrameInfo.top goes from 7895 to 7995. The rest of
    // the row equals the borderless one.
    maximised.maximised = true;
    // A border of 60 on both sides costs 120 twips, so Frame1.height falls from 8355 to 8235.
    // windowWidth keeps its default, and the three label positions, which follow it, stay put.
    DbLayoutInput framed;
    framed.innerWidth = 15240;
    framed.innerHeight = 8520;
    framed.borderX = framed.borderY = 60;
    const Case cases[] = {
        {"borderless", borderless, 8355, 11910, 14360, 14660, 14960, 11940, 7895, 11910, 5175, 5295, 3952.5},
        {"maximised", maximised, 8355, 11910, 14360, 14660, 14960, 11940, 7995, 11910, 5175, 5295, 3952.5},
        {"framed", framed, 8235, 11910, 14360, 14660, 14960, 11760, 7775, 11790, 5115, 5235, 3712.5},
    };
    for (const Case& c : cases) {
        DbLayout l;
        ASSERT_TRUE(ComputeDbLayout(c.in, l)) << c.name;
        EXPECT_EQ(l.Frame1.height, c.frame1Height) << c.name;
        EXPECT_EQ(l.FrameStatusDB.width, c.statusWidth) << c.name;
        EXPECT_EQ(l.Labelminimize.left, c.minLeft) << c.name;
        EXPECT_EQ(l.LabelMaximize.left, c.maxLeft) << c.name;
        EXPECT_EQ(l.LabelClose.left, c.closeLeft) << c.name;
        EXPECT_EQ(l.FrameInfo.width, c.infoWidth) << c.name;
        EXPECT_EQ(l.FrameInfo.top, c.infoTop) << c.name;
        EXPECT_EQ(l.DataGrid.width, c.gridWidth) << c.name;
        EXPECT_EQ(l.DataGrid.height, c.gridHeight) << c.name;
        EXPECT_EQ(l.FrameWait.left, c.waitLeft) << c.name;
        EXPECT_EQ(l.FrameWait.top, c.waitTop) << c.name;
        EXPECT_EQ(l.BarPic.width, c.in.windowWidth) << c.name;
    }
}

TEST(DbLayout, PixelsRoundHalfToEven) {
    // Empty braces mean the default input, the borderless row of the table above: 8355 / 15 gives
    // the height of 557, and 11910 / 15 the grid's 794.
    DbLayout l;
    ASSERT_TRUE(ComputeDbLayout({}, l));
    EXPECT_EQ(ToPixels(l.Frame1), QRect(-2, 23, 231, 557));
    EXPECT_EQ(ToPixels(l.DataGrid), QRect(230, 188, 794, 345));
    EXPECT_EQ(ToPixels(l.FrameWait).topLeft(), QPoint(353, 264));  // 263.5 → 264
    EXPECT_EQ(ToPixels({22.5, 37.5, 7.5, 0}), QRect(2, 2, 0, 0));  // 1.5 → 2, 2.5 → 2, 0.5 → 0
}

TEST(DbLayout, AMinimisedWindowChangesNothingAndNoSizeGoesBelowZero) {
    DbLayoutInput minimised;
    minimised.minimised = true;
    DbLayout untouched;
    // A height of -1 is a mark no layout would produce, so finding it again shows that the refused
    // call wrote nothing there.
    untouched.Frame1.height = -1;
    EXPECT_FALSE(ComputeDbLayout(minimised, untouched));
    EXPECT_EQ(untouched.Frame1.height, -1);

    // 15 twips are one pixel. 3000 are 200 pixels, less than the 230 the grid leaves free at its
    // left, so a plain subtraction would give the grid a negative width.
    for (double side : {0.0, 15.0, 3000.0, 300000.0}) {
        DbLayoutInput in;
        in.windowWidth = in.innerWidth = side;
        in.windowHeight = in.innerHeight = side;
        // With no area at all, the borders still ask for 120 twips, more than there is to take
        // them from.
        in.borderX = in.borderY = side == 0 ? 60 : 0;
        DbLayout l;
        ASSERT_TRUE(ComputeDbLayout(in, l));
        for (const TwipRect* r : {&l.BarPic, &l.Frame1, &l.FrameStatusDB, &l.FrameInfo, &l.DataGrid, &l.FrameWait}) {
            EXPECT_GE(r->width, 0) << side;
            EXPECT_GE(r->height, 0) << side;
        }
    }
    DbLayoutInput huge;
    huge.windowWidth = huge.innerWidth = 20000 * 15.0;
    huge.windowHeight = huge.innerHeight = 20000 * 15.0;
    DbLayout l;
    ASSERT_TRUE(ComputeDbLayout(huge, l));
    // The grid takes up the whole growth of the window and leaves the same 230 pixels as at the
    // default size.
    EXPECT_EQ(ToPixels(l.DataGrid).width(), 20000 - 230);
}

TEST(DbLayout, BordersComeFromTheFrameOnlyWhenTheMainWindowHasOne) {
    // The borderless flag wins over a frame width that is still reported; otherwise 4 pixels times
    // 15 give 60 twips.
    EXPECT_EQ(DbBorderTwips(true, 4), 0);
    EXPECT_EQ(DbBorderTwips(false, 0), 0);
    EXPECT_EQ(DbBorderTwips(false, 4), 60);
}

}  // namespace
}  // namespace zv::db::db_layout_test
