// The lyric text primitives: line marker, time format, fitting and outline.

#include "core/app.h"
#include "karaoke/lyric_text.h"
#include "karaoke/main_layout.h"
#include "karaoke/style1.h"
#include "tests/support/recording_surface.h"
#include "tests/support/recording_lyric_host.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zv {
namespace text_primitives_test {

using surface_test::RecordingSurface;
using surface_test::SurfaceOpKind;

// Only one ampersand is taken, so "&&x" keeps its second one, and an ampersand further in is plain
// text.
TEST(LyricText, StripLineMarkerTakesOnlyALeadingAmpersand) {
    struct Case {
        const char* in;
        const char* out;
        int voice;
    } cases[] = {
        {"&Hello", "Hello", 1}, {"He&llo", "He&llo", 0}, {"&&x", "&x", 1}, {"", "", 0}, {"&", "", 1},
    };
    LyricDisplayState d;
    for (const Case& c : cases) {
        // 7 is neither result, so the check proves that the index is written on each call: 1 with
        // a marker and 0 without. A line therefore never inherits the voice of the one before.
        d.KarVoiceIndex = 7;
        EXPECT_EQ(StripLineMarker(d, c.in), c.out) << c.in;
        EXPECT_EQ(d.KarVoiceIndex, c.voice) << c.in;
    }
}

// Minutes are what is left after whole hours, so 3725 s gives "2:05" without the hour field and
// "01h2:05" with it. Minutes are not padded, seconds have two digits and milliseconds three. For
// -5 the minutes are a plain 0, and only the seconds carry the sign.
TEST(LyricText, FormatTimeFields) {
    struct Case {
        int32_t value;
        bool isMs, withHours;
        const char* out;
    } cases[] = {
        {125, false, false, "2:05"},        {3725, false, false, "2:05"},
        {3725, false, true, "01h2:05"},     {125500, true, false, "2:05:500"},
        {3725500, true, true, "01h2:05:500"}, {59, false, false, "0:59"},
        {60, false, false, "1:00"},         {3600, false, false, "0:00"},
        {0, true, false, "0:00:000"},       {7, true, false, "0:00:007"},
        // Negative values: every field keeps its sign and its digits.
        {-125, false, false, "-2:-05"},     {-5, false, false, "0:-05"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTime(c.value, c.isMs, c.withHours), c.out) << c.value;
}

// Both functions take the base size, a size factor, the text width and the room, in that order;
// the condensed fit also takes the font's average character width.
TEST(LyricText, FitArithmetic) {
    // Mode 1: the base shrunk by the overflow ratio, in whole points.
    EXPECT_EQ(ShrunkLyricPt(36, 1, 1600, 800), 18);
    EXPECT_EQ(ShrunkLyricPt(36, 0, 1600, 800), 18);   // factor 0 counts as 1
    // The base is the preset in force, not a fixed 36: 26 * 800 / 1600 = 13.
    EXPECT_EQ(ShrunkLyricPt(26, 1, 1600, 800), 13);
    EXPECT_EQ(ShrunkLyricPt(36, 0.6, 1600, 800), 10);  // floor(10.8)
    EXPECT_EQ(ShrunkLyricPt(36, 1, 1600, 0), 0);       // no room at all: no crash

    // Mode 2: three times too wide with an average width of 12: c = 4, raised
    // to 8, so the target average width is round(8 / 1.25) = 6.
    CondensedFit c = CondensedLyricFit(36, 0, 2400, 800, 12);
    EXPECT_EQ(c.averageWidth, 6);
    // The height is 1.5 times the base size after the factor, here 36 * 1.5 = 54. It does not
    // depend on how far the line overflows; only the average width does.
    EXPECT_EQ(c.cellHeight, 54);
    CondensedFit one = CondensedLyricFit(36, 1, 2400, 800, 12);
    EXPECT_EQ(one.cellHeight, c.cellHeight);
    // Slightly too wide: the average width follows the overflow.
    EXPECT_EQ(CondensedLyricFit(36, 1, 1000, 800, 25).averageWidth, 16);   // 20 / 1.25
    EXPECT_EQ(CondensedLyricFit(26, 0.6, 1000, 800, 25).cellHeight, 23);  // round(23.4)
}

// The fixture puts the main lyric font on the surface before a test starts, so a test can compare
// the font during a fit with the 36 pt it must return to.
class FitTest : public ::testing::Test {
protected:
    FitTest() {
        app.kar.display.Host = &host;
        app.kar.MainSurface = &surface;
        ApplyCustomLyricFont(app);   // 36 pt, 9 rows
        surface.SetFont(MainLyricFont(app));
        surface.ClearLog();
    }
    App app;
    lyric_test::RecordingHost host;
    RecordingSurface surface;
};

TEST_F(FitTest, ModeTwoCondensesAndRestores) {
    app.core.opt.KarFitMode = 2;
    // An arbitrary value, so that the check below proves the fit has moved the slot to its row's
    // left edge.
    app.kar.display.LyricTextPos[2].Left = 123;
    {
        // The fit lasts as long as this object: the constructor condenses the font and the
        // destructor restores it. The block around it sets the moment of the restore.
        LyricFontFit fit(app, surface, 1600, 800, 2);
        EXPECT_TRUE(surface.FitLive());
        EXPECT_TRUE(app.kar.display.LyricFitLive);
        EXPECT_EQ(app.kar.display.LyricTextPos[2].Left, app.kar.display.LyricRowRect[3].left);
        // c = 800/1600 * 10 = 5 -> 8 -> 6; the fake's own average is 10.
        EXPECT_EQ(surface.Font().cellHeight, 54);
        EXPECT_DOUBLE_EQ(surface.Font().scaleX, 0.6);
        EXPECT_EQ(surface.Font().family, "Tahoma");
    }
    EXPECT_FALSE(surface.FitLive());
    EXPECT_FALSE(app.kar.display.LyricFitLive);
    EXPECT_DOUBLE_EQ(surface.Font().pointSize, 36);
    EXPECT_DOUBLE_EQ(surface.Font().scaleX, 1);
}

TEST_F(FitTest, ModeOneShrinksFromThePresetInForce) {
    app.core.opt.KarFitMode = 1;
    app.core.derived.LyricSizeStep = 1;   // the 26 pt preset
    // The preset has to be applied and the surface given the new font before the fit; otherwise
    // the surface would still hold the 36 pt font and the restore to 26 could not be checked.
    ApplyLyricFontSize(app);
    surface.SetFont(MainLyricFont(app));
    {
        LyricFontFit fit(app, surface, 1600, 800, 0);
        EXPECT_DOUBLE_EQ(surface.Font().pointSize, 13);
    }
    EXPECT_DOUBLE_EQ(surface.Font().pointSize, 26);
    // The fit changes the surface's font only. The main font built from the settings is still 26
    // pt.
    EXPECT_DOUBLE_EQ(MainLyricFont(app).pointSize, 26);
}

TEST_F(FitTest, ModeZeroOnlyMovesTheSlot) {
    app.core.opt.KarFitMode = 0;
    host.mixer = true;
    // The mixer is switched on before the layout runs, because the left margin of 251 comes from
    // it. The room passed below is what remains of the width: 800 - 251 = 549.
    LayoutLyricArea(app, 9);
    app.kar.display.LyricTextPos[5].Left = 9;
    {
        LyricFontFit fit(app, surface, 1600, 549, 5);
        EXPECT_FALSE(surface.FitLive());
    }
    EXPECT_EQ(app.kar.display.LyricTextPos[5].Left, 251);   // LyricLeftMargin
    EXPECT_TRUE(surface.OpsOf(SurfaceOpKind::PushFit).empty());
    // A slot out of range moves nothing and does not fail.
    LyricFontFit none(app, surface, 1600, 549, 9);
    EXPECT_FALSE(surface.FitLive());
}

TEST_F(FitTest, OneFitAtATime) {
    app.core.opt.KarFitMode = 1;
    LyricFontFit outer(app, surface, 1600, 800, 0);
    const double fitted = surface.Font().pointSize;
    {
        // While one fit is live a second one does nothing. Had it stacked, the 18 pt font would
        // have shrunk further.
        LyricFontFit inner(app, surface, 3200, 800, 1);
        EXPECT_DOUBLE_EQ(surface.Font().pointSize, fitted);
        EXPECT_FALSE(inner.Pushed());
    }
    // The inner object is gone by now. It pushed nothing, so its destructor must not pop the fit
    // that belongs to the outer one.
    EXPECT_TRUE(surface.FitLive());
}

// A surface whose text drawing fails.
class ThrowingSurface : public RecordingSurface {
public:
    void DrawText(int, int, const std::string&, platform::ColorRef) override {
        throw std::runtime_error("draw failed");
    }
};

TEST(LyricTextFit, NoFitLiveAfterADrawingThatThrew) {
    // Mode 0 is left out because it never pushes a fit.
    for (int mode : {1, 2}) {
        App app;
        lyric_test::RecordingHost host;
        ThrowingSurface surface;
        app.kar.display.Host = &host;
        app.kar.MainSurface = &surface;
        app.core.opt.KarFitMode = mode;
        ApplyCustomLyricFont(app);
        // The width passed is that of the text, 200 * 10 = 2000. Unlike DrawLyricsMode1, this
        // function lets the exception through, so the fit has to be released while the stack
        // unwinds.
        EXPECT_THROW(DrawMainLyricLine(app, surface, 0, std::string(200, 'x'), 2000, 0), std::runtime_error);
        EXPECT_FALSE(surface.FitLive()) << mode;
        EXPECT_FALSE(app.kar.display.LyricFitLive) << mode;
    }
}

// The copies form a 3 by 3 grid, centre included, going down each column from left to right: the
// first is at (98, 48), the fifth at (100, 50) and the last at (102, 52). The order matters
// because the loop compares by index.
TEST(LyricText, OutlineIsNineCopiesTwoPixelsApart) {
    RecordingSurface s;
    DrawOutlinedText(s, "Hi", 100, 50, 0x804000);
    auto texts = s.OpsOf(SurfaceOpKind::DrawText);
    ASSERT_EQ(texts.size(), 9u);
    int k = 0;
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j, ++k) {
            EXPECT_EQ(texts[k].x, 100 + 2 * i);
            EXPECT_EQ(texts[k].y, 50 + 2 * j);
            EXPECT_EQ(texts[k].color, 0x804000u);
            EXPECT_EQ(texts[k].text, "Hi");
        }
}

TEST(LyricText, MeasuringAndFontOfTheMainWindow) {
    RecordingSurface s;
    EXPECT_EQ(TextWidthPixels(s, ""), 0);
    EXPECT_EQ(TextWidthPixels(s, "abc"), 30);
    EXPECT_DOUBLE_EQ(AverageCharWidth(s), 10);

    App app;
    app.core.opt.KarFontName = "Verdana";
    app.core.opt.Mbld = true;
    app.core.opt.Mitlc = true;
    app.core.opt.MainFontUnderline = true;
    app.core.opt.FontSizeMain = 0;   // out of range: still at least one pixel
    platform::FontSpec f = MainLyricFont(app);
    EXPECT_EQ(f.family, "Verdana");
    // Strikeout is the one style not switched on above, so it must stay off.
    EXPECT_TRUE(f.bold && f.italic && f.underline && !f.strikeout);
    EXPECT_EQ(f.pixelSize, 1);
    EXPECT_EQ(LyricColor(0x7F00FF00), 0x00FF00u);   // low 24 bits
}

}  // namespace text_primitives_test
}  // namespace zv
