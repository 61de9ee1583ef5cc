// The Zoom monitor style on a narrow monitor (120 x 700 at 5 pt = 7 px; 10 px
// a character): row tops 60, 160, 260, 360, 460, 560.

#include "karaoke/monitor_styles.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/display_tick.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/monitor_layout.h"
#include "media/media_state.h"
#include "song/song_load.h"
#include "song/song_model.h"
#include "tests/karaoke/monitor_stage.h"
#include "tests/support/recording_main_view.h"
#include "tests/support/recording_surface.h"

#include <gtest/gtest.h>

namespace zv::monitor_zoom_test {

using namespace monitor_stage;

using main_view_test::RecordingMainView;
using main_view_test::RecordingMonitorView;
using platform::SurfaceRect;
using surface_test::RecordingSurface;
using surface_test::SurfaceOp;
using surface_test::SurfaceOpKind;


bool SameRect(const SurfaceRect& a, const SurfaceRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class ZoomTest : public ::testing::Test {
protected:
    ZoomTest() {
        monitor_stage::StageMonitor(app, surface, main, monitor, 120, 5, 2);
        Settings& o = app.core.opt;
        // The ball is switched on for the whole fixture, so its absence in this style cannot come
        // from the setting.
        o.BallBnc = true;
        LayoutMonitorLines(app, 7);
        app.song.lyric.KarLines[0] = "aaaa bbbb cccc dddd";
        app.song.lyric.KarLines[1] = "next";
        ResetLyricProgress(app.song);
    }
    void At(int32_t line, const std::string& sung = "") {
        app.song.lyric.KarCurLine = line;
        app.song.lyric.KarSungText[static_cast<size_t>(line % 4)] = sung;
        surface.ClearLog();
        DrawMonitorZoom(app);
    }
    std::vector<SurfaceOp> Rects() const { return surface.OpsOf(SurfaceOpKind::TextRect); }

    App app;
    RecordingSurface surface{120, 700};
    RecordingMainView main;
    RecordingMonitorView monitor;
};

// With the third word the line would need 140 of 120 px, so it breaks before "cccc". The second
// row keeps a space at its end and is 100 px wide, which gives the left edge (120 - 100) / 2 = 10.
// Two rows of 7 px make a text height of 14, and the preview starts at 160 + 14 + 100 = 274.
TEST_F(ZoomTest, ATooWideLineBreaksOnceAndThePreviewSitsBelowItsText) {
    At(0);
    const MonitorState& m = app.kar.monitor;
    EXPECT_EQ(m.ZoomText, "aaaa bbbb\rcccc dddd ");
    EXPECT_EQ(m.MonTextWidth[0], 100);
    EXPECT_EQ(m.MonTextWidth[1], 100);
    const auto rects = Rects();
    ASSERT_EQ(rects.size(), 4u);
    // Shadow 3 px right and down, then the line in its colour set.
    EXPECT_TRUE(SameRect(rects[0].rect, SurfaceRect{13, 163, 120, 500}));
    EXPECT_EQ(rects[0].color, kShadow);
    EXPECT_TRUE(SameRect(rects[1].rect, SurfaceRect{10, 160, 120, 500}));
    EXPECT_EQ(rects[1].color, kToSing);
    EXPECT_EQ(rects[1].flags, platform::kTextLeft);
    EXPECT_EQ(RecordingSurface::Px(rects[1]), 7);
    // H = 14: the preview 100 px below the text, smaller, centred and wrapped.
    EXPECT_TRUE(SameRect(rects[2].rect, SurfaceRect{3, 277, 119, 474}));
    EXPECT_EQ(rects[2].color, kShadow);
    EXPECT_TRUE(SameRect(rects[3].rect, SurfaceRect{0, 274, 116, 474}));
    EXPECT_EQ(rects[3].color, kNext);
    EXPECT_EQ(rects[3].flags, platform::kTextWordBreak | platform::kTextCenter);
    EXPECT_EQ(rects[3].text, " next  ...");
    EXPECT_LT(RecordingSurface::Px(rects[3]), 7);
    EXPECT_DOUBLE_EQ(surface.Font().pointSize, 5);
    EXPECT_EQ(m.ExtMonNextRedrawLine, 1);
}

// The break takes the place of one space, so the stored line and the shown text have the same
// count up to any sung position. Of the 12 sung characters 9 fill the first row, one is the break
// and 2 fall on "cc".
TEST_F(ZoomTest, TheSungPartRunsOnIntoTheSecondRow) {
    At(0, "aaaa bbbb cc");
    const auto sung = surface.OpsOf(SurfaceOpKind::SungRect);
    ASSERT_EQ(sung.size(), 1u);
    EXPECT_EQ(sung[0].sungChars, 12);
    EXPECT_EQ(sung[0].text, "aaaa bbbb\rcccc dddd ");
    EXPECT_TRUE(SameRect(sung[0].rect, SurfaceRect{10, 160, 120, 500}));
    EXPECT_EQ(sung[0].color, kSung);
    // Between line changes only the sung part is drawn again, never more than shown.
    At(0, std::string(200, 'a'));
    EXPECT_TRUE(Rects().empty());
    ASSERT_EQ(surface.OpsOf(SurfaceOpKind::SungRect).size(), 1u);
    // The shown text has 20 characters with its break and the space at its end, and the 200 sung
    // ones are capped there.
    EXPECT_EQ(surface.OpsOf(SurfaceOpKind::SungRect)[0].sungChars, 20);
}

// The left edge is (120 - width) / 2: 35 for 50 px, 5 for 110 px and 60 for no text at all. The
// marker is removed before measuring. The long word needs 210 px and is held at 0 instead of going
// negative.
TEST_F(ZoomTest, LineShapes) {
    struct Case {
        std::string line;
        std::string zoomText;
        int left;
    } cases[] = {
        {"short", "short", 35},
        {"averyveryverylongword", "averyveryverylongword", 0},   // never broken, from x 0
        {"&marked line", "marked line", 5},
        {"", "", 60},
    };
    for (const Case& c : cases) {
        app.song.lyric.KarLines[0] = c.line;
        ResetLyricProgress(app.song);
        At(0);
        EXPECT_EQ(app.kar.monitor.ZoomText, c.zoomText) << c.line;
        EXPECT_EQ(app.kar.monitor.MonTextPos[0].Left, c.left) << c.line;
    }
}

TEST_F(ZoomTest, EffectZeroDropsOnlyTheLinesShadowAndThereIsNoBall) {
    app.core.opt.KarTextEffect = 0;
    At(0, "aa");
    const auto rects = Rects();
    // Three rectangles remain: the line, the preview's shadow and the preview. Only the shadow of
    // the line depends on the text effect.
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0].color, kToSing);
    EXPECT_EQ(rects[1].color, kShadow);
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::SetBall).empty());
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::PushFit).empty());
}

// The marker chooses colour set 1 for the line and its sung part and is counted in neither, so
// "&Rock & R" gives 8. The preview joins lines with fixed spaces, so with nothing left to sing
// three spaces and the dots remain.
TEST_F(ZoomTest, MarkedLineKeepsItsColourSetAndThePreviewEndsTheSong) {
    app.song.lyric.KarLines[0] = "&Rock & Roll";
    app.song.lyric.KarLines[1] = "";
    At(0, "&Rock & R");
    const auto rects = Rects();
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[1].text, "Rock & Roll");
    EXPECT_EQ(rects[1].color, kToSing2);
    EXPECT_EQ(rects[3].text, "   ...");
    const auto sung = surface.OpsOf(SurfaceOpKind::SungRect);
    ASSERT_EQ(sung.size(), 1u);
    EXPECT_EQ(sung[0].sungChars, 8);
    EXPECT_EQ(sung[0].color, kSung2);
}

}  // namespace zv::monitor_zoom_test
