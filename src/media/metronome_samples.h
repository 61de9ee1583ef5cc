#pragma once
// The two metronome click samples (res/mstk1.rsc for the other beats,
// res/mstk2.rsc for the first beat): 16-bit mono 48 kHz WAV files, a 30 ms
// decaying click, the first-beat one higher and brighter. Made here so the
// shipped files can be regenerated.

#include <string>

namespace zv {

// The WAV bytes of one click.
std::string MakeMetronomeClick(bool firstBeat);

}  // namespace zv
