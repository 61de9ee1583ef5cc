#pragma once
// The instrument and drum-kit name tables the mixer strip and the sound menus
// show. Each holds 258 entries (programs 0 to 257) of exactly 24 characters;
// an entry nobody wrote keeps 24 NUL characters, so a lookup of a user
// program that was never named reads as such rather than as blanks.

#include <array>
#include <string>

namespace zv {

inline constexpr int kSoundNameCount = 258;
inline constexpr std::size_t kSoundNameWidth = 24;

struct SoundNameTables {
    using Table = std::array<std::string, kSoundNameCount>;

    static Table Unwritten() {
        Table t;
        t.fill(std::string(kSoundNameWidth, '\0'));
        return t;
    }

    Table InstrumentNames = Unwritten();
    Table DrumKitNames = Unwritten();
};

}  // namespace zv
