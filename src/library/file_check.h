#pragma once
// The library tools' file check as the old-database import uses it: a
// song's type code and karaoke flag from its file name, its old flag and the
// file itself, and the muted-channel list from a channel mask.
//
// It sits below the database: the import calls it directly.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace zv {
struct App;
}

namespace zv::library {

// The shared result of the file check, elements 0 to 6. The old-database
// check writes 0 (status, cleared to ""), 3 (karaoke flag "Y"/"N") and 6
// (type code), and leaves 1, 2, 4 and 5 alone.
using FileCheckResult = std::array<std::string, 7>;
inline constexpr int kFileCheckStatus = 0;
inline constexpr int kFileCheckKaraoke = 3;
inline constexpr int kFileCheckType = 6;

// The set channels of a 32-bit mask (bit c - 1 = MIDI channel c, bits 0 to
// 15) in ascending order joined by ","; "" for none. 513 gives "1,10".
std::string ChannelMaskToList(std::uint32_t mask);

// What the check asks of the outside world.
struct FileCheckProbes {
    std::function<bool(const std::string& path)> fileExists;
    std::function<std::uint8_t(const std::string& path)> midiLyricsKind;
    std::function<std::uint8_t(const std::string& path)> audioLyricsKind;
};

// The probes of the running program: the file system and the song layer's
// lyric detectors.
FileCheckProbes AppFileCheckProbes(App& app);

// Sets elements 0, 3 and 6 of `result` for a song file. `flag` is the old
// karaoke flag, "Y", "N" or "" (unknown: the file's lyrics decide).
// Extensions the check does not know get their own upper-cased last three
// characters as the type, and "N" (the old check kept the previous row's
// type there).
void checkfromZv47(const std::string& path, const std::string& flag, FileCheckResult& result,
                   const FileCheckProbes& probes);

}  // namespace zv::library
