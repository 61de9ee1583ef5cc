#pragma once
// The channel page's live controls: thirteen sliders, channel on/off, the
// transpose lock, solo and restore. Each change is written to the channel
// tables and, for a controller, sent at once under the playback mutex, so
// the tick never sends between the store and the send.

#include <optional>

namespace zv {

struct App;
struct ChannelPanelState;

enum class ChannelSlider {
    Volume,   // SliderChVol
    Pan,      // SliderPanch
    Reverb,   // SliderRevCh
    Chorus,   // SliderChoCh
    Cutoff,   // SliderCffCh
    Timbre,   // SliderResCh
    Attack,   // SliderAtkCh
    Release,  // SliderRelCh
    Decay,    // SliderDecCh
    Mod,      // SliderVibCh
    ModRate,  // SliderVibRCh
    Dyn,      // SliderVibDCh
    Key,      // SliderKeyCH
};
inline constexpr int kChannelSliderCount = 13;

struct ChannelSliderSpec {
    ChannelSlider slider;
    const char* name;  // the control's objectName
    int min, max;
    int controller;    // -1: nothing sent
};
const ChannelSliderSpec& SliderSpec(ChannelSlider s);

// The value a slider shows for the channel (its table entry).
int ChannelSliderPosition(const App& app, int channel, ChannelSlider s);
// The value event: stored, sent, user flag set, as the slider's row says.
// Values outside the slider's range are bounded first.
void ChannelSliderValue(App& app, int channel, ChannelSlider s, int value);
// The reset value (nullopt: reverb and chorus have none).
std::optional<int> ChannelSliderResetValue(const App& app, ChannelSlider s);

// Activer's mouse-down: the mute flipped, a now muted channel's notes
// released. Answers whether the channel is muted now.
bool ToggleChannelOn(App& app, int channel);
// CheckNoTranspose's mouse-down: the lock flipped, the notes released.
void ToggleNoTranspose(App& app, int channel);
// CmdSolo: unmute all when a solo is active, else solo the channel.
void SoloButton(App& app, ChannelPanelState& panel, int channel);
// cmdRestore: the song's own program, bank, pan, reverb and chorus of the
// channel up to the playback position, then the other sliders' resets, all
// under one hold of the playback mutex.
void RestoreChannel(App& app, int channel);

}  // namespace zv
