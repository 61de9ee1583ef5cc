/*
 * Checks the picture helpers and small painted controls by reading pixels and sizes back. Solid
 * colours on black make the edges of a drawn area measurable, and odd picture sizes show which
 * file a loader chose. The loading tests set folders and options on a fresh App first, because
 * LoadInterfacePictures works from them and leaves its results in the App's picture store.
 */
#include "zv_paths.h"
#include "core/app.h"
#include "core/ui/controls.h"
#include "core/ui/pictures_ui.h"
#include "core/core_state.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

QImage Solid(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Rows of column x that are not black.
std::pair<int, int> PaintedRows(const QImage& img, int x) {
    // Stays {-1, -1} if the whole column is black. Only the outermost painted rows are returned,
    // so a black gap between them goes unnoticed.
    int first = -1, last = -1;
    for (int y = 0; y < img.height(); ++y) {
        if (img.pixelColor(x, y) != QColor(Qt::black)) {
            if (first < 0) first = y;
            last = y;
        }
    }
    return {first, last};
}

TEST(ResizePicture, StretchesIntoTheMarginsOnBlack) {
    QImage pic = Solid(100, 50, Qt::white);
    // The top margin applies at both ends: 100 rows less 2 x 10 leaves 80, which are rows 10 to
    // 89. Sampling the first, a middle and the last column shows that the picture spans the full
    // width.
    ASSERT_TRUE(ResizePicture(pic, 200, 100, 10, 0));
    EXPECT_EQ(pic.size(), QSize(200, 100));
    for (int x : {0, 100, 199}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(PaintedRows(pic, x), std::make_pair(10, 89));
    }
}

TEST(ResizePicture, LeftOffsetAndOversizedMargins) {
    struct Case {
        int top, left;
        std::pair<int, int> rows;
        int firstColumn;
    };
    // A margin or offset that is negative or leaves no room counts as 0, so the picture fills the
    // target instead of vanishing. With left 20, column 20 is white and column 19 is still black.
    const Case cases[] = {
        {0, 20, {0, 99}, 20},    // left offset moves the picture right
        {50, 0, {0, 99}, 0},     // 2 x 50 leaves no room: the margin counts as 0
        {120, 0, {0, 99}, 0},    // margin larger than the size
        {0, 200, {0, 99}, 0},    // offset as large as the width
        {-3, -3, {0, 99}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.top << "/" << c.left);
        QImage pic = Solid(100, 50, Qt::white);
        ASSERT_TRUE(ResizePicture(pic, 200, 100, c.top, c.left));
        // Column 199 is the last one, so it is painted whichever offset the case ends up using.
        EXPECT_EQ(PaintedRows(pic, 199), c.rows);
        EXPECT_EQ(pic.pixelColor(c.firstColumn, 50), QColor(Qt::white));
        if (c.firstColumn > 0) {
            EXPECT_EQ(pic.pixelColor(c.firstColumn - 1, 50), QColor(Qt::black));
        }
    }
}

TEST(ResizePicture, EmptyPictureOrZeroSizeLeavesItUnchanged) {
    QImage empty;
    EXPECT_FALSE(ResizePicture(empty, 200, 100, 0, 0));
    EXPECT_TRUE(empty.isNull());
    // Either side being zero or negative refuses the whole call; the size and a pixel are then
    // checked to show that the picture was not partly changed.
    for (auto [w, h] : {std::pair{0, 100}, {200, 0}, {-1, 100}}) {
        QImage pic = Solid(100, 50, Qt::red);
        EXPECT_FALSE(ResizePicture(pic, w, h, 0, 0));
        EXPECT_EQ(pic.size(), QSize(100, 50));
        EXPECT_EQ(pic.pixelColor(0, 0), QColor(Qt::red));
    }
    // A null shared picture is refused as well, and must not be dereferenced.
    Picture none;
    EXPECT_FALSE(ResizePicture(none, 10, 10, 0, 0));
}

// Other holders of the shared picture keep the old one (a window painting it
// right now must not see it change size under its hands).
TEST(ResizePicture, ReplacesTheSharedPictureObject) {
    Picture pic = std::make_shared<QImage>(Solid(10, 10, Qt::white));
    // Both pointers now refer to one QImage. Resizing that image in place would change other too,
    // so ResizePicture has to point pic at a new image.
    Picture other = pic;
    ASSERT_TRUE(ResizePicture(pic, 40, 20, 0, 0));
    EXPECT_EQ(pic->size(), QSize(40, 20));
    EXPECT_EQ(other->size(), QSize(10, 10));
}

TEST(DrawPictureScaled, OwnWidthHeightTimesFactor) {
    QImage surface = Solid(50, 50, Qt::black);
    // The 10 x 8 picture placed at (5, 4) covers columns 5 to 14, while its height grows by the
    // factor.
    DrawPictureScaled(Solid(10, 8, Qt::white), surface, 5, 4, 1.5f);
    EXPECT_EQ(surface.pixelColor(5, 4), QColor(Qt::white));
    EXPECT_EQ(surface.pixelColor(14, 15), QColor(Qt::white));  // 8 x 1.5 = 12 rows: 4..15
    EXPECT_EQ(surface.pixelColor(14, 16), QColor(Qt::black));
    EXPECT_EQ(surface.pixelColor(15, 4), QColor(Qt::black));   // width not scaled

    QImage untouched = Solid(20, 20, Qt::black);
    // A null picture, a factor of zero and a negative factor each draw nothing.
    DrawPictureScaled(QImage(), untouched, 0, 0, 1.0f);
    DrawPictureScaled(Solid(5, 5, Qt::white), untouched, 0, 0, 0.0f);
    DrawPictureScaled(Solid(5, 5, Qt::white), untouched, 0, 0, -1.0f);
    EXPECT_EQ(untouched, Solid(20, 20, Qt::black));
}

TEST(MeasureText, LongTextsAreMeasuredInFull) {
    QFont font(QStringLiteral("DejaVu Sans"), 12);
    const std::string word = "Karaoke ";
    std::string text;
    int previous = 0;
    for (int len : {1, 10, 20}) {  // 8 to 160 characters
        text.clear();
        for (int i = 0; i < len; ++i) text += word;
        const int w = MeasureTextWidth(font, text);
        // Eight characters per word give texts of 8, 80 and 160. If measuring stopped at some
        // length below 160, the last width would not exceed the one before.
        EXPECT_GT(w, previous) << text.size();
        previous = w;
    }
    EXPECT_EQ(MeasureTextWidth(font, ""), 0);
    EXPECT_GT(MeasureTextHeight(font, "Ag"), 0);
    // An empty text has no width but keeps the height of a normal line, so layouts based on it do
    // not collapse.
    EXPECT_EQ(MeasureTextHeight(font, ""), MeasureTextHeight(font, "Ag"));
}

TEST(InterfacePictures, AllLoadFromTheShippedFiles) {
    App app;
    app.core.paths.ResFolder = std::filesystem::path(ZV_SOURCE_DIR) / "res";
    LoadInterfacePictures(app);
    const PictureStore& p = app.core.pictures;
    for (const PictureFile& f : FixedPictureFiles()) {
        SCOPED_TRACE(f.file);
        // Each table entry pairs a file name with a pointer to the store's member that receives
        // it. The pointer is asserted before isNull() is called through it.
        ASSERT_TRUE(p.*(f.member));
        EXPECT_FALSE((p.*(f.member))->isNull());
    }
    for (const Picture& n : p.PicNotes) ASSERT_TRUE(n && !n->isNull());
    ASSERT_TRUE(p.PicKarBackground);
    EXPECT_FALSE(p.PicBanner);  // no banner file chosen
}

TEST(InterfacePictures, BackgroundFromImageKarElseTheTheme) {
    QTemporaryDir dir;
    const QString own = dir.filePath(QStringLiteral("stage.png"));
    // At 7 x 3 this picture cannot be mistaken for the 640 x 360 theme backgrounds, so the size
    // alone tells which source was used.
    ASSERT_TRUE(Solid(7, 3, Qt::green).save(own));
    struct Case {
        std::string imageKar;
        int theme;
        QSize size;
    };
    const Case cases[] = {
        {own.toStdString(), 4, {7, 3}},
        {(dir.path() + "/missing.png").toStdString(), 4, {640, 360}},
        {"", 99, {640, 360}},  // an unknown theme uses the last one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.imageKar);
        App app;
        app.core.paths.ResFolder = std::filesystem::path(ZV_SOURCE_DIR) / "res";
        app.core.opt.ImageKar = c.imageKar;
        app.core.opt.Theme = c.theme;
        // The banner is set in every case, to show that it loads whether the background came from
        // ImageKar or from the theme.
        app.core.opt.BannerPicturePath = own.toStdString();
        LoadInterfacePictures(app);
        ASSERT_TRUE(app.core.pictures.PicKarBackground);
        EXPECT_EQ(app.core.pictures.PicKarBackground->size(), c.size);
        ASSERT_TRUE(app.core.pictures.PicBanner);
    }
}

// The program folder's copy wins over the installed picture.
TEST(InterfacePictures, ProgramFolderCopyWins) {
    QTemporaryDir dir;
    std::filesystem::path pf = dir.path().toStdString();
    std::filesystem::create_directories(pf / "res" / "pictures");
    // Only kar.png is placed in the program folder. The choice is made file by file: PicKar takes
    // this 3 x 3 copy, while PicYtb still comes from ResFolder.
    ASSERT_TRUE(Solid(3, 3, Qt::blue).save(QString::fromStdString((pf / "res/pictures/kar.png").string())));
    App app;
    app.core.paths.ProgramFolder = pf;
    app.core.paths.ResFolder = std::filesystem::path(ZV_SOURCE_DIR) / "res";
    LoadInterfacePictures(app);
    ASSERT_TRUE(app.core.pictures.PicKar);
    EXPECT_EQ(app.core.pictures.PicKar->size(), QSize(3, 3));
    EXPECT_TRUE(app.core.pictures.PicYtb && app.core.pictures.PicYtb->size() != QSize(3, 3));
}

TEST(ProgressControl, PositionIsHeldToTheBarAndFillsFromTheRightEnd) {
    ProgressControl bar;
    bar.resize(100, 10);
    bar.FillColor = Qt::red;
    struct Case {
        int set, stored;
    };
    // Values outside 0 to 100 are stored as the nearest end: -5 becomes 0 and 250 becomes 100.
    for (auto c : {Case{-5, 0}, Case{40, 40}, Case{250, 100}}) {
        bar.SetPosition(c.set);
        EXPECT_EQ(bar.Position(), c.stored);
    }
    bar.SetPosition(40);
    // The bar is 100 pixels wide, so one position step is one pixel: at 40, column 39 is filled
    // and column 41 is not.
    QImage shot = bar.grab().toImage();
    EXPECT_EQ(shot.pixelColor(39, 5), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(41, 5), QColor(Qt::red));

    ProgressControl meter;  // higher than wide: fills from the bottom
    meter.resize(10, 100);
    meter.FillColor = Qt::red;
    // A quarter of 100 rows fills from row 99 up to about row 75, so row 70 stays unfilled.
    meter.SetPosition(25);
    shot = meter.grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 99), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(5, 70), QColor(Qt::red));
}

TEST(VbkFlat, ClickReportsTheIndex) {
    vbkFlat button(nullptr, 7);
    button.SetCaption(QStringLiteral("Play"));
    std::vector<int> clicked;
    QObject::connect(&button, &vbkFlat::OnClick, [&](int i) { clicked.push_back(i); });
    button.click();
    // The signal carries the index given to the constructor, and a single click must emit it
    // exactly once.
    EXPECT_EQ(clicked, std::vector<int>{7});
    EXPECT_EQ(button.Caption(), QStringLiteral("Play"));
}

}  // namespace
}  // namespace zv
