/*
 * Runs equaliser bands, a vocal remover, effects and a speed changer over interleaved stereo
 * blocks. The setters clamp their parameters and derive coefficients where needed; Process
 * advances filter and delay state that carries over between blocks, so a stream must pass through
 * one object in order. ResetState clears that history but keeps the settings. Echo and Reverb
 * scale their input by an EffectRamp, so their tails ring out at zero share. Varispeed differs in
 * pulling its input into a buffer of its own.
 */
#include "platform/audio/dsp.h"

#include <algorithm>
#include <cmath>

namespace zv::platform {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Rounds to the nearest frame: 1.7 ms at 48000 Hz is 81.6, so 82.
int MsToFrames(double ms, double rate) { return static_cast<int>(std::lround(ms * rate / 1000.0)); }
}  // namespace

// ---- Biquad ---------------------------------------------------------------

void Biquad::SetPeaking(double rate, double hz, double semitones, double gainDb) {
    // A is the square root of the linear gain, because the numerator carries A and the denominator
    // 1 / A, which makes A squared at the centre. For 6 dB, A is about 1.413 and the centre gain
    // about 1.995.
    double A = std::pow(10.0, gainDb / 40.0);
    double w0 = 2 * kPi * hz / rate;
    double bwOct = semitones / 12.0;
    // The width enters in octaves, and w0 / sin(w0) makes up for the band narrowing towards half
    // the rate. Since sin(w0) divides, hz must lie strictly between 0 and rate / 2.
    double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2 * bwOct * w0 / std::sin(w0));
    // Everything is divided by a0 because Run assumes a leading 1. The history in z1 and z2 is
    // left alone, so a running filter can be retuned.
    double a0 = 1 + alpha / A;
    b0 = (1 + alpha * A) / a0;
    b1 = (-2 * std::cos(w0)) / a0;
    b2 = (1 - alpha * A) / a0;
    a1 = (-2 * std::cos(w0)) / a0;
    a2 = (1 - alpha / A) / a0;
}

void Biquad::SetLowPass(double rate, double hz, double q) {
    double w0 = 2 * kPi * hz / rate, alpha = std::sin(w0) / (2 * q), c = std::cos(w0);
    double a0 = 1 + alpha;
    b0 = (1 - c) / 2 / a0;
    b1 = (1 - c) / a0;
    b2 = (1 - c) / 2 / a0;
    a1 = -2 * c / a0;
    a2 = (1 - alpha) / a0;
}

void Biquad::SetHighPass(double rate, double hz, double q) {
    double w0 = 2 * kPi * hz / rate, alpha = std::sin(w0) / (2 * q), c = std::cos(w0);
    double a0 = 1 + alpha;
    // The three b values sum to zero, which blocks 0 Hz, while the gain at half the rate is 1. The
    // low-pass is the mirror image.
    b0 = (1 + c) / 2 / a0;
    b1 = -(1 + c) / a0;
    b2 = (1 + c) / 2 / a0;
    a1 = -2 * c / a0;
    a2 = (1 - alpha) / a0;
}

// ---- Equaliser ------------------------------------------------------------

void EqualizerBank::SetBand(float hz, float semitones, float gainDb) {
    // NaN passes through std::clamp unchanged, so non-finite values are dealt with before the
    // clamps.
    if (!std::isfinite(hz)) return;
    if (!std::isfinite(semitones)) semitones = 12.0f;
    if (!std::isfinite(gainDb)) gainDb = 0.0f;
    hz = std::clamp(hz, 20.0f, static_cast<float>(0.45 * rate_));
    semitones = std::clamp(semitones, 1.0f, 36.0f);
    gainDb = std::clamp(gainDb, -15.0f, 15.0f);
    Band* target = nullptr;
    // The clamped centre is compared, so requests for 10 Hz and 20 Hz name the same band.
    for (auto& b : bands_)
        if (b.used && b.hz == hz) target = &b;
    bool fresh = false;
    if (!target) {
        for (auto& b : bands_)
            if (!b.used && !target) target = &b;
        fresh = true;
    }
    if (!target) {
        // All eight in use: the nearest centre (in octaves) is replaced.
        double best = 1e9;
        for (auto& b : bands_) {
            // Distance goes by ratio: for 300 Hz, a band at 400 Hz (0.415 octaves) is nearer than
            // one at 200 Hz (0.585), though both are 100 Hz away.
            double d = std::fabs(std::log2(b.hz / hz));
            if (d < best) {
                best = d;
                target = &b;
            }
        }
    }
    target->used = true;
    target->hz = hz;
    target->semitones = semitones;
    target->gain = gainDb;
    target->f.SetPeaking(rate_, hz, semitones, gainDb);
    // Only a newly used cell starts from silence; a band that is retuned or replaced keeps its
    // filter history.
    if (fresh) target->f.Clear();
}

void EqualizerBank::Clear() {
    for (auto& b : bands_) b = Band{};
}

bool EqualizerBank::Active() const {
    for (const auto& b : bands_)
        if (b.used && b.gain != 0.0f) return true;
    return false;
}

void EqualizerBank::Process(float* lr, int frames) {
    for (auto& b : bands_) {
        if (!b.used || b.gain == 0.0f) continue;  // 0 dB bands are bypassed exactly
        for (int i = 0; i < frames; ++i) {
            lr[2 * i] = b.f.Run(0, lr[2 * i]);
            lr[2 * i + 1] = b.f.Run(1, lr[2 * i + 1]);
        }
    }
}

void EqualizerBank::ResetState() {
    for (auto& b : bands_) b.f.Clear();
}

// ---- Vocal remover --------------------------------------------------------

void VocalRemover::Set(bool on, int level, int depth, int baseHz) {
    on_ = on;
    if (!on) {
        // Only the target drops here. Active stays true until amount_ has ramped down, so Process
        // must still be called after switching off.
        target_ = 0.0f;
        return;
    }
    level = std::clamp(level, 0, 100);
    depth = std::clamp(depth, 0, 100);
    if (baseHz <= 0 || baseHz > 20000) baseHz = 200;
    // Level 80 with depth 50 removes 0.4 of the high centre.
    target_ = level / 100.0f * depth / 100.0f;
    // baseHz_ starts at 0, so the first switch-on always designs the filters; later calls do so
    // only for a new frequency.
    if (baseHz != baseHz_) {
        baseHz_ = baseHz;
        const double q = std::sqrt(0.5);  // two Butterworth stages = Linkwitz-Riley
        lp1_.SetLowPass(rate_, baseHz, q);
        lp2_.SetLowPass(rate_, baseHz, q);
        hp1_.SetHighPass(rate_, baseHz, q);
        hp2_.SetHighPass(rate_, baseHz, q);
    }
}

void VocalRemover::Process(float* lr, int frames) {
    if (!Active()) return;
    const float step = static_cast<float>(1.0 / (0.010 * rate_));  // 10 ms to any new amount
    for (int i = 0; i < frames; ++i) {
        if (amount_ < target_) amount_ = std::min(target_, amount_ + step);
        else if (amount_ > target_) amount_ = std::max(target_, amount_ - step);
        float l = lr[2 * i], r = lr[2 * i + 1];
        // mid + side gives back left and mid - side right. Only mid is filtered, so whatever
        // differs between the channels passes untouched.
        float mid = 0.5f * (l + r), side = 0.5f * (l - r);
        float low = lp2_.Run(0, lp1_.Run(0, mid));
        float high = hp2_.Run(0, hp1_.Run(0, mid));
        // LR4 halves are in phase with each other but not with `mid`; the
        // crossfade against the dry centre keeps Off and On without a click.
        float processed = low + high * (1.0f - amount_);
        float m = on_ || amount_ > 0 ? processed : mid;
        lr[2 * i] = m + side;
        lr[2 * i + 1] = m - side;
    }
    // Clearing at the end of the fade keeps old sound out of the filters at the next switch-on.
    if (!on_ && amount_ <= 0.0f) ResetState();
}

void VocalRemover::ResetState() {
    lp1_.Clear();
    lp2_.Clear();
    hp1_.Clear();
    hp2_.Clear();
}

// ---- Compressor -----------------------------------------------------------

Compressor::Compressor(int rate) : rate_(rate), look_(static_cast<size_t>(MsToFrames(4.0, rate) + 1) * 2, 0.0f) {
    Set({});
}

void Compressor::Set(const CompressorParams& in) {
    p_ = Clamped(in);
    // The share of the envelope kept per frame, so about 63% of a step is covered in the set time.
    // 10 ms at 48000 Hz gives exp(-1 / 480), about 0.998.
    attackCoef_ = std::exp(-1.0 / (p_.Attack * rate_ / 1000.0));
    releaseCoef_ = std::exp(-1.0 / (p_.Release * rate_ / 1000.0));
    // The buffer holds 4 ms plus one frame, 193 frames at 48000 Hz, so the delay there is at most
    // 192.
    lookLen_ = std::min(MsToFrames(p_.Predelay, rate_), static_cast<int>(look_.size() / 2) - 1);
    if (lookPos_ > lookLen_) lookPos_ = 0;
}

void Compressor::Process(float* lr, int frames) {
    const double ratio = std::max(1.0f, p_.Ratio);
    const double makeUp = p_.Gain;
    for (int i = 0; i < frames; ++i) {
        float l = lr[2 * i], r = lr[2 * i + 1];
        // The louder channel sets one gain for both, so the stereo balance does not shift.
        double x = std::max(std::fabs(l), std::fabs(r));
        double c = x > env_ ? attackCoef_ : releaseCoef_;
        env_ = c * env_ + (1 - c) * x;
        double lvl = 20.0 * std::log10(std::max(env_, 1e-9));
        // With threshold -20, ratio 4 and level -8, the signal is 12 dB over and loses 9, leaving
        // 3 above the threshold.
        double gr = lvl > p_.Threshold ? (lvl - p_.Threshold) * (1.0 - 1.0 / ratio) : 0.0;
        float g = static_cast<float>(std::pow(10.0, (makeUp - gr) / 20.0));
        float dl = l, dr = r;
        // The envelope follows the undelayed input but the gain acts on delayed samples, so
        // reduction begins before a peak comes out. A zero length skips the ring, whose modulo
        // would divide by zero.
        if (lookLen_ > 0) {
            dl = look_[2 * lookPos_];
            dr = look_[2 * lookPos_ + 1];
            look_[2 * lookPos_] = l;
            look_[2 * lookPos_ + 1] = r;
            lookPos_ = (lookPos_ + 1) % lookLen_;
        }
        lr[2 * i] = dl * g;
        lr[2 * i + 1] = dr * g;
    }
}

void Compressor::ResetState() {
    env_ = 0;
    std::fill(look_.begin(), look_.end(), 0.0f);
    lookPos_ = 0;
}

// ---- Parametric EQ effect -------------------------------------------------

void ParamEqEffect::Set(const ParamEqParams& in) {
    p_ = Clamped(in);
    f_.SetPeaking(rate_, p_.Center, p_.Bandwidth, p_.Gain);
}

void ParamEqEffect::Process(float* lr, int frames) {
    if (p_.Gain == 0.0f) return;
    for (int i = 0; i < frames; ++i) {
        lr[2 * i] = f_.Run(0, lr[2 * i]);
        lr[2 * i + 1] = f_.Run(1, lr[2 * i + 1]);
    }
}

// ---- Echo -----------------------------------------------------------------

Echo::Echo(int rate)
    : rate_(rate),
      bufL_(static_cast<size_t>(MsToFrames(2000.0, rate) + 1), 0.0f),
      bufR_(static_cast<size_t>(MsToFrames(2000.0, rate) + 1), 0.0f) {
    Set({});
}

void Echo::Set(const EchoParams& in) { p_ = Clamped(in); }

void Echo::Process(float* lr, int frames, EffectRamp& share) {
    const int n = static_cast<int>(bufL_.size());
    // A delay of 0 would read the cell at pos_, which still holds the oldest frame, so delays run
    // from 1 to n - 1.
    const int dL = std::clamp(MsToFrames(p_.LeftDelay, rate_), 1, n - 1);
    const int dR = std::clamp(MsToFrames(p_.RightDelay, rate_), 1, n - 1);
    const float w = p_.WetDryMix / 100.0f, fb = p_.Feedback / 100.0f;
    const bool pingPong = p_.PanDelay != 0;
    for (int i = 0; i < frames; ++i) {
        const float m = share.Next();
        float inL = lr[2 * i] * m, inR = lr[2 * i + 1] * m;
        float outL = bufL_[(pos_ - dL + n) % n];
        float outR = bufR_[(pos_ - dR + n) % n];
        // In ping-pong mode each side feeds back the other side's echo. With feedback 50 an
        // impulse returns at 1, 0.5, 0.25 and so on, before the wet mix.
        bufL_[pos_] = inL + fb * (pingPong ? outR : outL);
        bufR_[pos_] = inR + fb * (pingPong ? outL : outR);
        pos_ = (pos_ + 1) % n;
        lr[2 * i] = (1 - w * m) * lr[2 * i] + w * outL;
        lr[2 * i + 1] = (1 - w * m) * lr[2 * i + 1] + w * outR;
    }
}

void Echo::ResetState() {
    std::fill(bufL_.begin(), bufL_.end(), 0.0f);
    std::fill(bufR_.begin(), bufR_.end(), 0.0f);
    pos_ = 0;
}

// ---- Flanger --------------------------------------------------------------

Flanger::Flanger(int rate)
    : rate_(rate),
      bufL_(static_cast<size_t>(MsToFrames(8.0, rate) + 4), 0.0f),
      bufR_(static_cast<size_t>(MsToFrames(8.0, rate) + 4), 0.0f) {
    Set({});
}

void Flanger::Set(const FlangerParams& in) { p_ = Clamped(in); }

void Flanger::Process(float* lr, int frames) {
    if (p_.WetDryMix == 0.0f) return;  // fully dry is an exact bypass
    const int n = static_cast<int>(bufL_.size());
    const double w = p_.WetDryMix / 100.0, fb = p_.Feedback / 100.0;
    const double depth = p_.Depth / 100.0;
    const double base = p_.Delay * rate_ / 1000.0;
    const double inc = p_.Frequency / rate_;
    static constexpr double kPhase[5] = {-0.5, -0.25, 0.0, 0.25, 0.5};  // in cycles
    // Phase indexes the table directly, so it must be 0 to 4; 2 moves both sides together.
    const double rightOffset = kPhase[p_.Phase];
    auto lfo = [&](double ph) {
        ph -= std::floor(ph);
        if (p_.Waveform == 0) return 4.0 * std::fabs(ph - 0.5) - 1.0;  // triangle
        return std::sin(2 * kPi * ph);
    };
    auto tap = [&](const std::vector<float>& buf, double delay) {
        double rp = pos_ - delay;
        while (rp < 0) rp += n;
        int i0 = static_cast<int>(rp);
        if (i0 >= n) {  // a hair below zero rounds up to n
            i0 -= n;
            rp -= n;
        }
        double frac = rp - i0;
        int i1 = (i0 + 1) % n;
        return static_cast<float>(buf[i0] * (1 - frac) + buf[i1] * frac);
    };
    for (int i = 0; i < frames; ++i) {
        // With Depth up to 100 the delay swings between 1 and 1 + 2 * base frames: for 4 ms at
        // 48000 Hz at most 385, inside the 388-frame buffer. The added 1 keeps the cell at pos_,
        // not yet written, out of the interpolation.
        double dL = 1.0 + base * (1.0 + depth * lfo(phase_));
        double dR = 1.0 + base * (1.0 + depth * lfo(phase_ + rightOffset));
        float wl = tap(bufL_, dL), wr = tap(bufR_, dR);
        float l = lr[2 * i], r = lr[2 * i + 1];
        bufL_[pos_] = static_cast<float>(l + fb * wl);
        bufR_[pos_] = static_cast<float>(r + fb * wr);
        pos_ = (pos_ + 1) % n;
        phase_ += inc;
        if (phase_ >= 1.0) phase_ -= 1.0;
        lr[2 * i] = static_cast<float>((1 - w) * l + w * wl);
        lr[2 * i + 1] = static_cast<float>((1 - w) * r + w * wr);
    }
}

void Flanger::ResetState() {
    std::fill(bufL_.begin(), bufL_.end(), 0.0f);
    std::fill(bufR_.begin(), bufR_.end(), 0.0f);
    pos_ = 0;
    phase_ = 0;
}

// ---- Reverb ---------------------------------------------------------------

namespace {
constexpr double kCombMs[8] = {29.7, 37.1, 41.1, 43.7, 31.3, 35.9, 39.2, 45.5};
constexpr double kAllpassMs[4] = {5.0, 1.7, 5.3, 1.9};
}  // namespace

Reverb::Reverb(int rate) {
    for (int i = 0; i < kCombs; ++i) comb_[i].assign(static_cast<size_t>(MsToFrames(kCombMs[i], rate)), 0.0f);
    for (int i = 0; i < kAllpasses * 2; ++i)
        ap_[i].assign(static_cast<size_t>(MsToFrames(kAllpassMs[i], rate)), 0.0f);
    Set({});
}

void Reverb::Set(const ReverbParams& in) {
    p_ = Clamped(in);
    inGain_ = static_cast<float>(std::pow(10.0, p_.InGain / 20.0));
    wet_ = static_cast<float>(std::pow(10.0, p_.ReverbMix / 20.0));
    // The floor of 1 ms keeps the exponents below finite. For 1000 ms the 29.7 ms comb gets a gain
    // of about 0.815 per pass, which multiplies up to 0.001 over 1000 ms.
    const double rt = std::max(1.0, static_cast<double>(p_.ReverbTime));
    for (int i = 0; i < kCombs; ++i) {
        // Loop gain that decays 60 dB in rt for lows and rt * ratio for highs.
        double g = std::pow(10.0, -3.0 * kCombMs[i] / rt);
        double gHigh = std::pow(10.0, -3.0 * kCombMs[i] / (rt * p_.HighFreqRTRatio));
        double r = gHigh / g;
        combFb_[i] = static_cast<float>(g);
        // A one-pole low-pass with damping d has gain 1 at 0 Hz and (1 - d) / (1 + d) at half the
        // rate; this solves that for r. An r of 0.5 gives 1/3.
        combDamp_[i] = static_cast<float>((1 - r) / (1 + r));
    }
}

void Reverb::Process(float* lr, int frames, EffectRamp& share) {
    for (int i = 0; i < frames; ++i) {
        const float m = share.Next() * inGain_;
        float inL = lr[2 * i] * m;
        float inR = lr[2 * i + 1] * m;
        float acc[2] = {0, 0};
        for (int c = 0; c < kCombs; ++c) {
            auto& buf = comb_[c];
            int& p = combPos_[c];
            float y = buf[p];
            combLp_[c] = (1 - combDamp_[c]) * y + combDamp_[c] * combLp_[c];
            float x = c < kCombs / 2 ? inL : inR;
            // The low-passed copy is fed back, so highs lose more on every pass, while the
            // undamped y goes to the output.
            buf[p] = x + combFb_[c] * combLp_[c];
            p = (p + 1) % static_cast<int>(buf.size());
            acc[c < kCombs / 2 ? 0 : 1] += y;
        }
        for (int ch = 0; ch < 2; ++ch) {
            float s = acc[ch] * 0.25f;
            for (int a = 0; a < kAllpasses; ++a) {
                auto& buf = ap_[ch * kAllpasses + a];
                int& p = apPos_[ch * kAllpasses + a];
                float d = buf[p];
                // An allpass step with coefficient 0.5: it multiplies the echoes without favouring
                // any frequency.
                float v = s + 0.5f * d;
                buf[p] = v;
                s = d - 0.5f * v;
                p = (p + 1) % static_cast<int>(buf.size());
            }
            lr[2 * i + ch] += wet_ * s;
        }
    }
}

void Reverb::ResetState() {
    for (auto& b : comb_) std::fill(b.begin(), b.end(), 0.0f);
    for (auto& b : ap_) std::fill(b.begin(), b.end(), 0.0f);
    combPos_.fill(0);
    apPos_.fill(0);
    combLp_.fill(0);
}

// ---------------------------------------------------------------------------
// Varispeed

Varispeed::Varispeed()
    : coeffs_(static_cast<size_t>((kPhases + 1) * kTaps)), buf_(static_cast<size_t>(kCapacity) * 2) {
    Design(0.475);
    Reset();
}

void Varispeed::Reset() {
    // History of silence: the first output is centred on the first input.
    frames_ = kTaps / 2 - 1;
    std::fill(buf_.begin(), buf_.begin() + frames_ * 2, 0.0f);
    // This is index 15, where the first pulled frame will land; the 15 zeros before it fill the
    // left half of the filter.
    readPos_ = frames_;
    ended_ = false;
    realEnd_ = 0;
}

void Varispeed::SetRatio(double ratio) {
    ratio_ = std::clamp(ratio, 0.01, 16.0);
    // Below the input's own band when reading faster; a little margin.
    const double cutoff = 0.475 * std::min(1.0, 1.0 / ratio_);
    // Ratio 2 halves the cutoff to 0.2375 of the input rate; ratios up to 1 keep 0.475, so changes
    // among them need no redesign.
    if (std::fabs(cutoff - cutoff_) > 1e-6) Design(cutoff);
}

void Varispeed::Design(double cutoff) {
    cutoff_ = cutoff;
    const double half = kTaps / 2.0;
    // The extra row at p == kPhases, a full frame's shift, gives Interpolate a neighbour to blend
    // with after row 255.
    for (int p = 0; p <= kPhases; ++p) {
        const double frac = static_cast<double>(p) / kPhases;
        float* c = coeffs_.data() + p * kTaps;
        double sum = 0;
        for (int t = 0; t < kTaps; ++t) {
            const double x = t - (kTaps / 2 - 1) - frac;  // distance from the centre
            const double arg = 2 * cutoff * x;
            const double sinc = std::fabs(arg) < 1e-9 ? 1.0 : std::sin(kPi * arg) / (kPi * arg);
            const double w = std::fabs(x) >= half ? 0.0
                                                  : 0.42 + 0.5 * std::cos(kPi * x / half) + 0.08 * std::cos(2 * kPi * x / half);
            c[t] = static_cast<float>(2 * cutoff * sinc * w);
            sum += c[t];
        }
        // Unity at DC whatever the phase.
        for (int t = 0; t < kTaps; ++t) c[t] = static_cast<float>(c[t] / sum);
    }
}

void Varispeed::Compact() {
    // Keeps the 15 frames before the centre that the filter still reads. At readPos_ 5000.25 it
    // drops 4985 and leaves 15.25, with the fraction intact.
    const int drop = static_cast<int>(readPos_) - (kTaps / 2 - 1);
    if (drop < kCapacity / 2) return;
    std::copy(buf_.begin() + drop * 2, buf_.begin() + frames_ * 2, buf_.begin());
    frames_ -= drop;
    readPos_ -= drop;
    if (ended_) realEnd_ -= drop;
}

void Varispeed::Interpolate(float* lr) const {
    // Reads frames base - 15 to base + 16, so Ensure must have succeeded for this position first.
    const int base = static_cast<int>(readPos_);
    // A fraction of 0.3 gives 76.8: row 76 blended 0.8 of the way to row 77.
    const double phase = (readPos_ - base) * kPhases;
    const int p0 = static_cast<int>(phase);
    const float w = static_cast<float>(phase - p0);
    const float* c0 = coeffs_.data() + p0 * kTaps;
    const float* c1 = c0 + kTaps;
    const float* x = buf_.data() + (base - (kTaps / 2 - 1)) * 2;
    float l = 0, r = 0;
    for (int t = 0; t < kTaps; ++t) {
        const float k = c0[t] + (c1[t] - c0[t]) * w;
        l += x[2 * t] * k;
        r += x[2 * t + 1] * k;
    }
    lr[0] = l;
    lr[1] = r;
}

double Varispeed::BufferedInput() const {
    // After the end frames_ can include padding zeros, so realEnd_ counts instead. The last step
    // may pass it, hence the floor at 0.
    const int end = ended_ ? realEnd_ : frames_;
    return std::max(0.0, end - readPos_);
}

}  // namespace zv::platform
