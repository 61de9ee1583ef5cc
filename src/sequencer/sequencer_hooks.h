#pragma once
// The sequencer's calls upward. Steps of play, stop, seek and the tick that
// belong to higher engine layers (audio engine, CD+G, video, fades,
// locators) are hooks the wiring installs; the main window's steps go through
// SequencerWindow, the Tools menu's device names through DeviceMenuWindow.
// Hooks called from the clock thread (GotoLocator, PlayClickSample, RestartCdg
// and SetAudioPosition during a loop restart or a bar-line jump) must not
// block or take the playback mutex, and must post their UI work.

#include "core/hook_check.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace zv {

struct SequencerHooks {
    // Tick: the bar-line locator jump (the tick holds the playback mutex).
    std::function<void(int locator)> GotoLocator;
    // Metronome samples of the audio engine (slot 16 the bell, 15 the click).
    std::function<void(int slot)> PlayClickSample;

    // Seek: the audio second track follows the song's position.
    std::function<void(std::int32_t ms)> SetAudioPosition;
    // Opens the current song's CD+G file from its first packet, on the UI
    // thread (posted there when called from the clock thread): at play, and
    // after every move back, so the display tick replays the graphics up to
    // the new position.
    std::function<void()> RestartCdg;
    std::function<void()> CloseCdg;

    // Play and stop.
    std::function<void()> StopAudioPlayers;
    std::function<void()> StopVideo;
    std::function<void()> StopFade;
    std::function<void()> ClearPlaybackDisplay;
    std::function<void()> LoadBackgroundVideo;
    std::function<void()> StartSecondTrack;
    // The CD+G picture is drawn again with the lyric rows of a new play.
    std::function<void()> ResetCdgShown;
    std::function<void()> LoadLyricSheet;
    // The reading desks LeggioRTF of the main window and the monitor.
    std::function<void()> HideLyricPanels;
    // The channel set-up: the song's drum edits into the drum maps.
    std::function<void()> ApplyDrumEditMap;
    // PlaySong's channel set-up: the mixer's device cells (UI thread).
    std::function<void()> ShowChannelDevices;

    void Check(HookCheck& c) const {
        c("SequencerHooks.GotoLocator", GotoLocator);
        c("SequencerHooks.PlayClickSample", PlayClickSample);
        c("SequencerHooks.SetAudioPosition", SetAudioPosition);
        c("SequencerHooks.RestartCdg", RestartCdg);
        c("SequencerHooks.CloseCdg", CloseCdg);
        c("SequencerHooks.StopAudioPlayers", StopAudioPlayers);
        c("SequencerHooks.StopVideo", StopVideo);
        c("SequencerHooks.StopFade", StopFade);
        c("SequencerHooks.ClearPlaybackDisplay", ClearPlaybackDisplay);
        c("SequencerHooks.LoadBackgroundVideo", LoadBackgroundVideo);
        c("SequencerHooks.StartSecondTrack", StartSecondTrack);
        c("SequencerHooks.ResetCdgShown", ResetCdgShown);
        c("SequencerHooks.LoadLyricSheet", LoadLyricSheet);
        c("SequencerHooks.HideLyricPanels", HideLyricPanels);
        c("SequencerHooks.ApplyDrumEditMap", ApplyDrumEditMap);
        c("SequencerHooks.ShowChannelDevices", ShowChannelDevices);
    }
};

// Runs a hook; a hook the wiring left empty (reported by the start-up check)
// is passed over rather than ending the clock thread.
template <class F, class... A>
void RunHook(const F& hook, A&&... a) {
    if (hook) hook(std::forward<A>(a)...);
}

// The main window's part of play and stop. The clock thread calls some
// steps (the bar label, the count-in, the ball): the window does its widget
// work on its own thread.
class SequencerWindow {
public:
    virtual ~SequencerWindow() = default;
    virtual void ShowBarLabel(const std::string& text) = 0;        // LabelBars
    virtual void ShowCountInCaption(const std::string& text) = 0;  // the window's caption
    virtual void ShowStartDelay(const std::string& text) = 0;      // LabelSave; empty hides it
    virtual void ShowKeyShift(int semitones) = 0;                  // labelTonalita
    virtual void BallHidden() = 0;
    virtual void HideLogo() = 0;
    virtual void ShowCdgPicture() = 0;
    virtual void HideSongListFrame() = 0;
    virtual void FocusAfterStop() = 0;
    virtual void ShowBackgroundPicture() = 0;
    // The melody mute buttons vbkMic and vbkMic2: 1 pressed, 0 released.
    virtual void SetMicFlag(const std::string& name, int value) = 0;
    // The MIDI master fader SliderMidiVol put at a value in per cent, without
    // running its handler (the volume in force is the caller's to set).
    virtual void ShowMasterVolume(int percent) = 0;
};

// The device menu's items (DeviceNo(item), 1 to 32) of the menu form: an item
// with a name shows it, an item with an empty name is hidden.
class DeviceMenuWindow {
public:
    virtual ~DeviceMenuWindow() = default;
    virtual void ShowDeviceMenuCaption(int item, const std::string& caption) = 0;
};

}  // namespace zv
