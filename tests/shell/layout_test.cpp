// The main window's layout passes at the design size (1024 x 600 client,
// 1024-pixel outer width) and at the sizes and options that move panels.

#include "core/options.h"
#include "karaoke/clone_rule.h"
#include "shell/layout.h"
#include "shell/shell_state.h"
#include "tests/shell/shell_fakes.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::ShellRig;

// In twips this is 281.67 * 15 = 4225, the width expected of the grid inside the list.
constexpr double kThird = 281.0 + 2.0 / 3.0;  // 4000 twips / 15 + 15

// The controls keep their state between calls of Run, so a test can change an option, run again
// and see which positions move and which stay.
struct Layout : ::testing::Test {
    Controls c = DesignControls();
    Settings opt;
    // Client width and height are in pixels but the outer width is in twips: 1024 * 15 = 15360.
    LayoutSize s = ClampedSize(1024, 600, 15360);
    ChordGridFormat chord;
    void Run() {
        Dim_FINESTRE(c, opt, s);
        DIM_FIxedKarw(c, opt, s, chord);
        PlaceResizeLabels(c, s);
    }
};

// Widths that come from twips divided by 15 are often fractional, hence the small tolerance.
void ExpectRect(const Control& c, double l, double t, double w, double h) {
    EXPECT_NEAR(c.left, l, 0.01);
    EXPECT_NEAR(c.top, t, 0.01);
    EXPECT_NEAR(c.width, w, 0.01);
    EXPECT_NEAR(c.height, h, 0.01);
}

TEST_F(Layout, UpperPanelsAtDesignSize) {
    Run();
    EXPECT_EQ(c.at("FrameStatus").width, 1024);
    // Frames are measured in pixels, but the controls inside them in twips. WebBrowser1 is
    // therefore 1024 * 15 + 60 = 15420 wide and 492 * 15 + 60 = 7440 high.
    EXPECT_EQ(c.at("BarPic").width, 15360);
    EXPECT_EQ(c.at("FrameNotifications").left, 792);
    EXPECT_EQ(c.at("Picture1").left, -2000);
    // Between the 53 pixels at the top and the 55 of the bottom frame, 600 - 53 - 55 = 492 remain.
    ExpectRect(c.at("FrameYoutube"), 0, 53, 1024, 492);
    EXPECT_EQ(c.at("WebBrowser1").width, 15420);
    EXPECT_EQ(c.at("WebBrowser1").height, 7440);
}

TEST_F(Layout, SongListByGridLayout) {
    opt.SlistWidth = 4000;
    // Layout 0 puts the list at the left, from 53 down to the window's lower edge: 600 - 53 = 547.
    // The search panel starts where the list ends.
    opt.GridLayout = 0;
    opt.SearchPanelPosition = 0;
    Run();
    ExpectRect(c.at("FrameList"), 0, 53, kThird, 547);
    EXPECT_NEAR(c.at("SearchCtl").left, kThird, 0.01);
    EXPECT_EQ(c.at("SearchCtl").top, 476);
    EXPECT_NEAR(c.at("MSfilesGrid").width, 4225, 1e-9);
    EXPECT_NEAR(c.at("MSfilesGrid").height, 7380, 1e-9);

    opt.SearchPanelPosition = 3;
    Run();
    EXPECT_EQ(c.at("SearchCtl").top, 53);

    // Layout 2 mirrors this: the list ends at the right edge, and the search panel moves to the
    // left one.
    opt.GridLayout = 2;
    opt.SearchPanelPosition = 0;
    Run();
    EXPECT_NEAR(c.at("FrameList").left, 1024 - kThird, 0.01);
    EXPECT_EQ(c.at("SearchCtl").left, 0);
}

// A shown mixer frame (251 pixels at the left) keeps the song list off its
// columns in every layout, and the list goes back once the frame hides.
TEST_F(Layout, TheSongListKeepsClearOfAShownMixer) {
    opt.SlistWidth = 4000;
    const struct {
        int layout;
        double left, width, searchLeft;
    } cases[] = {{0, 251, kThird, 251 + kThird}, {1, 251, 1024 - 251, 251}, {2, 1024 - kThird, kThird, 251}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.layout);
        opt.GridLayout = k.layout;
        // Layout 1 takes the list's height as it finds it, and the pass for layout 0 has just
        // stretched it, so each case sets it again.
        c.at("FrameList").height = 200;
        c.at("FrameMixer").visible = true;
        Run();
        EXPECT_NEAR(c.at("FrameList").left, k.left, 0.01);
        EXPECT_NEAR(c.at("FrameList").width, k.width, 0.01);
        EXPECT_NEAR(c.at("SearchCtl").left, k.searchLeft, 0.01);
        c.at("FrameMixer").visible = false;
        // This call alone must put the list back, without a full layout pass.
        PlaceSongListBesideMixer(c, opt);
        EXPECT_NEAR(c.at("FrameList").left, k.layout == 2 ? 1024 - kThird : 0, 0.01);
        EXPECT_NEAR(c.at("FrameList").width, k.layout == 1 ? 1024 : kThird, 0.01);
        EXPECT_NEAR(c.at("SearchCtl").left, k.layout == 0 ? kThird : 0, 0.01);
    }
}

TEST_F(Layout, BottomListKeepsItsHeightAndSpansTheWidth) {
    opt.GridLayout = 1;
    // The height is kept as an input, and the top follows from it: 600 - 200 = 400. The search
    // panel sits directly above, at 331.
    c.at("FrameList").height = 200;
    Run();
    ExpectRect(c.at("FrameList"), 0, 400, 1024, 200);
    EXPECT_EQ(c.at("SearchCtl").top, 331);
    EXPECT_EQ(c.at("SearchCtl").left, 0);
    EXPECT_EQ(c.at("MSfilesGrid").width, 15450);
    EXPECT_EQ(c.at("MSfilesGrid").height, 2265);
}

// A value outside 0 to 2 must move neither panel, so both are compared with copies taken before
// the pass.
TEST_F(Layout, UnknownGridLayoutLeavesListAndSearchPanel) {
    opt.GridLayout = 3;
    const Control list = c.at("FrameList"), search = c.at("SearchCtl");
    Run();
    ExpectRect(c.at("FrameList"), list.left, list.top, list.width, list.height);
    ExpectRect(c.at("SearchCtl"), search.left, search.top, search.width, search.height);
}

TEST_F(Layout, TextVideoPictureByPosTxtVid) {
    const double h = c.at("PictureLogVid").height;
    // An arbitrary position that no calculation gives, so finding it again shows that mode 2
    // leaves the picture alone.
    c.at("PictureLogVid").top = 77;
    opt.PosTxtVid = 2;
    Run();
    EXPECT_EQ(c.at("PictureLogVid").top, 77);
    opt.PosTxtVid = 1;
    Run();
    EXPECT_EQ(c.at("PictureLogVid").top, 53);
    opt.PosTxtVid = 0;
    Run();
    EXPECT_EQ(c.at("PictureLogVid").top, 600 - h - 55);
}

// Panels above the bottom frame end at its top edge, 600 - 55 = 545; DJControl1, 211 high,
// therefore starts at 334. The mixer and ImageCDG take the full height instead.
TEST_F(Layout, BottomAndFullHeightPanels) {
    Run();
    ExpectRect(c.at("FrameBottom"), 0, 545, 1024, 55);
    EXPECT_EQ(c.at("PreAscolto1").top, 483);
    EXPECT_EQ(c.at("ctrRimbeat1").top, 249);
    EXPECT_EQ(c.at("ctrRimbeat1").left, 490);
    ExpectRect(c.at("DJControl1"), 0, 334, 1024, 211);
    EXPECT_EQ(c.at("FrameMixer").height, 600);
    // A line control stores its end point in width and height, here in twips: 600 * 15 = 9000.
    EXPECT_EQ(c.at("Line2").height, 9000);  // end point y
    ExpectRect(c.at("ImageCDG"), 0, 0, 1024, 600);
}

TEST_F(Layout, TabletByTabletPosMode) {
    // The handle's own width decides where it starts when it is aligned to the right edge.
    const double handleW = c.at("ImageTablet").width;
    opt.TabletPosMode = 0;
    Run();
    EXPECT_EQ(c.at("FrameTablet").left, 104);
    EXPECT_EQ(c.at("ImageTablet").left, 1024 - handleW);
    EXPECT_TRUE(c.at("ImageTablet").visible);
    EXPECT_EQ(c.at("CommandTablet").left, 1024 - handleW);
    EXPECT_FALSE(c.at("CommandTablet").visible);

    opt.TabletPosMode = 1;
    Run();
    EXPECT_EQ(c.at("FrameTablet").left, 0);
    EXPECT_EQ(c.at("ImageTablet").left, 0);

    // Mode 2 hides the handle but must not touch the frame, which the odd position 50 makes
    // visible.
    c.at("FrameTablet").left = 50;
    opt.TabletPosMode = 2;
    Run();
    EXPECT_EQ(c.at("ImageTablet").left, 0);
    EXPECT_FALSE(c.at("ImageTablet").visible);
    EXPECT_EQ(c.at("FrameTablet").left, 50);
}

TEST_F(Layout, StatusBarLabelsFromTheRightAndCentredLogo) {
    Run();
    // The labels are placed in twips from the right edge of a bar 15360 wide, while the logo and
    // LabelSave below are centred in pixels on 1024 / 2 = 512.
    EXPECT_EQ(c.at("LabelClose").left, 14945);
    EXPECT_EQ(c.at("LabelMaximize").left, 14540);
    EXPECT_EQ(c.at("Labelminimize").left, 14260);
    EXPECT_EQ(c.at("ImageStdNotify").left, 13720);
    EXPECT_EQ(c.at("LabelWatch").left, 12860);
    const Control& logo = c.at("ImageLogo");
    EXPECT_EQ(logo.left + logo.width / 2, 512);
    EXPECT_EQ(logo.top + logo.height / 2, 300);
    const Control& save = c.at("LabelSave");
    EXPECT_EQ(save.left + save.width / 2, 512);
    // The list name and the loaded song end where the key label begins.
    const double keyLeft = c.at("LabelKey1").left;
    EXPECT_LT(c.at("LbList").left + c.at("LbList").width, keyLeft);
    EXPECT_LT(c.at("LabelCurrent").left + c.at("LabelCurrent").width, keyLeft);
}

TEST_F(Layout, QuickIconsShowAsTheWindowWidens) {
    struct Case {
        double outerPx;
        int shown;
    };
    // The icons appear in groups as the outer width grows. The return to 1024 at the end checks
    // that a narrower window hides them again.
    for (Case k : {Case{1024, 0}, Case{1280, 6}, Case{1920, 12}, Case{1024, 0}}) {
        s = ClampedSize(k.outerPx, 600, k.outerPx * 15);
        Run();
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(c.at(ArrayName("quickIco", i)).visible, i < k.shown) << k.outerPx << " icon " << i;
    }
}

// The song-row controls of the bottom frame: each sits on its song's row,
// inside the frame and clear of every other control shown there, at the
// design size and as the window widens and the quick icons appear.
TEST_F(Layout, SongRowControlsOnTheirRowsAndClearOfTheOthers) {
    struct Row {
        const char* name;
        double top;  // 60 the loaded song's row, 420 the reserved song's
        bool shown;
    };
    // CmdImport is hidden but still placed, so its spot on the loaded song's row has to be free
    // for when it is shown.
    const Row rows[] = {
        {"LabelType(0)", 60, true}, {"LabelType(1)", 420, true}, {"TempoDown", 60, true},
        {"TempoUp", 60, true},      {"ButtonToneM", 60, true},   {"ButtonToneP", 60, true},
        {"TempoDown2", 420, true},  {"TempoUp2", 420, true},     {"ButtonToneM2", 420, true},
        {"ButtonToneP2", 420, true}, {"CmdImport", 60, false},  {"vbkPrea", 420, true},
    };
    // Strict comparisons let two controls share an edge without counting as overlapping.
    auto overlap = [](const Control& a, const Control& b) {
        return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
               b.top < a.top + a.height;
    };
    for (double outerPx : {1024.0, 1280.0, 1920.0}) {
        s = ClampedSize(outerPx, 600, outerPx * 15);
        Run();
        const Control& frame = c.at("FrameBottom");
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(outerPx));
            const Control& ctl = c.at(r.name);
            EXPECT_EQ(ctl.parent, "FrameBottom");
            EXPECT_EQ(ctl.top, r.top);
            EXPECT_EQ(ctl.visible, r.shown);
            EXPECT_GE(ctl.left, 0);
            // The frame is measured in pixels and its children in twips, so its 1024 by 55 become
            // 15360 by 825 before comparing.
            EXPECT_LE(ctl.left + ctl.width, frame.width * kTwipsPerPixel);
            EXPECT_LE(ctl.top + ctl.height, frame.height * kTwipsPerPixel);
            for (const auto& [name, other] : c.all()) {
                // Lines are skipped because their width and height are end points and not sizes.
                if (name == r.name || other.parent != "FrameBottom" || other.line) continue;
                // CmdImport is tested against everything; the others against what is shown.
                if (!other.visible && name != "CmdImport") continue;
                EXPECT_FALSE(overlap(ctl, other)) << "overlaps " << name;
            }
        }
    }
}

// Subtracting the fixed bars from a window without height gives negative sizes, so ClampSizes has
// to run after the layout passes.
TEST_F(Layout, MinimisedWindowLaysOutWithoutNegativeSizes) {
    s = ClampedSize(-160, -30, -2400);
    EXPECT_EQ(s.W, 0);
    Run();
    ClampSizes(c);
    for (const auto& [name, ctl] : c.all())
        if (!ctl.line) {
            EXPECT_GE(ctl.width, 0) << name;
            EXPECT_GE(ctl.height, 0) << name;
        }
}

// --- chord bar -------------------------------------------------------------------

TEST(ChordGrid, DefaultFormat) {
    Settings opt;
    const ChordGridFormat f = FormatChordGrid(opt, 15360);
    EXPECT_EQ(f.height, 24);
    EXPECT_EQ(f.fontSize, 10);
    EXPECT_EQ(f.cellFont[1], 14);
    ASSERT_EQ(f.columns, 4);
    // Four columns share the outer width in twips: 15360 / 4 = 3840. The row height is the bar's
    // 24 pixels in twips, 24 * 15 = 360.
    for (double w : f.colWidths) EXPECT_EQ(w, 3840);
    EXPECT_EQ(f.rowHeight, 360);
    // The grid spans the window: OW / 15 pixels, not OW pixels.
    EXPECT_EQ(f.width, 1024);
    // While the bar scrolls, cell 1 stands out with its own back and text colours, cell 0 has a
    // third colour, and the cells after them share the plain one.
    EXPECT_EQ(f.cellBack[0], opt.ChordBarColors[3]);
    EXPECT_EQ(f.cellBack[1], opt.ChordBarColors[1]);
    EXPECT_EQ(f.cellFore[1], opt.ChordBarColors[2]);
    EXPECT_EQ(f.cellBack[2], opt.ChordBarColors[0]);
    EXPECT_EQ(f.cellBack[3], opt.ChordBarColors[0]);
    EXPECT_FALSE(f.selectionAlways);

    // Without scrolling the cells look alike, so the grid's selection has to stay visible to mark
    // a chord.
    opt.ScrollChordBar = false;
    const ChordGridFormat plain = FormatChordGrid(opt, 15360);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(plain.cellBack[i], opt.ChordBarColors[0]);
    EXPECT_TRUE(plain.selectionAlways);
    EXPECT_EQ(plain.selectionColor, opt.ChordBarColors[2]);

    opt.Chrdbarsize = 18;
    // The bar is 14 pixels higher than its font size: 18 gives 32, as 10 gave 24 above.
    EXPECT_EQ(FormatChordGrid(opt, 15360).height, 32);
}

TEST(ChordGrid, OutOfRangeOptionsStayDrawable) {
    Settings opt;
    opt.Chrdbarsize = 0;
    opt.ChordBarCells = 40;
    const ChordGridFormat f = FormatChordGrid(opt, 15360);
    EXPECT_GT(f.fontSize, 0);
    EXPECT_EQ(f.columns, 8);  // the lyric display keeps at most nine cell texts
}

// Move_barraAccordi places the chord bar from where the other panels already are, so SetUp runs
// the layout passes first. They also fill in the chord format that Place then adjusts.
struct ChordPlacement : ::testing::Test {
    Controls c = DesignControls();
    Settings opt;
    ShellViewFlags view;
    LayoutSize s = ClampedSize(1024, 600, 15360);
    ChordGridFormat chord;
    void SetUp() override {
        opt.PosMelodybar = 0;
        opt.SlistWidth = 4000;
        c.at("MelodyBarPICALL").visible = true;
        c.at("MelodyBarPICALL").height = 60;
        Dim_FINESTRE(c, opt, s);
        DIM_FIxedKarw(c, opt, s, chord);
    }
    void Place() { Move_barraAccordi(c, chord, opt, view, s); }
    const Control& grid() { return c.at("ChordFlex"); }
};

TEST_F(ChordPlacement, AboveMelodyBarAndMixer) {
    Place();
    // The bar stacks upwards from the window's edge: 600 - 55 for the bottom frame - 60 for the
    // melody bar - 24 for itself = 461.
    EXPECT_EQ(grid().top, 461);
    EXPECT_EQ(grid().left, 0);
    EXPECT_EQ(chord.colWidths[0], 3840);

    c.at("FrameMixer").visible = true;
    Place();
    EXPECT_EQ(grid().left, 251);
    // The mixer takes 251 * 15 = 3765 twips, which leaves 11595 / 4 = 2898.75 for each column,
    // rounded to 2899.
    EXPECT_EQ(chord.colWidths[0], 2899);

    c.at("FrameMixer").visible = false;
    opt.PosMelodybar = 1;
    // With the melody bar at the top nothing is left to stack on, so the bar drops by 60 to 521.
    Place();
    EXPECT_EQ(grid().top, 521);
}

// The editor and the song list are shown as well, yet only the media explorer's height counts, and
// the bottom frame's 55 pixels are not subtracted.
TEST_F(ChordPlacement, MediaExplorerWinsOverEverything) {
    view.MediaExplorerVisible = true;
    view.EditViewVisible = true;
    c.at("FrameList").visible = true;
    Place();
    EXPECT_EQ(grid().top, 600 - 24 - c.at("MediaExplorer").height);
}

TEST_F(ChordPlacement, SongListSides) {
    c.at("FrameList").visible = true;
    grid();
    // Marker values: a list at the side must leave the bar's top as it was, and a list at the
    // right must leave its left edge too.
    c.at("ChordFlex").top = 100;
    c.at("ChordFlex").left = 7;
    opt.GridLayout = 2;
    // The list has to be laid out again after each change of GridLayout, because the chord bar
    // follows the list's actual position.
    Dim_FINESTRE(c, opt, s);
    Place();
    EXPECT_EQ(grid().top, 100);
    EXPECT_EQ(grid().left, 7);

    opt.GridLayout = 0;
    Dim_FINESTRE(c, opt, s);
    Place();
    EXPECT_EQ(grid().top, 100);
    EXPECT_NEAR(grid().left, kThird, 0.01);
    EXPECT_EQ(chord.colWidths[0], 2784);  // (15360 - 4225) / 4 rounded

    opt.GridLayout = 1;
    c.at("FrameList").height = 200;
    Dim_FINESTRE(c, opt, s);
    Place();
    EXPECT_EQ(grid().top, 600 - 24 - 200);
}

TEST_F(ChordPlacement, EditorWithTheListShown) {
    view.EditViewVisible = true;
    c.at("FrameList").visible = true;
    Control& edit = c.at("EditControl");
    edit.height = 300;
    // Two positions compete: above the list and above the editor. The list's 29 is used as long as
    // it lies higher than the editor's top; with that top at 10 the editor's height decides, 600 -
    // 24 - 300 = 276.
    edit.top = 400;  // list position 600 - 24 - 547 = 29 is above it
    Place();
    EXPECT_EQ(grid().top, 29);
    edit.top = 10;
    Place();
    EXPECT_EQ(grid().top, 600 - 24 - 300);
}

// --- window-size helpers ---------------------------------------------------------------

TEST(LayoutHelpers, LedTimerInterval) {
    // Step 3 gives 50 doubled three times, 400. Numbers outside the known steps, negative ones
    // included, give 0.
    EXPECT_EQ(LedTimerInterval(0), 50);
    EXPECT_EQ(LedTimerInterval(3), 400);
    EXPECT_EQ(LedTimerInterval(7), 0);
    EXPECT_EQ(LedTimerInterval(-1), 0);
}

TEST(LayoutHelpers, HighContrast) {
    Controls c = DesignControls();
    Settings opt;
    // This copy shows that the call leaves the font and the time label alone while the option is
    // off.
    const Controls before = c;
    ApplyHighContrastLayout(c, opt);
    EXPECT_EQ(c.at("LbList").fontSize, before.at("LbList").fontSize);
    EXPECT_TRUE(c.at("labelTime").visible);

    opt.HighContrast = true;
    ApplyHighContrastLayout(c, opt);
    for (const char* n : {"LabelTimeLine", "labelTime", "TotMillsc"}) EXPECT_FALSE(c.at(n).visible) << n;
    // The countdown and the slider get their own geometry here, in twips, once the three time
    // labels are hidden.
    const Control& cd = c.at("LabelCountDown");
    EXPECT_EQ(cd.left, 3825);
    EXPECT_EQ(cd.width, 2760);
    EXPECT_EQ(cd.fontSize, 16);
    EXPECT_EQ(c.at("SliderTime").top, 405);
    EXPECT_EQ(c.at("SliderTime").height, 345);
    EXPECT_EQ(c.at("LbList").backColor, 0);
    EXPECT_EQ(c.at("LbList").fontSize, 14);
    EXPECT_EQ(c.at("LabelTitle").fontSize, 11);
    EXPECT_EQ(c.at("Labeltonalita2").fontSize, 10);
    EXPECT_EQ(c.at("LabelAuthor2").foreColor, Rgb(255, 255, 255));
}

// Position 0 rests the sheet on the bottom frame, 600 - 120 - 55 = 425, and position 1 puts it at
// 53. Position 2 leaves the top as it is but still applies the new height.
TEST(LayoutHelpers, MelodySheetByPosition) {
    Controls c = DesignControls();
    Settings opt;
    const LayoutSize s = ClampedSize(1024, 600, 15360);
    opt.PosMelodybar = 0;
    Move_MelodySheet(c, opt, s, 120);
    EXPECT_EQ(c.at("MidiSheetCtl1").top, 600 - 120 - 55);
    EXPECT_EQ(c.at("MidiSheetCtl1").width, 1024);
    opt.PosMelodybar = 1;
    Move_MelodySheet(c, opt, s, 120);
    EXPECT_EQ(c.at("MidiSheetCtl1").top, 53);
    c.at("MidiSheetCtl1").top = 9;
    opt.PosMelodybar = 2;
    Move_MelodySheet(c, opt, s, 80);
    EXPECT_EQ(c.at("MidiSheetCtl1").top, 9);
    EXPECT_EQ(c.at("MidiSheetCtl1").height, 80);
}

}  // namespace
}  // namespace zv
