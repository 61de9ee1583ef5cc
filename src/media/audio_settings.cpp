/*
 * Stores each changed setting in the options, then applies it through the volume, pitch and effect
 * functions. The order matters, because those functions mostly read the options themselves. The
 * switches send the on state with the parameters to slots 0 and 1, while slider moves send
 * parameters alone, and only if the effect is on.
 */
#include "media/audio_settings.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/audio_controls.h"
#include "media/audio_effects.h"
#include "media/media_state.h"

#include <algorithm>
#include <cmath>

namespace zv {

void ApplyAudioMasterVolume(App& app, int value) {
    app.core.opt.AudioMasterVolume = value;
    // The own volumes are kept per slot, so an old master of 0 divides nothing.
    for (int slot = 0; slot < platform::kAudioSlotCount; ++slot) {
        if (slot == platform::kSlotSecondTrack) continue;
        int own = app.media.OwnVolume[static_cast<size_t>(slot)];
        // SetPlayerVolume stores the same own volume again, so nothing is lost on the way: own 80
        // under master 0 and then 50 gives 0 and then 40.
        if (own >= 0) SetPlayerVolume(app, slot, own);
    }
}

void ApplySecondTrackMasterVolume(App& app, int value) {
    app.core.opt.AudioMasterVolume2 = value;
    SetPlayerVolume(app, platform::kSlotSecondTrack, app.media.SecondAudioVolume - 1);
}

void ApplyAudioTuning(App& app, int tuning) {
    // Limits fine tuning to one semitone either way; -250 is stored as -100.
    app.core.opt.AudioTuning = std::clamp(tuning, -100, 100);
    ApplyAudioPitch(app);
}

void SwitchAudioCompressor(App& app, bool on) {
    app.core.opt.AudioComp = on;
    for (int slot : {0, 1}) SetCompressorEffect(app, slot, on, false);
}

void SwitchAudioEnhancer(App& app, bool on) {
    auto& o = app.core.opt;
    o.AudioEnhancerOn = on;
    for (int slot : {0, 1})
        SetParamEqEffect(app, slot, on, o.AudioEnhancerFreq, o.AudioEnhancerGain, o.AudioEnhancerAmpl, false);
}

int MoveCompressorSlider(App& app, int index, int value) {
    auto& o = app.core.opt;
    switch (index) {
        case 0: o.AudioCGain = value; break;
        case 1: o.AudioCThold = value; break;
        case 2: o.CompressorRatio = value / 5.0; break;  // 1..4 (0.2..0.8) act as 1
        default: return value;
    }
    // While the compressor is off the value is just stored; SwitchAudioCompressor sends it later.
    if (o.AudioComp)
        for (int slot : {0, 1}) SetCompressorEffect(app, slot, true, true);
    return value;
}

int MoveEnhancerSlider(App& app, int index, int value) {
    auto& o = app.core.opt;
    int label = value;
    switch (index) {
        case 0: o.AudioEnhancerGain = value; break;
        case 1:
            o.AudioEnhancerFreq = value;
            // The option keeps the control value and the label shows the frequency: 93 is shown as
            // 8043.
            label = EnhancerCentreHz(value);
            break;
        case 2: o.AudioEnhancerAmpl = value; break;
        default: return value;
    }
    if (o.AudioEnhancerOn)
        for (int slot : {0, 1})
            SetParamEqEffect(app, slot, true, o.AudioEnhancerFreq, o.AudioEnhancerGain, o.AudioEnhancerAmpl, true);
    return label;
}

int CompressorSliderReset(int index) {
    // The last entry is a slider position, so 20 stands for a ratio of 4.
    static constexpr int kReset[3] = {3, -30, 20};
    return index >= 0 && index < 3 ? kReset[index] : -1000;
}

int EnhancerSliderReset(int index) {
    static constexpr int kReset[3] = {4, 93, 12};
    return index >= 0 && index < 3 ? kReset[index] : -1000;
}

int RatioSliderPosition(double ratio) {
    // Position 15 is a ratio of 3.
    if (!std::isfinite(ratio)) return 15;
    // Reverses the division by 5 in MoveCompressorSlider and drops fractions: ratio 2.5 gives
    // position 12.
    return static_cast<int>(ratio * 5.0);
}

}  // namespace zv
