// The two-line main-window styles on a recording surface: style 0 (current
// line on row 2, a smaller next line below it) and style 6 (both lines at full
// size on the top rows, also above the side panels).

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/display_tick.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/main_layout.h"
#include "karaoke/main_styles.h"
#include "karaoke/style1.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "tests/karaoke/main_stage.h"
#include "tests/support/recording_lyric_host.h"
#include "tests/support/recording_surface.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace zv {
namespace mode0_test {

using surface_test::FakeMetrics;
using surface_test::RecordingSurface;
using surface_test::SurfaceOp;
using surface_test::SurfaceOpKind;

// A 1280 × 720 stage at 36 pt (48 px): row tops 120, 200, ..., 520.
class TwoLineStyleTest : public ::testing::Test {
protected:
    // The stage is laid out before the surface is attached, and the log is cleared at the end, so
    // a test starts with an empty log. The leading & of the second line is a marker that the
    // renderers strip before drawing.
    TwoLineStyleTest() : surface(1280, 720) {
        main_stage::StageMain(app, host, 2);
        app.kar.MainSurface = &surface;
        app.song.lyric.KarLines[0] = "Hello world";
        app.song.lyric.KarLines[1] = "&Second line";
        surface.ClearLog();
    }
    // Flags the row as well as setting the line, so calling it again with the same line still
    // brings a full redraw.
    void Go(int line) {
        main_stage::GoToLine(app, line);
    }
    // Clears the log first, so a test sees the operations of this one call. The renderer is called
    // directly, without the style dispatch.
    void Tick(void (*renderer)(App&)) {
        surface.ClearLog();
        renderer(app);
    }

    App app;
    lyric_test::RecordingHost host;
    RecordingSurface surface;
};

// The coordinates in the other tests rest on these values. If the layout changes, this test fails
// first and points to the cause. 36 pt is 36 * 96 / 72 = 48 px.
TEST_F(TwoLineStyleTest, TheLayoutIsTheOneTheCasesAssume) {
    const auto& rows = app.kar.display.LyricRowRect;
    const int tops[6] = {120, 200, 280, 360, 440, 520};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rows[i].top, tops[i]) << i;
    EXPECT_EQ(FakeMetrics::PixelSize(MainLyricFont(app)), 48);
}

// The order matters because later operations paint over earlier ones: erase, outline, current
// line, smaller next line, and last the sung part over the current line.
TEST_F(TwoLineStyleTest, Style0RedrawsBothLinesInOrder) {
    Go(0);
    Tick(DrawLyricsMode0);
    const Settings& o = app.core.opt;
    const auto& ops = surface.ops;
    size_t i = 0;
    // Moves forward to the next operation of the given kind and skips others, so the test fixes
    // the order but tolerates extra operations in between. The index never goes back.
    auto next = [&](SurfaceOpKind kind) -> const SurfaceOp& {
        while (i < ops.size() && ops[i].kind != kind) ++i;
        EXPECT_LT(i, ops.size());
        return ops[std::min(i++, ops.size() - 1)];
    };
    const SurfaceOp& erase = next(SurfaceOpKind::Erase);
    EXPECT_EQ(erase.rect.left, 0);
    EXPECT_EQ(erase.rect.top, 10);
    EXPECT_EQ(erase.rect.right, 1280);
    EXPECT_EQ(erase.rect.bottom, 710);
    // Effect 2 draws nine copies at offsets of -2, 0 and 2 px in both directions, row by row in y
    // within each x. The text then goes on top of them.
    for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b) {
            const SurfaceOp& copy = next(SurfaceOpKind::DrawText);
            // The fake metrics count 10 px per character, so the 11 characters take 110 px and
            // start at (1280 - 110) / 2 = 585.
            EXPECT_EQ(copy.x, 585 + 2 * a);
            EXPECT_EQ(copy.y, 280 + 2 * b);
        }
    const SurfaceOp& text = next(SurfaceOpKind::DrawText);
    EXPECT_EQ(text.x, 585);
    EXPECT_EQ(text.y, 280);
    EXPECT_EQ(text.text, "Hello world");
    const SurfaceOp& smaller = next(SurfaceOpKind::SetFont);
    // The next line is scaled by 0.6: 48 * 0.6 = 28.8, rounded to 29 px.
    EXPECT_EQ(RecordingSurface::Px(smaller), 29);
    const SurfaceOp& shadow = next(SurfaceOpKind::TextRect);
    // The shadow uses the row's shadow rectangle, 1 px left of and 1 px below the row at 0, 360.
    EXPECT_EQ(shadow.rect.left, -1);
    EXPECT_EQ(shadow.rect.top, 361);
    EXPECT_EQ(shadow.flags, platform::kTextCenter);
    EXPECT_EQ(shadow.text, "Second line");
    EXPECT_EQ(shadow.color, LyricColor(o.KarShadowColor));
    EXPECT_EQ(RecordingSurface::Px(shadow), 29);
    const SurfaceOp& line = next(SurfaceOpKind::TextRect);
    EXPECT_EQ(line.rect.left, 0);
    EXPECT_EQ(line.rect.top, 360);
    EXPECT_EQ(line.rect.right, 1280);
    EXPECT_EQ(line.rect.bottom, 440);
    EXPECT_EQ(line.color, LyricColor(o.KarNextLineColor));   // no colour set for the next line
    // The full size must be back before the sung part is drawn, or it would not cover the current
    // line's letters.
    const SurfaceOp& back = next(SurfaceOpKind::SetFont);
    EXPECT_EQ(RecordingSurface::Px(back), 48);
    const SurfaceOp& sung = next(SurfaceOpKind::DrawSung);
    // Slot 1 is the text position on row 2, whose top is 280, so the sung part starts exactly
    // where the line itself does.
    EXPECT_EQ(sung.slot, 1);
    EXPECT_EQ(sung.x, 585);
    EXPECT_EQ(sung.y, 280);
    EXPECT_EQ(app.kar.display.KarNextRedrawLine, 1);
    EXPECT_FALSE(surface.FitLive());
}

TEST_F(TwoLineStyleTest, Style0VariantsOfEffectSongKindAndSize) {
    // Effect 1: the current line's shadow at x - 2 with no drop; effect 0
    // still gives the next line its shadow copy.
    for (int effect : {0, 1}) {
        app.core.opt.KarTextEffect = effect;
        Go(0);
        Tick(DrawLyricsMode0);
        const auto texts = surface.OpsOf(SurfaceOpKind::DrawText);
        // Effect 1 gives a shadow and the text, effect 0 the text alone. The next line is drawn
        // with TextRect and is not counted here.
        ASSERT_EQ(texts.size(), effect == 1 ? 2u : 1u);
        if (effect == 1) {
            EXPECT_EQ(texts[0].x, 583);
            EXPECT_EQ(texts[0].y, 280);
        }
        EXPECT_EQ(surface.OpsOf(SurfaceOpKind::TextRect).size(), 2u) << effect;
    }
    // Audio next lines wrap.
    app.media.SongKind = kKindAudio;
    app.song.lyric.SyncCurLine = 0;
    app.song.lyric.SyncCount = 3;
    Go(0);
    Tick(DrawLyricsMode0);
    // The shadow needs the word-break flag too, or it would not break at the same words as the
    // line above it.
    for (const SurfaceOp& op : surface.OpsOf(SurfaceOpKind::TextRect))
        EXPECT_EQ(op.flags, platform::kTextCenter | platform::kTextWordBreak);
    // A fractional size comes back as a whole number (still 49 px).
    app.media.SongKind = kKindMidi;
    // 36.75 pt is exactly 49 px and 37 pt is 49.33 px, so rounding the point size on the way back
    // does not change the size on screen.
    app.kar.display.LyricFontPt = 36.75;
    Go(0);
    Tick(DrawLyricsMode0);
    EXPECT_EQ(surface.BaseFont().pointSize, 37);
    EXPECT_EQ(FakeMetrics::PixelSize(surface.BaseFont()), 49);
}

// Three ticks on each of four lines give one erase per line, while the sung part is drawn on all
// twelve ticks. Erasing on each tick would repaint the whole area for nothing.
TEST_F(TwoLineStyleTest, Style0RedrawsOnEveryNewLineAndOverpaintsInBetween) {
    std::vector<int> redraws;
    for (int line = 0; line < 4; ++line) {
        app.song.lyric.KarLines[line] = "line " + std::to_string(line);
        for (int tick = 0; tick < 3; ++tick) {
            // Sets the line without flagging its row, so the redraw must come from the change of
            // line itself.
            if (tick == 0) app.song.lyric.KarCurLine = line;
            Tick(DrawLyricsMode0);
            if (!surface.OpsOf(SurfaceOpKind::Erase).empty()) redraws.push_back(line);
            EXPECT_EQ(surface.OpsOf(SurfaceOpKind::DrawSung).size(), 1u);
        }
    }
    EXPECT_EQ(redraws, (std::vector<int>{0, 1, 2, 3}));
}

// At 2560 px the next line is twice the 1280 px available, so its size is halved. The reduction
// must stay with that line: the current line keeps its position and the font returns to 48 px.
TEST_F(TwoLineStyleTest, Style0FitsATooWideNextLineWithoutMovingTheCurrentLine) {
    app.core.opt.KarFitMode = 1;
    app.song.lyric.KarLines[1] = std::string(256, 'x');   // 2560 px at 29 px: twice too wide
    Go(0);
    Tick(DrawLyricsMode0);
    const auto rects = surface.OpsOf(SurfaceOpKind::TextRect);
    ASSERT_EQ(rects.size(), 2u);
    // 36 * 0.6 / 2 = 10.8, cut to 10. Rounding up to 11 could make the line too wide again.
    EXPECT_EQ(rects[1].font.pointSize, 10);   // floor(36 × 0.6 / 2)
    EXPECT_EQ(app.kar.display.LyricTextPos[1].Left, 585);
    EXPECT_FALSE(surface.FitLive());
    EXPECT_EQ(FakeMetrics::PixelSize(surface.Font()), 48);
}

// A scale of 0.5 is valid and gives 24 px; zero, negative and NaN values give the full 48 px.
// Comparisons such as scale <= 0 are false for NaN, so a check in that form alone would let it
// through.
TEST_F(TwoLineStyleTest, ANextLineScaleOutOfRangeCountsAsOne) {
    struct Case {
        double scale;
        int px;
    } cases[] = {{0.5, 24}, {0, 48}, {-1, 48}, {std::numeric_limits<double>::quiet_NaN(), 48}};
    for (const Case& c : cases) {
        app.core.opt.KarNextLineScale = c.scale;
        Go(0);
        Tick(DrawLyricsMode0);
        const auto rects = surface.OpsOf(SurfaceOpKind::TextRect);
        ASSERT_EQ(rects.size(), 2u) << c.scale;
        EXPECT_EQ(RecordingSurface::Px(rects[1]), c.px) << c.scale;
        EXPECT_EQ(FakeMetrics::PixelSize(surface.BaseFont()), 48) << c.scale;
    }
}

// The lines sit on rows 0 and 1, at 120 and 200, both at full size. With effect 1 each is drawn as
// shadow then text, which gives the four entries in order. The two characters of the second line
// take 20 px, so it starts at (1280 - 20) / 2 = 630.
TEST_F(TwoLineStyleTest, Style6DrawsBothLinesCentredOnTheTopRow) {
    app.core.opt.KarTextEffect = 1;
    app.song.lyric.KarLines[1] = "&Hi";
    Go(0);
    app.song.lyric.KarSungText[0] = "Hel";
    Tick(DrawLyricsMode6);
    const auto texts = surface.OpsOf(SurfaceOpKind::DrawText);
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0].x, 583);   // shadows at x - 2, y
    EXPECT_EQ(texts[0].y, 120);
    EXPECT_EQ(texts[1].x, 585);
    EXPECT_EQ(texts[1].y, 120);
    EXPECT_EQ(texts[2].x, 628);
    EXPECT_EQ(texts[2].y, 200);
    EXPECT_EQ(texts[3].x, 630);
    EXPECT_EQ(texts[3].text, "Hi");
    EXPECT_EQ(texts[3].color, LyricColor(app.core.opt.KarTextColor[1]));   // its own set
    const auto sung = surface.OpsOf(SurfaceOpKind::DrawSung);
    ASSERT_EQ(sung.size(), 1u);
    EXPECT_EQ(sung[0].slot, 0);
    EXPECT_EQ(sung[0].color, LyricColor(app.core.opt.KarSungColor[0]));   // the current line's set
    // The sung part ends after three characters: 3 * 10 = 30 px from the start of the line.
    EXPECT_EQ(sung[0].boundary, 30);
}

TEST_F(TwoLineStyleTest, OnlyStyle6DrawsUnderTheDjPanel) {
    host.djPanel = true;
    Go(0);
    Tick(DrawLyricsMode0);
    // Style 0 must leave before it touches the surface, so not even an erase is logged.
    EXPECT_TRUE(surface.ops.empty());
    Tick(DrawLyricsMode6);
    EXPECT_FALSE(surface.OpsOf(SurfaceOpKind::DrawText).empty());
}

TEST_F(TwoLineStyleTest, TheBallFollowsTheSungPartOfTheCurrentLine) {
    app.core.opt.BallBnc = true;
    Go(0);
    app.song.lyric.KarSungText[0] = "Hello";
    Tick(DrawLyricsMode0);
    // The ball stands at the end of the sung text, 5 * 10 = 50 px into the line, and 20 px above
    // the row's top: 280 - 20 = 260.
    EXPECT_EQ(app.kar.display.BallX, 585 + 50);
    EXPECT_EQ(app.kar.display.BallY, 260);
    Go(0);
    Tick(DrawLyricsMode6);
    // Style 6 has its current line on row 0, so the ball is at 120 - 20 = 100.
    EXPECT_EQ(app.kar.display.BallY, 100);
    // No lyrics: centred on the row, 20 px above it.
    app.song.lyric.KarLines[0].clear();
    // The sung text is emptied together with the line, so no sung width can shift the ball from
    // the middle, 1280 / 2 = 640.
    app.song.lyric.KarSungText[0].clear();
    Go(0);
    Tick(DrawLyricsMode0);
    EXPECT_EQ(app.kar.display.BallX, 640);
    EXPECT_EQ(app.kar.display.BallY, 260);
}

// A surface that fails once a reduced size is in force.
class ThrowingSurface : public RecordingSurface {
public:
    using RecordingSurface::RecordingSurface;
    // The smaller next line is drawn through this call, so the exception strikes after the font
    // was reduced and before it is set back.
    int DrawTextRect(const platform::SurfaceRect&, const std::string&, unsigned, platform::ColorRef) override {
        throw std::runtime_error("device lost");
    }
};

// The renderer has to catch the exception itself, restore the font, end the reduction and leave an
// entry in the debug log. An exception that got out would fail the test at the call.
TEST_F(TwoLineStyleTest, ARendererThatThrowsMidReductionLeavesTheFontAsItWas) {
    for (int style : {0, 2}) {
        // A new surface for each pass, so the font left by one style cannot help the other.
        // MainSurface must be pointed at it again each time.
        ThrowingSurface failing(1280, 720);
        app.kar.MainSurface = &failing;
        app.core.opt.LyricDisplayStyle = style;
        Go(0);
        if (style == 0) DrawLyricsMode0(app); else DrawLyricsMode2(app);
        EXPECT_EQ(FakeMetrics::PixelSize(failing.Font()), 48) << style;
        EXPECT_FALSE(failing.FitLive());
        EXPECT_FALSE(app.core.debug.Entries().empty());
    }
}

}  // namespace mode0_test
}  // namespace zv

namespace zv {
namespace mode0_test {

// Styles 2 and 3 share one renderer; the others listed have their own. Style 4, which shows no
// karaoke, is not in the table.
TEST_F(TwoLineStyleTest, EveryMainStyleReachesItsOwnRendererWithNoFallback) {
    InstallKaraokeEngine(app);
    using Fn = void (*)(App&);
    struct Case {
        int style;
        Fn renderer;
    } cases[] = {{0, DrawLyricsMode0}, {1, DrawLyricsMode1}, {2, DrawLyricsMode2}, {3, DrawLyricsMode2},
                 {5, DrawLyricsMode5}, {6, DrawLyricsMode6}};
    for (const Case& c : cases) {
        const auto& r = app.kar.renderers.main[static_cast<size_t>(c.style)];
        ASSERT_TRUE(static_cast<bool>(r)) << c.style;
        // target returns null unless the stored callable has exactly this function pointer type. A
        // lambda around the right renderer would therefore fail here too.
        const Fn* target = r.target<Fn>();
        ASSERT_NE(target, nullptr) << c.style;
        EXPECT_EQ(*target, c.renderer) << c.style;
    }
    // Style 0 through the dispatch draws its smaller next line.
    app.core.opt.LyricDisplayStyle = 0;
    Go(0);
    surface.ClearLog();
    RunMainRenderer(app);
    // The two entries are the next line's shadow and its text, which shows that the dispatch
    // reached the style 0 renderer.
    EXPECT_EQ(surface.OpsOf(SurfaceOpKind::TextRect).size(), 2u);
}

}  // namespace mode0_test
}  // namespace zv
