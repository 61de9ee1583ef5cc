#include "playback/ui/mainw_sequencer_window.h"

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/monitor_layout.h"
#include "karaoke/ui/kar_monitor.h"
#include "media/cdg/cdg.h"
#include "media/media_state.h"
#include "playback/playback_state.h"
#include "playback/ui/mainw_controls_edit.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "shell/ui/browse_device_menu.h"
#include "shell/ui/mainw.h"

#include <QAbstractButton>
#include <QLabel>

#include <filesystem>
#include <memory>

namespace zv {

void MainwSequencerWindow::ShowBarLabel(const std::string& text) {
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

void MainwSequencerWindow::ShowCountInCaption(const std::string& text) {
    shell::Mainw& w = w_;
    OnWindowThread(w, [&w, text] {
        ShowCountInTitle(w, QString::fromStdString(text));
    });
}

void MainwSequencerWindow::ShowStartDelay(const std::string& text) {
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

void MainwSequencerWindow::ShowKeyShift(int semitones) {
    shell::Mainw& w = w_;
    OnWindowThread(w, [&w, semitones] {
        EditControls(w, [semitones](Controls& c) {
            if (c.has("labelTonalita")) c.at("labelTonalita").caption = std::to_string(semitones);
        });
    });
}

// A song loaded while the logo was already down keeps the window as it is.
void MainwSequencerWindow::HideLogo() {
    App& app = app_;
    shell::Mainw& w = w_;
    OnWindowThread(w, [&app, &w] {
        if (app.media.LogoAlreadyHidden) return;
        EditControls(w, [](Controls& c) {
            SetVisible(c, "ImageLogo", false);
            SetVisible(c, "Logo2", true);
        });
    });
}

// CD+G graphics take the window: no ball, no small logo, here or on the monitor.
void MainwSequencerWindow::ShowCdgPicture() {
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

void MainwSequencerWindow::BallHidden() {
    App& app = app_;
    OnWindowThread(w_, [&app] { ParkMainBall(app); });
}

void MainwSequencerWindow::HideSongListFrame() {
    shell::Mainw& w = w_;
    OnWindowThread(w, [&w] {
        if (LockListDown(w)) return;
        EditControls(w, [](Controls& c) { SetVisible(c, "FrameList", false); });
        w.Move_barraAccordi();
    });
}

// The keyboard goes back to the song list when it is up, else to the
// window's key catcher Picture1.
void MainwSequencerWindow::FocusAfterStop() {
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

void MainwSequencerWindow::ShowBackgroundPicture() {
    App& app = app_;
    shell::Mainw& w = w_;
    OnWindowThread(w, [&app, &w] {
        EndCountIn(w);
        const bool videoBackground =
            app.shell.view.VideoBackgroundActive;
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

void MainwSequencerWindow::SetMicFlag(const std::string& name, int value) {
    shell::Mainw& w = w_;
    OnWindowThread(w, [&w, name, value] {
        EditControls(w, [&name, value](Controls& c) {
            if (c.has(name)) c.at(name).value = value;
        });
    });
}

// The control table's value reaches the fader quietly (PushControls), so
// the handler does not run and resend the channel volumes.
void MainwSequencerWindow::ShowMasterVolume(int percent) {
    shell::Mainw& w = w_;
    OnWindowThread(w, [&w, percent] {
        EditControls(w, [percent](Controls& c) {
            if (c.has("SliderMidiVol")) c.at("SliderMidiVol").value = percent;
        });
    });
}

void InstallSequencerWindow(App& app, shell::Mainw& w) {
    app.seq.window = std::make_shared<MainwSequencerWindow>(app, w);
    app.seq.deviceMenu = std::make_shared<shell::BrowseDeviceMenu>(w.browse(), app.shell.menuItems);
    ShowDeviceMenuCaptions(app.seq);
}

}  // namespace zv
