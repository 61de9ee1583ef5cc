// The main window's lyric area: rows, margins, presets, chord grid, erases
// and style cycling.

#include "core/app.h"
#include "core/core_state.h"
#include "core/rounding.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_layout.h"
#include "song/song_model.h"
#include "tests/support/recording_lyric_host.h"
#include "tests/support/recording_surface.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using surface_test::RecordingSurface;
using surface_test::SurfaceOpKind;

// Checks how rows, margins, chord grid, erases and style changes come out, by running the layout
// functions on an App wired to a recording host and two recording surfaces. A test sets sizes,
// panels and options, calls a function, then reads the shared display state, the values recorded
// by the host or the log of a surface. Each test gets a fresh App, but inside a test the state and
// logs carry over from case to case, so a value under check is often reset first. The expected
// numbers assume a window of 800 x 600.
class LayoutTest : public ::testing::Test {
protected:
    LayoutTest() {
        app.kar.display.Host = &host;
        app.kar.MainSurface = &surface;
        app.kar.MonitorSurface = &monitorSurface;
        // Sized past the highest slot named below, 658, because the names are stored by index. The
        // other slots stay blank.
        app.core.lang.UiText.assign(700, "");
        const std::pair<int, const char*> names[] = {
            {18, "Zavora Classic"}, {19, "Modern Style - 4 lines"}, {20, "Reading Mode - 2 pages"},
            {21, "Reading Desk with Chords"}, {22, "No Karaoke"}, {381, "Karaoke Zoom Mode"},
            {401, "Lectern Mode 6 Lines"}, {402, "2 lines at the top ( Mode musician )"},
            {658, "Reading mode 4+1"},
        };
        for (auto [slot, text] : names) app.core.lang.UiText[slot] = text;
    }
    // A row reaches equally far above and below its centre, so top + bottom is even and the
    // halving loses nothing: (93 + 173) / 2 = 133.
    int Centre(int row) const {
        const auto& r = app.kar.display.LyricRowRect[row];
        return (r.top + r.bottom) / 2;
    }
    int Half(int row) const {
        const auto& r = app.kar.display.LyricRowRect[row];
        return (r.bottom - r.top) / 2;
    }
    // True when each row flag is set and the main window's latch is set as well. A test that wants
    // to prove a call did the flagging has to clear KarRowDirty beforehand.
    bool AllRowsFlagged() const {
        for (bool f : app.song.lyric.KarRowDirty)
            if (!f) return false;
        return app.song.lyric.RowDirtyLatchMain;
    }

    // Holds the raw addresses of the three members below, which the constructor body stores once
    // they are all built. The fixture owns them, so they must not be replaced while a test runs.
    App app;
    lyric_test::RecordingHost host;
    RecordingSurface surface;
    RecordingSurface monitorSurface;
};

// Row i is centred at 600 / rows * (rows - offset - 4 + i), rounded. With 9 rows the offset is 3,
// so row 0 is at 66.67 * 2 = 133 and row 1 at 66.67 * 3 = 200. Rows are not clipped to the window:
// with 8 rows, row 5 is centred at 675, below the bottom edge.
TEST_F(LayoutTest, RowCentresFollowTheRowCount) {
    struct Case {
        int rows;
        int centres[6];
    } cases[] = {
        {9, {133, 200, 267, 333, 400, 467}},
        {5, {0, 120, 240, 360, 480, 600}},
        {8, {300, 375, 450, 525, 600, 675}},   // no offset
        {11, {164, 218, 273, 327, 382, 436}},
        {7, {86, 171, 257, 343, 429, 514}},
    };
    // At 36 pt the half height would be 0.75 * 36 = 27, which is raised to the minimum of 40 that
    // the loop expects.
    app.kar.display.LyricFontPt = 36;
    for (const Case& c : cases) {
        LayoutLyricArea(app, c.rows);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(Centre(i), c.centres[i]) << c.rows << " row " << i;
            EXPECT_EQ(Half(i), 40);
            EXPECT_EQ(app.kar.display.LyricRowRect[i].left, 0);
            EXPECT_EQ(app.kar.display.LyricRowRect[i].right, 800);
        }
    }
    LayoutLyricArea(app, 9);
    EXPECT_EQ(app.kar.display.LyricRowRect[0].top, 93);
    EXPECT_EQ(app.kar.display.LyricRowRect[0].bottom, 173);
    // Text position k belongs to row k + 1, not to row k. The renderers rely on this shift when
    // they place a line.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(app.kar.display.LyricTextPos[k].Top, app.kar.display.LyricRowRect[k + 1].top);
    // Degenerate row counts and sizes still lay out.
    host.height = 0;
    // Zero rows would make the row pitch a division by zero, and the height is zero too. The
    // layout must still end with row 0 centred at 0.
    LayoutLyricArea(app, 0);
    EXPECT_EQ(Centre(0), 0);
}

// The half height is 0.75 * pt, at least 40: 60 pt gives 45 and 80 pt gives 60. For styles 2 and
// 3, rows 4 and 5 use 1.5 * pt times the next-line scale instead, so 80 pt gives 0.6 * 120 = 72.
// Styles 1 and 5 keep all six rows alike.
TEST_F(LayoutTest, RowHeightFromTheFontAndTheNextLineScale) {
    struct Case {
        double pt;
        int style;
        int half, halfNext;
    } cases[] = {
        {36, 1, 40, 40}, {54, 1, 40, 40}, {60, 1, 45, 45},
        {80, 2, 60, 72}, {80, 3, 60, 72}, {80, 1, 60, 60}, {80, 5, 60, 60},
        {36, 2, 40, 40},   // round(0.6 * 54) = 32, raised to 40
    };
    for (const Case& c : cases) {
        app.kar.display.LyricFontPt = c.pt;
        app.core.opt.LyricDisplayStyle = c.style;
        LayoutLyricArea(app, 9);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(Half(i), i < 4 ? c.half : c.halfNext) << c.pt << " style " << c.style << " row " << i;
    }
    // With the scale taken as 1, rows 4 and 5 get 1.5 * 80 = 120. Using the zero as it stands
    // would drop them to the minimum of 40.
    app.core.opt.KarNextLineScale = 0;   // counts as 1
    app.core.opt.LyricDisplayStyle = 2;
    app.kar.display.LyricFontPt = 80;
    LayoutLyricArea(app, 9);
    EXPECT_EQ(Half(4), 120);
}

TEST_F(LayoutTest, MixerMovesRowsShadowsAndCdgPicture) {
    for (bool mixer : {true, false}) {
        host.mixer = mixer;
        LayoutLyricArea(app, 9);
        // The visible mixer takes the first 251 px. Running the case without it second also shows
        // that the margin goes back to 0.
        const int left = mixer ? 251 : 0;
        const auto& d = app.kar.display;
        for (const auto& r : d.LyricRowRect) EXPECT_EQ(r.left, left);
        EXPECT_EQ(d.LyricLeftMargin, left);
        for (int k = 0; k < 3; ++k) {
            // Shadow rectangle k belongs to row 3 + k. It starts 1 px further left and 1 px lower
            // than its row but shares the row's bottom edge.
            EXPECT_EQ(d.LyricRowShadowRect[k].left, left - 1);
            EXPECT_EQ(d.LyricRowShadowRect[k].top, d.LyricRowRect[3 + k].top + 1);
            EXPECT_EQ(d.LyricRowShadowRect[k].bottom, d.LyricRowRect[3 + k].bottom);
        }
        EXPECT_EQ(host.imageCdg.left, left);
        EXPECT_EQ(host.imageCdg.width, 800 - left);
    }
}

// Rows start at the larger of the panels' right edge and the indicator: 251 + 300 = 551 beats an
// indicator at 1, while one at 600 beats 551. The side controls, the CDG picture and the lyric
// sheet ignore the channel panel and stay at 251.
TEST_F(LayoutTest, MainPanelsKeepRowsClearOfTheChannelPanel) {
    host.mixer = true;
    host.editView = true;
    host.channelDetail = true;
    host.channelDetailWidth = 300;
    struct Case {
        int indicator, rowsLeft;
    } cases[] = {{1, 551}, {600, 600}};
    for (const Case& c : cases) {
        host.indicatorLeft = c.indicator;
        surface.ClearLog();
        // Cleared so that the row flags found below come from this call and not from the case
        // before.
        app.song.lyric.KarRowDirty = {};
        LayoutMainPanels(app);
        EXPECT_EQ(app.kar.display.LyricRowRect[2].left, c.rowsLeft);
        EXPECT_EQ(app.kar.display.LyricLeftMargin, c.rowsLeft);
        EXPECT_EQ(app.kar.display.LyricRowShadowRect[0].left, c.rowsLeft - 1);
        EXPECT_EQ(host.sideControlsLeft, 251);
        EXPECT_EQ(host.imageCdg.left, 251);
        EXPECT_EQ(host.lyricSheet.width, 816 - 251);
        EXPECT_EQ(host.columnTwips[3], 2119);   // 565 px / 4 cells in twips, rounded
        EXPECT_TRUE(AllRowsFlagged());
        EXPECT_EQ(surface.OpsOf(SurfaceOpKind::Erase).size(), 1u);
    }
    // One focus call for each of the two layouts in the loop.
    EXPECT_EQ(host.focusCalls, 2);

    // Without the mixer the channel panel does not count.
    host.mixer = false;
    host.indicatorLeft = 40;
    LayoutMainPanels(app);
    // The left edge is now the larger of 0 and 40. Counting the channel panel would have given
    // 300.
    EXPECT_EQ(app.kar.display.LyricLeftMargin, 40);
    EXPECT_EQ(host.sideControlsLeft, 0);
    EXPECT_EQ(host.imageCdg.width, 800);

    // A chord cell count out of range skips the column widths only.
    host.columnTwips.clear();
    for (int cells : {0, 12}) {
        app.core.opt.ChordBarCells = cells;
        LayoutMainPanels(app);
        EXPECT_TRUE(host.columnTwips.empty());
    }
}

// The steps run 1, 2, 0, 1, so the key wraps after the largest size. The row count is not read
// directly but inferred from the centre of row 0: 7 rows have offset 2, so it lies at 600 / 7 * 1
// = 86.
TEST_F(LayoutTest, SizeKeyCyclesThePresets) {
    struct Step {
        int step;
        double pt;
        int rows;
        int ball;
    } steps[] = {{2, 36, 7, 24}, {0, 18, 11, 14}, {1, 26, 9, 20}};
    app.core.derived.LyricSizeStep = 1;
    for (const Step& s : steps) {
        NextLyricFontSize(app);
        EXPECT_EQ(app.core.derived.LyricSizeStep, s.step);
        EXPECT_DOUBLE_EQ(app.kar.display.LyricFontPt, s.pt);
        const int off = LyricRowOffset(s.rows);
        EXPECT_EQ(Centre(0), roundHalfEvenTo<int>(600.0 / s.rows * (s.rows - off - 4))) << s.step;
        EXPECT_EQ(app.kar.display.BallDiameter, s.ball);
        // The diameter has to reach the surface as well as the display state, or the ball would be
        // drawn at its old size.
        EXPECT_EQ(surface.ball.diameter, s.ball);
    }
    // A step outside the presets does nothing.
    app.core.derived.LyricSizeStep = 5;
    // 33 is not a preset size, so finding it unchanged shows that nothing was applied.
    app.kar.display.LyricFontPt = 33;
    ApplyLyricFontSize(app);
    EXPECT_DOUBLE_EQ(app.kar.display.LyricFontPt, 33);
}

// The sizes sit on both sides of the limits: 22 still gets 11 rows and 23 gets 9, 48 still gets 9
// and 49 gets 7.
TEST_F(LayoutTest, CustomFontChoosesTheRowCount) {
    struct Case {
        int size, rows;
    } cases[] = {{22, 11}, {23, 9}, {36, 9}, {48, 9}, {49, 7}};
    for (const Case& c : cases) {
        app.core.opt.FontSizeMain = c.size;
        // A starting size that no case uses, so each expected size must have been written by the
        // call.
        app.kar.display.LyricFontPt = 18;
        ApplyCustomLyricFont(app);
        EXPECT_DOUBLE_EQ(app.kar.display.LyricFontPt, c.size);
        const int off = LyricRowOffset(c.rows);
        EXPECT_EQ(Centre(0), roundHalfEvenTo<int>(600.0 / c.rows * (c.rows - off - 4))) << c.size;
        EXPECT_TRUE(AllRowsFlagged());
    }
}

TEST_F(LayoutTest, ChordGridLayoutOnlyForStylesWithLowRows) {
    LayoutLyricArea(app, 9);
    host.chordGridVisible = true;
    host.chordGridHeight = 50;
    host.frameListTop = 480;   // 430 < the bottoms of row 4 (440) and row 5 (507)
    struct Case {
        int style;
        bool relaid;
    } cases[] = {{0, false}, {4, false}, {6, false}, {1, true}, {2, true}, {3, true}, {5, true}};
    for (const Case& c : cases) {
        app.core.opt.LyricDisplayStyle = c.style;
        // No layout yields -999 here, so a changed value means that the panels were laid out
        // again.
        host.sideControlsLeft = -999;
        LayoutChordGrid(app);
        EXPECT_EQ(host.sideControlsLeft != -999, c.relaid) << c.style;
    }
    // The grid's top is now 600 - 50 = 550, below the lowest row's bottom at 507, so even style 1
    // needs no new layout.
    host.frameListTop = 600;   // clear of the rows
    app.core.opt.LyricDisplayStyle = 1;
    host.sideControlsLeft = -999;
    LayoutChordGrid(app);
    EXPECT_EQ(host.sideControlsLeft, -999);
}

TEST_F(LayoutTest, ChordGridWritesOnlyChanges) {
    app.kar.display.ChordBarCellTexts = {"C", "G", "Am", "F"};
    RefreshChordGrid(app);
    EXPECT_EQ(host.gridTextWrites, 0);   // no chords loaded

    app.song.ChordsLoaded = 1;
    app.core.opt.ScrollChordBar = false;
    // Without scrolling the marked column is the cursor modulo the four cells: 6 % 4 = 2.
    app.kar.display.ChordCursor = 6;
    RefreshChordGrid(app);
    EXPECT_EQ(host.gridTextWrites, 4);
    EXPECT_EQ(host.grid[2], "Am");
    EXPECT_EQ(host.gridColumn, 2);
    EXPECT_EQ(host.gridColumnWrites, 1);

    app.kar.display.ChordBarCellTexts[1] = "G7";
    RefreshChordGrid(app);
    // One changed text costs one write, 4 + 1 = 5, and the unchanged column is not set again.
    EXPECT_EQ(host.gridTextWrites, 5);
    EXPECT_EQ(host.gridColumnWrites, 1);

    app.core.opt.ScrollChordBar = true;
    app.kar.display.ChordCursor = 7;
    RefreshChordGrid(app);
    // The scrolling bar keeps the marked column at 2 although the cursor moved on. Without
    // scrolling, cursor 7 would mark column 3.
    EXPECT_EQ(host.gridColumn, 2);

    for (int cells : {0, 12, -3}) {
        app.core.opt.ChordBarCells = cells;
        RefreshChordGrid(app);
    }
    EXPECT_EQ(host.gridTextWrites, 5);
}

TEST_F(LayoutTest, ResetErasesTheAreaAndHidesTheBall) {
    app.kar.display.BallVisible = true;
    ResetLyricLines(app);
    EXPECT_TRUE(AllRowsFlagged());
    EXPECT_FALSE(app.kar.display.BallVisible);
    ASSERT_FALSE(surface.OpsOf(SurfaceOpKind::SetBall).empty());
    EXPECT_FALSE(surface.ball.visible);
    auto erases = surface.OpsOf(SurfaceOpKind::Erase);
    ASSERT_EQ(erases.size(), 1u);
    EXPECT_EQ(erases[0].rect.left, 0);
    // The erase spans the full width but leaves 10 px at the top and bottom: 600 - 10 = 590.
    EXPECT_EQ(erases[0].rect.top, 10);
    EXPECT_EQ(erases[0].rect.right, 800);
    EXPECT_EQ(erases[0].rect.bottom, 590);
}

// The main style wraps from 6 to 0, the monitor style from 5 to 1, and a monitor style of 0 also
// moves to 1. The two number their styles differently: the same name belongs to main style 0 and
// monitor style 1.
TEST_F(LayoutTest, CyclingStyles) {
    struct Case {
        bool monitor;
        int from, to;
        const char* message;
        bool mainBallHidden;
        bool monitorBallHidden;
    } cases[] = {
        {false, 6, 0, "Zavora Classic", false, false},
        {false, 3, 4, "No Karaoke", true, false},
        {false, 0, 1, "Modern Style - 4 lines", false, false},
        {true, 5, 1, "EXT :Zavora Classic", false, false},
        {true, 0, 1, "EXT :Zavora Classic", false, false},
        {true, 2, 3, "EXT :Reading mode 4+1", false, false},
        {true, 3, 4, "EXT :Karaoke Zoom Mode", false, true},
        {true, 4, 5, "EXT :No Karaoke", false, true},
    };
    for (const Case& c : cases) {
        // A reference to the option that the call below changes, so one body can set and check
        // either style.
        int& style = c.monitor ? app.core.opt.KarMonStyle : app.core.opt.LyricDisplayStyle;
        style = c.from;
        host.messages.clear();
        // Shown again before each case, since an earlier one may have hidden it and the check
        // below looks for the change.
        app.kar.display.BallVisible = true;
        surface.ClearLog();
        monitorSurface.ClearLog();
        CycleExternalMonitor(app, c.monitor);
        EXPECT_EQ(style, c.to);
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0], c.message);
        EXPECT_EQ(!monitorSurface.OpsOf(SurfaceOpKind::SetBall).empty(), c.monitorBallHidden) << c.message;
        // Cycling the main style resets the lines (and so hides the ball).
        EXPECT_EQ(!app.kar.display.BallVisible, !c.monitor || c.mainBallHidden) << c.message;
    }
    // Numbers just outside the two ranges, 7 for the main window and 0 for the monitor, give an
    // empty name.
    EXPECT_EQ(LyricStyleName(app, false, 7), "");
    EXPECT_EQ(LyricStyleName(app, true, 0), "");
}

// A refresh needs existing media, no video background and an image mode other than 1. Each case
// that expects none breaks one of these conditions.
TEST_F(LayoutTest, BackgroundRefreshAndVideoBoxErase) {
    struct Case {
        bool exists, video;
        int mode;
        bool refreshed;
    } cases[] = {{true, false, 0, true},  {true, false, 2, true}, {true, false, 1, false},
                 {false, false, 0, false}, {true, true, 0, false}};
    for (const Case& c : cases) {
        host.mediaExists = c.exists;
        host.videoBackground = c.video;
        app.core.opt.MediaImgMode = c.mode;
        host.refreshBackgroundCalls = 0;
        RefreshBackground(app);
        EXPECT_EQ(host.refreshBackgroundCalls == 1, c.refreshed);
    }

    EraseVideoLyricBox(app, true);   // no boxes yet: nothing to do
    // The two strips differ in width so that the erase below shows whose size was used.
    RecordingSurface mainBox(800, 120), monitorBox(1920, 200);
    app.kar.MainVideoLyricBox = &mainBox;
    app.kar.MonitorVideoLyricBox = &monitorBox;
    EraseVideoLyricBox(app, false);
    EXPECT_EQ(mainBox.OpsOf(SurfaceOpKind::Erase).size(), 1u);
    // The flag picks one strip, so erasing the main one must leave the monitor's log empty.
    EXPECT_TRUE(monitorBox.ops.empty());
    EraseVideoLyricBox(app, true);
    auto e = monitorBox.OpsOf(SurfaceOpKind::Erase);
    ASSERT_EQ(e.size(), 1u);
    // The whole strip, though the monitor is wider than the main window:
    // a line drawn past x 800 must not stay behind.
    EXPECT_EQ(e[0].rect.right, 1920);
    EXPECT_EQ(e[0].rect.bottom, 200);
}

}  // namespace
}  // namespace zv
