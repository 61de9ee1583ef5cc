// The subtitle ticker's engine: the scroll arithmetic, the strip's set-up,
// one tick's drawing and the panel's text transforms, on a recording surface
// (10 px a character; 28 pt = 37 px).

#include "karaoke/ticker.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/subtitle_state.h"
#include "tests/support/recording_surface.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>

namespace zv::ticker_test {

using platform::FontSpec;
using surface_test::RecordingSurface;
using surface_test::SurfaceOp;
using surface_test::SurfaceOpKind;

// The frame width is both the right edge of the drawn text and the position where the text comes
// in again.
constexpr int kFrame = 1920;

// The fixture calls the ticker's functions directly on a strip of 1920 by 40 px. No timer is
// involved, so the position depends only on the number of ticks.
class TickerTest : public ::testing::Test {
protected:
    void Bar(const std::string& text, bool show, int speed = 20, FontSpec font = {"Arial", 28, 0, true}) {
        // The two colours are the background first and then the text; the drawing test below
        // checks them in these roles.
        ApplyScrollingBar(app, strip, ScrollingBar{text, show, font, 0x123456, 0xFFFFFF, speed});
    }
    // n ticks of a shown strip; the position after them.
    float Ticks(int n) {
        for (int i = 0; i < n; ++i) TickerTick(app, strip, kFrame);
        return app.kar.subtitle.TickerPos;
    }

    App app;
    RecordingSurface strip{kFrame, 40};
};

TEST_F(TickerTest, StepIsATenthOfTheSpeedKeptBetweenOneAndHundred) {
    // The step is speed / 10 after the speed is held to 1..100: 20 gives 2.0, 0 and -5 give 0.1,
    // and 1000 gives 10.0. Since the step is never 0, the text cannot stand still.
    struct Case {
        int speed;
        float step;
    } cases[] = {{20, 2.0f}, {100, 10.0f}, {1, 0.1f}, {0, 0.1f}, {-5, 0.1f}, {1000, 10.0f}};
    for (const Case& c : cases) {
        Bar("x", true, c.speed);
        EXPECT_FLOAT_EQ(app.kar.subtitle.TickerStep, c.step) << c.speed;
        // The speed can also be changed without applying the whole bar again, and this path must
        // keep the same limits.
        SetTickerSpeed(app, c.speed);
        EXPECT_FLOAT_EQ(app.kar.subtitle.TickerStep, c.step) << c.speed;
    }
}

TEST_F(TickerTest, PositionRunsLeftAndReentersFromTheFrameWidthOnceTheTextHasPassed) {
    Bar("Hello", true, 20);
    EXPECT_FLOAT_EQ(Ticks(1), -2);
    EXPECT_FLOAT_EQ(Ticks(1), -4);

    app.kar.subtitle.TickerPos = 0;
    Bar("x", true, 1);
    // The step of 0.1 has no exact binary form and its error adds up over 100 ticks, so this check
    // allows a tolerance.
    EXPECT_NEAR(Ticks(100), -10, 0.001);

    // 1,000 px at speed 100: at -1000 after 100 ticks, back at the frame width after 101.
    app.kar.subtitle.TickerPos = 0;
    Bar(std::string(100, 'w'), true, 100);
    ASSERT_EQ(app.kar.subtitle.SubtitleTextWidth, 1000);
    // The text has just left the strip at -1000, and that position is still kept. The next step
    // would go past the width, so the tick after it starts again at 1920.
    EXPECT_FLOAT_EQ(Ticks(100), -1000);
    EXPECT_FLOAT_EQ(Ticks(1), kFrame);

    // A long announcement shows to its end: no cap before its width.
    app.kar.subtitle.TickerPos = 0;
    Bar(std::string(3000, 'w'), true, 100);
    EXPECT_EQ(app.kar.subtitle.SubtitleTextWidth, 5000);   // cut to 500 characters
    // The width is that of the cut text, 500 characters of 10 px, so at 10 px a tick it takes 500
    // ticks to pass.
    EXPECT_FLOAT_EQ(Ticks(500), -5000);
    EXPECT_FLOAT_EQ(Ticks(1), kFrame);
}

TEST_F(TickerTest, WrapHappensExactlyAtTheTextWidthForVeryWideTexts) {
    // The arguments are the position, the step, the text width and the frame width. Reaching
    // exactly -30000 is allowed; only going beyond it wraps.
    EXPECT_FLOAT_EQ(NextTickerPos(-29990, 10, 30000, kFrame), -30000);
    EXPECT_FLOAT_EQ(NextTickerPos(-30000, 10, 30000, kFrame), kFrame);
    EXPECT_FLOAT_EQ(NextTickerPos(-24000, 10, 30000, kFrame), -24010);
    // With no width the first step to the left is already past the end, so the position goes
    // straight to the frame width.
    EXPECT_FLOAT_EQ(NextTickerPos(0, 10, 0, kFrame), kFrame);
}

TEST_F(TickerTest, EachTickClearsTheStripAndDrawsTheTextFromItsWholePixel) {
    Bar("Rock && Roll", true, 1);
    // The width must match what is drawn: the doubled ampersand shows as one, which makes 11
    // characters and not 12.
    EXPECT_EQ(app.kar.subtitle.SubtitleTextWidth, 110);   // as drawn: "Rock & Roll"
    app.kar.subtitle.TickerPos = 0;
    strip.ClearLog();
    Ticks(3);   // -0.3: drawn from -1
    ASSERT_EQ(strip.OpsOf(SurfaceOpKind::EraseAll).size(), 3u);
    const auto texts = strip.OpsOf(SurfaceOpKind::TextRect);
    ASSERT_EQ(texts.size(), 3u);
    // The position is rounded down, not toward zero: -0.3 gives -1. The right edge stays at the
    // frame width while the left one moves.
    EXPECT_EQ(texts[2].rect.left, -1);
    EXPECT_EQ(texts[2].rect.top, 0);
    EXPECT_EQ(texts[2].rect.right, kFrame);
    EXPECT_EQ(texts[2].rect.bottom, 40);
    // The text is handed over with both ampersands; the mnemonic flag is what turns them into one
    // when it is drawn.
    EXPECT_EQ(texts[2].text, "Rock && Roll");
    EXPECT_TRUE(texts[2].flags & platform::kTextMnemonic);
    EXPECT_EQ(texts[2].color, 0xFFFFFFu);
    EXPECT_EQ(strip.backgroundColor, 0x123456u);
}

TEST_F(TickerTest, EmptyTextJumpsToTheFrameWidthAndDrawsNothing) {
    Bar("", true);
    app.kar.subtitle.TickerPos = 0;
    strip.ClearLog();
    EXPECT_FLOAT_EQ(Ticks(1), kFrame);
    EXPECT_TRUE(strip.OpsOf(SurfaceOpKind::TextRect).empty());
    // The strip is cleared even when there is nothing to draw, so an earlier text does not stay on
    // it.
    EXPECT_EQ(strip.OpsOf(SurfaceOpKind::EraseAll).size(), 1u);
}

TEST_F(TickerTest, BarHeightIsTheFontsCellWhileOnAndZeroWhenOff) {
    Bar("Hello", true);
    EXPECT_EQ(app.kar.monitor.SubtitleBarHeight, 37);
    EXPECT_TRUE(app.core.opt.SubtitleShown);
    EXPECT_EQ(app.core.opt.SubtitleText, "Hello");
    Bar("", true);
    // The height depends on the bar being shown and not on the text, so an empty bar keeps its 37
    // px.
    EXPECT_EQ(app.kar.monitor.SubtitleBarHeight, 37);
    Bar("Hello", false);
    EXPECT_EQ(app.kar.monitor.SubtitleBarHeight, 0);
    EXPECT_FALSE(app.core.opt.SubtitleShown);
    // The width is kept up to date while the bar is off as well, 5 characters of 10 px here.
    EXPECT_EQ(app.kar.subtitle.SubtitleTextWidth, 50);   // measured when off too
    // A font outside 4..72 pt or without a name is kept in range.
    Bar("Hello", true, 20, FontSpec{"", 200, 0, false});
    EXPECT_EQ(strip.Font().family, "Arial");
    EXPECT_DOUBLE_EQ(strip.Font().pointSize, 72);
    Bar("Hello", true, 20, FontSpec{"Arial", 1, 0, false});
    EXPECT_DOUBLE_EQ(strip.Font().pointSize, 4);
}

// Each CR and each LF becomes two spaces on its own, so a CR LF pair gives four. Other characters,
// ampersands and emoji included, pass through unchanged.
TEST(TickerText, LineBreaksBecomeSpacesAndTheTextIsCutAt500Characters) {
    struct Case {
        std::string box, sent;
    } cases[] = {
        {"a\r\nb", "a    b"},
        {"a\nb", "a  b"},
        {"a\rb", "a  b"},
        {"\n", "  "},
        {"Καλησπέρα 🎤 & more", "Καλησπέρα 🎤 & more"},
    };
    for (const Case& c : cases) EXPECT_EQ(SubtitleTextFromBox(c.box), c.sent);

    std::string greek;
    for (int i = 0; i < 600; ++i) greek += "é";
    const std::string cut = CutSubtitleText(greek);
    // The limit counts characters and not bytes: 600 letters of two bytes each are 1200 bytes, and
    // 500 of them are 1000. Cutting by bytes would stop at 250 letters.
    EXPECT_EQ(cut.size(), 1000u);   // 500 two-byte characters, none split
    EXPECT_EQ(CutSubtitleText("short"), "short");
}

TEST(TickerText, FontSettingsRoundTripWithTheSizeKeptInRange) {
    Settings o;
    o.SubtitleFontName = "";
    o.SubtitleFontSize = 255;
    o.SubtitleFontBold = false;
    o.SubtitleFontItalic = true;
    o.SubtitleFontUnderline = true;
    o.SubtitleFontStrikethru = true;
    // The limits apply in both directions: reading turns 255 into 72 and an empty name into Arial,
    // and storing turns 96 into 72. The style flags pass unchanged.
    FontSpec f = SubtitleFontFromOptions(o);
    EXPECT_EQ(f.family, "Arial");
    EXPECT_DOUBLE_EQ(f.pointSize, 72);
    EXPECT_FALSE(f.bold);
    EXPECT_TRUE(f.italic && f.underline && f.strikeout);
    f.family = "DejaVu Sans";
    f.pointSize = 96;
    StoreSubtitleFont(o, f);
    EXPECT_EQ(o.SubtitleFontName, "DejaVu Sans");
    EXPECT_EQ(o.SubtitleFontSize, 72);
    EXPECT_TRUE(o.SubtitleFontStrikethru);
}

TEST(TickerSettings, ANewStartRestoresAllElevenWithTheTextExactly) {
    // The folder is removed when this object is destroyed, so it must outlive both the save and
    // the load.
    QTemporaryDir dir;
    App first;
    first.core.paths.ProgramFolder = dir.path().toStdString();
    Settings& o = first.core.opt;
    o.SubtitleShown = false;
    // The quotes, commas, semicolon and characters outside ASCII must survive the settings file
    // unchanged, as the text is compared whole after loading.
    o.SubtitleText = "Καλησπέρα 🎤 & more \"quoted\", commas; טקסט";
    o.SubtitleBackColor = 0x123456;
    o.SubtitleForeColor = 0x00FF00;
    o.SubtitleSpeed = 77;
    o.SubtitleFontName = "DejaVu Sans";
    o.SubtitleFontSize = 40;
    o.SubtitleFontBold = false;
    o.SubtitleFontItalic = true;
    o.SubtitleFontUnderline = true;
    o.SubtitleFontStrikethru = true;
    ASSERT_TRUE(SaveOptions(first));

    App again;
    // Only the folder path is handed to the second App, so the values checked below can reach it
    // only through the saved file.
    again.core.paths.ProgramFolder = first.core.paths.ProgramFolder;
    ASSERT_TRUE(LoadOptions(again));
    const Settings& r = again.core.opt;
    EXPECT_EQ(r.SubtitleShown, false);
    EXPECT_EQ(r.SubtitleText, o.SubtitleText);
    EXPECT_EQ(r.SubtitleBackColor, 0x123456);
    EXPECT_EQ(r.SubtitleForeColor, 0x00FF00);
    EXPECT_EQ(r.SubtitleSpeed, 77);
    EXPECT_EQ(r.SubtitleFontName, "DejaVu Sans");
    EXPECT_EQ(r.SubtitleFontSize, 40);
    EXPECT_FALSE(r.SubtitleFontBold);
    EXPECT_TRUE(r.SubtitleFontItalic && r.SubtitleFontUnderline && r.SubtitleFontStrikethru);
}

// The limits must hold for values that never went through the panel: a speed of 1000 comes back as
// 100, a size of 255 as 72, and 600 characters as the first 500.
TEST(TickerSettings, OutOfRangeValuesAreReplacedAtLoad) {
    QTemporaryDir dir;
    App first;
    first.core.paths.ProgramFolder = dir.path().toStdString();
    first.core.opt.SubtitleSpeed = 1000;
    first.core.opt.SubtitleFontSize = 255;
    std::string long600;
    for (int i = 0; i < 600; ++i) long600 += "ü";
    first.core.opt.SubtitleText = long600;
    ASSERT_TRUE(SaveOptions(first));
    App again;
    again.core.paths.ProgramFolder = first.core.paths.ProgramFolder;
    LoadOptions(again);
    EXPECT_EQ(again.core.opt.SubtitleSpeed, 100);
    EXPECT_EQ(again.core.opt.SubtitleFontSize, 72);
    EXPECT_EQ(again.core.opt.SubtitleText, long600.substr(0, 1000));   // 500 two-byte characters
}

}  // namespace zv::ticker_test
