// The master section on the recording MIDI device and the fake audio
// component: what each fader and list passes on, to which deck, and when it
// passes nothing.

#include "media/media_state.h"
#include "mixer/master.h"
#include "mixer/mixer_state.h"
#include "shell/shell_state.h"
#include "songsettings/songsettings_state.h"
#include "tests/media/fake_audio_player.h"
#include "tests/sequencer/seq_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zv::mixer {
namespace master_test {

// The faders and lists as the section reads and sets them.
class FakeMasterView : public IMasterSectionView {
public:
    // Both maps are keyed by control name, such as "SliderEq(1)" or "Comboefxa". A test sets an
    // entry to play the user's hand, then calls the handler itself, as writing here triggers
    // nothing.
    std::map<std::string, int> faders, lists;
    std::vector<std::string> log;
    // A fader that no test has set reads as 0; find is used because the method is const and must
    // not add an entry.
    int FaderValue(const std::string& f) const override {
        auto it = faders.find(f);
        return it == faders.end() ? 0 : it->second;
    }
    // Each move is logged as well as stored, so a test can prove that a handler moved no fader by
    // finding the log empty.
    void SetFaderPosition(const std::string& f, int v) override {
        faders[f] = v;
        log.push_back(f + "=" + std::to_string(v));
    }
    int ListIndex(const std::string& l) const override {
        auto it = lists.find(l);
        return it == lists.end() ? 0 : it->second;
    }
    void ShowSecondTrackOn(bool on) override { log.push_back(on ? "PicSecondTrackOn" : "PicSecondTrackOff"); }
    // Always visible, so a handler that asks before moving the focus gets a yes and its focus
    // entry can be expected in the log.
    bool Picture1Visible() const override { return true; }
    void FocusPicture1() override { log.push_back("focus Picture1"); }
};

// Joins the sequencer fixture to a recording audio component and the fake view. The base SetUp
// runs first, and the media and mixer pointers are put into the App after it.
class MasterTest : public test::SeqTest {
protected:
    std::shared_ptr<test::FakeAudioPlayer> amp = std::make_shared<test::FakeAudioPlayer>();
    std::shared_ptr<FakeMasterView> view = std::make_shared<FakeMasterView>();
    void SetUp() override {
        SeqTest::SetUp();
        app.media.Amp3dj = amp;
        app.mixer.masterView = view;
        app.core.opt.AudioMasterVolume = 100;
        app.core.opt.AudioMasterVolume2 = 100;
        for (int ch = 1; ch <= 16; ++ch) {
            // Full channel volume with a user share of 75 on all channels is the basis of the 0x4C
            // worked out in the MIDI master test. It also makes every channel audible until a test
            // sets one to 0.
            s.ChVolume[ch] = 127;
            s.ChUserVolume[ch] = 75;
        }
    }
    std::vector<std::string> Amp(const std::string& prefix) const { return amp->Texts(prefix); }
};

TEST_F(MasterTest, MidiMasterSendsEveryAudibleChannelItsVolume) {
    // A channel at volume 0 gets no message at all, so fifteen are expected and not sixteen.
    s.ChVolume[7] = 0;
    SliderMidiVol_Change(app, 80);
    EXPECT_EQ(s.MidiMasterVolume, 80);
    EXPECT_EQ(app.core.opt.MidiVol, 80);
    std::vector<std::string> expected;
    // Controller 7 is the channel volume, and the status byte runs from B0 for channel 1 to BF for
    // channel 16.
    for (int ch = 1; ch <= 16; ++ch)
        if (ch != 7) expected.push_back(platform::MidiRecorder::Hex(std::vector<std::uint8_t>{static_cast<std::uint8_t>(0xB0 + ch - 1), 7, 0x4C}.data(), 3));
    EXPECT_EQ(Msgs(), expected);  // 75 % of 127 at 80 %: 76.2 -> 76
    // One wait of 5 for the whole pass, not one for each message.
    EXPECT_EQ(wait->waits, std::vector<int>{5});
}

TEST_F(MasterTest, AudioMasterSkipsTheVideoDeckAndMovesNoFader) {
    // Without video both decks get the level. With the video background active only deck 1 does,
    // though the stored AudioVol is 60 both times.
    for (bool video : {false, true}) {
        amp->Clear();
        app.shell.view.VideoBackgroundActive = video;
        SliderAudioVol_Change(app, 60);
        const auto calls = Amp("SetVolume");
        // An ASSERT, because the lines below index into calls and would read past the end of a
        // shorter list.
        ASSERT_EQ(calls.size(), video ? 1u : 2u);
        if (!video) {
            // rfind with start 0 compared to 0 is a prefix test: it pins the deck and the level
            // and leaves the remaining arguments open.
            EXPECT_EQ(calls[0].rfind("SetVolume(0, 60", 0), 0u) << calls[0];
        }
        EXPECT_EQ(calls.back().rfind("SetVolume(1, 60", 0), 0u) << calls.back();
        EXPECT_EQ(app.core.opt.AudioVol, 60);
    }
    SliderAudioVol_Change(app, 25);  // the talk-over key's call
    SliderMidiVol_Change(app, 25);
    // The log covers the whole test, so neither the loop nor the two direct calls moved a fader or
    // the focus.
    EXPECT_TRUE(view->log.empty());
}

TEST_F(MasterTest, GainAndEqualiserWithTheirResets) {
    // Deck 1 is current, which matters for the gain: only that deck gets it. The equaliser calls
    // further down go to decks 0 and 1 alike.
    app.media.CurrentDeck = 1;
    SliderCHGain_Change(app, 199);
    // The component receives 298 for a fader at 199, while SongAudioGain keeps the fader's own
    // number.
    EXPECT_EQ(Amp("SetGain"), std::vector<std::string>{"SetGain(1, 298, 0)"});
    EXPECT_EQ(app.mixer.SongAudioGain, 199);
    // The reset does both halves, moving the fader to 100 and storing 100, with no separate Change
    // call from the test.
    SliderCHGain_Reset(app);
    EXPECT_EQ(view->faders["SliderCHGain"], 100);
    EXPECT_EQ(app.mixer.SongAudioGain, 100);

    amp->Clear();
    SliderEq_Change(app, 1, -6);
    EXPECT_EQ(Amp("SetEqBand"), (std::vector<std::string>{"SetEqBand(0, 1500, 24, -6)", "SetEqBand(1, 1500, 24, -6)"}));
    EXPECT_EQ(app.mixer.EqBandValues[1], -6);
    SliderEq_Reset(app, 1);
    EXPECT_EQ(view->faders["SliderEq(1)"], 0);
    EXPECT_EQ(app.mixer.EqBandValues[1], 0);
    amp->Clear();
    SliderEq_Change(app, 3, 5);  // no such band
    EXPECT_TRUE(Amp("").empty());

    // Unlike SliderEq_Reset, this call only sets the three positions. The component log was
    // cleared before the previous step, so any call since then would show.
    view->log.clear();
    ResetEqualizerSliders(app);
    EXPECT_EQ(view->log, (std::vector<std::string>{"SliderEq(0)=0", "SliderEq(1)=0", "SliderEq(2)=0"}));
    EXPECT_TRUE(Amp("").empty()) << "positions only";
}

TEST_F(MasterTest, EffectPairsReachTheirSlotsAndKinds) {
    app.media.CurrentDeck = 1;
    // Pairs 0 and 1 act on the current deck, here 1, and pairs 2 and 3 on player 17, the one the
    // second audio track uses. Within each two, the even pair is the echo and the odd one the
    // reverb.
    struct Case {
        int pair, index, level;
        std::string effectOn;  // the first call of the apply
    };
    // The component's echo is its effect 3, its reverb effect 8.
    const Case cases[] = {
        {0, 2, 40, "EffectOn(1, 3, "}, {1, 0, 40, "EffectOn(1, 8, "}, {2, 5, 40, "EffectOn(17, 3, "}, {3, 7, 40, "EffectOn(17, 8, "},
    };
    for (const Case& c : cases) {
        amp->Clear();
        // The control names come from the pair's own entry, so the test sets the very list and
        // fader that the handler will read.
        const EffectPair& p = EffectPairAt(c.pair);
        view->lists[p.list] = c.index;
        view->faders[p.level] = c.level;
        EffectLevel_Change(app, c.pair);
        const auto calls = Amp("EffectOn");
        ASSERT_EQ(calls.size(), 1u) << c.pair;
        EXPECT_EQ(calls[0].rfind(c.effectOn, 0), 0u) << calls[0];
        EXPECT_NE(calls[0].find(", -1)"), std::string::npos) << "switched on: " << calls[0];
        // Pair A's third preset is the 200 ms echo.
        if (c.pair == 0) {
            EXPECT_EQ(app.media.EchoBlock.LeftDelay, 200.0f);
        }
        // Level 0 still makes one EffectOn call; only its last argument changes, from -1 for on to
        // 0 for off.
        view->faders[p.level] = 0;
        amp->Clear();
        EffectLevel_Change(app, c.pair);
        ASSERT_EQ(Amp("EffectOn").size(), 1u);
        EXPECT_NE(Amp("EffectOn")[0].find(", 0)"), std::string::npos) << "level 0 switches it off";
    }
}

TEST_F(MasterTest, PresetChoiceAppliesOnlyAtALevelAndWhenNotIdle) {
    struct Case {
        int level;
        bool idle;
        bool applies;
    };
    // One row for each reason to hold back, level 0 or the idle flag, and one where neither
    // applies.
    for (const Case c : {Case{0, false, false}, Case{30, true, false}, Case{30, false, true}}) {
        amp->Clear();
        view->log.clear();
        app.songset.EfxCombosIdle = c.idle;
        view->faders["SliderEFXMaster(0)"] = c.level;
        view->lists["Comboefxa"] = 4;
        EffectList_Click(app, 0);
        EXPECT_EQ(!Amp("EffectOn").empty(), c.applies) << c.level << " idle " << c.idle;
        // The idle flag stops the handler before it does anything, the focus included. At level 0
        // the effect is left alone but the focus still moves.
        EXPECT_EQ(view->log, c.idle ? std::vector<std::string>{} : std::vector<std::string>{"focus Picture1"});
    }
}

TEST_F(MasterTest, SecondTrackFaderByTheKindOfSecondTrack) {
    s.peers.SecondTrackIsAudio = true;
    // The component gets one less than the fader: 1 gives 0 and 2 gives 1. The picture follows the
    // same edge, on only above 1, while SecondAudioVolume keeps the fader's number.
    for (int v : {1, 2}) {
        amp->Clear();
        view->log.clear();
        view->faders["Slider2ndTrk"] = v;
        Slider2ndTrk_Change(app);
        EXPECT_EQ(app.media.SecondAudioVolume, v);
        ASSERT_EQ(Amp("SetVolume").size(), 1u);
        EXPECT_EQ(Amp("SetVolume")[0].rfind("SetVolume(17, " + std::to_string(v - 1), 0), 0u) << Amp("SetVolume")[0];
        EXPECT_EQ(view->log.front(), v > 1 ? "PicSecondTrackOn" : "PicSecondTrackOff");
    }
    // The two kind flags are separate, so both must be switched to reach the MIDI branch.
    s.peers.SecondTrackIsAudio = false;
    s.peers.SecondTrackIsMidi = true;
    rec.clear();
    view->faders["Slider2ndTrk"] = 70;
    Slider2ndTrk_Change(app);
    EXPECT_EQ(app.media.SecondMidiVolume, 70);
    // For a MIDI second track the fader acts as the MIDI master, which is why all sixteen channels
    // are sent their volume again.
    EXPECT_EQ(s.MidiMasterVolume, 70);
    EXPECT_EQ(app.core.opt.MidiVol, 70);  // kept as specified
    EXPECT_EQ(Msgs().size(), 16u);
}

TEST_F(MasterTest, VelocityLimiterSwitch) {
    CheckComp_Click(app, 1);
    EXPECT_TRUE(app.core.opt.MidiComp);
    // The switch is held twice, in the options and in the sequencer's settings, and a click has to
    // change both.
    EXPECT_TRUE(s.settings.MidiComp);
    CheckComp_Click(app, 0);
    EXPECT_FALSE(s.settings.MidiComp);
    EXPECT_EQ(view->log, (std::vector<std::string>{"focus Picture1", "focus Picture1"}));
}

}  // namespace master_test
}  // namespace zv::mixer
