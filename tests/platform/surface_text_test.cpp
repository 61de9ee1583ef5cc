// Text helpers of the lyric surface that need no pixels: the mnemonic "&"
// rule of the ticker, the scoped font guards, and the rectangle-text rows of
// the recording surface the renderer tests lean on.

#include "platform/surface/font_guards.h"
#include "platform/surface/mnemonic.h"
#include "tests/support/recording_surface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace zv {
namespace surface_text_test {

using platform::ApplyMnemonicPrefix;
using platform::FontSpec;
using surface_test::FakeMetrics;
using surface_test::RecordingSurface;

// Positions in underlined refer to the shown text, after the markers are gone. In "a&&b&c" the
// pair becomes the "&" at 1 and the lone marker vanishes, so c stands at 3.
TEST(MnemonicPrefix, HidesSingleMarkersAndKeepsDoubledOnes) {
    struct Case {
        const char* in;
        const char* shown;
        std::vector<int> underlined;
    } cases[] = {
        {"Rock && Roll", "Rock & Roll", {}},
        {"A&B", "AB", {1}},
        {"&Hi there", "Hi there", {0}},
        {"end&", "end", {}},              // a final lone marker is dropped
        {"&", "", {}},
        {"&&", "&", {}},
        {"&&&x", "&x", {1}},              // the pair first, then a marker
        {"&&&", "&", {}},
        {"a&&b&c", "a&bc", {3}},
        {"\xC3\xA9&\xC3\xBC!", "\xC3\xA9\xC3\xBC!", {1}},   // positions count code points, not bytes
        {"&\xF0\x9F\x8E\xA4 mic", "\xF0\x9F\x8E\xA4 mic", {0}},
        {"a&\xFF" "b", "a\xFF" "b", {1}},   // an invalid byte is one character
        {"", "", {}},
    };
    for (const Case& c : cases) {
        const auto m = ApplyMnemonicPrefix(c.in);
        EXPECT_EQ(m.shown, c.shown) << c.in;
        EXPECT_EQ(m.underlined, c.underlined) << c.in;
    }
}

TEST(MnemonicPrefix, UnderlinedPositionsAlwaysLieInsideTheShownText) {
    // Markers and multi-byte characters in every mix a pasted text may hold.
    const std::string pieces[] = {"&", "&&", "a", "\xC3\xA9", "\xF0\x9F\x8E\xA4", "\x80", "\r\n"};
    // mask is read as four digits in base 7, each picking one piece, so the 2401 values cover
    // every ordered choice of four. Mask 8 has the digits 1, 1, 0, 0 and gives "&&", "&&", "&",
    // "&".
    for (int mask = 0; mask < 7 * 7 * 7 * 7; ++mask) {
        std::string text;
        for (int m = mask, k = 0; k < 4; ++k, m /= 7) text += pieces[m % 7];
        const auto out = ApplyMnemonicPrefix(text);
        for (size_t i = 0; i < out.underlined.size(); ++i) {
            EXPECT_GE(out.underlined[i], 0) << text;
            // The position counts characters while size() counts bytes; a character takes at least
            // one byte, so a position inside the text is below the size.
            EXPECT_LT(static_cast<size_t>(out.underlined[i]), out.shown.size()) << text;
            if (i > 0) {
                EXPECT_GT(out.underlined[i], out.underlined[i - 1]) << text;
            }
        }
        // Doubling every "&" of what is shown shows it again, with no underline.
        std::string escaped;
        // Going byte by byte is enough, because the byte of "&" never occurs inside a multi-byte
        // UTF-8 character.
        for (char c : out.shown) escaped += c == '&' ? std::string("&&") : std::string(1, c);
        const auto again = ApplyMnemonicPrefix(escaped);
        EXPECT_EQ(again.shown, out.shown) << text;
        EXPECT_TRUE(again.underlined.empty()) << text;
        EXPECT_LE(out.shown.size(), text.size());
    }
}

TEST(FontGuards, GiveTheEarlierFontBackAlsoWhenTheScopeThrows) {
    RecordingSurface s;
    FontSpec base;
    base.family = "DejaVu Sans";
    base.pointSize = 36;
    base.bold = true;
    s.SetFont(base);
    try {
        // 21.6 points times 96/72 is 28.8, which rounds to 29 pixels.
        platform::FontSizeGuard small(s, 21.6);
        EXPECT_EQ(FakeMetrics::PixelSize(s.Font()), 29);
        EXPECT_TRUE(s.Font().bold);
        // Declared second, so it is destroyed first: italic is given back before the size.
        platform::FontItalicGuard italic(s, true);
        EXPECT_TRUE(s.Font().italic);
        EXPECT_EQ(FakeMetrics::PixelSize(s.Font()), 29);   // italic keeps the reduced size
        // Leaving the block by an exception destroys both guards before the handler runs, so the
        // checks below see what the guards gave back.
        throw std::runtime_error("between reduce and restore");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(s.Font().pointSize, 36);
    EXPECT_FALSE(s.Font().italic);
    EXPECT_TRUE(s.Font().bold);
}

TEST(FontGuards, SaveTheBaseFontNotALiveFit) {
    RecordingSurface s;
    FontSpec base;
    base.pointSize = 40;
    s.SetFont(base);
    FontSpec fitted = base;
    fitted.scaleX = 0.5;
    s.PushFit(fitted);
    {
        // This guard is made and ended while the fit is live. Had it saved Font() instead of the
        // base font, its end would store the 0.5 squeeze there, and scaleX would still be 0.5
        // after PopFit.
        platform::FontSizeGuard g(s, 20);
        EXPECT_EQ(s.BaseFont().pointSize, 20);
    }
    s.PopFit();
    EXPECT_EQ(s.Font().pointSize, 40);
    EXPECT_EQ(s.Font().scaleX, 1.0);
}

// Expected pixels are points times 4/3, rounded: 46 gives 61.33 and so 61, 62 gives 82.67 and so
// 83. Results stay between 1 and 2048. A value that is not finite falls to 1, so infinity does not
// end at the upper limit.
TEST(FontGuards, SizesAreClampedToWhatASurfaceRealises) {
    struct Case {
        double pt;
        int px;
    } cases[] = {{36, 48}, {21.6, 29}, {18, 24}, {46, 61}, {62, 83}, {37.2, 50}, {122, 163},
                 {0, 1}, {-3, 1}, {5000, 2048}, {std::numeric_limits<double>::quiet_NaN(), 1},
                 {std::numeric_limits<double>::infinity(), 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ClampedPixelSize(c.pt), c.px) << c.pt;
        RecordingSurface s;
        platform::FontSizeGuard g(s, c.pt);
        EXPECT_EQ(FakeMetrics::PixelSize(s.Font()), c.px) << c.pt;
    }
}

TEST(FontGuards, PointSizeDropsPixelAndCellSizes) {
    FontSpec f;
    f.pixelSize = 90;
    f.cellHeight = 70;
    const FontSpec g = platform::WithPointSize(f, 18);
    EXPECT_EQ(g.pixelSize, 0);
    EXPECT_EQ(g.cellHeight, 0);
    EXPECT_EQ(FakeMetrics::PixelSize(g), 24);
}

// At pixel size 10 the fake font makes each character 10 wide and each row 10 high, so "ab"
// centred in 200 starts at (200 - 20) / 2 = 90.
TEST(RecordingRectText, RowsBreakAtLineEndsAndBetweenWords) {
    FontSpec f;
    f.pixelSize = 10;
    struct Row {
        int first, count, x;
    };
    // With a width of 95, "aaaa bbbb" takes 90 and fits, but the third word does not. The space at
    // the break, index 9, belongs to neither row, so the next row starts at 10.
    struct Case {
        const char* text;
        unsigned flags;
        int width;
        std::vector<Row> rows;
    } cases[] = {
        {"ab\r\ncd", platform::kTextLeft, 200, {{0, 2, 0}, {4, 2, 0}}},
        {"ab\rcd\ne", platform::kTextLeft, 200, {{0, 2, 0}, {3, 2, 0}, {6, 1, 0}}},
        {"ab", platform::kTextCenter, 200, {{0, 2, 90}}},
        {"aaaa bbbb cccc", platform::kTextWordBreak, 95, {{0, 9, 0}, {10, 4, 0}}},
        {"aaaa bbbb cccc", platform::kTextLeft, 95, {{0, 14, 0}}},     // no word break: one row
        {"aaaaaaaaaaaa bb", platform::kTextWordBreak, 50, {{0, 12, 0}, {13, 2, 0}}},   // a word stays whole
        {"cccccc\r\nd", platform::kTextCenter | platform::kTextWordBreak, 1280, {{0, 6, 610}, {8, 1, 635}}},
    };
    for (const Case& c : cases) {
        // first counts from the start of the whole text, line ends included: after "ab\r\n" the
        // second row starts at 4.
        const auto rows = FakeMetrics::RectRows(f, {0, 0, c.width, 100}, c.text, c.flags);
        ASSERT_EQ(rows.size(), c.rows.size()) << c.text;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].first, c.rows[i].first) << c.text << " row " << i;
            EXPECT_EQ(rows[i].count, c.rows[i].count) << c.text << " row " << i;
            EXPECT_EQ(rows[i].x, c.rows[i].x) << c.text << " row " << i;
            EXPECT_EQ(rows[i].top, static_cast<int>(i) * 10) << c.text;
        }
    }
    RecordingSurface s;
    s.SetFont(f);
    EXPECT_EQ(s.DrawTextRect({0, 0, 100, 100}, "a\r\nb", platform::kTextLeft, 0), 20);
    EXPECT_EQ(s.DrawTextRect({0, 0, 100, 100}, "", platform::kTextLeft, 0), 0);
    // A sung count past the end is cut to the text's length, so 99 gives 3.
    EXPECT_EQ(s.DrawSungRect(0, {0, 0, 100, 100}, "abc", 0, 99, 0), 3);
}

}  // namespace surface_text_test
}  // namespace zv
