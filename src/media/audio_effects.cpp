/*
 * Turns effect settings into parameter blocks and hands them to the player. Each setter fills a
 * block kept in the media state, then Apply switches the effect if asked and sends the block. The
 * blocks are shared by all slots, so they hold the values of the latest call, whichever slot it
 * was for. The two preset functions look up a table row and go through the reverb and echo
 * setters.
 */
#include "media/audio_effects.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/media_state.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

using namespace platform;

void Apply(App& app, int slot, int effect, bool on, bool paramsOnly, const EffectParams& block) {
    auto& amp = app.media.Amp3dj;
    // The setters fill their block before calling, so the values are kept even without a player.
    if (!amp) return;
    // With paramsOnly the on flag is ignored: a slider can change the values without switching the
    // effect.
    if (!paramsOnly) amp->EffectOn(slot, effect, on ? -1 : 0);
    amp->SetEffectParams(slot, block);  // copied by the component before it returns
}

float F(double v) { return static_cast<float>(v); }

}  // namespace

int EnhancerCentreHz(double v) {
    // Converting a NaN or infinity to int is undefined, so it is caught first.
    if (!std::isfinite(v)) return 0;
    // Control value 93 gives 9.3 * 9.3 * 93 = 8043.57, cut to 8043.
    return static_cast<int>((v / 10.0) * (v / 10.0) * v);
}

void SetCompressorEffect(App& app, int slot, bool on, bool paramsOnly) {
    auto& o = app.core.opt;
    auto& b = app.media.CompressorBlock;
    // A ratio below 1 would expand; the component treats it as 1.
    b = CompressorParams{F(o.AudioCGain), 3.0f, 1500.0f, F(o.AudioCThold),
                         F(std::max(1.0, o.CompressorRatio)), 0.0f};
    Apply(app, slot, kEffectCompressor, on, paramsOnly, EffectParams::Of(b));
}

void SetZseCompressorEffect(App& app, int slot, bool on, bool paramsOnly) {
    auto& o = app.core.opt;
    // This is the block and the effect SetCompressorEffect uses too, so on one slot the later of
    // the two calls replaces the other's settings.
    auto& b = app.media.CompressorBlock;
    b = CompressorParams{F(o.ZseCGain), 3.0f, 1500.0f, F(o.ZseCThold), F(std::max(1.0, o.ZseCRatio)),
                         0.0f};
    Apply(app, slot, kEffectCompressor, on, paramsOnly, EffectParams::Of(b));
}

void SetParamEqEffect(App& app, int slot, bool on, double centreControl, double gain,
                      double bandwidth, bool paramsOnly) {
    auto& b = app.media.ParamEqBlock;
    // The block takes bandwidth before gain, the reverse of this function's parameters.
    b = ParamEqParams{static_cast<float>(EnhancerCentreHz(centreControl)), F(bandwidth), F(gain)};
    Apply(app, slot, kEffectParamEq, on, paramsOnly, EffectParams::Of(b));
}

void SetReverbEffect(App& app, int slot, bool on, double mix, double time, bool paramsOnly) {
    auto& b = app.media.ReverbBlock;
    b = ReverbParams{0.0f, F(mix), F(time), 0.3f};
    Apply(app, slot, kEffectReverb, on, paramsOnly, EffectParams::Of(b));
}

void SetEchoEffect(App& app, int slot, bool on, double wetDry, double feedback, double leftDelay,
                   double rightDelay, bool paramsOnly) {
    auto& b = app.media.EchoBlock;
    b = EchoParams{F(wetDry), F(feedback), F(leftDelay), F(rightDelay), 1};
    Apply(app, slot, kEffectEcho, on, paramsOnly, EffectParams::Of(b));
}

void SetDjEffect(App& app, int slot, bool on, double wetDry, double delay, double depth,
                 double feedback, bool paramsOnly) {
    auto& b = app.media.FlangerBlock;
    // Waveform and phase are never written: they keep their first value.
    b.WetDryMix = F(wetDry);
    b.Depth = F(depth);
    b.Feedback = F(feedback);
    b.Frequency = 0.25f;
    b.Delay = F(delay);
    Apply(app, slot, kEffectFlanger, on, paramsOnly, EffectParams::Of(b));
}

void SetEffectSlotA(App& app, int slot, uint8_t preset, uint8_t level, bool paramsOnly) {
    // Entry 0 only fills the place, so that presets 1 to 8 index the table directly.
    static constexpr int kTimes[9] = {0, 2200, 700, 1500, 2500, 3000, 70, 140, 10};
    if (preset < 1 || preset > 8) return;
    // Above level 102 the formula would ask for more than 0 dB of mix.
    double mix = std::min(0.0, level / 3.0 - 34.0);
    // Level 60 gives a mix of 20 - 34 = -14, and 102 reaches 0. Level 0 switches the reverb off,
    // unless paramsOnly leaves the switch alone.
    SetReverbEffect(app, slot, level > 0, mix, kTimes[preset], paramsOnly);
}

void SetEffectSlotB(App& app, int slot, uint8_t preset, uint8_t level, bool paramsOnly) {
    struct Echo {
        int left, right, feedback;
    };
    static constexpr Echo kEchoes[13] = {{0, 0, 0},     {500, 500, 25}, {495, 515, 25}, {200, 200, 20},
                                         {100, 200, 20}, {400, 400, 30}, {333, 333, 50}, {440, 440, 45},
                                         {600, 620, 40}, {600, 600, 0},  {600, 620, 0},  {30, 30, 40},
                                         {30, 45, 40}};
    // Keeps the index inside the 13 entries; entry 0 is unused.
    if (preset < 1 || preset > 12) return;
    double wetDry = std::min(100.0, level / 2.0);  // level 255 would ask for 127.5 %
    const Echo& e = kEchoes[preset];
    // The setter wants feedback first, then the delays, unlike the table's order. Preset 2 sends
    // feedback 25, left 495 and right 515.
    SetEchoEffect(app, slot, level > 0, wetDry, e.feedback, e.left, e.right, paramsOnly);
}

}  // namespace zv
