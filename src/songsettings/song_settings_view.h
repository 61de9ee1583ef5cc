#pragma once
// The main window's controls that the per-song settings load, save and the
// next-song information set and read. Every setter changes the control
// without running its handler; the store makes the calls the handlers would
// have made itself. Implemented by the main window's adapter (and, later, by
// the mixer panel for the faders, lists and channel cells).

#include <string>

namespace zv {

// The next-song row of the main window.
struct NextSongRow {
    std::string interpreter;  // LabelInterpreter2
    std::string author;       // LabelAuthor2
    std::string key;          // LabelKey2
    std::string transpose;    // Labeltonalita2
    std::string fileTempo;    // LblTempo_2
    std::string playTempo;    // LblTempo2_2
};

class SongSettingsView {
public:
    virtual ~SongSettingsView() = default;
    virtual void ShowKeyShift(int semitones) = 0;                // labelTonalita
    virtual std::string TempoLabel() const = 0;                  // LblTempo's text
    virtual void ShowTargetTempo(const std::string& text) = 0;   // LbLtempo2
    virtual void SetMidiVolumeSlider(int value) = 0;             // SliderMidiVol
    virtual void SetAudioVolumeSlider(int value) = 0;            // SliderAudioVol
    virtual void SetGainSlider(int value) = 0;                   // SliderCHGain
    virtual void SetEqSlider(int band, int value) = 0;           // SliderEq(band)
    // SliderEq's Scroll handler: the band on players 0 and 1, and the value
    // back into EqBandValues.
    virtual void RunEqSliderHandler(int band, int value) = 0;
    // Slots 0..3 = SliderEFXMaster(0), SliderEFXMaster(1), SliderEFXSecond(0),
    // SliderEFXSecond(1) and the lists Comboefxa, ComboefxB, Comboefxc, Comboefxd.
    virtual void SetEffectLevel(int slot, int level) = 0;
    virtual void SetEffectListIndex(int slot, int index) = 0;  // -1: no entry chosen
    virtual int EffectLevel(int slot) const = 0;
    virtual int EffectListIndex(int slot) const = 0;
    // The PCNG and ChVol cells of channel 4: muted colour or audible colour.
    virtual void ShowChannel4Muted(bool muted) = 0;
    // vbkMic (the melody mute) and vbkMic2 (the next song's): 1 pressed, 0 released.
    virtual void SetMicButton(const std::string& name, int value) = 0;
    virtual void ShowNextSongRow(const NextSongRow& row) = 0;
};

}  // namespace zv
