// The stop's idle display and the sequencer's main-window steps on the real
// main window and karaoke monitor (offscreen, 96 dpi).

#include "core/app.h"
#include "karaoke/main_layout.h"
#include "karaoke/ui/display_tick_ui.h"
#include "karaoke/ui/kar_monitor.h"
#include "karaoke/playback_display.h"
#include "playback/ui/mainw_playback.h"
#include "playback/ui/mainw_sequencer_window.h"
#include "playback/ui/mainw_stop_display.h"
#include "shell/ui/mainw.h"
#include "tests/shell/ui/mainw_fakes.h"
#include "tests/support/recording_surface.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QTemporaryDir>

#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace zv::mainw_stop_display_test {

using surface_test::RecordingSurface;

// Runs the stop's idle display and the sequencer's window steps on a real main window, with
// recording surfaces in place of the painted ones. Each control exists twice, as an entry in the
// shell's table and as a widget: tests set the table and push it, then check the widget, the table
// or both. The steps are reached through app.seq.window and the stop through ClearPlaybackDisplay.
// Steps called from another thread take effect only when the window's event loop runs. The window
// has to be destroyed before the surfaces, and the app's pointers to them cleared.
struct Rig {
    App app;
    test::MainwFakes fakes;
    RecordingSurface mainSurface;
    RecordingSurface monitorSurface;
    std::unique_ptr<shell::Mainw> w;

    // The window has to exist before the two installs, which take it by reference, and the main
    // surface is set before them so that what they draw is recorded.
    Rig() {
        w = fakes.MakeMainw(app);
        w->resize(1024, 600);
        w->show();
        app.kar.MainSurface = &mainSurface;
        InstallMainwStopDisplay(app, *w);
        InstallSequencerWindow(app, *w);
        // The shown window settles (layout, ball parked) before a test acts.
        QCoreApplication::processEvents();
    }
    // The window goes while its surfaces still exist. The app is declared first and so outlives
    // them, which is why its two pointers are cleared here.
    ~Rig() {
        w.reset();
        app.kar.MainSurface = nullptr;
        app.kar.MonitorSurface = nullptr;
    }

    SequencerWindow& hooks() { return *app.seq.window; }
    // A change to the entry reaches the widget only with PushControls.
    Control& at(const char* name) { return w->shell().controls().at(name); }
    // isHidden asks for the widget's own flag, so a control inside a hidden frame can still count
    // as shown.
    bool Shown(const char* name) { return !w->control(name)->isHidden(); }
    QLabel* Label(const char* name) { return qobject_cast<QLabel*>(w->control(name)); }
    void SetShown(std::initializer_list<std::pair<const char*, bool>> shown) {
        for (const auto& [name, on] : shown) at(name).visible = on;
        w->PushControls();
    }
    // The monitor window, made and counted as shown, on a recording surface.
    KarMonitor& Monitor() {
        KarMonitor& m = InstallKarMonitor(*w, app);
        // The stop and the steps draw on the monitor only through this pointer and with
        // KarMonVisible set, so both are set by hand here.
        app.kar.MonitorSurface = &monitorSurface;
        app.kar.monitor.KarMonVisible = true;
        return m;
    }
};

// The tests ask only whether a label has a picture at all, so size and colour do not matter.
QPixmap SomePicture() {
    QPixmap p(8, 8);
    p.fill(Qt::red);
    return p;
}

// A window in the middle of a song; then the stop's idle display.
TEST(MainwStopDisplay, ClearPlaybackDisplayPutsTheWindowsBackToIdle) {
    // The first two flags each keep the song list on screen. The others choose what happens to the
    // logo, the ball and the CD+G picture, and whether a monitor window has to follow.
    struct Case {
        const char* name;
        bool listLocked, keepListOption, logoAlreadyHidden, ballBnc, cdgPresent, monitor;
    };
    const Case cases[] = {
        {"plain stop", false, false, false, false, false, false},
        {"locked list, ball", true, false, false, true, false, false},
        {"list kept by option, CD+G, monitor", false, true, false, true, true, true},
        {"logo already hidden, monitor", false, false, true, false, false, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig r;
        r.app.core.opt.KeepSongListVisible = k.keepListOption;
        r.app.core.opt.BallBnc = k.ballBnc;
        r.app.media.LogoAlreadyHidden = k.logoAlreadyHidden;
        r.app.seq.peers.CdgPresent = k.cdgPresent;
        // The record button, the day the window has one.
        r.w->shell().controls().add("VbkRec", Control{});
        r.at("CheckLockList").value = k.listLocked ? 1 : 0;
        r.at("MelodyBarPICALL").left = 120;
        // The state in the middle of a song: list and CD+G picture up, the big logo down and Logo2
        // in its place. Each has to differ from idle, or the stop would have nothing to change.
        r.SetShown({{"FrameList", true}, {"ImageLogo", false}, {"Logo2", true}, {"ImageCDG", true}});
        r.Label("ImageCDG")->setPixmap(SomePicture());
        r.mainSurface.SetBackgroundPicture("song.jpg");
        MoveMainBall(r.app, 100, 50, 0xFF);
        KarMonitor* m = nullptr;
        if (k.monitor) {
            m = &r.Monitor();
            m->SetVisible(MonitorElement::ImageLogo, false);
            m->SetVisible(MonitorElement::Logo2, true);
            m->SetVisible(MonitorElement::PictureVideo, true);
            qobject_cast<QLabel*>(m->element("ImageCDG"))->setPixmap(SomePicture());
            r.monitorSurface.SetBackgroundPicture("song.jpg");
            r.monitorSurface.SetBall(100, 30, 24, 0xFF, true);
        }

        ClearPlaybackDisplay(r.app);

        // Either reason is enough to keep the list; only with neither does the frame go.
        const bool listStays = k.listLocked || k.keepListOption;
        EXPECT_EQ(r.Shown("FrameList"), listStays);
        EXPECT_EQ(r.at("FrameList").visible, listStays);
        // With LogoAlreadyHidden set, the stop leaves the logos and the song's background as they
        // are. Otherwise ImageLogo replaces Logo2 and the background is emptied.
        EXPECT_EQ(r.Shown("ImageLogo"), !k.logoAlreadyHidden);
        EXPECT_EQ(r.Shown("Logo2"), k.logoAlreadyHidden);
        EXPECT_EQ(r.mainSurface.backgroundPicture, k.logoAlreadyHidden ? "song.jpg" : "");
        EXPECT_FALSE(r.Shown("ImageCDG"));
        // The picture is hidden in each case, but its pixmap is dropped only when CdgPresent is
        // set.
        EXPECT_EQ(r.Label("ImageCDG")->pixmap().isNull(), k.cdgPresent);
        EXPECT_EQ(r.mainSurface.ball.visible, !k.ballBnc);
        // With BallBnc on, the ball is hidden and parked at -40, outside the picture. With it off,
        // it stays visible at 100, 50.
        EXPECT_EQ(r.mainSurface.ball.x, k.ballBnc ? -40 : 100);
        EXPECT_EQ(r.app.kar.display.BallY, k.ballBnc ? -40 : 50);
        EXPECT_EQ(r.at("MelodyBarPICALL").left, 0);
        EXPECT_FALSE(r.at("VbkRec").enabled);
        if (m) {
            EXPECT_EQ(m->Visible(MonitorElement::ImageLogo), !k.logoAlreadyHidden);
            // The monitor follows the same logo rule as the main window, and its video picture
            // goes or stays together with Logo2.
            EXPECT_EQ(m->Visible(MonitorElement::Logo2), k.logoAlreadyHidden);
            EXPECT_EQ(m->Visible(MonitorElement::PictureVideo), k.logoAlreadyHidden);
            EXPECT_EQ(r.monitorSurface.backgroundPicture, k.logoAlreadyHidden ? "song.jpg" : "");
            EXPECT_EQ(qobject_cast<QLabel*>(m->element("ImageCDG"))->pixmap().isNull(), k.cdgPresent);
            EXPECT_EQ(r.monitorSurface.ball.visible, !k.ballBnc);
        }
    }
}

// The clock thread's steps wait for the window's event loop.
TEST(MainwStopDisplay, StepsFromAnotherThreadReachTheWindowThroughItsEventLoop) {
    Rig r;
    MoveMainBall(r.app, 100, 50, 0xFF);
    const QString title = r.w->windowTitle();

    // The join makes sure the call has returned before the title is checked. An unchanged title
    // then proves that the step was queued and not run on the calling thread.
    std::thread([&r] { r.hooks().ShowCountInCaption(" Wait  -2"); }).join();
    EXPECT_EQ(r.w->windowTitle(), title);
    QCoreApplication::processEvents();
    EXPECT_EQ(r.w->windowTitle(), " Wait  -2");

    // Two steps are queued before the loop runs, and one pass has to carry out both.
    std::thread([&r] {
        r.hooks().ShowBarLabel("3 : 2");
        r.hooks().BallHidden();
    }).join();
    EXPECT_NE(r.Label("LabelBars")->text(), "3 : 2");
    EXPECT_TRUE(r.mainSurface.ball.visible);
    QCoreApplication::processEvents();
    EXPECT_EQ(r.Label("LabelBars")->text(), "3 : 2");
    EXPECT_EQ(r.at("LabelBars").caption, "3 : 2");
    // The bar label also ends the count-in by putting back the title that stood before it.
    EXPECT_EQ(r.w->windowTitle(), title);  // the count-in is over
    EXPECT_FALSE(r.mainSurface.ball.visible);
    EXPECT_EQ(r.mainSurface.ball.x, -40);
    EXPECT_EQ(r.mainSurface.ball.y, -40);
}

// An empty text is the signal that the delay is over and hides the label.
TEST(MainwStopDisplay, StartDelayShowsInTheStatusLabelUntilItEnds) {
    Rig r;
    r.hooks().ShowStartDelay("Start delay  - 1200");
    EXPECT_TRUE(r.Shown("LabelSave"));
    EXPECT_EQ(r.Label("LabelSave")->text(), "Start delay  - 1200");
    r.hooks().ShowStartDelay("");
    EXPECT_FALSE(r.Shown("LabelSave"));
}

// The lock button as the user left it, not yet read back into the table.
TEST(MainwStopDisplay, SongListFrameGoesUnlessTheListIsLocked) {
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        Rig r;
        r.SetShown({{"FrameList", true}});
        // Only the widget is changed, so the table still has the old value. The step has to read
        // the button back before deciding, or it would hide a list the user has just locked.
        qobject_cast<QAbstractButton*>(r.w->control("CheckLockList"))->setChecked(locked);
        r.hooks().HideSongListFrame();
        EXPECT_EQ(r.Shown("FrameList"), locked);
        EXPECT_EQ(r.at("CheckLockList").value, locked ? 1 : 0);
    }
}

// HideLogo swaps ImageLogo for Logo2, but if the logo was already hidden it must not bring Logo2
// up.
TEST(MainwStopDisplay, LogoAndCdgPictureAtTheStartOfPlay) {
    for (bool alreadyHidden : {false, true}) {
        SCOPED_TRACE(alreadyHidden ? "logo already hidden" : "logo up");
        Rig r;
        r.SetShown({{"ImageLogo", !alreadyHidden}, {"Logo2", false}});
        r.app.media.LogoAlreadyHidden = alreadyHidden;
        r.hooks().HideLogo();
        EXPECT_FALSE(r.Shown("ImageLogo"));
        EXPECT_EQ(r.Shown("Logo2"), !alreadyHidden);
    }

    Rig r;
    KarMonitor& m = r.Monitor();
    // Logo2 is put up on the monitor and the main window first, so that its going can be seen on
    // both.
    m.SetVisible(MonitorElement::Logo2, true);
    r.SetShown({{"ImageCDG", false}, {"Logo2", true}});
    MoveMainBall(r.app, 100, 50, 0xFF);
    r.hooks().ShowCdgPicture();
    EXPECT_TRUE(r.Shown("ImageCDG"));
    EXPECT_FALSE(r.Shown("Logo2"));
    EXPECT_FALSE(m.Visible(MonitorElement::Logo2));
    EXPECT_EQ(r.app.media.CdgShown, -1);
    EXPECT_FALSE(r.mainSurface.ball.visible);
    EXPECT_EQ(r.app.kar.display.BallX, -40);
}

// The song's own picture where the options allow it, else the karaoke background.
TEST(MainwStopDisplay, BackgroundPictureAtTheStartOfPlay) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    // The files need only exist: the surface records a path and loads nothing. The karaoke
    // background is never created, yet it is expected below, so its presence is not checked.
    for (const char* name : {"song.JPG", "song.png"}) std::ofstream(folder + "/" + name) << "x";
    const std::string kar = folder + "/kar.bmp";

    struct Case {
        const char* name;
        std::string media;
        int mode;
        bool videoBackground;
        std::string expected;  // "-": left as it was
    };
    // Modes 0 and 2 take the song's picture and mode 1 does not. The .JPG in capitals counts as a
    // picture type. The .png exists but is not an accepted type, and that leaves the background
    // untouched instead of falling back, as a video background does.
    const Case cases[] = {
        {"song picture, mode 0", folder + "/song.JPG", 0, false, folder + "/song.JPG"},
        {"song picture, mode 2", folder + "/song.JPG", 2, false, folder + "/song.JPG"},
        {"song picture, mode 1", folder + "/song.JPG", 1, false, kar},
        {"missing file", folder + "/gone.jpg", 0, false, kar},
        {"no picture", "", 0, false, kar},
        {"not a picture type", folder + "/song.png", 0, false, "-"},
        {"video background", folder + "/song.JPG", 0, true, "-"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rig r;
        r.app.core.opt.ImageKar = kar;
        r.app.core.opt.MediaImgMode = k.mode;
        r.w->shell().state().view.SongMediaPath = k.media;
        r.w->shell().state().view.VideoBackgroundActive = k.videoBackground;
        // A known path beforehand tells a background left alone from one that was set again.
        r.mainSurface.SetBackgroundPicture("before.jpg");
        r.hooks().ShowBackgroundPicture();
        EXPECT_EQ(r.mainSurface.backgroundPicture, k.expected == "-" ? "before.jpg" : k.expected);
    }
}

// This way goes through the playback window and not the sequencer's, hence the extra install. An
// empty path stands for no song picture and brings the ImageKar option back.
TEST(MainwStopDisplay, PictureSongsAndTheirAbsenceOnTheMainPicture) {
    Rig r;
    InstallMainwPlayback(r.app, *r.w);
    r.app.core.opt.ImageKar = "/pictures/kar.bmp";
    r.app.play.window->SetMainBackground("/pictures/song.jpg", 0);
    EXPECT_EQ(r.mainSurface.backgroundPicture, "/pictures/song.jpg");
    r.app.play.window->SetMainBackground("", 0);
    EXPECT_EQ(r.mainSurface.backgroundPicture, "/pictures/kar.bmp");
}

}  // namespace zv::mainw_stop_display_test
