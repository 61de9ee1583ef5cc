/*
 * Adapts the port to a mixer that pulls audio: Render adds the port's separate left and right
 * output into the interleaved mix, and the other calls go straight to the port.
 */
#include "media/gm_port_source.h"

#include "platform/audio/amp3dj.h"
#include "platform/midi/gm_synth_port.h"

#include <algorithm>
#include <array>

namespace zv {

GmPortSource::GmPortSource(platform::GmSynthPort& port)
    : port_(port), left_(platform::Amp3dj::kBlockFrames), right_(platform::Amp3dj::kBlockFrames) {}

void GmPortSource::Render(float* lr, int frames) {
    int done = 0;
    while (done < frames) {
        // A request longer than the scratch buffers is rendered in several passes, so nothing is
        // allocated here.
        int n = std::min(frames - done, static_cast<int>(left_.size()));
        port_.render(left_.data(), right_.data(), n);
        for (int i = 0; i < n; ++i) {
            // Added rather than assigned, so sound already in lr is kept; lr must therefore hold
            // initialised samples.
            lr[(done + i) * 2] += left_[static_cast<size_t>(i)];
            lr[(done + i) * 2 + 1] += right_[static_cast<size_t>(i)];
        }
        done += n;
    }
}

void GmPortSource::SendShort(uint8_t status, uint8_t data1, uint8_t data2) {
    const uint8_t bytes[3] = {status, data1, data2};
    // Program change and channel pressure carry one data byte, so data2 is dropped: 0xC0 sends two
    // bytes, 0x90 three.
    const bool two = status >= 0xC0 && status <= 0xDF;
    port_.sendShort(bytes, two ? 2 : 3);
}

void GmPortSource::GsReset() {
    static constexpr std::array<uint8_t, 11> kGsReset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40,
                                                         0x00, 0x7F, 0x00, 0x41, 0xF7};
    port_.sendSysEx(kGsReset);
}

void GmPortSource::ScaleTuning(int channel, int step, double cents) {
    port_.setScaleTuning(step, channel, cents);
}

void GmPortSource::AllVoicesOff() { port_.allSoundOffAndDrop(); }

}  // namespace zv
