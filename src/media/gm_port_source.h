#pragma once
// Hosts the sequencer's software GM port in the audio engine's slot 13: the
// mixer pulls the port's render() and the synthesizer stream's calls reach
// the port. The port must run at the engine rate with an external render.

#include "platform/audio/synth_source.h"

#include <vector>

namespace zv::platform {
class GmSynthPort;
}

namespace zv {

class GmPortSource : public platform::ISynthRenderSource {
public:
    explicit GmPortSource(platform::GmSynthPort& port);
    void Render(float* lr, int frames) override;
    void SendShort(uint8_t status, uint8_t data1, uint8_t data2) override;
    void GsReset() override;
    void ScaleTuning(int channel, int step, double cents) override;
    void AllVoicesOff() override;

private:
    platform::GmSynthPort& port_;
    std::vector<float> left_, right_;  // one engine block, allocated here
};

}  // namespace zv
