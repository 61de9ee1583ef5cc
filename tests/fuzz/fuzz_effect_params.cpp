// Fuzzes the slot chain's settings while a sound plays: effect parameter
// blocks for the compressor, echo, flanger, parametric EQ and reverb with
// any float values (NaN, infinities, denormals, huge and negative ones
// included), effects switched on and off, EQ bands, the vocal remover,
// tempo, key, rate, volume and gain, interleaved with renders of a looping
// generated sound in the offline engine. Checks: every output sample is
// finite, and the engine's non-finite guard never had to step in (settings
// are clamped before they reach the mixer, so no setting may make a stage
// produce NaN or infinity).
//
// Input: a sequence of operations, each an opcode byte and its operands;
// floats come from four input bytes each, or from a table of awkward values
// when the selector byte says so.

#include "tests/fuzz/fuzz_support.h"
#include "platform/audio/amp3dj.h"
#include "platform/audio/audio_sink.h"
#include "platform/audio/effect_params.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace zv::platform;

constexpr int kSlot = kSlotPreListen;
constexpr int kRate = 48000;
constexpr int kMaxFramesPerInput = 3 * kRate;
constexpr int kTailFrames = kRate / 2;

void Fail(const char* what) { zv::fuzz::Fail("fuzz_effect_params", what); }

// Half a second of a chord with some noise, loud enough to drive every
// stage (the compressor over its threshold, the echo and reverb audibly).
std::string WriteTestSound() {
    const std::string path = "/tmp/fuzz_effect_params_" + std::to_string(static_cast<long>(getpid())) + ".wav";
    const int frames = kRate / 2;
    std::vector<int16_t> pcm(static_cast<std::size_t>(frames) * 2);
    std::uint32_t noise = 12345;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        noise = noise * 1664525u + 1013904223u;
        const double n = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.1;
        const double l = 0.4 * std::sin(2 * M_PI * 220.0 * t) + 0.2 * std::sin(2 * M_PI * 3300.0 * t) + n;
        const double r = 0.4 * std::sin(2 * M_PI * 277.2 * t) + 0.2 * std::sin(2 * M_PI * 9000.0 * t) - n;
        pcm[static_cast<std::size_t>(2 * i)] = ToPcm16(static_cast<float>(l));
        pcm[static_cast<std::size_t>(2 * i + 1)] = ToPcm16(static_cast<float>(r));
    }
    const std::string bytes = EncodeWav16(pcm.data(), frames, 2, kRate);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return {};
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) return {};
    return path;
}

class Reader {
public:
    Reader(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
    bool More() const { return i_ < n_; }
    std::uint8_t Byte() { return i_ < n_ ? d_[i_++] : 0; }
    std::int32_t Int() {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v = v << 8 | Byte();
        std::int32_t out;
        std::memcpy(&out, &v, sizeof out);
        return out;
    }
    // A selector byte, then either an awkward value or four raw bytes.
    float Float() {
        static constexpr float kOdd[] = {
            std::numeric_limits<float>::quiet_NaN(),
            -std::numeric_limits<float>::quiet_NaN(),
            std::numeric_limits<float>::infinity(),
            -std::numeric_limits<float>::infinity(),
            0.0f,
            -0.0f,
            std::numeric_limits<float>::denorm_min(),
            -std::numeric_limits<float>::denorm_min(),
            std::numeric_limits<float>::min(),
            std::numeric_limits<float>::max(),
            -std::numeric_limits<float>::max(),
            std::numeric_limits<float>::epsilon(),
            1.0f,
            -1.0f,
            100.0f,
            -100.0f,
        };
        const std::uint8_t sel = Byte();
        if (sel < 0x80) return kOdd[sel % std::size(kOdd)];
        if (sel < 0xC0) return static_cast<float>(static_cast<std::int8_t>(Byte())) * 
                               std::pow(10.0f, static_cast<float>(sel & 7) - 2.0f);
        std::int32_t bits = Int();
        float out;
        std::memcpy(&out, &bits, sizeof out);
        return out;
    }

private:
    const std::uint8_t* d_;
    std::size_t n_;
    std::size_t i_ = 0;
};

int EffectFrom(std::uint8_t b) {
    static constexpr int kNums[] = {kEffectCompressor, kEffectEcho, kEffectFlanger, kEffectParamEq,
                                    kEffectReverb};
    // Now and then a number that is no effect at all.
    if (b >= 0xF0) return static_cast<int>(static_cast<std::int8_t>(b));
    return kNums[b % std::size(kNums)];
}

EffectParams ParamsFrom(Reader& in) {
    const int effect = EffectFrom(in.Byte());
    EffectParams p;
    switch (effect) {
        case kEffectCompressor: {
            CompressorParams c;
            c.Gain = in.Float();
            c.Attack = in.Float();
            c.Release = in.Float();
            c.Threshold = in.Float();
            c.Ratio = in.Float();
            c.Predelay = in.Float();
            p = EffectParams::Of(c);
            break;
        }
        case kEffectEcho: {
            EchoParams e;
            e.WetDryMix = in.Float();
            e.Feedback = in.Float();
            e.LeftDelay = in.Float();
            e.RightDelay = in.Float();
            e.PanDelay = in.Int();
            p = EffectParams::Of(e);
            break;
        }
        case kEffectFlanger: {
            FlangerParams f;
            f.WetDryMix = in.Float();
            f.Depth = in.Float();
            f.Feedback = in.Float();
            f.Frequency = in.Float();
            f.Waveform = in.Int();
            f.Delay = in.Float();
            f.Phase = in.Int();
            p = EffectParams::Of(f);
            break;
        }
        case kEffectParamEq: {
            ParamEqParams q;
            q.Center = in.Float();
            q.Bandwidth = in.Float();
            q.Gain = in.Float();
            p = EffectParams::Of(q);
            break;
        }
        case kEffectReverb: {
            ReverbParams r;
            r.InGain = in.Float();
            r.ReverbMix = in.Float();
            r.ReverbTime = in.Float();
            r.HighFreqRTRatio = in.Float();
            p = EffectParams::Of(r);
            break;
        }
        default:
            p.effect = effect;  // unknown: the engine must ignore it
            break;
    }
    return p;
}

class Session {
public:
    explicit Session(const std::string& wav) {
        ok_ = amp_.Load(kSlot, wav) == kLoadOk;
        if (ok_) amp_.PlayLoop(kSlot);
    }
    bool ok() const { return ok_; }
    Amp3dj& amp() { return amp_; }

    void Render(int frames) {
        frames = std::min(frames, kMaxFramesPerInput - rendered_);
        while (frames > 0) {
            const int n = std::min(frames, Amp3dj::kBlockFrames);
            amp_.RenderOffline(lr_.data(), n);
            for (int i = 0; i < n * 2; ++i)
                if (!std::isfinite(lr_[static_cast<std::size_t>(i)])) Fail("non-finite output sample");
            if (amp_.NonFiniteBlocks() != 0) Fail("the engine silenced a non-finite block");
            frames -= n;
            rendered_ += n;
        }
        amp_.DeliverEvents();
    }

private:
    Amp3dj amp_{zv::fuzz::OfflineAudioConfig()};
    std::array<float, Amp3dj::kBlockFrames * 2> lr_{};
    int rendered_ = 0;
    bool ok_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string wav = WriteTestSound();
    if (wav.empty()) return 0;
    // A fresh engine per input: echo and reverb tails and effect states
    // would otherwise carry one input's settings into the next.
    Session s(wav);
    if (!s.ok()) Fail("the generated sound did not load");
    Amp3dj& amp = s.amp();
    s.Render(Amp3dj::kBlockFrames);

    Reader in(data, size);
    while (in.More()) {
        const std::uint8_t op = in.Byte();
        switch (op % 16) {
            case 0: amp.EffectOn(kSlot, EffectFrom(in.Byte()), in.Byte() & 1); break;
            case 1:
            case 2: amp.SetEffectParams(kSlot, ParamsFrom(in)); break;
            case 3: {
                const float hz = in.Float(), bw = in.Float(), gain = in.Float();
                amp.SetEqBand(kSlot, hz, bw, gain);
                break;
            }
            case 4: {
                const int level = in.Int(), depth = in.Int(), base = in.Int();
                amp.VocalRemoverOn(kSlot, level, depth, base);
                break;
            }
            case 5: amp.VocalRemoverOff(kSlot); break;
            case 6: amp.SetTempo(kSlot, in.Float()); break;
            case 7: amp.SetPitch(kSlot, in.Float()); break;
            case 8: amp.SetTempoAlt(kSlot, in.Float()); break;
            case 9: amp.SetRate(kSlot, in.Int()); break;
            case 10: {
                const float v = in.Float();
                amp.SetVolume(kSlot, v, in.Byte());
                break;
            }
            case 11: {
                amp.EnableGain(kSlot, in.Byte() & 1);
                const int gain = in.Int();
                amp.SetGain(kSlot, gain, in.Byte());
                break;
            }
            case 12: amp.SetRealTimeProcessing((in.Byte() & 3) != 0); break;
            case 13: amp.Seek(kSlot, in.Int() % 1000); break;
            default: s.Render((op >> 4) * Amp3dj::kBlockFrames + 64); break;
        }
    }
    // Let every setting act for a while, echo and reverb included.
    amp.SetRealTimeProcessing(true);
    s.Render(kTailFrames);
    return 0;
}
