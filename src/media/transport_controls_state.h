#pragma once
// State of the main window's tempo and key buttons, the position slider and
// the locator buttons: the values prepared for the reserved next song, the
// slider's drag flag, and the main window's side of these controls.
//
// The engines (sequencer, audio decks, video) are called directly; the
// window's visibility, focus and logo are the running order's window
// (IPlaybackWindow); the labels, the slider and the locator rows are this
// window interface, which the main window implements
// (playback/ui/transport_controls.h) and tests record. The running order's
// transport code writes it (playback/tempo_key.h); it sits in this layer so
// that the locators and the display tick, below the running order, read it
// directly (app.controls).

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace zv {

class ITransportControlsWindow {
public:
    virtual ~ITransportControlsWindow() = default;

    // Captions of the tempo and key labels (LblTempo, LbLtempo2, LblTempo_2,
    // LblTempo2_2, labelTonalita, Labeltonalita2, LabelKey2); "" for a label
    // the window does not have.
    virtual std::string Caption(const std::string& label) = 0;
    virtual void SetCaption(const std::string& label, const std::string& text) = 0;
    // SliderTime: the knob's position in per cent.
    virtual int SliderValue() = 0;
    virtual void SetSliderValue(int percent) = 0;
    // The ten CmdLoc1 buttons made visible (ends a pending jump's blinking).
    // A bar-line jump calls it on the clock thread: the window does its
    // widget work on its own thread.
    virtual void ShowAllLocatorButtons() = 0;
    // Repaints the CmdLoc2 row and LabelLocators2 from the loop pair
    // (SongModel's LoopStartLocator and LoopEndLocator).
    virtual void ShowLoopLocatorButtons() = 0;
};

struct TransportControlsState {
    // Prepared for the reserved next song; the per-song settings store applies
    // them when that song loads.
    double NextSongTempoFactor = 1.0;
    std::int32_t NextSongTranspose = 0;   // -12..12

    // Set while the performer holds the slider's knob: the display tick then
    // leaves the knob alone, and the gestures timer commits the seek once no
    // mouse button is held. Read on the UI thread by the display tick and the
    // gestures timer.
    std::atomic<bool> SliderSeekPending{false};

    // The main window's side (none until the window installs it: nothing is
    // drawn and the slider reads 0).
    std::shared_ptr<ITransportControlsWindow> window;
};

}  // namespace zv
