/*
 * Turns lock clicks into flags and lock files, and puts loaded lock states back on the widgets,
 * the players and the cover set. The port lock has its own path, with its flag in DerivedState and
 * a file that is written or removed; the other three share the LockFiles record and one save.
 * Flags change before the file work, so a failure is reported but not undone. Clicks and loaded
 * states are still carried through when the view is null.
 */
#include "mixer/locks.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/lock_files.h"
#include "core/services.h"
#include "media/audio_controls.h"
#include "mixer/cover_sets.h"
#include "mixer/lock_view.h"
#include "mixer/mixer_state.h"
#include "mixer/strip.h"
#include "sequencer/sequencer_state.h"

#include <algorithm>

namespace zv {
namespace {

constexpr int kEqMin = -15;
constexpr int kEqMax = 15;

void SayNotSaved(App& app) {
    ShowStatus(app.core.services, Ui(app.core.lang, kUiTextLockSaveFailed));
}

void PortLockClick(App& app, bool pressed) {
    DerivedState& d = app.core.derived;
    d.LockChannelPorts = pressed;
    bool ok;
    if (pressed) {
        // The devices of this moment; later changes are not written until
        // the lock goes off and on again.
        for (int ch = 1; ch <= 16; ++ch)
            d.lockFiles.ChannelPort[static_cast<std::size_t>(ch)] = app.seq.ChannelPort[ch].load();
        ok = SaveChannelDevices(app);
    } else {
        ok = RemoveChannelDevices(app);
    }
    if (!ok) SayNotSaved(app);
}

}  // namespace

void LockButton_Click(App& app, IMixerLockView* view, LockButton button, bool pressed) {
    if (button == LockButton::Ports) {
        PortLockClick(app, pressed);
    } else {
        LockFiles& l = app.core.derived.lockFiles;
        switch (button) {
            case LockButton::Volume: l.LockVolume = pressed; break;
            case LockButton::Eq: l.LockEq = pressed; break;
            case LockButton::Cover: l.LockCover = pressed; break;
            // Already handled above; listed so that the switch names every button.
            case LockButton::Ports: break;
        }
        // Every click stores the present volume, equaliser and cover set,
        // whatever its own lock.
        if (view) {
            // Without a view the record keeps the fader values it had. CoverSet is not read from
            // the view here.
            l.AudioVolumeSlider = view->AudioVolumeFader();
            for (int band = 0; band < 3; ++band) l.EqSliders[static_cast<std::size_t>(band)] = view->EqFader(band);
        }
        if (!SaveLockStates(app)) SayNotSaved(app);
    }
    if (view) view->FocusMainPicture();
}

void ShowLoadedLockStates(App& app, IMixerLockView* view, bool chooseCoverNow) {
    LockFiles& l = app.core.derived.lockFiles;
    // Bounded in the record itself, before anything uses the values: a volume of 250 becomes 100
    // and a band of -40 becomes -15, but a cover set out of range falls back to 0, not to the
    // nearest end.
    l.AudioVolumeSlider = std::clamp(l.AudioVolumeSlider, 0, 100);
    for (int& v : l.EqSliders) v = std::clamp(v, kEqMin, kEqMax);
    if (l.CoverSet < -1 || l.CoverSet > kCoverSetCount) l.CoverSet = 0;

    if (view) {
        view->ShowLockButton(LockButton::Volume, l.LockVolume);
        view->ShowLockButton(LockButton::Eq, l.LockEq);
        view->ShowLockButton(LockButton::Cover, l.LockCover);
        view->PlaceAudioVolumeFader(l.AudioVolumeSlider);
    }
    // Placing the fader sent nothing, so the option and both players are set here, with or without
    // a view.
    app.core.opt.AudioVol = l.AudioVolumeSlider;
    SetPlayerVolume(app, 0, l.AudioVolumeSlider);
    SetPlayerVolume(app, 1, l.AudioVolumeSlider);
    // The bands reach the players through the fader's handler, so without a view they stay in the
    // record only.
    if (view)
        for (int band = 0; band < 3; ++band) view->ApplyEqFader(band, l.EqSliders[static_cast<std::size_t>(band)]);
    if (chooseCoverNow) SelectCoverEntry(app, view, l.CoverSet);
    else if (view) view->ShowCoverEntry(l.CoverSet);
}

void ShowPortLock(App& app, IMixerLockView* view) {
    if (!view) return;
    const bool allowed = app.core.opt.AllowMultiMidiOut;
    view->EnableLockButton(LockButton::Ports, allowed);
    // The lock flag is not cleared when separate ports are disallowed; the button only shows
    // released, and a later call shows it pressed again once they are allowed.
    view->ShowLockButton(LockButton::Ports, allowed && app.core.derived.LockChannelPorts);
    if (allowed && app.core.derived.LockChannelPorts) ShowLockedChannelDevices(app);
}

void ShowLockedChannelDevices(App& app) {
    mixer::IMixerStripView* strip = app.mixer.stripView.get();
    // Null until the main window has made the strip; a call before that shows nothing.
    if (!strip) return;
    const std::string& notConnected = Ui(app.core.lang, mixer::kUiTextNotConnected);
    for (int ch = 1; ch <= 16; ++ch) {
        const mixer::DeviceLabel label = mixer::UserPortLabel(app.seq, app.seq.ChannelPort[ch], notConnected);
        strip->SetCellText(mixer::StripCell::Device, ch, label.caption);
        strip->SetCellToolTip(mixer::StripCell::Device, ch, label.toolTip);
    }
}

}  // namespace zv
