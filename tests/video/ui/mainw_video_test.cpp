// The main window's side of the video outputs on the real main window
// (offscreen): its video box, the controls a video song shows, and the
// picture refresh that moves the pictures and the time label.

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/display_tick.h"
#include "karaoke/ui/display_tick_ui.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "media/video/video_engine.h"
#include "media/video/video_songs.h"
#include "media/video/video_state.h"
#include "playback/ui/mainw_video_side.h"
#include "shell/ui/mainw.h"
#include "tests/shell/ui/mainw_fakes.h"
#include "tests/video/fake_video.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <memory>

namespace zv::mainw_video_test {

struct Rig {
    App app;
    test::MainwFakes fakes;
    std::shared_ptr<test::FakeVideoSource::Log> sourceLog = std::make_shared<test::FakeVideoSource::Log>();
    std::unique_ptr<shell::Mainw> w;

    Rig() {
        w = fakes.MakeMainw(app);
        w->resize(1024, 600);
        w->show();
        app.core.opt.VideoOnDirectX = true;  // the views' own clock: no video object needed
        app.video.clock = &fakes.clock;
        app.video.makeSource = [this] {
            return std::make_unique<test::FakeVideoSource>(test::FakeVideoScript{}, sourceLog);
        };
        InstallMainwVideo(app, *w);
    }
    ~Rig() {
        ReleaseVideo(app);
        w.reset();
    }
    const Control& at(const char* name) { return w->shell().controls().at(name); }
    QWidget* box() { return w->control("antvideo"); }
};

TEST(MainwVideo, InstallsTheWindowsBoxAndSide) {
    Rig r;
    ASSERT_NE(r.app.video.antvideo, nullptr);
    ASSERT_NE(r.app.video.mainSide, nullptr);
    EXPECT_EQ(r.app.video.mainSide->InnerSize(), QSize(1024, 600));
    InstallMainwVideo(r.app, *r.w);  // once per window
    EXPECT_EQ(r.w->findChildren<QObject*>("MainwVideoSide").size(), 1);
    r.w.reset();
    EXPECT_EQ(r.app.video.antvideo, nullptr);
    EXPECT_EQ(r.app.video.mainSide, nullptr);
}

TEST(MainwVideo, ShowVideoOutputsShowsAndSizesTheVideoViewAndTheLyricStrip) {
    Rig r;
    const QSize window = r.w->size();  // the window mode may hold its own size
    ASSERT_TRUE(OpenVideo(r.app, "/v/clip.mp4", r.app.video.antvideo, nullptr, true, false));
    EXPECT_TRUE(r.box()->isHidden());
    ShowVideoOutputs(r.app, 1);  // shown, not started
    EXPECT_FALSE(r.box()->isHidden());
    EXPECT_EQ(r.box()->geometry(), QRect(QPoint(0, 0), window));
    EXPECT_EQ(r.at("PictureLogVid").width, window.width());
    EXPECT_TRUE(r.w->control("ImageCDG")->isHidden());
    EXPECT_TRUE(r.w->control("ImageLogo")->isHidden());
    EXPECT_FALSE(r.w->control("Logo2")->isHidden());

    StopVideo(r.app);
    EXPECT_TRUE(r.box()->isHidden());
}

TEST(MainwVideo, FramesReachTheWindowAndTheTimeLabelRuns) {
    Rig r;
    InstallDisplayTick(*r.w, r.app);
    r.app.media.SongKind = kKindVideo;
    r.app.media.AudioLengthMs = 180000;
    ASSERT_TRUE(OpenVideo(r.app, "/v/clip.mp4", r.app.video.antvideo, nullptr, true, false));
    ShowVideoOutputs(r.app, 1);
    LayoutVideoWindow(r.app, 1);
    PlayVideoGraphs(r.app, true, false, 0);

    r.fakes.timers->Advance(2000);  // the refresh and the display tick run on their timers
    EXPECT_EQ(r.app.video.pictureMs, 2000);
    const QImage grab = r.box()->grab().toImage();
    EXPECT_EQ(grab.pixel(grab.width() / 2, grab.height() / 2), test::FrameColour(2000 / 40));
    EXPECT_EQ(grab.pixel(grab.width() / 2, 10), qRgb(0, 0, 0));  // above the picture band
    auto* time = qobject_cast<QLabel*>(r.w->control("labelTime"));
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->text(), "0:02");
}

}  // namespace zv::mainw_video_test
