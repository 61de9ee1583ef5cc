/*
 * Brings effect parameter blocks into range and wraps them in the tagged EffectParams. Each
 * overload of Clamped for a single effect passes the fields of its own copy through Fit or FitInt.
 * The overload for EffectParams switches on the tag, clamps the union member the tag names and
 * rewraps it with the matching Of, so tag and member stay in step. Nothing here keeps state
 * between calls.
 */
#include "platform/audio/effect_params.h"

#include <algorithm>
#include <cmath>

namespace zv::platform {

namespace {

// A non-finite value takes the field's default; anything else is clamped.
float Fit(float v, float lo, float hi, float def) {
    // NaN compares false with both limits, so std::clamp alone would hand it straight back.
    // Infinities also take the default rather than the nearest limit: an infinite WetDryMix
    // becomes 50, not 100.
    if (!std::isfinite(v)) return def;
    return std::clamp(v, lo, hi);
}

int32_t FitInt(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); }

}  // namespace

// The effect numbers have gaps, so a range test from 1 to 8 would wrongly accept 2, 5 and 6. The
// tag 0 of a default-constructed EffectParams is not known either.
bool IsKnownEffect(int effect) {
    return effect == kEffectCompressor || effect == kEffectEcho || effect == kEffectFlanger ||
           effect == kEffectParamEq || effect == kEffectReverb;
}

CompressorParams Clamped(CompressorParams p) {
    // A default-constructed block supplies the fallbacks, so a default changed in the struct takes
    // effect here without a second edit.
    const CompressorParams d;
    p.Gain = Fit(p.Gain, -60.0f, 60.0f, d.Gain);
    p.Attack = Fit(p.Attack, 0.01f, 500.0f, d.Attack);
    p.Release = Fit(p.Release, 50.0f, 3000.0f, d.Release);
    p.Threshold = Fit(p.Threshold, -60.0f, 0.0f, d.Threshold);
    p.Ratio = Fit(p.Ratio, 1.0f, 100.0f, d.Ratio);
    p.Predelay = Fit(p.Predelay, 0.0f, 4.0f, d.Predelay);
    return p;
}

EchoParams Clamped(EchoParams p) {
    const EchoParams d;
    p.WetDryMix = Fit(p.WetDryMix, 0.0f, 100.0f, d.WetDryMix);
    p.Feedback = Fit(p.Feedback, 0.0f, 100.0f, d.Feedback);
    p.LeftDelay = Fit(p.LeftDelay, 1.0f, 2000.0f, d.LeftDelay);
    p.RightDelay = Fit(p.RightDelay, 1.0f, 2000.0f, d.RightDelay);
    p.PanDelay = FitInt(p.PanDelay, 0, 1);
    return p;
}

FlangerParams Clamped(FlangerParams p) {
    const FlangerParams d;
    p.WetDryMix = Fit(p.WetDryMix, 0.0f, 100.0f, d.WetDryMix);
    p.Depth = Fit(p.Depth, 0.0f, 100.0f, d.Depth);
    p.Feedback = Fit(p.Feedback, -99.0f, 99.0f, d.Feedback);
    p.Frequency = Fit(p.Frequency, 0.0f, 10.0f, d.Frequency);
    p.Waveform = FitInt(p.Waveform, 0, 1);
    p.Delay = Fit(p.Delay, 0.0f, 4.0f, d.Delay);
    p.Phase = FitInt(p.Phase, 0, 4);
    return p;
}

ParamEqParams Clamped(ParamEqParams p) {
    const ParamEqParams d;
    p.Center = Fit(p.Center, 80.0f, 16000.0f, d.Center);
    p.Bandwidth = Fit(p.Bandwidth, 1.0f, 36.0f, d.Bandwidth);
    p.Gain = Fit(p.Gain, -15.0f, 15.0f, d.Gain);
    return p;
}

ReverbParams Clamped(ReverbParams p) {
    const ReverbParams d;
    p.InGain = Fit(p.InGain, -96.0f, 0.0f, d.InGain);
    p.ReverbMix = Fit(p.ReverbMix, -96.0f, 0.0f, d.ReverbMix);
    p.ReverbTime = Fit(p.ReverbTime, 0.001f, 3000.0f, d.ReverbTime);
    p.HighFreqRTRatio = Fit(p.HighFreqRTRatio, 0.001f, 0.999f, d.HighFreqRTRatio);
    return p;
}

// Sets the tag and the union member together, because readers pick the member by the tag. The
// values are copied as given, without clamping.
EffectParams EffectParams::Of(const CompressorParams& p) {
    EffectParams e;
    e.effect = kEffectCompressor;
    e.compressor = p;
    return e;
}
EffectParams EffectParams::Of(const EchoParams& p) {
    EffectParams e;
    e.effect = kEffectEcho;
    e.echo = p;
    return e;
}
EffectParams EffectParams::Of(const FlangerParams& p) {
    EffectParams e;
    e.effect = kEffectFlanger;
    e.flanger = p;
    return e;
}
EffectParams EffectParams::Of(const ParamEqParams& p) {
    EffectParams e;
    e.effect = kEffectParamEq;
    e.parameq = p;
    return e;
}
EffectParams EffectParams::Of(const ReverbParams& p) {
    EffectParams e;
    e.effect = kEffectReverb;
    e.reverb = p;
    return e;
}

EffectParams EffectParams::Default(int effect) {
    switch (effect) {
        case kEffectEcho: return Of(EchoParams{});
        case kEffectFlanger: return Of(FlangerParams{});
        case kEffectParamEq: return Of(ParamEqParams{});
        case kEffectReverb: return Of(ReverbParams{});
        // Takes the compressor and every unlisted number, so the result always carries a known
        // tag: Default(5) returns a block whose effect is 1.
        default: return Of(CompressorParams{});
    }
}

EffectParams Clamped(const EffectParams& p) {
    switch (p.effect) {
        case kEffectCompressor: return EffectParams::Of(Clamped(p.compressor));
        case kEffectEcho: return EffectParams::Of(Clamped(p.echo));
        case kEffectFlanger: return EffectParams::Of(Clamped(p.flanger));
        case kEffectParamEq: return EffectParams::Of(Clamped(p.parameq));
        case kEffectReverb: return EffectParams::Of(Clamped(p.reverb));
        // An unknown tag names no member to clamp, so the block goes back unchanged, tag included.
        // A caller that needs a real effect has to test IsKnownEffect as well.
        default: return p;
    }
}

}  // namespace zv::platform
