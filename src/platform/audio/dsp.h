#pragma once
// The slot's own signal processing: equaliser bands, vocal remover and the
// five effects. Everything works on interleaved stereo float blocks at the
// engine rate (given to the constructors), in place. Buffers are allocated
// in the constructors (on the UI thread); Process never allocates.

#include "platform/audio/effect_params.h"
#include "platform/audio/engine_rate.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zv::platform {

// The share of a switched effect in a slot's output. Switching moves it
// linearly over 10 ms, so turning an effect on or off never clicks.
struct EffectRamp {
    // 10 ms at the engine's rate (the engine sets it for its own).
    float step = 1.0f / (kEngineRate / 100.0f);
    float value = 0, target = 0;
    float Next() {
        if (value < target)
            value = std::min(target, value + step);
        else if (value > target)
            value = std::max(target, value - step);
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

// Changes the speed of a stereo stream by a ratio, pitch and tempo moving
// together as on a turntable, with a windowed-sinc interpolator whose band
// follows the ratio, so a raised key does not alias. Coefficients are
// redesigned in place when the band changes: nothing is allocated after
// construction.
class Varispeed {
public:
    Varispeed();
    // Input frames consumed per output frame.
    void SetRatio(double ratio);
    void Reset();
    // Writes up to `frames` output frames, pulling input through
    // pull(float* lr, int n) -> frames given (fewer only at the end).
    // Returns the frames written (fewer once the input ended and drained).
    template <typename Pull>
    int Process(float* out, int frames, Pull&& pull) {
        for (int i = 0; i < frames; ++i) {
            if (!Ensure(pull)) return i;
            Interpolate(out + 2 * i);
            readPos_ += ratio_;
        }
        return frames;
    }
    // Input frames taken in and not yet heard.
    double BufferedInput() const;

private:
    static constexpr int kTaps = 32;
    static constexpr int kPhases = 256;
    static constexpr int kCapacity = 8192;  // frames
    static constexpr int kPull = 256;       // input asked for at a time

    // Input around the next output's centre; false once the input ended
    // and its last frame was passed.
    template <typename Pull>
    bool Ensure(Pull& pull) {
        if (ended_ && static_cast<int>(readPos_) >= realEnd_) return false;
        if (static_cast<int>(readPos_) + kTaps / 2 + 1 <= frames_) return true;
        Compact();
        const int need = static_cast<int>(readPos_) + kTaps / 2 + 1;
        while (frames_ < need) {
            if (ended_) {
                // Zeros after the end let the last input reach the centre.
                std::fill(buf_.begin() + frames_ * 2, buf_.begin() + need * 2, 0.0f);
                frames_ = need;
                break;
            }
            const int room = std::min(kCapacity - frames_, kPull);
            const int got = std::max(0, pull(buf_.data() + frames_ * 2, room));
            frames_ += got;
            if (got < room) {
                ended_ = true;
                realEnd_ = frames_;
            }
        }
        return !(ended_ && static_cast<int>(readPos_) >= realEnd_);
    }
    void Compact();
    void Interpolate(float* lr) const;
    void Design(double cutoff);

    std::vector<float> coeffs_;  // (kPhases + 1) x kTaps
    std::vector<float> buf_;     // interleaved input
    int frames_ = 0, realEnd_ = 0;
    double readPos_ = 0, ratio_ = 1, cutoff_ = 0;
    bool ended_ = false;
};

// Up to eight peaking bands, known by their centre.
class EqualizerBank {
public:
    static constexpr int kMaxBands = 8;
    EqualizerBank() = default;
    explicit EqualizerBank(int rate) : rate_(rate) {}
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
    double rate_ = kEngineRate;
    std::array<Band, kMaxBands> bands_{};
};

// Centre (L+R)/2 above a base frequency reduced; sides and low centre pass.
class VocalRemover {
public:
    VocalRemover() = default;
    explicit VocalRemover(int rate) : rate_(rate) {}
    void Set(bool on, int level, int depth, int baseHz);
    bool Active() const { return on_ || amount_ > 0.0f; }
    void Process(float* lr, int frames);
    void ResetState();

private:
    double rate_ = kEngineRate;
    bool on_ = false;
    float target_ = 0.0f;   // fraction of the high centre removed
    float amount_ = 0.0f;   // ramps to target over 10 ms
    int baseHz_ = 0;
    Biquad lp1_, lp2_, hp1_, hp2_;
};

class Compressor {
public:
    explicit Compressor(int rate = kEngineRate);
    void Set(const CompressorParams& p);
    void Process(float* lr, int frames);
    void ResetState();

private:
    double rate_;
    CompressorParams p_;
    double attackCoef_ = 0, releaseCoef_ = 0, env_ = 0;
    std::vector<float> look_;  // look-ahead delay line
    int lookLen_ = 0, lookPos_ = 0;
};

class ParamEqEffect {
public:
    explicit ParamEqEffect(int rate = kEngineRate) : rate_(rate) {}
    void Set(const ParamEqParams& p);
    void Process(float* lr, int frames);
    void ResetState() { f_.Clear(); }

private:
    double rate_;
    ParamEqParams p_;
    Biquad f_;
};

class Echo {
public:
    explicit Echo(int rate = kEngineRate);
    void Set(const EchoParams& p);
    // out = (1 - w * share) * dry + w * wet, the input fed at `share`: once
    // switched off the dry path returns to full and the echo rings out.
    void Process(float* lr, int frames, EffectRamp& share);
    void ResetState();

private:
    double rate_;
    EchoParams p_;
    std::vector<float> bufL_, bufR_;
    int pos_ = 0;
};

class Flanger {
public:
    explicit Flanger(int rate = kEngineRate);
    void Set(const FlangerParams& p);
    void Process(float* lr, int frames);
    void ResetState();

private:
    double rate_;
    FlangerParams p_;
    std::vector<float> bufL_, bufR_;
    int pos_ = 0;
    double phase_ = 0;
};

class Reverb {
public:
    explicit Reverb(int rate = kEngineRate);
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
