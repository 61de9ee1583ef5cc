#pragma once
// The level of one frequency in a rendered buffer: a single-bin DFT at the
// exact frequency (Goertzel's measure) under a 4-term Blackman-Harris window,
// whose side lobes (-92 dB) keep a second tone a few hundred hertz away from
// leaking into the measured one.

#include <cmath>
#include <cstddef>
#include <vector>

namespace zv::test::level_probe {

// Peak amplitude of the sine at `hz` in frames [from, to) of one channel
// (0 left, 1 right) of interleaved stereo.
inline double ToneAmplitude(const std::vector<float>& lr, int channel, std::size_t from, std::size_t to,
                            double hz, int rate = 48000) {
    const double pi = 3.14159265358979323846;
    const std::size_t n = to > from ? to - from : 0;
    if (n < 2) return 0.0;
    double re = 0.0, im = 0.0, wsum = 0.0;
    const double step = 2.0 * pi * hz / rate;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = 2.0 * pi * static_cast<double>(i) / static_cast<double>(n - 1);
        const double w = 0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        const double x = lr[2 * (from + i) + static_cast<std::size_t>(channel)] * w;
        re += x * std::cos(step * static_cast<double>(i));
        im -= x * std::sin(step * static_cast<double>(i));
        wsum += w;
    }
    return 2.0 * std::sqrt(re * re + im * im) / wsum;
}

// The same in dBFS (a full-scale sine is 0 dBFS); -inf for silence.
inline double ToneLevelDb(const std::vector<float>& lr, int channel, std::size_t from, std::size_t to, double hz,
                          int rate = 48000) {
    const double a = ToneAmplitude(lr, channel, from, to, hz, rate);
    return a > 0 ? 20.0 * std::log10(a) : -INFINITY;
}

// The largest step between two neighbouring samples of one channel.
inline double LargestStep(const std::vector<float>& lr, int channel) {
    double largest = 0.0;
    for (std::size_t i = 2 + static_cast<std::size_t>(channel); i < lr.size(); i += 2)
        largest = std::fmax(largest, std::fabs(static_cast<double>(lr[i]) - lr[i - 2]));
    return largest;
}

}  // namespace zv::test::level_probe
