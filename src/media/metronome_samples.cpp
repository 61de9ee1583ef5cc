/*
 * Synthesizes a click as a sine plus its third harmonic under a decaying envelope, then packs it
 * as WAV bytes.
 */
#include "media/metronome_samples.h"

#include "platform/audio/audio_sink.h"

#include <cmath>
#include <vector>

namespace zv {

std::string MakeMetronomeClick(bool firstBeat) {
    constexpr int kRate = 48000;
    constexpr int kFrames = kRate * 30 / 1000;
    const double hz = firstBeat ? 2000.0 : 1200.0;
    const double bright = firstBeat ? 0.35 : 0.15;  // share of the third harmonic
    std::vector<int16_t> pcm(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        double t = static_cast<double>(i) / kRate;
        // Falls to exp(-5), about 0.7 %, by 30 ms, so the cut at the end is barely audible.
        double env = std::exp(-t / 0.006);
        double attack = std::min(1.0, i / 24.0);  // 0.5 ms, no click of its own
        // The two weights add up to 1, so with the 0.9 factor the sample stays within full scale.
        double v = std::sin(2 * M_PI * hz * t) * (1 - bright) + std::sin(2 * M_PI * 3 * hz * t) * bright;
        pcm[static_cast<size_t>(i)] = platform::ToPcm16(static_cast<float>(0.9 * env * attack * v));
    }
    return platform::EncodeWav16(pcm.data(), kFrames, 1, kRate);
}

}  // namespace zv
