#pragma once
// The main window's part of the sequencer's play and stop, and the song
// browser's MIDI-device menu. InstallSequencerWindow is called once, after
// the main window's load.

#include "sequencer/sequencer_hooks.h"

#include <string>

namespace zv {

struct App;

namespace shell {
class Mainw;
}

// The clock thread calls some steps (the bar label, the count-in, the ball),
// so every step does its widget work on the window's thread: at once when
// called there, otherwise posted to it; the posted work is dropped with the
// window.
class MainwSequencerWindow : public SequencerWindow {
public:
    MainwSequencerWindow(App& app, shell::Mainw& w) : app_(app), w_(w) {}

    void ShowBarLabel(const std::string& text) override;
    void ShowCountInCaption(const std::string& text) override;
    void ShowStartDelay(const std::string& text) override;
    void ShowKeyShift(int semitones) override;
    void BallHidden() override;
    void HideLogo() override;
    void ShowCdgPicture() override;
    void HideSongListFrame() override;
    void FocusAfterStop() override;
    void ShowBackgroundPicture() override;
    void SetMicFlag(const std::string& name, int value) override;
    void ShowMasterVolume(int percent) override;

private:
    App& app_;
    shell::Mainw& w_;
};

// Sets MainwSequencerWindow as app.seq.window and the browser's device menu
// as app.seq.deviceMenu, which shows the device names listed so far.
void InstallSequencerWindow(App& app, shell::Mainw& w);

}  // namespace zv
