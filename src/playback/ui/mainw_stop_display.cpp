/*
 * Returns the main window and the karaoke monitor to their idle look after a stop, one small step
 * per method, in whatever order the caller picks. Control changes go through EditControls,
 * pictures through the two lyric surfaces, and monitor widgets through Monitor(), whose null
 * answer turns a step into nothing. Widgets are touched directly, with no hop between threads, so
 * the calls belong on the window's thread. The installed object holds references, so the app and
 * the window must outlive its use.
 */
#include "playback/ui/mainw_stop_display.h"
#include "playback/ui/mainw_controls_edit.h"

#include "core/app.h"
#include "core/pictures.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_display_view.h"
#include "karaoke/main_layout.h"
#include "karaoke/monitor_layout.h"
#include "karaoke/ui/kar_monitor.h"
#include "media/cdg/cdg.h"
#include "media/media_state.h"
#include "media/video/video_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/ui/mainw.h"

#include <QLabel>
#include <QMetaObject>
#include <QThread>
#include <QVariant>

#include <memory>
#include <utility>

namespace zv {

// Without a surface nothing happens, not even the fallback. An empty path skips the load, and a
// false result from SetBackgroundPicture leads to the same karaoke background.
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
    // Two edits are needed: a single one that set false and then true would leave the table at
    // true, and the hidden state would never reach the frame.
    EditControls(w_, [](Controls& c) { SetVisible(c, "FrameMixer", false); });
    EditControls(w_, [](Controls& c) { SetVisible(c, "FrameMixer", true); });
}

void MainwPlaybackDisplay::ShowIdleLogo() {
    EditControls(w_, [](Controls& c) {
        SetVisible(c, "ImageLogo", true);
        SetVisible(c, "Logo2", false);
    });
}

// The empty path goes straight to the surface, unlike in ShowMainPicture, so no karaoke background
// takes its place.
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
    // A null image has no canvas to blacken, so the change count stays put; the label is cleared
    // either way.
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
    app_.media.AudioLevel = 0;
    // The stored levels are zeroed even when there is no view to draw them.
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

// The zv:: prefix is required: inside the class the plain name finds this member, which takes no
// argument.
void MainwPlaybackDisplay::HideMonitorBall() { zv::HideMonitorBall(app_); }

void InstallMainwStopDisplay(App& app, shell::Mainw& w) {
    app.kar.idleDisplay = std::make_shared<MainwPlaybackDisplay>(app, w);
}

}  // namespace zv
