#pragma once
// The Roland GS data-set messages of the global reverb and chorus levels, as
// the hexadecimal text the sequencer's SysEx sender takes.

#include <string>

namespace zv::mixer {

enum class GsEffect { Reverb, Chorus };

// "F0 41 10 42 12 40 01 33 v c F7" (reverb) or "... 40 01 3A v c F7"
// (chorus), device 10h for both. The faders run to 200 for the built-in
// synthesizer while a data byte holds 0..127: the level byte is min(level,
// 127) and the checksum is computed on it. A negative level sends 0.
std::string GsLevelMessage(GsEffect effect, int level);

}  // namespace zv::mixer
