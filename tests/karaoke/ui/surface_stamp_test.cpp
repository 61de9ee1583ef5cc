// The real surface renders a text once and copies it for repeated draws (the
// nine draws of an outline, the sung overpaint on every tick). What lands in
// the layers must be exactly what drawing the glyphs at each place gives.

#include "karaoke/lyric_text.h"
#include "platform/surface/qimage_lyric_surface.h"

#include <QFontDatabase>
#include <QPainter>
#include <QRegion>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::surface_stamp_test {

using platform::ColorRef;
using platform::FontSpec;
using platform::QImageLyricSurface;

constexpr int kW = 640, kH = 240;

FontSpec Font(double pt, double scaleX = 1, bool bold = true, bool italic = false) {
    FontSpec f;
    f.family = "DejaVu Sans";
    f.pointSize = pt;
    f.scaleX = scaleX;
    f.bold = bold;
    f.italic = italic;
    return f;
}

// The glyphs drawn straight into a layer, as a surface without any copying
// would draw them.
class DirectLayer {
public:
    DirectLayer() : image(kW, kH, QImage::Format_ARGB32_Premultiplied) { image.fill(Qt::transparent); }
    void Draw(const FontSpec& want, int x, int y, const std::string& text, ColorRef color,
              const QRect* clip = nullptr) {
        const QFont font = platform::ToQFont(want);
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (clip) p.setClipRect(*clip);
        p.translate(x, 0);
        p.scale(want.scaleX, 1);
        p.setFont(font);
        p.setPen(platform::ToQColor(color));
        p.drawText(QPointF(0, y + QFontMetricsF(font).ascent()), QString::fromStdString(text));
    }
    void Outline(const FontSpec& want, int x, int y, const std::string& text, ColorRef color) {
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j) Draw(want, x + 2 * i, y + 2 * j, text, color);
    }
    QImage image;
};

// Pixels that differ, with the first one described.
struct Diff {
    int count = 0;
    std::string first;
};
Diff Compare(const QImage& got, const QImage& want) {
    Diff d;
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x) {
            const QRgb g = got.pixel(x, y), w = want.pixel(x, y);
            if (g == w) continue;
            if (d.count++ == 0)
                d.first = "(" + std::to_string(x) + "," + std::to_string(y) + ") got " + std::to_string(g) +
                          " want " + std::to_string(w);
        }
    return d;
}

bool HasInk(const QImage& layer) {
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            if (qAlpha(layer.pixel(x, y)) > 0) return true;
    return false;
}

class SurfaceStampTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf");
    }
    QImageLyricSurface surface{kW, kH};
    DirectLayer direct;
};

// An outlined line with its fill on top, at sizes whose glyphs come from the
// glyph cache (small) and at sizes filled as outlines (monitor sizes),
// condensed, slanted, with combining marks, and running off the edges.
TEST_F(SurfaceStampTest, OutlinedLineEqualsTheNineDirectDrawsPixelForPixel) {
    struct Case {
        const char* name;
        FontSpec font;
        int x, y;
        std::string text;
    } cases[] = {
        {"small", Font(12, 1, false), 20, 30, "Twinkle, twinkle little star"},
        {"monitor size", Font(62), 10, 40, "Twinkle, star"},
        {"condensed", Font(36, 0.63), 5, 60, "How I wonder what you are"},
        {"slanted", Font(36, 1, true, true), 30, 20, "fly f\xc3\xa4\xc3\xb1"},
        {"combining marks", Font(36), 40, 50, "Ca\xcc\x8a\xcc\x81rta e\xcc\x80"},
        {"off the left and top", Font(48), -37, -21, "Outside"},
        {"off the right and bottom", Font(48), 520, 205, "beyond the edge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        surface.EraseAll();
        direct.image.fill(Qt::transparent);
        surface.SetFont(c.font);
        DrawOutlinedText(surface, c.text, c.x, c.y, 0x000000);
        surface.DrawText(c.x, c.y, c.text, 0xFFFFFF);
        direct.Outline(c.font, c.x, c.y, c.text, 0x000000);
        direct.Draw(c.font, c.x, c.y, c.text, 0xFFFFFF);
        ASSERT_TRUE(HasInk(direct.image));
        const Diff d = Compare(surface.TextLayer(), direct.image);
        EXPECT_EQ(d.count, 0) << d.first;
    }
}

// One surface through a run of draws that reuse texts with other colours,
// sizes, widths and styles: a copy made for one of them must never stand in
// for another.
TEST_F(SurfaceStampTest, RepeatedTextsInOtherColoursAndFontsAreNotConfused) {
    struct Step {
        FontSpec font;
        int x, y;
        const char* text;
        ColorRef color;
    } steps[] = {
        {Font(36), 10, 10, "Same words", 0x0000FF},   {Font(36), 10, 10, "Same words", 0x00FF00},
        {Font(30), 10, 70, "Same words", 0x00FF00},   {Font(30, 0.8), 10, 120, "Same words", 0x00FF00},
        {Font(30, 1, false), 300, 120, "Same words", 0x00FF00},
        {Font(30, 1, true, true), 300, 10, "Same words", 0x00FF00},
        {Font(36), 200, 170, "Same word", 0x00FF00},  {Font(36), 12, 12, "Same words", 0xFF8000},
    };
    for (const Step& s : steps) {
        surface.SetFont(s.font);
        surface.DrawText(s.x, s.y, s.text, s.color);
        direct.Draw(s.font, s.x, s.y, s.text, s.color);
    }
    const Diff d = Compare(surface.TextLayer(), direct.image);
    EXPECT_EQ(d.count, 0) << d.first;
}

// The sung overpaint is a copy clipped to the part sung so far; growing it
// tick by tick ends with the same pixels as one clipped direct draw of the
// whole sung part.
TEST_F(SurfaceStampTest, SungOverpaintEqualsAClippedDirectDraw) {
    const FontSpec font = Font(62);
    const std::string line = "Little star";
    surface.SetFont(font);
    int width = 0;
    for (int n = 1; n <= 8; ++n) width = surface.DrawSung(0, 15, 60, line, n, 0x00FFFF);
    ASSERT_GT(width, 0);
    const int cell = surface.CellHeight();
    const QRect sung(15, 60 - cell, width, 3 * cell);
    direct.Draw(font, 15, 60, line, 0x00FFFF, &sung);
    ASSERT_TRUE(HasInk(direct.image));
    const Diff d = Compare(surface.SungLayer(), direct.image);
    EXPECT_EQ(d.count, 0) << d.first;
    EXPECT_FALSE(HasInk(surface.TextLayer()));
}

}  // namespace zv::surface_stamp_test

namespace zv::surface_stamp_test {

// A line of a megabyte (one lyric event of a damaged or hostile file) is
// shaped once per text and font, however many ticks redraw and overpaint
// it; what the cache answers is what a fresh surface computes.
TEST_F(SurfaceStampTest, ALongLineIsShapedOncePerChangeAndMeasuresAsFresh) {
    std::string line;
    while (line.size() < (1u << 20)) line += "la la lalala ";
    const std::string other = line + "!";
    QImageLyricSurface s(kW, kH);
    s.SetFont(Font(24));
    s.DrawText(10, 40, line, 0xFFFFFF);
    const int whole = s.TextAdvance(line);
    const int64_t afterDraw = s.LinesShaped();
    EXPECT_EQ(afterDraw, 1);
    int last = 0;
    for (int tick = 1; tick <= 40; ++tick) {
        const int sung = tick * 3;
        const int b = s.DrawSung(0, 10, 40, line, sung, 0x00FFFF);
        EXPECT_EQ(b, s.TextAdvance(line, sung));
        EXPECT_GT(b, last);
        last = b;
    }
    EXPECT_EQ(s.LinesShaped(), afterDraw) << "redraws of an unchanged line shaped it again";

    // A fit is another font: the line is shaped once more in it, and each
    // font answers its own measures.
    FontSpec small = Font(12);
    s.PushFit(small);
    const int fitted = s.TextAdvance(line, 30);
    s.DrawSung(0, 10, 40, line, 30, 0x00FFFF);
    s.PopFit();
    EXPECT_EQ(s.TextAdvance(line), whole);
    EXPECT_EQ(s.LinesShaped(), afterDraw + 1);

    // A new line is a change.
    s.DrawText(10, 120, other, 0xFFFFFF);
    s.DrawSung(1, 10, 120, other, 5, 0x00FFFF);
    EXPECT_EQ(s.LinesShaped(), afterDraw + 2);

    QImageLyricSurface fresh(kW, kH);
    fresh.SetFont(Font(24));
    EXPECT_EQ(fresh.TextAdvance(line), whole);
    EXPECT_EQ(fresh.TextAdvance(line, 120), last);
    fresh.SetFont(small);
    EXPECT_EQ(fresh.TextAdvance(line, 30), fitted);
}

}  // namespace zv::surface_stamp_test
