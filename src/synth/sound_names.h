#pragma once
// The instrument and drum-kit name tables every sound label reads.

#include <array>
#include <string>

namespace zv {

inline constexpr int kVoiceNameCount = 258;   // indexes 0..257
inline constexpr int kVoiceNameWidth = 24;    // every entry exactly this long

struct SoundNameTables {
    // Entries never written hold 24 NULs from the start of the program.
    std::array<std::string, kVoiceNameCount> InstrumentNames;
    std::array<std::string, kVoiceNameCount> DrumKitNames;

    SoundNameTables() {
        InstrumentNames.fill(std::string(kVoiceNameWidth, '\0'));
        DrumKitNames.fill(std::string(kVoiceNameWidth, '\0'));
    }
};

}  // namespace zv
