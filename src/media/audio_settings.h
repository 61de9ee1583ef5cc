#pragma once
// What the audio settings dialog changes, applied at once to the players:
// master gains, fine tuning, the deck compressor and the filter enhancer.
// The dialog calls these from its handlers; Cancel keeps what they applied.

namespace zv {

struct App;

// Re-applies every slot of the master's group (0-16 and 18) that has an own
// volume, so each keeps its own volume under the new master.
void ApplyAudioMasterVolume(App& app, int value);
void ApplySecondTrackMasterVolume(App& app, int value);
void ApplyAudioTuning(App& app, int tuning);
void SwitchAudioCompressor(App& app, bool on);
void SwitchAudioEnhancer(App& app, bool on);
// Slider moves (index 0 gain, 1 threshold, 2 ratio x 5) and the label text.
int MoveCompressorSlider(App& app, int index, int value);
// Slider moves (index 0 gain, 1 centre control, 2 bandwidth); returns the
// label value (the centre frequency in Hz for index 1).
int MoveEnhancerSlider(App& app, int index, int value);
// Reset values of the sliders' reset events (-1000 for other indexes).
int CompressorSliderReset(int index);
int EnhancerSliderReset(int index);
// The ratio slider's position for a stored ratio.
int RatioSliderPosition(double ratio);

}  // namespace zv
