#pragma once
// Parameter blocks of the five slot effects. Fields keep the meanings and
// ranges of the classic effect set the option values were designed for, so
// stored presets keep sounding as they did. Every block is clamped (and a
// non-finite field replaced by its default) before it reaches the mixer.

#include <cstdint>

namespace zv::platform {

enum EffectNumber : int {
    kEffectCompressor = 1,
    kEffectEcho = 3,
    kEffectFlanger = 4,
    kEffectParamEq = 7,
    kEffectReverb = 8,
};

bool IsKnownEffect(int effect);

struct CompressorParams {
    float Gain = 0.0f;         // dB, -60..60, after compression
    float Attack = 10.0f;      // ms, 0.01..500
    float Release = 200.0f;    // ms, 50..3000
    float Threshold = -20.0f;  // dBFS, -60..0
    float Ratio = 3.0f;        // 1..100 (below 1 acts as 1)
    float Predelay = 4.0f;     // ms look-ahead, 0..4
};

struct EchoParams {
    float WetDryMix = 50.0f;   // per cent wet, 0..100
    float Feedback = 50.0f;    // per cent, 0..100
    float LeftDelay = 500.0f;  // ms, 1..2000
    float RightDelay = 500.0f; // ms, 1..2000
    int32_t PanDelay = 0;      // 1 = ping-pong
};

struct FlangerParams {
    float WetDryMix = 50.0f;   // per cent wet, 0..100
    float Depth = 100.0f;      // per cent of the delay swing, 0..100
    float Feedback = -50.0f;   // per cent, -99..99
    float Frequency = 0.25f;   // LFO Hz, 0..10
    int32_t Waveform = 1;      // 0 triangle, 1 sine
    float Delay = 2.0f;        // ms, 0..4
    int32_t Phase = 2;         // 0..4: right LFO at -180, -90, 0, 90, 180 degrees
};

struct ParamEqParams {
    float Center = 8000.0f;    // Hz, 80..16000
    float Bandwidth = 12.0f;   // semitones, 1..36
    float Gain = 0.0f;         // dB, -15..15
};

struct ReverbParams {
    float InGain = 0.0f;             // dB, -96..0, on the wet path
    float ReverbMix = 0.0f;          // dB, -96..0, wet level
    float ReverbTime = 1000.0f;      // ms (RT60), 0.001..3000
    float HighFreqRTRatio = 0.001f;  // 0.001..0.999
};

// One block of any effect, passed by value through the command queue.
struct EffectParams {
    int effect = 0;
    union {
        CompressorParams compressor;
        EchoParams echo;
        FlangerParams flanger;
        ParamEqParams parameq;
        ReverbParams reverb;
    };
    EffectParams() : compressor() {}
    static EffectParams Of(const CompressorParams& p);
    static EffectParams Of(const EchoParams& p);
    static EffectParams Of(const FlangerParams& p);
    static EffectParams Of(const ParamEqParams& p);
    static EffectParams Of(const ReverbParams& p);
    static EffectParams Default(int effect);
};

CompressorParams Clamped(CompressorParams p);
EchoParams Clamped(EchoParams p);
FlangerParams Clamped(FlangerParams p);
ParamEqParams Clamped(ParamEqParams p);
ReverbParams Clamped(ReverbParams p);
EffectParams Clamped(const EffectParams& p);

}  // namespace zv::platform
