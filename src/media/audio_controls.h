#pragma once
// The small operations on the player slots: volumes with the master
// volumes, gain, key and tuning, tempo, vocal remover, equaliser reset,
// seeking and stepping the current deck with its second track, and the
// metronome samples. UI thread.

#include <cstdint>
#include <string>

namespace zv {

struct App;

// Slots 0-16 and 18 follow AudioMasterVolume, 17 AudioMasterVolume2; other
// numbers do nothing. The one way to set a slot's volume.
void SetPlayerVolume(App& app, int slot, double value);
// Above 100 the gain rises twice as fast (150 -> 200, 200 -> 300).
void SetChannelGain(App& app, int slot, int value);
void ApplyAudioPitch(App& app);
void SetAudioTempo(App& app, double factor);
void SetVocalRemover(App& app, int slot, int level);
void SetupEqualizer(App& app);
// Positions are the song's own time: the deck, an audio second track and a
// MIDI second track all go to `position` whatever the tempo.
void SeekAudio(App& app, int64_t position, int keepLyrics);
void SetAudioPosition(App& app, int64_t position);
void FastForwardAudio(App& app);
void RewindAudio(App& app);
// Loads res/mstk1.rsc (slot 15) and res/mstk2.rsc (slot 16).
void LoadMetronomeSamples(App& app);

// The text slot of "Not supported file".
inline constexpr int kUiTextNotSupportedFile = 790;

// The messages the program shows for a file it cannot find or decode:
// UiText 149 ("File Not Found.") or "Not supported file", then " -" + path.
std::string FileNotFoundText(const App& app, const std::string& path);
std::string NotSupportedText(const App& app, const std::string& path);

}  // namespace zv
