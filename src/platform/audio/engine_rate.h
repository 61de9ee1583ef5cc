#pragma once
// The audio engine's sample rate. The sound card plays at kEngineRate; a
// render to a file may run an engine at the file's rate instead, so that a
// file already at that rate is never resampled. Every frame count inside an
// engine (decoded sounds, positions, ramps, effects) is at the rate that
// engine was made with.

#include <algorithm>

namespace zv::platform {

constexpr int kEngineRate = 48000;
constexpr int kMinEngineRate = 8000;
constexpr int kMaxEngineRate = 192000;

// The rate an engine runs at when asked for `rate` (0 or less: the default).
constexpr int EngineRateFor(int rate) {
    return rate <= 0 ? kEngineRate : std::clamp(rate, kMinEngineRate, kMaxEngineRate);
}

}  // namespace zv::platform
