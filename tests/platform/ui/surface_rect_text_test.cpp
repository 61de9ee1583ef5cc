// Rectangle text on the real lyric surface: alignment, row breaks, word
// wrapping, clipping, the horizontal squeeze of a condensed fit, literal and
// mnemonic "&", and the sung part across rows that only ever grows.

#include "platform/surface/qimage_lyric_surface.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace zv {
namespace surface_rect_text_test {

using platform::FontSpec;
using platform::QImageLyricSurface;
using platform::SurfaceRect;

// InkIn looks at alpha only, so the ink checks hold for whatever colour is drawn.
constexpr platform::ColorRef kWhite = 0xFFFFFF;
constexpr platform::ColorRef kRed = 0x0000FF;

// The tests draw on an in-memory surface and then judge the pixels of its text or sung layer,
// mostly by the bounds of the ink. Tolerances of a few pixels leave room for the side bearings and
// soft edges of the letters.
class RectTextTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so that the family named in Dejavu() is
    // registered before a surface asks for it.
    static void SetUpTestSuite() {
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    }
    static FontSpec Dejavu(double pt = 24) {
        FontSpec f;
        f.family = "DejaVu Sans";
        f.pointSize = pt;
        return f;
    }
    // Ink bounds of a layer inside [x0, x1) × [y0, y1): {left, top, right, bottom} inclusive, or all -1.
    struct Ink {
        int left = -1, top = -1, right = -1, bottom = -1;
        // One field is enough to tell, because the first ink pixel sets all four.
        bool Empty() const { return left < 0; }
    };
    // A default QRect is null and stands for the whole layer.
    static Ink InkIn(const QImage& layer, QRect area = QRect()) {
        if (area.isNull()) area = layer.rect();
        // Keeps pixel() inside the image, so callers may pass areas that reach past it. With no
        // overlap the loops do not run and the result stays empty.
        area = area.intersected(layer.rect());
        Ink ink;
        // Rows are scanned downwards, so the first hit fixes top and the latest one is bottom,
        // while left and right must be compared on each hit. QRect's right() and bottom() are the
        // last pixels inside, hence the <=.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qAlpha(layer.pixel(x, y)) > 0) {
                    if (ink.left < 0 || x < ink.left) ink.left = x;
                    if (ink.top < 0) ink.top = y;
                    ink.right = std::max(ink.right, x);
                    ink.bottom = y;
                }
        return ink;
    }
    // The height belongs to the font now set, so call it after SetFont.
    static int Cell(const QImageLyricSurface& s) { return s.CellHeight(); }
};

TEST_F(RectTextTest, CentredRowsSitAroundTheRectangleCentreAndLeftRowsAtItsEdge) {
    QImageLyricSurface s(400, 100);
    s.SetFont(Dejavu());
    // The rectangle is given by its edges, left, top, right and bottom, so its centre lies at (100
    // + 300) / 2 = 200.
    s.DrawTextRect({100, 10, 300, 90}, "Hello", platform::kTextCenter, kWhite);
    const Ink centred = InkIn(s.TextLayer());
    ASSERT_FALSE(centred.Empty());
    EXPECT_NEAR((centred.left + centred.right) / 2.0, 200, 3);
    // Without this the centred ink would stay in the layer and mix with the bounds measured next.
    s.EraseAll();
    s.DrawTextRect({100, 10, 300, 90}, "Hello", platform::kTextLeft, kWhite);
    const Ink left = InkIn(s.TextLayer());
    EXPECT_NEAR(left.left, 100, 3);
    EXPECT_GE(left.top, 10);
}

TEST_F(RectTextTest, EachKindOfLineEndStartsOneNewRow) {
    for (const char* text : {"ab\r\ncd", "ab\rcd", "ab\ncd"}) {
        QImageLyricSurface s(300, 200);
        s.SetFont(Dejavu());
        const int cell = Cell(s);
        const int h = s.DrawTextRect({0, 0, 300, 200}, text, platform::kTextLeft, kWhite);
        // Were "\r\n" taken as two line ends, there would be an empty row between and the height
        // would be three cells.
        EXPECT_NEAR(h, 2 * cell, 1) << text;
        // Ink in both rows, each row holding two letters' width, no more.
        const Ink top = InkIn(s.TextLayer(), QRect(0, 0, 300, cell));
        const Ink bottom = InkIn(s.TextLayer(), QRect(0, cell, 300, cell));
        ASSERT_FALSE(top.Empty()) << text;
        ASSERT_FALSE(bottom.Empty()) << text;
        const int two = static_cast<int>(QFontMetricsF(platform::ToQFont(Dejavu())).horizontalAdvance("cd"));
        EXPECT_LE(bottom.right, two + 2) << text;
        const auto rows = s.RectTextRows({0, 0, 300, 200}, text, platform::kTextLeft);
        ASSERT_EQ(rows.size(), 2u) << text;
        EXPECT_EQ(rows[0].first, 0);
        EXPECT_EQ(rows[0].count, 2);
        EXPECT_EQ(rows[1].count, 2) << text;
        // The row starts after the whole line end: at 4 for "\r\n", at 3 for a single character.
        EXPECT_EQ(rows[1].first, static_cast<int>(std::string(text).find('c'))) << text;
    }
}

TEST_F(RectTextTest, WordBreakWrapsBetweenWordsButNeverInsideOne) {
    QImageLyricSurface s(600, 300);
    s.SetFont(Dejavu());
    const int cell = Cell(s);
    const int word = static_cast<int>(QFontMetricsF(platform::ToQFont(Dejavu())).horizontalAdvance("wwww"));
    // One and a half words wide: the first word fits, the second does not.
    const SurfaceRect narrow{0, 0, word + word / 2, 300};
    EXPECT_NEAR(s.DrawTextRect(narrow, "wwww wwww", platform::kTextWordBreak, kWhite), 2 * cell, 1);
    EXPECT_NEAR(s.DrawTextRect(narrow, "wwww wwww", platform::kTextLeft, kWhite), cell, 1);
    // One long word stays one row and is clipped at the rectangle's right edge.
    s.EraseAll();
    // Half of "wwww" is the room for two letters, and the text has eight, so most of it must be
    // clipped.
    const SurfaceRect tiny{10, 0, 10 + word / 2, 300};
    EXPECT_NEAR(s.DrawTextRect(tiny, "wwwwwwww", platform::kTextWordBreak, kWhite), cell, 1);
    const Ink ink = InkIn(s.TextLayer());
    ASSERT_FALSE(ink.Empty());
    EXPECT_GE(ink.left, 10);
    // The right edge is exclusive: the last pixel that may hold ink is tiny.right - 1.
    EXPECT_LT(ink.right, tiny.right);
    EXPECT_EQ(s.RectTextRows(tiny, "wwwwwwww", platform::kTextWordBreak).size(), 1u);
}

TEST_F(RectTextTest, RowsBelowTheRectangleAreCutAtItsBottom) {
    QImageLyricSurface s(300, 300);
    s.SetFont(Dejavu());
    const int cell = Cell(s);
    // Room for one row and a half, so the second row is cut through and the last two lie wholly
    // outside.
    const SurfaceRect r{0, 50, 300, 50 + cell + cell / 2};
    const int h = s.DrawTextRect(r, "one\ntwo\nthree\nfour", platform::kTextLeft, kWhite);
    EXPECT_NEAR(h, 4 * cell, 2);   // the height of the text, not of what shows
    const Ink ink = InkIn(s.TextLayer());
    EXPECT_GE(ink.top, r.top);
    EXPECT_LT(ink.bottom, r.bottom);
}

TEST_F(RectTextTest, ACondensedFontIsLaidOutWideAndSqueezedFromTheLeftEdge) {
    QImageLyricSurface s(800, 100);
    FontSpec f = Dejavu();
    s.SetFont(f);
    const SurfaceRect r{100, 0, 500, 100};
    // Measured before the fit is pushed, as the full width that the squeezed row is compared with.
    const auto plain = s.RectTextRows(r, "Twinkle twinkle", platform::kTextLeft);
    f.scaleX = 0.5;
    s.PushFit(f);
    s.DrawTextRect(r, "Twinkle twinkle", platform::kTextCenter, kWhite);
    const auto squeezed = s.RectTextRows(r, "Twinkle twinkle", platform::kTextCenter);
    // Only now, because RectTextRows above must still measure with the condensed font.
    s.PopFit();
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(squeezed.size(), 1u);
    EXPECT_NEAR(squeezed[0].width, plain[0].width / 2.0, 2);
    // Centred in the layout width 800, squeezed back into [100, 500).
    EXPECT_NEAR(squeezed[0].x + squeezed[0].width / 2.0, 300, 2);
    const Ink ink = InkIn(s.TextLayer());
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 300, 3);
}

TEST_F(RectTextTest, AmpersandsAreLiteralUnlessTheMnemonicOptionIsAsked) {
    auto render = [&](const std::string& text, unsigned flags) {
        QImageLyricSurface s(500, 80);
        s.SetFont(Dejavu());
        s.DrawTextRect({0, 0, 500, 80}, text, flags, kWhite);
        // copy() gives the caller a picture of its own, as the surface ends with this call.
        return s.TextLayer().copy();
    };
    // Drawn literally, "&" shows; a mnemonic "&&" draws the same single "&".
    EXPECT_EQ(render("Rock & Roll", platform::kTextLeft), render("Rock && Roll", platform::kTextMnemonic));
    // Shows that the comparison above can fail: one differing character is enough to make the
    // pictures unequal.
    EXPECT_NE(render("Rock & Roll", platform::kTextLeft), render("Rock _Roll", platform::kTextLeft));
    // "A&B" shows "AB" with the B underlined: the same letters plus ink below
    // the baseline under the B only.
    const QImage plain = render("AB", platform::kTextLeft);
    const QImage marked = render("A&B", platform::kTextMnemonic);
    EXPECT_NE(plain, marked);
    QFontMetricsF m(platform::ToQFont(Dejavu()));
    // The row starts at the top of the surface, so its baseline lies one ascent down.
    const int baseline = static_cast<int>(std::ceil(m.ascent()));
    const int aWidth = static_cast<int>(m.horizontalAdvance("A"));
    // Stops two pixels short of the B, so that a soft edge of its underline does not count as ink
    // under the A. The height of 80 reaches past the layer, and InkIn trims it.
    const Ink belowA = InkIn(marked, QRect(0, baseline + 1, aWidth - 2, 80));
    const Ink belowB = InkIn(marked, QRect(aWidth + 1, baseline + 1, 500, 80));
    EXPECT_TRUE(belowA.Empty());
    EXPECT_FALSE(belowB.Empty());
    // Neither letter reaches below the baseline, so the ink found under the B can only be the
    // underline.
    EXPECT_TRUE(InkIn(plain, QRect(0, baseline + 1, 500, 80)).Empty());
}

TEST_F(RectTextTest, SungCharactersColourWholeRowsThenThePartOfTheNext) {
    QImageLyricSurface s(800, 300);
    s.SetFont(Dejavu());
    const int cell = Cell(s);
    const SurfaceRect r{20, 40, 780, 300};
    const std::string text = "aaaa bbbb\rcccc dddd ";
    s.DrawTextRect(r, text, platform::kTextLeft, kWhite);
    // The line end counts as a character too: 9 for "aaaa bbbb", 1 for "\r" and 2 for "cc" make
    // 12.
    EXPECT_EQ(s.DrawSungRect(0, r, text, platform::kTextLeft, 12, kRed), 12);
    const QImage& sung = s.SungLayer();
    const Ink row1 = InkIn(sung, QRect(0, 40, 800, cell));
    const Ink row2 = InkIn(sung, QRect(0, 40 + cell, 800, cell));
    const Ink row1Text = InkIn(s.TextLayer(), QRect(0, 40, 800, cell));
    ASSERT_FALSE(row1.Empty());
    ASSERT_FALSE(row2.Empty());
    // The white text of the same row serves as the measure: red must begin and end on the same
    // pixels.
    EXPECT_EQ(row1.left, row1Text.left);
    EXPECT_EQ(row1.right, row1Text.right);   // row 1 wholly sung
    const int cc = static_cast<int>(std::ceil(QFontMetricsF(platform::ToQFont(Dejavu())).horizontalAdvance("cc")));
    EXPECT_LE(row2.right, 20 + cc + 1);       // row 2 through "cc"
    EXPECT_GE(row2.right, 20 + cc - 4);
}

TEST_F(RectTextTest, ASungAreaOnlyGrowsAndRepeatedPassesPaintNothingTwice) {
    QImageLyricSurface s(600, 200);
    s.SetFont(Dejavu());
    const SurfaceRect r{0, 0, 600, 200};
    const std::string text = "Twinkle twinkle\nlittle star";
    // The first row has 15 characters and the line end is one more, so 20 reaches four letters
    // into "little".
    s.DrawSungRect(3, r, text, platform::kTextCenter, 20, kRed);
    const QImage first = s.SungLayer().copy();
    // Soft edges are partly transparent, and painting them again would make them denser with each
    // pass.
    for (int i = 0; i < 100; ++i) s.DrawSungRect(3, r, text, platform::kTextCenter, 20, kRed);
    EXPECT_EQ(s.SungLayer(), first);   // no edge thickened
    s.DrawSungRect(3, r, text, platform::kTextCenter, 2, kRed);   // fewer: nothing removed
    EXPECT_EQ(s.SungLayer(), first);
    // An erase over the rectangle's corner forgets the area; one elsewhere does not.
    s.Erase({590, 190, 600, 200});
    s.DrawSungRect(3, r, text, platform::kTextCenter, 20, kRed);
    // Compares only the part above the erased corner, which starts at 190. The area is painted
    // anew over ink that is still there, and the picture must come out the same.
    EXPECT_EQ(s.SungLayer().copy(0, 0, 600, 180), first.copy(0, 0, 600, 180));
    s.Erase({0, 0, 600, 200});
    EXPECT_TRUE(InkIn(s.SungLayer()).Empty());
    // Two characters are fewer than the 20 drawn before, so they show only if the erase also reset
    // the remembered progress.
    s.DrawSungRect(3, r, text, platform::kTextCenter, 2, kRed);
    EXPECT_FALSE(InkIn(s.SungLayer()).Empty());
}

TEST_F(RectTextTest, HostileTextsAndSizesDrawOrClipWithoutFault) {
    // The first text gives its length, because the zero byte inside would otherwise end it after
    // "a".
    const std::string texts[] = {
        std::string("a\0b", 3),
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D",   // right to left
        "e\xCC\x81\xCC\x81\xCC\x81 combining",
        "\x01\x02\x1B[0m\t tabs",
        "\r\n\r\n\n\r",
        "&&&&&",
        std::string(3000, 'w'),
        "\xFF\xFE broken utf8 \xC3",
    };
    // In order: an ordinary rectangle, an empty one, one that starts outside the surface, one
    // whose right and bottom lie before its left and top, and one far larger than the surface.
    const SurfaceRect rects[] = {{0, 0, 300, 100}, {0, 0, 0, 0}, {-50, -50, 10, 10}, {200, 80, 100, 40},
                                 {0, 0, 20000, 20000}};
    for (const std::string& t : texts)
        for (const SurfaceRect& r : rects)
            for (unsigned flags : {platform::kTextLeft, platform::kTextCenter | platform::kTextWordBreak,
                                   platform::kTextMnemonic}) {
                // A new surface for each of the 8 × 5 × 3 = 120 mixes, so no sung progress carries
                // over from one to the next.
                QImageLyricSurface s(300, 100);
                s.SetFont(Dejavu());
                EXPECT_GE(s.DrawTextRect(r, t, flags, kWhite), 0);
                // 1 << 20 is far above the longest text, 3000 bytes, so the returned count must
                // have been cut to the text.
                const int n = s.DrawSungRect(1, r, t, flags, 1 << 20, kRed);
                EXPECT_LE(n, static_cast<int>(t.size()));
                EXPECT_GE(n, 0);
                for (const auto& row : s.RectTextRows(r, t, flags)) {
                    EXPECT_GE(row.count, 0);
                    EXPECT_GE(row.first, 0);
                }
            }
    // With no pixels to paint on, the layout still answers: the row has a height and the one
    // character counts as sung.
    QImageLyricSurface none(0, 0);
    EXPECT_GT(none.DrawTextRect({0, 0, 10, 10}, "x", 0, kWhite), 0);
    EXPECT_EQ(none.DrawSungRect(0, {0, 0, 10, 10}, "x", 0, 1, kWhite), 1);
}

}  // namespace surface_rect_text_test
}  // namespace zv
