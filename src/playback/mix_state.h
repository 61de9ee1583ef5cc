#pragma once
// The crossfade's and the fade-out's state: the eight presets of the preset
// file, the active curve set, the remaining time shared by both, and the
// timers of the main window that drive them. UI thread only.
//
// The active set (MixCurveIn, MixCurveOut, MixTimeMs, MixPresetIndex) lives in
// the options (app.core.opt), so every save of the options keeps what the
// performer chose; IsFading is the sequencer's flag (app.seq.peers, StopSong
// reads it).

#include "platform/time/timer_service.h"
#include "playback/mix_window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace zv {

inline constexpr int kMixPresetCount = 8;
// Presets the performer reaches (label, DJ panel, editor buttons).
inline constexpr int kMixPresetsInUse = 5;
inline constexpr int kMixPresetNameLength = 32;
inline constexpr int kMixPresetFillerBytes = 52;

struct MixPreset {
    std::array<std::int32_t, 5> InCurve{};   // attenuation at 0, 25, 50, 75, 100 %
    std::array<std::int32_t, 5> OutCurve{};
    std::int32_t MixTimeMs = 3000;
    std::string Name = std::string(kMixPresetNameLength, ' ');  // UTF-8, 32 characters
    // The record's unused tail as it was read (zeros when none was), written
    // back unchanged so an untouched file round-trips byte for byte.
    std::array<std::uint8_t, kMixPresetFillerBytes> Filler{};
};

struct MixState {
    MixState() = default;
    MixState(const MixState&) = delete;
    MixState& operator=(const MixState&) = delete;

    std::array<MixPreset, kMixPresetCount> MixPresets{};

    double MixRemainingMs = 3000.0;
    bool IsManualMix = false;
    bool MixEnding = false;

    // The deck volumes the levels are scaled by (AudioVol of each song):
    // the outgoing song's when the mix or fade started, the incoming song's
    // as its load set it.
    int OutgoingBase = 100;
    int IncomingBase = 100;

    // What labelmixt shows.
    std::string PresetCaption;

    // Main-window timers: MixingTimer (100 ms), FadeOutTimer (50 ms) and the
    // one-shot wait after a crossfade's end step.
    platform::TimerId MixingTimer = 0;
    platform::TimerId FadeOutTimer = 0;
    platform::TimerId SettleTimer = 0;

    // The main window's side (none until the window installs it).
    std::shared_ptr<IMixWindow> window;
};

}  // namespace zv
