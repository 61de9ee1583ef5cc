// The main window's lyric stage: placement, surface hand-over and painting.

#include "core/app.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/ui/lyric_stage.h"

#include <QFontDatabase>
#include <QLabel>
#include <QResizeEvent>
#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(LyricStage, CoversTheClientAreaUnderEveryOtherChild) {
    // Declared before the window so that it is destroyed after it: the stage clears
    // app.kar.MainSurface when it goes, and needs the app for that.
    App app;
    QWidget window;
    window.resize(640, 480);
    auto* label = new QLabel("controls", &window);
    label->setGeometry(10, 10, 100, 20);
    window.show();
    LyricStage* stage = InstallLyricStage(window, app);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(InstallLyricStage(window, app), stage);   // once per window
    EXPECT_EQ(FindLyricStage(window), stage);
    EXPECT_EQ(stage->geometry(), window.rect());
    EXPECT_EQ(window.childAt(50, 15), label);           // the stage lies under the controls
    EXPECT_TRUE(stage->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(app.kar.MainSurface, &stage->surface());

    // Resizing the window alone must carry both the stage and its surface along.
    window.resize(800, 600);
    EXPECT_EQ(stage->geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(stage->surface().Width(), 800);
    EXPECT_EQ(stage->surface().Height(), 600);

    // The surface belongs to the stage, so the pointer in the app has to be reset or it would
    // dangle.
    delete stage;
    EXPECT_EQ(app.kar.MainSurface, nullptr);
}

TEST(LyricStage, PaintsExactlyWhatTheSurfaceComposes) {
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    App app;
    QWidget window;
    window.resize(320, 200);
    window.show();
    LyricStage* stage = InstallLyricStage(window, app);
    platform::ILyricSurface& s = *app.kar.MainSurface;
    // Red is in the low byte, so this is red 0x10, green 0x20, blue 0x40, as the qRgb checks below
    // spell out.
    s.SetBackgroundColor(0x402010);
    platform::FontSpec f;
    f.family = "DejaVu Sans";
    f.pointSize = 24;
    s.SetFont(f);
    s.DrawText(20, 40, "Hello", 0xFFFFFF);
    s.DrawSung(0, 20, 40, "Hello", 2, 0x0000FF);
    s.SetBall(150, 20, 20, 0x00FF00, true);

    // Images of different formats compare unequal, so the grab is converted first.
    const QImage painted = stage->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage composed = stage->surface().Render();
    ASSERT_EQ(painted.size(), composed.size());
    EXPECT_EQ(painted, composed);
    // The ball's box starts at (150, 20) and is 20 wide, which puts its centre at (160, 30).
    EXPECT_EQ(QColor(painted.pixel(160, 30)).green(), 255);   // the ball
    EXPECT_EQ(painted.pixel(300, 190), qRgb(0x10, 0x20, 0x40));

    // A new window background clears the lyrics.
    stage->backgroundChanged();
    // Pixel row 60 runs through the word drawn at y 40, so leftover glyphs would show here.
    const QImage cleared = stage->grab().toImage();
    for (int x = 20; x < 120; ++x) EXPECT_EQ(cleared.pixel(x, 60), qRgb(0x10, 0x20, 0x40)) << x;
}

}  // namespace
}  // namespace zv
