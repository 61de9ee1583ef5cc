// The lyric strips over video as widgets: each registers its surface as the
// main or the monitor strip while it lives, a resize clears it and asks for
// a redraw, and the karaoke monitor sizes its strip for the monitor font's
// line and two rows of the three-quarter next line.

#include "karaoke/ui/video_lyric_strip.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/monitor_layout.h"
#include "karaoke/over_video.h"
#include "karaoke/ui/kar_monitor.h"
#include "platform/surface/font_guards.h"
#include "tests/support/fake_time.h"
#include "tests/support/recording_monitor_host.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace zv::video_lyric_strip_test {

int CellOf(const platform::FontSpec& f) {
    const QFontMetricsF m(platform::ToQFont(f));
    return static_cast<int>(std::lround(m.ascent() + m.descent()));
}

TEST(VideoLyricStrip, RegistersItsSurfaceWhileItLivesAndClearsOnResize) {
    App app;
    {
        VideoLyricStrip mainStrip(app, false), monitorStrip(app, true);
        EXPECT_EQ(app.kar.MainVideoLyricBox, &mainStrip.surface());
        EXPECT_EQ(app.kar.MonitorVideoLyricBox, &monitorStrip.surface());
        mainStrip.show();   // a hidden widget gets its resize when shown
        mainStrip.resize(640, 130);
        mainStrip.surface().DrawText(10, 0, "line", 0xFFFFFF);
        app.kar.overVideo.OverVideoNextRedrawLine = 7;
        mainStrip.resize(800, 130);
        EXPECT_EQ(mainStrip.surface().Width(), 800);
        EXPECT_EQ(app.kar.overVideo.OverVideoNextRedrawLine, 0);   // the next tick draws it again
        for (int y = 0; y < 130; ++y)
            for (int x = 0; x < 800; ++x) ASSERT_EQ(qAlpha(mainStrip.surface().TextLayer().pixel(x, y)), 0);
    }
    EXPECT_EQ(app.kar.MainVideoLyricBox, nullptr);
    EXPECT_EQ(app.kar.MonitorVideoLyricBox, nullptr);
}

TEST(VideoLyricStrip, HeightHoldsTheLineAndTwoRowsOfTheNextOnRealGlyphs) {
    QFontDatabase::addApplicationFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    platform::FontSpec f;
    f.family = "DejaVu Sans";
    struct Case {
        double pt, nextPt;
    } cases[] = {{36, 18}, {62, 46}, {10, 18}};
    for (const Case& c : cases) {
        f.pointSize = c.pt;
        const int cell = CellOf(f), next = CellOf(platform::WithPointSize(f, c.nextPt));
        EXPECT_EQ(VideoLyricStrip::HeightFor(f, c.nextPt), std::max(74, cell) + 2 * next) << c.pt;
    }
    f.pointSize = 62;
    EXPECT_GT(CellOf(f), 74);   // why the next line moves below a big line
}

TEST(VideoLyricStrip, TheMonitorSizesItsStripForItsFont) {
    App app;
    test::FakeMonotonicClock clock;
    app.core.services.timers = std::make_shared<test::ManualTimerService>(clock);
    test::RecordingMonitorHost host;
    app.core.opt.KarFontName = "DejaVu Sans";
    KarMonitor monitor(app, host);
    monitor.resize(1920, 1080);
    monitor.Form_Resize();
    QWidget* strip = monitor.element("PictureLogVid");
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(qobject_cast<VideoLyricStrip*>(strip), nullptr);
    EXPECT_EQ(app.kar.MonitorVideoLyricBox, &qobject_cast<VideoLyricStrip*>(strip)->surface());
    const int pt = app.kar.monitor.KarMonFontSize;
    EXPECT_EQ(strip->height(), VideoLyricStrip::HeightFor(MonitorBaseFont(app), OverVideoMonitorNextPt(pt)));
    EXPECT_EQ(strip->width(), monitor.width());
    EXPECT_GT(strip->height(), 60);   // the old fixed strip
}

}  // namespace zv::video_lyric_strip_test
