// The sequencer's GM port sounding through slot 13, end to end, offline with
// the small GM SoundFont.

#include "media/gm_port_source.h"
#include "platform/audio/amp3dj.h"
#include "platform/midi/gm_synth_port.h"
#include "tests/media/audio_test_util.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zv::test {
namespace {

using namespace zv::platform;

// The strongest frequency between lo and hi (0.05 Hz steps): a sustained
// instrument's fundamental, whatever its harmonics do to zero crossings.
double PeakFrequency(const std::vector<float>& x, double lo, double hi) {
    double best = lo, bestAmp = -1;
    for (double f = lo; f <= hi; f += 0.05) {
        double a = ToneAmplitude(x, f);
        if (a > bestAmp) {
            bestAmp = a;
            best = f;
        }
    }
    return best;
}

constexpr const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

struct GmSlot {
    GmSynthPort port{GmSynthPort::Config{{kFont}, 48000.0, Amp3dj::kBlockFrames, GmSynthPort::Mode::Offline, true}};
    GmPortSource source{port};
    Amp3dj amp{AudioEngineConfig{true, nullptr, nullptr, nullptr}};
    bool ok = false;
    GmSlot() {
        ok = port.open() && port.waitReady();
        amp.SetSynthSource(&source);
    }
    std::vector<float> Render(int frames) { return RenderUntil(amp, frames); }
};

TEST(AudioGmSlot, NotesResetTuningAndCloseStream) {
    if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "GM SoundFont not installed";
    GmSlot g;
    ASSERT_TRUE(g.ok);
    auto& sf = g.amp.SoundFontStream();
    // A held flute A4 sounds through slot 13.
    sf.SendMidi(13, 0xC0, 73, 0);
    sf.SendMidi(13, 0x90, 69, 110);
    auto held = g.Render(48000);
    double f8192 = PeakFrequency(Channel(held, 0, 9600, 48000), 400, 480);
    EXPECT_NEAR(f8192, 440.0, 4.0);
    EXPECT_GT(Peak(Channel(held, 0, 0, 48000)), 0.01);

    // Scale tuning of note class A (9) by +100 cents on channel 0.
    sf.SendChannelEvent(13, 63, 16384, 9, 0, 0);
    sf.SendMidi(13, 0x80, 69, 0);
    sf.SendMidi(13, 0x90, 69, 110);
    auto tuned = g.Render(48000);
    double f16384 = PeakFrequency(Channel(tuned, 0, 9600, 48000), 420, 500);
    EXPECT_NEAR(f16384 / f8192, std::pow(2.0, 100.0 / 1200.0), 0.003 * std::pow(2.0, 100.0 / 1200.0));

    // CloseStream silences the held note within 10 ms (the port's reverb
    // may still ring: the note's own tone is measured); the next note sounds.
    double before = ToneAmplitude(Channel(tuned, 0, 24000, 48000), f16384);
    sf.CloseStream(13);
    auto after = g.Render(9600);
    double left = ToneAmplitude(Channel(after, 0, 480 + 256, 9600), f16384);
    EXPECT_LT(AmpToDb(left) - AmpToDb(before), -30.0);
    sf.SendMidi(13, 0x90, 60, 100);
    EXPECT_GT(Peak(Channel(g.Render(9600), 0, 0, 9600)), 0.01);

    // GS reset: programs back to 0, channel 10 drums.
    sf.SendMidi(13, 0xC0, 24, 0);
    g.Render(1024);
    EXPECT_EQ(g.port.programOf(0), 24);
    sf.SendEvent(13, 49, 4, 0, 0, 0);
    g.Render(1024);
    EXPECT_EQ(g.port.programOf(0), 0);
    EXPECT_TRUE(g.port.isDrumChannel(9));
}

}  // namespace
}  // namespace zv::test
