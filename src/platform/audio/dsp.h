#pragma once
// The slot's own signal processing: equaliser bands, vocal remover and the
// five effects. Everything works on interleaved stereo float blocks at the
// engine rate, in place. Buffers are allocated in the constructors (on the UI
// thread); Process never allocates.

#include "platform/audio/effect_params.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zv::platform {

// The share of a switched effect in a slot's output. Switching moves it
// linearly over 10 ms, so turning an effect on or off never clicks.
struct EffectRamp {
    static constexpr float kStep = 1.0f / 480.0f;  // 10 ms at 48 kHz
    float value = 0, target = 0;
    float Next() {
        if (value < target)
            value = std::min(target, value + kStep);
        else if (value > target)
            value = std::max(target, value - kStep);
        return value;
    }
    bool Idle() const { return value == 0 && target == 0; }
    bool Full() const { return value == 1 && target == 1; }
};

struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1[2] = {0, 0}, z2[2] = {0, 0};
    float Run(int ch, float x) {
        double y = b0 * x + z1[ch];
        z1[ch] = b1 * x - a1 * y + z2[ch];
        z2[ch] = b2 * x - a2 * y;
        return static_cast<float>(y);
    }
    void Clear() { z1[0] = z1[1] = z2[0] = z2[1] = 0; }
    void SetPeaking(double rate, double hz, double semitones, double gainDb);
    void SetLowPass(double rate, double hz, double q);
    void SetHighPass(double rate, double hz, double q);
};

// Up to eight peaking bands, known by their centre.
class EqualizerBank {
public:
    static constexpr int kMaxBands = 8;
    void SetBand(float hz, float semitones, float gainDb);
    void Clear();
    bool Active() const;
    void Process(float* lr, int frames);
    void ResetState();

private:
    struct Band {
        bool used = false;
        float hz = 0, semitones = 0, gain = 0;
        Biquad f;
    };
    std::array<Band, kMaxBands> bands_{};
};

// Centre (L+R)/2 above a base frequency reduced; sides and low centre pass.
class VocalRemover {
public:
    void Set(bool on, int level, int depth, int baseHz);
    bool Active() const { return on_ || amount_ > 0.0f; }
    void Process(float* lr, int frames);
    void ResetState();

private:
    bool on_ = false;
    float target_ = 0.0f;   // fraction of the high centre removed
    float amount_ = 0.0f;   // ramps to target over 10 ms
    int baseHz_ = 0;
    Biquad lp1_, lp2_, hp1_, hp2_;
};

class Compressor {
public:
    Compressor();
    void Set(const CompressorParams& p);
    void Process(float* lr, int frames);
    void ResetState();

private:
    CompressorParams p_;
    double attackCoef_ = 0, releaseCoef_ = 0, env_ = 0;
    std::vector<float> look_;  // look-ahead delay line
    int lookLen_ = 0, lookPos_ = 0;
};

class ParamEqEffect {
public:
    void Set(const ParamEqParams& p);
    void Process(float* lr, int frames);
    void ResetState() { f_.Clear(); }

private:
    ParamEqParams p_;
    Biquad f_;
};

class Echo {
public:
    Echo();
    void Set(const EchoParams& p);
    // out = (1 - w * share) * dry + w * wet, the input fed at `share`: once
    // switched off the dry path returns to full and the echo rings out.
    void Process(float* lr, int frames, EffectRamp& share);
    void ResetState();

private:
    EchoParams p_;
    std::vector<float> bufL_, bufR_;
    int pos_ = 0;
};

class Flanger {
public:
    Flanger();
    void Set(const FlangerParams& p);
    void Process(float* lr, int frames);
    void ResetState();

private:
    FlangerParams p_;
    std::vector<float> bufL_, bufR_;
    int pos_ = 0;
    double phase_ = 0;
};

class Reverb {
public:
    Reverb();
    void Set(const ReverbParams& p);
    // Adds the wet path; the input is fed at `share` (0 once switched off:
    // the reverb rings out).
    void Process(float* lr, int frames, EffectRamp& share);
    void ResetState();

private:
    static constexpr int kCombs = 8;
    static constexpr int kAllpasses = 2;
    ReverbParams p_;
    std::array<std::vector<float>, kCombs> comb_;
    std::array<int, kCombs> combPos_{};
    std::array<float, kCombs> combFb_{}, combLp_{}, combDamp_{};
    std::array<std::vector<float>, kAllpasses * 2> ap_;
    std::array<int, kAllpasses * 2> apPos_{};
    float inGain_ = 1, wet_ = 1;
};

// Amplitude of a per-cent value under the volume law: (v/100)^2.
inline float VolumeAmplitude(float percent) {
    float v = percent / 100.0f;
    return v * v;
}

}  // namespace zv::platform
