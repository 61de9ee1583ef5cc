#pragma once
// A generated dense song for the mixer's stress runs: sixteen channels of
// notes from 20 ms to 3 s (channel 10 a drum part of short hits), program
// changes with bank selects now and then, and controllers, but never the
// sustain pedal, so every note ends by its own release. A channel never
// strikes a note again before the song has released it, so a note left
// sounding is always the player's fault, never the song's.

#include <cstdint>
#include <string>
#include <vector>

namespace zv::tools {

struct DenseSongEvent {
    int ms = 0;  // song time
    std::uint8_t status = 0, d1 = 0, d2 = 0;
};

struct DenseSongShape {
    int lengthMs = 150'000;
    int notesPerSecond = 300;
};

// The events in time order (releases before starts at the same time), the
// last a controller 10 ms after the last release.
std::vector<DenseSongEvent> DenseSong(std::uint32_t seed, const DenseSongShape& shape = {});

// The same song as a Standard MIDI File (format 0, 120 BPM, 480 ticks a
// quarter).
std::string DenseSongSmf(std::uint32_t seed, const DenseSongShape& shape = {});

}  // namespace zv::tools
