#pragma once
// The mixer's own values that the per-song settings load and save read and
// write. The mixer panel extends this state; the master transposition is not
// here: it lives in the sequencer's settings (SeqSettings::MasterTranspose).

#include <array>
#include <string>

#include "synth/sound_names.h"

namespace zv {

struct MixerState {
    // The three equaliser bands of the audio players (200 Hz, 1500 Hz,
    // 10000 Hz), -15..15.
    std::array<int, 3> EqBandValues{0, 0, 0};
    // The song's gain in per cent, 1..199 (100 = unchanged).
    int SongAudioGain = 100;
    // The next-song melody button: channel 4 muted when the reserved song loads.
    bool NextSongMelodyOff = false;
    bool SettingCoverCombo = false;
    std::array<std::array<std::string, 3>, 256> KeySignatureNames{};
    SoundNameTables SoundNames;
};

}  // namespace zv
