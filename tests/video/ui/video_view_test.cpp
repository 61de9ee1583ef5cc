/*
 * Drives a real VideoView through opening, layout and playback with a fake source, clock and
 * window sides, then grabs the widget and checks pixels on both edges of the picture band.
 */
#include "core/app.h"
#include "media/ui/video_view.h"
#include "media/video/video_engine.h"
#include "media/video/video_state.h"
#include "tests/support/fake_time.h"
#include "tests/video/fake_video.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

// The main view in a 1024 x 600 window: the frame fills the band 72..527,
// black above and below.
TEST(VideoView, MainViewShowsTheFrameInTheBandOnBlack) {
    App app;
    VideoView antvideo;
    test::FixedMainWindow mainWindow;
    test::FixedMonitor monitor;
    monitor.shown = false;
    test::FakeMonotonicClock clock;
    auto log = std::make_shared<test::FakeVideoSource::Log>();
    app.video.antvideo = &antvideo;
    app.video.mainSide = &mainWindow;
    app.video.monitorSide = &monitor;
    app.video.clock = &clock;
    app.video.makeSource = [log] { return std::make_unique<test::FakeVideoSource>(test::FakeVideoScript{}, log); };

    ASSERT_TRUE(OpenVideo(app, "/v/clip.mp4", &antvideo, nullptr, true, true));
    LayoutVideoWindow(app, 1);
    EXPECT_EQ(antvideo.geometry(), QRect(0, 0, 1024, 600));
    // The band runs from 12 % to 88 % of the height: 600 gives 72 and 528, so it is 456 high and
    // 527 is its last row.
    EXPECT_EQ(antvideo.PictureRect(), QRect(0, 72, 1024, 456));
    PlayVideoGraphs(app, true, false, 2000);

    const QImage grab = antvideo.grab().toImage();
    ASSERT_EQ(grab.size(), QSize(1024, 600));
    // Play starts at 2000 ms and shows frame 50 at once, with no VideoTick before the grab.
    const QRgb want = test::FrameColour(2000 / 40);
    for (int x : {0, 500, 1023}) {
        EXPECT_EQ(grab.pixel(x, 71), qRgb(0, 0, 0)) << x;
        EXPECT_EQ(grab.pixel(x, 72), want) << x;
        EXPECT_EQ(grab.pixel(x, 300), want) << x;
        EXPECT_EQ(grab.pixel(x, 527), want) << x;
        EXPECT_EQ(grab.pixel(x, 528), qRgb(0, 0, 0)) << x;
    }
    // Closes the graphs while the view and clock still exist; app is declared first and so
    // outlives them.
    ReleaseVideo(app);
}

}  // namespace
}  // namespace zv
