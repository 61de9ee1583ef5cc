// The GS level messages of the global reverb and chorus, and device 0 (the
// FluidSynth GM port) honouring them: the level byte never leaves the data
// range, the checksum follows it, and a damaged message or another device
// number changes nothing.

#include "mixer/gs_messages.h"
#include "platform/midi/gm_synth_port.h"
#include "sequencer/sequencer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zv::mixer {
namespace gs_test {

// Parsing and printing again makes the comparison one of bytes, whatever the spacing of the text.
// Text that does not parse comes back inside the result, so a failed test shows it.
std::string Bytes(const std::string& text) {
    const auto b = ParseSysExHex(text);
    if (!b) return "unparsable: " + text;
    std::string out;
    for (auto x : *b) {
        // Room for a space, two digits and the terminator; the first byte goes without the space.
        char buf[4];
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", x);
        out += buf;
    }
    return out;
}

TEST(GsLevelMessage, BytesByEffectAndLevel) {
    struct Case {
        GsEffect effect;
        int level;
        const char* bytes;
    };
    // The checksum brings address and level to a multiple of 128. For reverb at 100, 40 + 01 + 33
    // + 64 is hex D8, or 216, which leaves 88, and 128 - 88 = 40 is hex 28. Levels of 128 and 200
    // must give the bytes of 127, and -3 those of 0, because a larger byte would be read as a
    // status.
    const Case cases[] = {
        {GsEffect::Reverb, 100, "F0 41 10 42 12 40 01 33 64 28 F7"},
        {GsEffect::Reverb, 0, "F0 41 10 42 12 40 01 33 00 0C F7"},
        {GsEffect::Reverb, 64, "F0 41 10 42 12 40 01 33 40 4C F7"},
        {GsEffect::Reverb, 127, "F0 41 10 42 12 40 01 33 7F 0D F7"},
        {GsEffect::Reverb, 128, "F0 41 10 42 12 40 01 33 7F 0D F7"},
        {GsEffect::Reverb, 200, "F0 41 10 42 12 40 01 33 7F 0D F7"},
        {GsEffect::Chorus, 100, "F0 41 10 42 12 40 01 3A 64 21 F7"},
        {GsEffect::Chorus, 0, "F0 41 10 42 12 40 01 3A 00 05 F7"},
        {GsEffect::Chorus, 200, "F0 41 10 42 12 40 01 3A 7F 06 F7"},
        {GsEffect::Chorus, -3, "F0 41 10 42 12 40 01 3A 00 05 F7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(GsLevelMessage(c.effect, c.level)), c.bytes) << c.level;
}

const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class GsOnDeviceZero : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so the body never meets the port
        // pointer while it is still null.
        if (!std::filesystem::exists(kFont)) GTEST_SKIP() << "test SoundFont not installed";
        platform::GmSynthPort::Config cfg;
        cfg.fontCandidates = {kFont};
        // Offline, the test itself pulls the audio through render, so it decides when a message
        // has been processed.
        cfg.mode = platform::GmSynthPort::Mode::Offline;
        cfg.blockFrames = 441;
        port = std::make_unique<platform::GmSynthPort>(cfg);
        ASSERT_TRUE(port->open());
        ASSERT_TRUE(port->waitReady());
    }
    void Send(const std::string& text) {
        const auto b = ParseSysExHex(text);
        ASSERT_TRUE(b.has_value()) << text;
        port->sendSysEx(*b);
        // 882 frames are two blocks of 441, one more than a message needs, so the levels read
        // after Send are the new ones.
        std::vector<float> l(882), r(882);
        port->render(l.data(), r.data(), 882);  // the message takes effect after one block
    }
    std::unique_ptr<platform::GmSynthPort> port;
};

TEST_F(GsOnDeviceZero, LevelsScaleFromTheSynthesizersDefault) {
    const double reverb = port->defaultReverbLevel(), chorus = port->defaultChorusLevel();
    // A default of zero would make the cases for level 0 and level 64 expect the same value and
    // prove nothing about the scale.
    ASSERT_GT(reverb, 0.0);
    ASSERT_GT(chorus, 0.0);
    struct Case {
        int level;
        double reverbAfter, chorusAfter;
    };
    // Level 64 stands for the synthesizer's own default, and the others scale by level / 64, so
    // chorus at 127 is nearly twice its default. The 200 is already cut to 127 when the message is
    // built.
    const Case cases[] = {
        {0, 0.0, 0.0},
        {64, reverb, chorus},
        {127, 1.0, chorus * 127 / 64},  // the reverb level tops out at 1.0
        {200, 1.0, chorus * 127 / 64},
    };
    for (const Case& c : cases) {
        Send(GsLevelMessage(GsEffect::Reverb, c.level));
        Send(GsLevelMessage(GsEffect::Chorus, c.level));
        EXPECT_NEAR(port->reverbLevel(), c.reverbAfter, 1e-6) << c.level;
        EXPECT_NEAR(port->chorusLevel(), c.chorusAfter, 1e-6) << c.level;
    }
}

TEST_F(GsOnDeviceZero, DamagedOrForeignMessagesChangeNothing) {
    // Half the default is a level none of the messages below would set: they carry 100, so one
    // that was honoured would show.
    Send(GsLevelMessage(GsEffect::Reverb, 32));
    Send(GsLevelMessage(GsEffect::Chorus, 32));
    const double reverb = port->reverbLevel(), chorus = port->chorusLevel();
    // The first and third are off by one in the checksum, 29 for 28 and 22 for 21. The second has
    // a correct checksum, so the device number alone must turn it away.
    for (const char* text : {"F0 41 10 42 12 40 01 33 64 29 F7",   // wrong checksum
                             "F0 41 00 42 12 40 01 3A 64 21 F7",   // device 00
                             "F0 41 10 42 12 40 01 3A 64 22 F7"}) {
        Send(text);
        EXPECT_DOUBLE_EQ(port->reverbLevel(), reverb) << text;
        EXPECT_DOUBLE_EQ(port->chorusLevel(), chorus) << text;
    }
}

}  // namespace gs_test
}  // namespace zv::mixer
