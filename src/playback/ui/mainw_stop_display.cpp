#include "playback/ui/mainw_stop_display.h"

#include "core/app.h"
#include "core/pictures.h"
#include "karaoke/main_display_view.h"
#include "karaoke/main_layout.h"
#include "karaoke/monitor_layout.h"
#include "karaoke/ui/kar_monitor.h"
#include "media/cdg/cdg.h"
#include "shell/ui/mainw.h"

#include <QLabel>
#include <QMetaObject>
#include <QThread>
#include <QVariant>

#include <memory>
#include <utility>

namespace zv {

namespace {

// Where the ball waits off screen while it has nothing to mark.
constexpr int kParkedBall = -40;

// The caption the window had before a count-in replaced it.
constexpr const char* kTitleBeforeCountIn = "zvTitleBeforeCountIn";

// Runs fn on the window's thread: now when already there, else queued. The
// window as the context drops the call if it is gone by then.
template <class F>
void OnWindowThread(shell::Mainw& w, F fn) {
    if (QThread::currentThread() == w.thread())
        fn();
    else
        QMetaObject::invokeMethod(&w, std::move(fn), Qt::QueuedConnection);
}

// A change to the control table. Widgets that other code showed or hid
// directly are read back first, so that the push does not undo them.
template <class F>
void EditControls(shell::Mainw& w, F fn) {
    w.PullControls();
    fn(w.shell().controls());
    w.PushControls();
}

void SetVisible(Controls& c, const char* name, bool on) {
    if (c.has(name)) c.at(name).visible = on;
}

bool Shown(shell::Mainw& w, const char* name) {
    w.PullControls();
    const Controls& c = w.shell().controls();
    return c.has(name) && c.at(name).visible;
}

bool LockListDown(shell::Mainw& w) {
    w.PullControls();
    const Controls& c = w.shell().controls();
    return c.has("CheckLockList") && c.at("CheckLockList").value == 1;
}

// The record button VbkRec, where the window has one.
void EnableRecord(shell::Mainw& w, bool on) {
    Controls& c = w.shell().controls();
    if (c.has("VbkRec")) c.at("VbkRec").enabled = on;
    if (QWidget* b = w.control("VbkRec")) b->setEnabled(on);
}

// The ball circleText is an overlay of the main lyric surface; parked, it is
// hidden off screen until a renderer places it again.
void ParkMainBall(App& app) {
    LyricDisplayState& d = app.kar.display;
    d.BallX = kParkedBall;
    d.BallY = kParkedBall;
    d.BallVisible = false;
    if (app.kar.MainSurface)
        app.kar.MainSurface->SetBall(kParkedBall, kParkedBall, d.BallDiameter, d.BallColor, false);
}

// The karaoke background as the window's picture: ImageKar, else the
// theme's background, stretched over the lyric surface.
void ShowKaraokeBackground(App& app) {
    platform::ILyricSurface* s = app.kar.MainSurface;
    if (!s) return;
    const Settings& o = app.core.opt;
    if (!o.ImageKar.empty() && s->SetBackgroundPicture(o.ImageKar)) return;
    s->SetBackgroundPicture(FindPictureFile(app.core.paths, ThemeBackgroundFile(o.Theme)).string());
}

void EndCountIn(shell::Mainw& w) {
    const QVariant saved = w.property(kTitleBeforeCountIn);
    if (!saved.isValid()) return;
    w.setWindowTitle(saved.toString());
    w.setProperty(kTitleBeforeCountIn, QVariant());
}

}  // namespace

void ShowMainPicture(App& app, const std::string& path) {
    platform::ILyricSurface* s = app.kar.MainSurface;
    if (!s) return;
    if (path.empty() || !s->SetBackgroundPicture(path)) ShowKaraokeBackground(app);
}

// --- the idle display ------------------------------------------------------------

KarMonitor* MainwPlaybackDisplay::Monitor() const {
    return w_.findChild<KarMonitor*>(QStringLiteral("KarMonitor"), Qt::FindDirectChildrenOnly);
}

bool MainwPlaybackDisplay::ListLocked() { return LockListDown(w_); }

void MainwPlaybackDisplay::HideSongList() {
    EditControls(w_, [](Controls& c) { SetVisible(c, "FrameList", false); });
}

bool MainwPlaybackDisplay::MixerFrameVisible() { return Shown(w_, "FrameMixer"); }

// Hidden and shown again, so that the frame and its children repaint whole.
void MainwPlaybackDisplay::RedrawMixerFrame() {
    EditControls(w_, [](Controls& c) { SetVisible(c, "FrameMixer", false); });
    EditControls(w_, [](Controls& c) { SetVisible(c, "FrameMixer", true); });
}

void MainwPlaybackDisplay::ShowIdleLogo() {
    EditControls(w_, [](Controls& c) {
        SetVisible(c, "ImageLogo", true);
        SetVisible(c, "Logo2", false);
    });
}

void MainwPlaybackDisplay::ClearMainPicture() {
    if (app_.kar.MainSurface) app_.kar.MainSurface->SetBackgroundPicture({});
}

void MainwPlaybackDisplay::HideCdgPicture() {
    EditControls(w_, [](Controls& c) { SetVisible(c, "ImageCDG", false); });
}

// The decoder's canvas goes black (the next song's CD+G starts from it) and
// ImageCDG lets go of its copy.
void MainwPlaybackDisplay::ClearCdgPicture() {
    CdgState& cdg = app_.video.cdg;
    if (!cdg.picCDG.isNull()) {
        cdg.picCDG.fill(qRgb(0, 0, 0));
        ++cdg.picCDGChanges;
    }
    if (auto* l = qobject_cast<QLabel*>(w_.control("ImageCDG"))) l->clear();
}

void MainwPlaybackDisplay::HideBall() { ParkMainBall(app_); }

void MainwPlaybackDisplay::HidePreListen() {
    EditControls(w_, [](Controls& c) { SetVisible(c, "PreAscolto1", false); });
}

// The MIDI and audio meters, and the levels they decay from, so that the next
// display tick does not bring the last bar back.
void MainwPlaybackDisplay::ResetLevelMeters() {
    app_.seq.MidiLevel.store(0);
    app_.play.AudioLevel = 0;
    if (MainDisplayView* v = app_.kar.tick.view) {
        v->SetMidiMeter(0);
        v->SetAudioMeter(0);
    }
}

void MainwPlaybackDisplay::Move_barraAccordi() { w_.Move_barraAccordi(); }

void MainwPlaybackDisplay::ResetMelodyBar() {
    EditControls(w_, [](Controls& c) {
        if (c.has("MelodyBarPICALL")) c.at("MelodyBarPICALL").left = 0;
    });
}

void MainwPlaybackDisplay::EnableRecordButton(bool on) { EnableRecord(w_, on); }


bool MainwPlaybackDisplay::MonitorShown() { return app_.kar.monitor.KarMonVisible; }

void MainwPlaybackDisplay::HideMonitorVideo() {
    if (KarMonitor* m = Monitor()) m->SetVisible(MonitorElement::PictureVideo, false);
}

void MainwPlaybackDisplay::ShowMonitorIdleLogo() {
    if (KarMonitor* m = Monitor()) {
        m->SetVisible(MonitorElement::ImageLogo, true);
        m->SetVisible(MonitorElement::Logo2, false);
    }
}

void MainwPlaybackDisplay::ClearMonitorPicture() {
    if (app_.kar.MonitorSurface) app_.kar.MonitorSurface->SetBackgroundPicture({});
}

void MainwPlaybackDisplay::ClearMonitorCdg() {
    if (KarMonitor* m = Monitor())
        if (auto* l = qobject_cast<QLabel*>(m->element("ImageCDG"))) l->clear();
}

void MainwPlaybackDisplay::HideMonitorBall() { zv::HideMonitorBall(app_); }

// --- the sequencer's steps -------------------------------------------------------

void MainwSequencerHooks::ShowBarLabel(const std::string& text) {
    shell::Mainw& w = w_;
    // Every beat: only the label is touched, not the whole table.
    OnWindowThread(w, [&w, text] {
        EndCountIn(w);
        Controls& c = w.shell().controls();
        if (c.has("LabelBars")) c.at("LabelBars").caption = text;
        if (auto* l = qobject_cast<QLabel*>(w.control("LabelBars"))) {
            const QString t = QString::fromStdString(text);
            if (l->text() != t) l->setText(t);
        }
    });
}

void MainwSequencerHooks::ShowCountInCaption(const std::string& text) {
    shell::Mainw& w = w_;
    OnWindowThread(w, [&w, text] {
        if (!w.property(kTitleBeforeCountIn).isValid()) w.setProperty(kTitleBeforeCountIn, w.windowTitle());
        w.setWindowTitle(QString::fromStdString(text));
    });
}

void MainwSequencerHooks::ShowStartDelay(const std::string& text) {
    shell::Mainw& w = w_;
    OnWindowThread(w, [&w, text] {
        EditControls(w, [&text](Controls& c) {
            if (!c.has("LabelSave")) return;
            Control& label = c.at("LabelSave");
            label.caption = text;
            label.visible = !text.empty();
        });
    });
}

// A song loaded while the logo was already down keeps the window as it is.
void MainwSequencerHooks::HideLogo() {
    App& app = app_;
    shell::Mainw& w = w_;
    OnWindowThread(w, [&app, &w] {
        if (app.play.LogoAlreadyHidden) return;
        EditControls(w, [](Controls& c) {
            SetVisible(c, "ImageLogo", false);
            SetVisible(c, "Logo2", true);
        });
    });
}

// CD+G graphics take the window: no ball, no small logo, here or on the monitor.
void MainwSequencerHooks::ShowCdgPicture() {
    App& app = app_;
    shell::Mainw& w = w_;
    OnWindowThread(w, [&app, &w] {
        app.media.CdgShown = -1;
        ParkMainBall(app);
        EditControls(w, [](Controls& c) {
            SetVisible(c, "ImageCDG", true);
            SetVisible(c, "Logo2", false);
        });
        if (app.kar.monitor.KarMonVisible)
            if (auto* m = w.findChild<KarMonitor*>(QStringLiteral("KarMonitor"), Qt::FindDirectChildrenOnly))
                m->SetVisible(MonitorElement::Logo2, false);
    });
}

void MainwSequencerHooks::BallHidden() {
    App& app = app_;
    OnWindowThread(w_, [&app] { ParkMainBall(app); });
}

void MainwSequencerHooks::HideSongListFrame() {
    shell::Mainw& w = w_;
    OnWindowThread(w, [&w] {
        if (LockListDown(w)) return;
        EditControls(w, [](Controls& c) { SetVisible(c, "FrameList", false); });
        w.Move_barraAccordi();
    });
}

// The keyboard goes back to the song list when it is up, else to the
// window's key catcher Picture1.
void MainwSequencerHooks::FocusAfterStop() {
    shell::Mainw& w = w_;
    OnWindowThread(w, [&w] {
        if (!w.isVisible()) return;
        try {
            QWidget* target = w.control(Shown(w, "FrameList") ? "MSfilesGrid" : "Picture1");
            if (target) target->setFocus(Qt::OtherFocusReason);
        } catch (...) {
            // A window that cannot take the focus now keeps it where it is.
        }
    });
}

void MainwSequencerHooks::ShowBackgroundPicture() {
    App& app = app_;
    shell::Mainw& w = w_;
    OnWindowThread(w, [&app, &w] {
        EndCountIn(w);
        const bool videoBackground = app.shell.view.VideoBackgroundActive;
        if (videoBackground) return;
        const std::string media = app.shell.view.SongMediaPath;
        const std::filesystem::path found = media.empty() ? std::filesystem::path() : FindFileIgnoringCase(media);
        const int mode = app.core.opt.MediaImgMode;
        if (found.empty() || (mode != 0 && mode != 2)) {
            ShowKaraokeBackground(app);
        } else if (IsSongPicturePath(media) && app.kar.MainSurface) {
            // The surface stretches its picture over the window's inner area.
            app.kar.MainSurface->SetBackgroundPicture(found.string());
        }
        if (app.kar.monitor.KarMonVisible) LoadMonitorBackground(app);
        EnableRecord(w, true);
    });
}

void InstallMainwStopDisplay(App& app, shell::Mainw& w) {
    app.kar.idleDisplay = std::make_shared<MainwPlaybackDisplay>(app, w);
    app.seq.hooks = std::make_shared<MainwSequencerHooks>(app, w);
}

}  // namespace zv
