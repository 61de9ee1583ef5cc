// Fuzzes the software GM port as the engine's synthesizer slot hosts it: at
// the engine rate, one engine block of latency, rendered from outside. The
// input is a byte stream read as MIDI: a status byte starts a short message
// (its data bytes taken as they come, in range or not), F0 starts a SysEx
// that runs to F7, to 300 bytes or to the end of the input (so truncated,
// endless and oversized ones all occur). Data bytes where a status is
// expected are commands of the fuzzer: render a number of frames, drop all
// sound, retune a note class, send a GS reset, close and reopen the port.
//
// The first byte chooses the host: the port's own render() pulled directly
// with odd frame counts, or the offline audio engine rendering slot 13 (and
// the stream calls of slot 13 used for resets, tunings and closing).
// Checks: every output sample is finite, and the engine never had to
// silence a non-finite block of the synthesizer.
// Needs the small GM SoundFont; without it every input is skipped.

#include "tests/fuzz/fuzz_support.h"
#include "media/gm_port_source.h"
#include "platform/audio/amp3dj.h"
#include "platform/midi/gm_synth_port.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <vector>

namespace {

using zv::platform::Amp3dj;
using zv::platform::GmSynthPort;

constexpr const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kRate = 48000;
constexpr int kMaxFramesPerInput = 2 * kRate;
constexpr std::size_t kMaxSysEx = 300;
constexpr int kSynthSlot = zv::platform::kSlotSynth;

void Fail(const char* what) { zv::fuzz::Fail("fuzz_gm_port", what); }

// FluidSynth's chatter about odd messages goes through Qt's log; a fuzzer
// would drown in it.
void Quiet(QtMsgType type, const QMessageLogContext&, const QString& msg) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(msg));
        std::abort();
    }
}

struct Host {
    GmSynthPort port{GmSynthPort::Config{{kFont}, double(kRate), Amp3dj::kBlockFrames,
                                         GmSynthPort::Mode::Offline, true}};
    zv::GmPortSource source{port};
    Amp3dj amp{zv::fuzz::OfflineAudioConfig()};
    bool ok = false;
    bool retuned = false;
    std::vector<float> left = std::vector<float>(4096), right = std::vector<float>(4096);
    std::vector<float> lr = std::vector<float>(2 * 4096);

    Host() {
        ok = port.open() && port.waitReady();
        amp.SetSynthSource(&source);
    }
};

class Run {
public:
    Run(Host& h, bool viaEngine) : h_(h), viaEngine_(viaEngine) {}

    void Render(int frames) {
        frames = std::min(frames, kMaxFramesPerInput - rendered_);
        if (frames <= 0) return;
        rendered_ += frames;
        if (viaEngine_) {
            const std::int64_t guarded = h_.amp.NonFiniteBlocks();
            h_.amp.RenderOffline(h_.lr.data(), frames);
            for (int i = 0; i < frames * 2; ++i)
                if (!std::isfinite(h_.lr[static_cast<std::size_t>(i)])) Fail("non-finite engine output");
            if (h_.amp.NonFiniteBlocks() != guarded) Fail("engine silenced a non-finite synthesizer block");
        } else {
            h_.port.render(h_.left.data(), h_.right.data(), frames);
            for (int i = 0; i < frames; ++i)
                if (!std::isfinite(h_.left[static_cast<std::size_t>(i)]) ||
                    !std::isfinite(h_.right[static_cast<std::size_t>(i)]))
                    Fail("non-finite port output");
        }
    }

    void DropAll() {
        if (viaEngine_)
            h_.amp.SoundFontStream().CloseStream(kSynthSlot);
        else
            h_.port.allSoundOffAndDrop();
    }

    void GsReset() {
        if (viaEngine_) {
            h_.amp.SoundFontStream().SendEvent(kSynthSlot, 49, 4, 0, 0, 0);
        } else {
            static constexpr std::array<std::uint8_t, 11> kGs = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40,
                                                                 0x00, 0x7F, 0x00, 0x41, 0xF7};
            h_.port.sendSysEx(kGs);
        }
    }

    void Retune(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
        h_.retuned = true;
        const int channel = a & 0x1F;  // 16..31: out of range on purpose
        const int step = b & 0x0F;     // 12..15: out of range on purpose
        if (viaEngine_) {
            h_.amp.SoundFontStream().SendChannelEvent(kSynthSlot, 63, (c << 7) | b, step, channel, 0);
        } else {
            h_.port.setScaleTuning(step, channel, (static_cast<int>(c) - 64) * 25.0);
        }
    }

    void Short(const std::uint8_t* b, std::size_t n) {
        // Through the engine, slot 13's own call for channel messages
        // (which tidies the data bytes); everything else straight to the port.
        if (viaEngine_ && n >= 1 && b[0] < 0xF0)
            h_.amp.SoundFontStream().SendMidi(kSynthSlot, b[0], n > 1 ? b[1] : 0, n > 2 ? b[2] : 0);
        else
            h_.port.sendShort(b, n);
    }

private:
    Host& h_;
    bool viaEngine_;
    int rendered_ = 0;
};

// Data bytes that follow a status byte.
std::size_t DataBytes(std::uint8_t status) {
    if (status >= 0xF0) return status == 0xF2 ? 2 : (status == 0xF1 || status == 0xF3) ? 1 : 0;
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (qInstallMessageHandler(Quiet), true);
    (void)quiet;
    if (!std::filesystem::exists(kFont)) return 0;
    // One port for the whole run: loading the font each time would leave
    // no time for fuzzing. Each input starts from a reset, silent synth.
    static Host host;
    if (!host.ok || size == 0) return 0;

    const bool viaEngine = (data[0] & 1) != 0;
    Run run(host, viaEngine);
    host.port.open();  // an input may have closed it
    host.port.allSoundOffAndDrop();
    if (host.retuned) {
        for (int ch = 0; ch < 16; ++ch)
            for (int step = 0; step < 12; ++step) host.port.setScaleTuning(step, ch, 0.0);
        host.retuned = false;
    }
    static constexpr std::array<std::uint8_t, 6> kGmOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    host.port.sendSysEx(kGmOn);
    run.Render(Amp3dj::kBlockFrames * 2);

    std::size_t i = 1;
    auto at = [&](std::size_t k) -> std::uint8_t { return k < size ? data[k] : 0; };
    while (i < size) {
        const std::uint8_t b = data[i];
        if (b == 0xF0) {
            std::size_t end = i + 1;
            while (end < size && end - i < kMaxSysEx && data[end] != 0xF7) ++end;
            if (end < size && data[end] == 0xF7) ++end;
            host.port.sendSysEx(std::span<const std::uint8_t>(data + i, end - i));
            i = end;
        } else if (b >= 0x80) {
            const std::size_t n = std::min<std::size_t>(1 + DataBytes(b), size - i);
            run.Short(data + i, n);
            i += n;
        } else if (b < 0x40) {
            // Odd sizes on purpose: the port must cope with any frame count.
            run.Render((b + 1) * 61);
            ++i;
        } else {
            switch (b) {
                case 0x40: run.DropAll(); break;
                case 0x41: run.Retune(at(i + 1), at(i + 2), at(i + 3)); i += 3; break;
                case 0x42: run.GsReset(); break;
                case 0x43:
                    host.port.close();
                    host.port.open();
                    break;
                default: run.Render(Amp3dj::kBlockFrames); break;
            }
            ++i;
        }
    }
    // Whatever is still queued becomes due and sounds.
    run.Render(Amp3dj::kBlockFrames * 4);
    return 0;
}
