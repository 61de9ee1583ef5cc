// The real lyric surface on a raster: fonts and sizes, erases, outline, the
// sung overpaint, fitting on real glyphs, odd sizes and background pictures.

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/main_layout.h"
#include "karaoke/style1.h"
#include "media/media_state.h"
#include "platform/fonts.h"
#include "platform/surface/picture_loader.h"
#include "platform/surface/qimage_lyric_surface.h"
#include "playback/playback_state.h"
#include "song/song_model.h"
#include "tests/support/recording_lyric_host.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace zv {
namespace {

using platform::FontSpec;
using platform::QImageLyricSurface;

constexpr platform::ColorRef kBlue = 0xFF0000;    // red in the low byte
constexpr platform::ColorRef kWhite = 0xFFFFFF;
constexpr platform::ColorRef kRed = 0x0000FF;

// Registers the DejaVu files once for the whole suite. Helpers are static because they keep
// nothing between tests.
class RasterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    }
    static FontSpec Dejavu(double pt = 36) {
        FontSpec f;
        f.family = "DejaVu Sans";
        f.pointSize = pt;
        return f;
    }
    // Columns [first, last] that hold any pixel of a layer; {-1, -1} when empty.
    static std::pair<int, int> InkColumns(const QImage& layer) {
        int first = -1, last = -1;
        // Columns are the outer loop, so the break goes on to the next column after one hit. Any
        // alpha above zero counts, faint glyph edges included.
        for (int x = 0; x < layer.width(); ++x)
            for (int y = 0; y < layer.height(); ++y)
                if (qAlpha(layer.pixel(x, y)) > 0) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return {first, last};
    }
};

TEST_F(RasterTest, PointsBecomePixelsAtNinetySixDpi) {
    // Pixels are points times 96 / 72, rounded to the nearest: 62 gives 82.67 and so 83, 26 gives
    // 34.67 and so 35. Zero and negative sizes end at 1, since Qt does not accept a pixel size
    // below that.
    struct Case {
        double pt;
        int px;
    } cases[] = {{36, 48}, {36.75, 49}, {62, 83}, {18, 24}, {26, 35}, {0, 1}, {-5, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(platform::PointsToPixels(c.pt), c.px) << c.pt;
        EXPECT_EQ(platform::ToQFont(Dejavu(c.pt)).pixelSize(), c.px) << c.pt;
    }
    EXPECT_DOUBLE_EQ(platform::PixelsToPoints(48), 36);
    FontSpec styled = Dejavu();
    styled.bold = styled.italic = styled.underline = styled.strikeout = true;
    QFont f = platform::ToQFont(styled);
    EXPECT_TRUE(f.bold() && f.italic() && f.underline() && f.strikeOut());
}

TEST_F(RasterTest, FamiliesResolveThroughTheOneTable) {
    // Lookup ignores case, and both an empty and an unknown name fall back to DejaVu Sans.
    struct Case {
        const char* requested;
        const char* resolved;
    } cases[] = {{"Tahoma", "DejaVu Sans"},          {"tahoma", "DejaVu Sans"},
                 {"Verdana", "DejaVu Sans"},         {"Arial", "Liberation Sans"},
                 {"Times New Roman", "Liberation Serif"}, {"", "DejaVu Sans"},
                 {"No Such Family Zz", "DejaVu Sans"}, {"DejaVu Sans", "DejaVu Sans"}};
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ResolveFontFamily(c.requested), c.resolved) << c.requested;
        FontSpec f = Dejavu();
        f.family = c.requested;
        // QFontInfo reports the font really in use, so this also needs the Liberation fonts to be
        // installed; the fixture registers only DejaVu.
        EXPECT_EQ(QFontInfo(platform::ToQFont(f)).family().toStdString(), c.resolved) << c.requested;
    }
}

TEST_F(RasterTest, CellHeightPicksTheLargestFittingPixelSize) {
    for (int h : {54, 39, 20, 1}) {
        FontSpec want = Dejavu();
        // The point size of 36 is still set, so the cell height has to win over it.
        want.cellHeight = h;
        QFont f = platform::ToQFont(want);
        QFontMetricsF m(f);
        EXPECT_LE(m.ascent() + m.descent(), h + 0.5) << h;
        // One pixel size more must overshoot the height, which proves the chosen size is the
        // largest that fits. A result of 1 is left out, being the lowest size possible.
        if (f.pixelSize() > 1) {
            f.setPixelSize(f.pixelSize() + 1);
            QFontMetricsF bigger(f);
            EXPECT_GT(bigger.ascent() + bigger.descent(), h + 0.5) << h;
        }
    }
}

TEST_F(RasterTest, AnErasedRectangleShowsTheBackgroundExactly) {
    // The empty surface gets the same background and nothing else, so it serves as the reference
    // for erased pixels.
    QImageLyricSurface empty(400, 200), s(400, 200);
    for (QImageLyricSurface* x : {&empty, &s}) x->SetBackgroundColor(kBlue);
    s.SetFont(Dejavu());
    s.DrawText(10, 20, "Twinkle", kWhite);
    s.DrawSung(0, 10, 20, "Twinkle", 3, kRed);
    s.SetFont(Dejavu(12));
    s.DrawText(10, 150, "below", kWhite);
    // Makes sure something was drawn; otherwise the comparison after the erase would prove
    // nothing.
    ASSERT_NE(s.Render(), empty.Render());
    // The checks read the numbers as left, top, right and bottom, and cover pixel rows 10 to 99.
    // The small line at 150 lies below and must survive.
    s.Erase({0, 10, 400, 100});
    const QImage a = s.Render(), b = empty.Render();
    for (int y = 10; y < 100; ++y)
        for (int x = 0; x < 400; ++x) ASSERT_EQ(a.pixel(x, y), b.pixel(x, y)) << x << "," << y;
    EXPECT_NE(a.copy(0, 140, 400, 40), b.copy(0, 140, 400, 40));   // outside the rectangle stays
    // The sung layer is looked at by itself, since it has to be emptied along with the text layer.
    EXPECT_EQ(InkColumns(s.SungLayer().copy(0, 10, 400, 90)).first, -1);
}

TEST_F(RasterTest, TheOutlineRingsTheGlyphs) {
    QImageLyricSurface s(200, 100);
    s.SetFont(Dejavu());
    // The outline goes first and the white glyph on top; the other way round the outline would
    // cover the glyph.
    DrawOutlinedText(s, "I", 50, 20, kBlue);
    s.DrawText(50, 20, "I", kWhite);
    const QImage img = s.Render();
    // On the middle line of the glyph, white is bordered by blue on both sides.
    const int y = 20 + s.Ascent() / 2;
    int firstWhite = -1, lastWhite = -1;
    for (int x = 0; x < 200; ++x)
        if (img.pixel(x, y) == qRgb(255, 255, 255)) {
            if (firstWhite < 0) firstWhite = x;
            lastWhite = x;
        }
    ASSERT_GE(firstWhite, 0);
    // Looks two columns outside the pure white part, which steps over the blended pixel at the
    // glyph's edge.
    EXPECT_EQ(QColor(img.pixel(firstWhite - 2, y)).blue(), 255);
    EXPECT_EQ(QColor(img.pixel(lastWhite + 2, y)).blue(), 255);
}

TEST_F(RasterTest, SungPixelsStayInsideTheBoundaryAndNeverThicken) {
    QImageLyricSurface s(800, 200);
    s.SetFont(Dejavu());
    s.DrawText(100, 50, "Twinkle, twinkle", kWhite);
    // Nine characters are "Twinkle, " with its blank. The returned boundary is an offset from the
    // text's x, so sung ink has to lie in columns 100 to 100 + b - 1.
    const int b = s.DrawSung(0, 100, 50, "Twinkle, twinkle", 9, kRed);
    EXPECT_EQ(b, s.TextAdvance("Twinkle, twinkle", 9));
    EXPECT_GT(b, 0);
    auto [first, last] = InkColumns(s.SungLayer());
    EXPECT_GE(first, 100);
    EXPECT_LT(last, 100 + b);

    // Blending the same soft edges again would make them denser with each pass. Comparing the
    // whole layer after ten repeats catches that.
    const QImage once = s.SungLayer().copy();
    for (int i = 0; i < 10; ++i) s.DrawSung(0, 100, 50, "Twinkle, twinkle", 9, kRed);
    EXPECT_EQ(s.SungLayer(), once);
    // A narrower pass removes nothing; a wider one adds.
    s.DrawSung(0, 100, 50, "Twinkle, twinkle", 3, kRed);
    EXPECT_EQ(s.SungLayer(), once);
    const int wider = s.DrawSung(0, 100, 50, "Twinkle, twinkle", 12, kRed);
    EXPECT_GT(InkColumns(s.SungLayer()).second, last);
    EXPECT_LT(InkColumns(s.SungLayer()).second, 100 + wider);
    // The sung part never exceeds the line.
    EXPECT_EQ(s.DrawSung(0, 100, 50, "Twinkle, twinkle", 500, kRed), s.TextAdvance("Twinkle, twinkle"));
    // An erase covering the origin starts the slot again.
    s.Erase({0, 0, 800, 200});
    // Before the erase the full line was sung. Ink ending within two characters shows that the
    // slot's earlier, wider boundary was forgotten.
    s.DrawSung(0, 100, 50, "Twinkle, twinkle", 2, kRed);
    EXPECT_LT(InkColumns(s.SungLayer()).second, 100 + s.TextAdvance("Twinkle, twinkle", 2));
}

TEST_F(RasterTest, PrefixesRoundUpToWholeGraphemes) {
    QImageLyricSurface s(800, 200);
    s.SetFont(Dejavu());
    // Three code points but two visible characters: counts 1 and 2 both cover the accented e, and
    // 3 adds the a. The literal is split because the a would otherwise be read as another digit of
    // the hex escape.
    const std::string combining = "e\xcc\x81" "a";   // e + combining acute, a
    EXPECT_EQ(s.TextAdvance(combining, 1), s.TextAdvance(combining, 2));
    EXPECT_LT(s.TextAdvance(combining, 2), s.TextAdvance(combining, 3));
    // Right-to-left: the first characters' span is measured from the right.
    const std::string rtl = "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
    const int half = s.DrawSung(1, 100, 50, rtl, 2, kRed);
    EXPECT_GT(half, 0);
    EXPECT_LT(half, s.TextAdvance(rtl));
    auto [first, last] = InkColumns(s.SungLayer());
    // If the whole text is 100 wide and the sung half 50, ink may begin no further left than
    // column 148, that is, on the right-hand side. The 3 pixels allow for glyph edges.
    EXPECT_GT(first, 100 + s.TextAdvance(rtl) - half - 3);
    EXPECT_LE(last, 100 + s.TextAdvance(rtl) + 1);
}

TEST_F(RasterTest, CondensedRowsStayInsideTheRow) {
    App app;
    lyric_test::RecordingHost host;
    host.width = 640;
    host.height = 480;
    QImageLyricSurface s(640, 480);
    // The app only points at the host and the surface; both are locals of this test.
    app.kar.display.Host = &host;
    app.kar.MainSurface = &s;
    app.core.opt.KarFontName = "DejaVu Sans";
    app.core.opt.KarFitMode = 2;
    ApplyCustomLyricFont(app);
    app.media.SongKind = kKindMidi;
    s.SetFont(MainLyricFont(app));
    const std::string line = "Twinkle, twinkle little star, how I wonder what you are";
    // The line has to be too wide at its normal size, or staying inside the row would need no
    // condensing.
    ASSERT_GT(s.TextAdvance(line), 640);
    app.song.lyric.KarLines[0] = line;
    // A true prefix of the line, so once condensed its ink must end before the line's own last
    // column.
    app.song.lyric.KarSungText[0] = "Twinkle, twinkle little star, how";
    SetKarRowDirty(app.song.lyric, 0, true);
    DrawLyricsMode1(app);
    auto [first, last] = InkColumns(s.TextLayer());
    EXPECT_GE(first, 0);
    EXPECT_LT(last, 640);
    auto sung = InkColumns(s.SungLayer());
    EXPECT_GE(sung.first, 0);
    EXPECT_LT(sung.second, last);
    EXPECT_FALSE(s.FitLive());
}

TEST_F(RasterTest, OddSizesAreSafe) {
    // No area at all, a single pixel, and sides beyond the layer limit. Every drawing call has to
    // get through each of them.
    for (auto [w, h] : {std::pair{0, 0}, {1, 1}, {10000, 10000}}) {
        QImageLyricSurface s(w, h);
        s.SetFont(Dejavu());
        s.DrawText(0, 0, "x", kWhite);
        s.DrawSung(0, 0, 0, "x", 1, kRed);
        s.Erase({0, 0, w, h});
        s.SetBall(0, 0, 20, kRed, true);
        EXPECT_LE(s.TextLayer().width(), platform::kMaxLayerSide);
        EXPECT_LE(s.TextLayer().height(), platform::kMaxLayerSide);
        if (w == 10000) {
            // The layer stops at the limit while the rendered picture keeps the full size asked
            // for.
            EXPECT_EQ(s.TextLayer().width(), platform::kMaxLayerSide);
            EXPECT_EQ(s.Render().size(), QSize(10000, 10000));
        }
    }
}

TEST_F(RasterTest, BackgroundPictures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    QImage green(32, 16, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/Pics")));
    ASSERT_TRUE(green.save(QString::fromStdString(root + "/Pics/Back.JPG"), "JPG"));
    // Found with the other separator and another case.
    EXPECT_EQ(platform::FindFileAnyCase(root + "\\pics\\back.jpg"), root + "/Pics/Back.JPG");
    EXPECT_EQ(platform::FindFileAnyCase(root + "/pics/none.jpg"), "");

    // A truncated file and one that claims 30,000 x 30,000 pixels.
    QFile full(QString::fromStdString(root + "/Pics/Back.JPG"));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();
    QFile cut(QString::fromStdString(root + "/cut.jpg"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The first third keeps the start of the JPEG, so the file looks right until its data runs
    // out.
    cut.write(bytes.left(bytes.size() / 3));
    cut.close();
    // A bare BMP header: 14 bytes for the file and 40 for the image, with no pixels after it. At 4
    // bytes a pixel the claimed size would need 3.6 billion bytes.
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    auto put32 = [&](int at, int32_t v) {
        // BMP numbers are little-endian: 30000 is 0x7530 and is stored as 30 75 00 00.
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 30000);
    put32(22, 30000);
    bmp[26] = 1;
    bmp[28] = 32;
    QFile huge(QString::fromStdString(root + "/huge.bmp"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(bmp);
    huge.close();

    QImageLyricSurface s(64, 32);
    s.SetFont(Dejavu(10));
    ASSERT_TRUE(s.SetBackgroundPicture(root + "\\PICS\\back.jpg"));
    const QRgb shown = s.Render().pixel(10, 10);
    // JPEG is lossy, so the green is only required to be strong, not exactly 255.
    EXPECT_GT(qGreen(shown), 200);
    s.DrawText(0, 0, "x", kWhite);
    for (const std::string& bad : {root + "/cut.jpg", root + "/huge.bmp", root + "/missing.png"}) {
        EXPECT_FALSE(s.SetBackgroundPicture(bad)) << bad;
        // A refused picture must leave the one before it on show.
        EXPECT_EQ(s.Render().pixel(10, 10), shown) << bad;
    }
    EXPECT_FALSE(platform::LoadPicture(root + "/huge.bmp").has_value());
    // A new picture clears what was drawn.
    ASSERT_GE(InkColumns(s.TextLayer()).first, 0);
    ASSERT_TRUE(s.SetBackgroundPicture(root + "/Pics/Back.JPG"));
    EXPECT_EQ(InkColumns(s.TextLayer()).first, -1);
}

}  // namespace
}  // namespace zv
