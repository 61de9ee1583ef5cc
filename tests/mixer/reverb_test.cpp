// The global reverb and chorus faders: GS messages to the main port without
// the built-in synthesizer, one send call with both levels with it, and never
// a GS message while the synthesizer plays.

#include "mixer/reverb_chorus.h"
#include "tests/sequencer/seq_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zv::mixer {
namespace reverb_test {

class ReverbTest : public test::SeqTest {
protected:
    std::shared_ptr<test::NullSynth> synth = std::make_shared<test::NullSynth>();
    void SetUp() override {
        SeqTest::SetUp();
        Build(2);
        s.synth = synth;
        s.settings.DefaultPort = 1;
    }
};

TEST_F(ReverbTest, PortsGetTheMovedFadersMessageOnTheMainPort) {
    SoundFrev_Change(app, 100);
    SoundFCho_Change(app, 150);
    EXPECT_EQ(app.core.opt.SynthReverbLevel, 100);
    EXPECT_EQ(app.core.opt.SynthChorusLevel, 150);
    EXPECT_EQ(rec.messagesTo(1), (std::vector<std::string>{"F0 41 10 42 12 40 01 33 64 28 F7",
                                                           "F0 41 10 42 12 40 01 3A 7F 06 F7"}));
    EXPECT_TRUE(rec.messagesTo(0).empty());
    EXPECT_TRUE(synth->calls.empty());
}

TEST_F(ReverbTest, SynthesizerGetsBothLevelsReverbFirstAndNoSysEx) {
    s.settings.UseZseSynth = true;
    for (bool alsoPorts : {false, true}) {
        synth->calls.clear();
        rec.clear();
        s.settings.SynthAlsoPorts = alsoPorts;
        app.core.opt.SynthReverbLevel = 40;
        app.core.opt.SynthChorusLevel = 180;
        SoundFCho_Change(app, 170);
        SoundFrev_Change(app, 100);  // a reset passes 100
        EXPECT_EQ(synth->calls, (std::vector<std::string>{"revsend 40,170", "revsend 100,170"})) << alsoPorts;
        EXPECT_TRUE(Msgs().empty()) << alsoPorts;
    }
}

}  // namespace reverb_test
}  // namespace zv::mixer
