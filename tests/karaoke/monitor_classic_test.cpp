// The Classic monitor style at 1920 x 1080 and 62 pt (83 px): the current
// line on row 2 (top 423), the next line at 0.6 of the size on row 3 (577).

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

#include <stdexcept>

namespace zv::monitor_classic_test {

using namespace monitor_stage;

using main_view_test::RecordingMainView;
using main_view_test::RecordingMonitorView;
using surface_test::FakeMetrics;
using surface_test::RecordingSurface;
using surface_test::SurfaceOp;
using surface_test::SurfaceOpKind;


// A surface that fails while one given text is drawn.
class ThrowingSurface : public RecordingSurface {
public:
    using RecordingSurface::RecordingSurface;
    // Text whose drawing throws; while it is empty no call fails, not even one that draws an empty
    // line.
    std::string failOn;
    void DrawText(int x, int y, const std::string& utf8, platform::ColorRef color) override {
        // Throws before the base class records the call, so the failed text does not appear in the
        // log.
        if (!failOn.empty() && utf8 == failOn) throw std::runtime_error("window call failed");
        RecordingSurface::DrawText(x, y, utf8, color);
    }
};

// Stages the two-line monitor page for the tests below. The lines are set before
// ResetLyricProgress so that the first At draws them as a new page; later calls to At without a
// reset show what an ordinary tick repaints.
class ClassicTest : public ::testing::Test {
protected:
    ClassicTest() {
        monitor_stage::StageMonitor(app, surface, main, monitor, 1920, 62, 0);
        LayoutMonitorLines(app, 7);
        Lines({"Hello world", "Bye"});
        ResetLyricProgress(app.song);
    }
    void Lines(std::initializer_list<const char*> lines) {
        int i = 0;
        for (const char* l : lines) app.song.lyric.KarLines[static_cast<size_t>(i++)] = l;
    }
    void At(int32_t line, const std::string& sung = "") {
        app.song.lyric.KarCurLine = line;
        app.song.lyric.KarSungText[static_cast<size_t>(line % 4)] = sung;
        surface.ClearLog();
        DrawMonitorClassic(app);
    }
    std::vector<SurfaceOp> Texts() const { return surface.OpsOf(SurfaceOpKind::DrawText); }

    App app;
    ThrowingSurface surface{1920, 1080};
    RecordingMainView main;
    RecordingMonitorView monitor;
};

TEST_F(ClassicTest, CurrentLineOnRowTwoAndTheSmallerNextLineBelow) {
    struct Case {
        int effect;
        std::vector<std::tuple<int, int, std::string, uint32_t, int>> texts;   // x, y, text, colour, px
    } cases[] = {
        {0, {{905, 423, "Hello world", kToSing, 83}, {945, 577, "Bye", kNext, 50}}},
        {1,
         {{903, 423, "Hello world", kShadow, 83},
          {905, 423, "Hello world", kToSing, 83},
          {943, 577, "Bye", kShadow, 50},
          {945, 577, "Bye", kNext, 50}}},
    };
    for (const Case& c : cases) {
        app.core.opt.KarTextEffect = c.effect;
        ResetLyricProgress(app.song);
        At(0);
        const auto texts = Texts();
        ASSERT_EQ(texts.size(), c.texts.size()) << "effect " << c.effect;
        for (size_t i = 0; i < texts.size(); ++i) {
            const auto& [x, y, text, colour, px] = c.texts[i];
            EXPECT_EQ(texts[i].x, x) << text;
            EXPECT_EQ(texts[i].y, y) << text;
            EXPECT_EQ(texts[i].text, text);
            EXPECT_EQ(texts[i].color, colour) << text;
            EXPECT_EQ(FakeMetrics::PixelSize(texts[i].font), px) << text;
        }
    }
    // The whole lyric area went first, and the threshold is the next line.
    EXPECT_EQ(app.kar.monitor.ExtMonNextRedrawLine, 1);
    // The next line's smaller size ends with it: the monitor font is back.
    EXPECT_DOUBLE_EQ(surface.Font().pointSize, 62);
    // A second tick on the same line paints the sung part alone. Its 83 px show that the overlay
    // uses the full font and not the reduced one of the next line.
    At(0, "Hello");
    ASSERT_EQ(surface.OpsOf(SurfaceOpKind::DrawSung).size(), 1u);
    EXPECT_EQ(FakeMetrics::PixelSize(surface.OpsOf(SurfaceOpKind::DrawSung)[0].font), 83);
}

TEST_F(ClassicTest, ANextLineFactorOfZeroOrBelowCountsAsOne) {
    // 0.0 and -2.0 give the same 83 px as 1.0, so a scale that cannot be used leaves the next line
    // at full size.
    const std::pair<double, int> cases[] = {{0.6, 50}, {0.0, 83}, {-2.0, 83}, {1.0, 83}};
    for (const auto& [scale, px] : cases) {
        app.core.opt.KarNextLineScale = scale;
        ResetLyricProgress(app.song);
        At(0);
        ASSERT_EQ(Texts().size(), 2u);
        EXPECT_EQ(FakeMetrics::PixelSize(Texts()[1].font), px) << scale;
        EXPECT_DOUBLE_EQ(surface.Font().pointSize, 62) << scale;
    }
}

TEST_F(ClassicTest, EveryLineChangeMovesTheWaitingLineUp) {
    Lines({"one", "two", "three"});
    At(0);
    At(1);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "two");
    EXPECT_EQ(texts[0].y, 423);
    EXPECT_EQ(texts[1].text, "three");
    EXPECT_EQ(texts[1].y, 577);
    // On the song's last line the next slot is empty.
    Lines({"", "", "", ""});
    app.song.lyric.KarLines[2] = "three";
    At(2);
    ASSERT_EQ(Texts().size(), 2u);
    EXPECT_EQ(Texts()[1].text, "");
}

TEST_F(ClassicTest, SungPartAndBallFollowTheCurrentLineOnlyInFitModeZero) {
    app.core.opt.BallBnc = true;
    for (int mode : {0, 1, 2}) {
        app.core.opt.KarFitMode = mode;
        ResetLyricProgress(app.song);
        // The surface remembers the last ball it was given, so the visible ball of mode 0 would
        // otherwise still be there when modes 1 and 2 are checked.
        surface.ball = {};
        At(0, "Hello");
        const auto sung = surface.OpsOf(SurfaceOpKind::DrawSung);
        ASSERT_EQ(sung.size(), 1u);
        EXPECT_EQ(sung[0].x, 905);
        EXPECT_EQ(sung[0].y, 423);
        EXPECT_EQ(sung[0].color, kSung);
        EXPECT_EQ(sung[0].boundary, 50);
        if (mode == 0) {
            EXPECT_TRUE(surface.ball.visible);
            // Five sung characters make the boundary 50, so the ball is at 905 + 50 = 955 and 20
            // px above the row, 423 - 20 = 403. The sung part itself is the same in all three
            // modes.
            EXPECT_EQ(surface.ball.x, 955);
            EXPECT_EQ(surface.ball.y, 403);
        } else {
            EXPECT_FALSE(surface.ball.visible) << "fit mode " << mode;
        }
    }
}

TEST_F(ClassicTest, MarkedLinesUseTheSecondColourSetTheNextLineNeverDoes) {
    Lines({"&Second set", "&Also marked"});
    At(0, "&Sec");
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Second set");
    EXPECT_EQ(texts[0].color, kToSing2);
    EXPECT_EQ(texts[1].text, "Also marked");
    EXPECT_EQ(texts[1].color, kNext);
    const auto sung = surface.OpsOf(SurfaceOpKind::DrawSung);
    ASSERT_EQ(sung.size(), 1u);
    EXPECT_EQ(sung[0].color, kSung2);
    // The & selects the colour set and is neither drawn nor counted, so "&Sec" covers three
    // characters of "Second set".
    EXPECT_EQ(sung[0].sungChars, 3);
}

TEST_F(ClassicTest, ShrinkFitOfTheNextLineIsRelativeToItsReducedSize) {
    surface.Resize(200, 1080);
    app.kar.monitor.KarMonWidth = 200;
    app.kar.monitor.KarMonFontSize = 45;
    app.core.opt.KarFitMode = 1;
    LayoutMonitorLines(app, 7);
    // The temporary string lives until the call returns, and Lines has copied its text into the
    // lyric slots by then.
    Lines({"short", std::string(40, 'x').c_str()});   // 400 px: twice the monitor
    ResetLyricProgress(app.song);
    At(0);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    // The fit factor is 200 / 400 and applies to the reduced size: 45 * 0.6 = 27, halved to 13.5
    // and cut to 13. Fitting from the full 45 would give 22 and lose the reduction.
    EXPECT_DOUBLE_EQ(texts[1].font.pointSize, 13);   // Int(45 x 0.6 / 2)
    EXPECT_TRUE(texts[1].fitLive);
    EXPECT_EQ(texts[1].x, 0);
    EXPECT_FALSE(surface.FitLive());
    EXPECT_DOUBLE_EQ(surface.Font().pointSize, 45);
}

TEST_F(ClassicTest, RedrawsOnceWhileTheMainRendererLeavesTheRowFlagSet) {
    // The main window's renderer is gated and never clears the shared flag.
    At(0);
    ASSERT_TRUE(app.song.lyric.KarRowDirty[0]);
    for (int i = 0; i < 5; ++i) {
        // The sung text is there to give the tick something to paint; neither the lyric text nor
        // the erase may come back with it.
        At(0, "He");
        EXPECT_TRUE(Texts().empty()) << "tick " << i;
        EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::Erase).empty());
    }
}

TEST_F(ClassicTest, AFailureWhileTheNextLineIsSmallLeavesTheFontWhole) {
    // The failure strikes while the reduced font is set. It must end inside the renderer with an
    // entry in the debug log, and the size must return to 62, or later ticks would draw the
    // current line too small.
    surface.failOn = "Bye";
    At(0);
    EXPECT_DOUBLE_EQ(surface.Font().pointSize, 62);
    EXPECT_FALSE(surface.FitLive());
    EXPECT_FALSE(app.core.debug.Entries().empty());
}

TEST_F(ClassicTest, IndexesPastTheLastLineDrawEmptyLines) {
    // Slot 4096 is the last one, so the next line would be 4097, which has no slot and must be
    // drawn as empty text.
    app.song.lyric.KarLines[4096] = "last";
    At(4096);
    const auto texts = Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "last");
    EXPECT_EQ(texts[1].text, "");
    EXPECT_DOUBLE_EQ(surface.Font().pointSize, 62);
}

// The display tick's monitor table reaches each style's own renderer.
TEST_F(ClassicTest, MonitorStylesOneThreeAndFourReachTheirRenderers) {
    struct Case {
        int style;
        SurfaceOpKind kind;
        int y;   // where that style's first text of the page goes
    } cases[] = {{1, SurfaceOpKind::DrawText, 423}, {3, SurfaceOpKind::DrawText, 269}, {4, SurfaceOpKind::TextRect, 269}};
    for (const Case& c : cases) {
        app.core.opt.KarMonStyle = c.style;
        // The three styles run on one App, so each needs a fresh start to draw its page and not
        // find it already drawn by the one before.
        ResetLyricProgress(app.song);
        app.song.lyric.KarCurLine = 0;
        surface.ClearLog();
        // Goes through the style table and not through At, which calls the Classic renderer
        // directly whatever KarMonStyle says.
        RunMonitorRenderer(app);
        const auto ops = surface.OpsOf(c.kind);
        ASSERT_FALSE(ops.empty()) << c.style;
        // A TextRect call carries its position in the rectangle and a DrawText call in y, so the
        // top is read from whichever applies.
        EXPECT_EQ(c.kind == SurfaceOpKind::TextRect ? ops[0].rect.top : ops[0].y, c.y) << c.style;
        EXPECT_TRUE(app.core.debug.Entries().empty()) << c.style;
    }
}

}  // namespace zv::monitor_classic_test
