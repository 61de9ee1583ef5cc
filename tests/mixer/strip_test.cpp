// The mixer strip on the recording MIDI device and a recording view: the
// mute toggle and its release of sounding notes, the instrument and device
// cells' selections and menus, the display tick's refresh, the device labels
// and the strip's buttons.

#include "mixer/mixer_state.h"
#include "mixer/strip.h"
#include "shell/shell_state.h"
#include "synth/sound_names.h"
#include "tests/sequencer/seq_fixture.h"
#include "tests/support/recording_mixer_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zv::mixer {
namespace strip_test {

using test::RecordingChannelDetailPanel;
using test::RecordingMixerStripView;

// The name tables hold names of fixed width. A text longer than kSoundNameWidth would wrap the
// unsigned subtraction and make the string constructor throw.
std::string Pad(const std::string& s) { return s + std::string(kSoundNameWidth - s.size(), ' '); }

// Adds the recording strip view, the detail panel and a few sound names to the sequencer fixture.
// Index 130 is the third user program, as these start at 128, hence "USER 3".
class StripTest : public test::SeqTest {
protected:
    std::shared_ptr<RecordingMixerStripView> view = std::make_shared<RecordingMixerStripView>();
    std::shared_ptr<RecordingChannelDetailPanel> panel = std::make_shared<RecordingChannelDetailPanel>();

    void SetUp() override {
        SeqTest::SetUp();
        app.mixer.stripView = view;
        app.mixer.detailPanel = panel;
        app.core.lang.UiText.resize(1000);
        app.core.lang.UiText[118] = "Channel Details";
        app.core.lang.UiText[kUiTextNotConnected] = "(not connected)";
        auto& names = app.mixer.SoundNames;
        names.InstrumentNames[0] = Pad("GRAND PIANO");
        names.InstrumentNames[130] = Pad("USER 3");
        names.DrumKitNames[0] = Pad("STANDARD KIT");
    }

    // Starts a note the way the sequencer does, so that it is marked as sounding under channel
    // index ch - 1 and key note + 32. The note-on stays in the recorder, so a test clears rec
    // before it looks at later messages.
    void Sound(int ch, int note) {
        SendNoteMarked(s, 0x90 + ch - 1, note, 100, ch - 1, note + 32, true);
    }
};

TEST_F(StripTest, VolumeCellMutesReleasingWhatSoundsAndUnmutesSilently) {
    Sound(3, 60);
    Sound(3, 64);
    Sound(5, 60);  // another channel keeps sounding
    rec.clear();
    ChVol_Click(app, 3);
    // Status 92h is a note-on for channel 3, and velocity 0 ends the note: 3C and 40 are the notes
    // 60 and 64 started above. The same note 60 on channel 5 must not be touched.
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"92 3C 00", "92 40 00"}));
    // The mute flag is -1 for muted and 0 for audible, not 1 and 0.
    EXPECT_EQ(s.ChMute[3], -1);
    EXPECT_EQ(view->cell(StripCell::Name, 3).fore, kMutedText);
    EXPECT_EQ(view->cell(StripCell::Volume, 3).fore, kMutedText);
    EXPECT_TRUE(s.outs.sounding(4, 60 + 32));

    rec.clear();
    ChVol_Click(app, 3);
    // Unmuting does not start the released notes again; the channel is heard from its next note
    // on.
    EXPECT_TRUE(Msgs().empty());
    EXPECT_EQ(s.ChMute[3], 0);
    EXPECT_EQ(view->cell(StripCell::Name, 3).fore, kAudibleText);
    EXPECT_EQ(view->cell(StripCell::Volume, 3).fore, kAudibleText);
    EXPECT_EQ(app.mixer.SelectedChannel, 3);
    EXPECT_TRUE(panel->log.empty()) << "the hidden panel is not refreshed";
    EXPECT_EQ(view->buttons.count("vbkMic"), 0u) << "only channel 4 moves the melody button";
}

TEST_F(StripTest, ChannelFourDrivesTheMelodyButtonAndAShownPanelRefreshes) {
    // With the panel shown, each of the two toggles below refreshes it once. With the panel hidden
    // a volume click refreshes nothing.
    app.mixer.ChannelDetailVisible = true;
    ChVol_Click(app, 4);
    EXPECT_EQ(view->buttons["vbkMic"], 1);
    vbkMic_Click(app);  // the button's own click is channel 4's toggle
    EXPECT_EQ(view->buttons["vbkMic"], 0);
    EXPECT_EQ(s.ChMute[4], 0);
    EXPECT_EQ(panel->log, (std::vector<std::string>{"UserControl_Show", "UserControl_Show"}));
}

TEST_F(StripTest, InstrumentCellTogglesOnlyWhileThePanelIsHidden) {
    struct Case {
        bool panelShown;
        int muteAfter;
    };
    // With the panel hidden a click mutes; with it shown the click only selects the channel.
    for (const Case c : {Case{false, -1}, Case{true, 0}}) {
        s.ChMute[5] = 0;
        panel->log.clear();
        app.mixer.ChannelDetailVisible = c.panelShown;
        PCNG_Click(app, 5);
        EXPECT_EQ(s.ChMute[5], c.muteAfter) << c.panelShown;
        EXPECT_EQ(app.mixer.SelectedChannel, 5);
        // The refresh comes in both cases, even for the hidden panel, unlike a click on the volume
        // cell.
        EXPECT_EQ(panel->log, std::vector<std::string>{"UserControl_Show"}) << c.panelShown;
    }
}

TEST_F(StripTest, InstrumentCellPressOpensTheChannelMenuBesideTheCell) {
    // The press only opens the menu. Muting belongs to PCNG_Click, so ChMute stays 0 after it.
    PCNG_MouseDown(app, 5);
    // CellRect of the fake: left 34, width 110, top 60 + 15 x 4.
    const std::vector<std::string> expected = {
        "back 5 " + std::to_string(kNameHighlight), "caption PopDettagli 5 Channel Details",
        "menu PopVoiceList 144,118 PopDettagli", "restore 5"};
    // The menu opens at the cell's right edge, 34 + 110 = 144, and two above its top, 60 + 15 x 4
    // - 2 = 118. The highlight is set before the menu and taken back after it, so the order of the
    // log matters.
    EXPECT_EQ(view->log, expected);
    EXPECT_EQ(app.mixer.SelectedChannel, 5);
    EXPECT_EQ(s.ChMute[5], 0);

    view->log.clear();
    // A different channel is selected beforehand, so that a press which wrongly selected channel 5
    // would show.
    app.mixer.SelectedChannel = 2;
    app.mixer.ChannelDetailVisible = true;
    PCNG_MouseDown(app, 5);
    EXPECT_EQ(app.mixer.SelectedChannel, 2) << "the shown panel keeps its channel on a press";
    EXPECT_EQ(view->log.size(), 2u) << "highlight and restore only";
}

TEST_F(StripTest, DeviceCellMenuFollowsTheOptionAndNeverOpensWithTheSynthesizer) {
    struct Case {
        const char* what;
        bool multi, synth, panel;
        std::string menu;  // "" none
    };
    // Channel 7's row gives 60 + 15 x 6 - 2 = 148. The texts end in a blank because no entry is
    // named after the position, where the voice menu names PopDettagli.
    const Case cases[] = {
        {"multiple devices allowed", true, false, false, "menu popDevice 144,148 "},
        {"one device only", false, false, false, "menu popDeviceAllow 144,148 "},
        {"synthesizer playing", true, true, false, ""},
        {"panel shown", true, false, true, ""},
    };
    for (const Case& c : cases) {
        view->log.clear();
        // Channel 1 is the marker for an ignored press: the selection moves to 7 only when a menu
        // opens.
        app.mixer.SelectedChannel = 1;
        s.settings.AllowMultiMidiOut = c.multi;
        s.settings.UseZseSynth = c.synth;
        app.mixer.ChannelDetailVisible = c.panel;
        DevOut_MouseDown(app, 7);
        EXPECT_EQ(view->log, c.menu.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.menu}) << c.what;
        EXPECT_EQ(app.mixer.SelectedChannel, c.menu.empty() ? 1 : 7) << c.what;
    }
}

TEST_F(StripTest, RefreshLightsVolumesAndThePendingLocatorsBlink) {
    // Any activity on a channel is held as -1, and the refresh turns it into a lit lamp; channel 4
    // is left idle for comparison.
    s.ChActive[3] = -1;
    s.ChVolume[3] = 101;
    DRAW_MIDI_LED_INFO(app);
    EXPECT_EQ(view->leds[3], kLedLit);
    EXPECT_EQ(view->leds[4], kLedIdle);
    EXPECT_EQ(view->cell(StripCell::Volume, 3).text, "101");
    EXPECT_EQ(view->inputIndicator, kInputIndicator);
    // A mute the sequencer made on its own shows on the next refresh.
    s.ChMute[9] = -1;
    DRAW_MIDI_LED_INFO(app);
    EXPECT_EQ(view->cell(StripCell::Name, 9).fore, kMutedText);
    EXPECT_EQ(view->cell(StripCell::Volume, 9).fore, kMutedText);
    EXPECT_EQ(view->cell(StripCell::Volume, 8).fore, kAudibleText);

    struct Case {
        bool ledsOff;
        int locator;
        std::vector<std::string> flips;
    };
    // Locators count from 1 and their buttons from 0, so locator 3 flips button 2, once for each
    // of the two refreshes. 0 and 11 name no button and flip nothing, and with the lamps switched
    // off even a valid locator does not blink.
    const Case cases[] = {{false, 3, {"flip 2", "flip 2"}}, {false, 0, {}}, {false, 11, {}}, {true, 3, {}}};
    for (const Case& c : cases) {
        view->log.clear();
        app.core.opt.MidiLedsOff = c.ledsOff;
        s.LocatorJumpPending = true;
        s.PendingLocator = c.locator;
        DRAW_MIDI_LED_INFO(app);
        DRAW_MIDI_LED_INFO(app);
        EXPECT_EQ(view->log, c.flips) << c.locator << " off " << c.ledsOff;
        if (c.ledsOff) {
            // Channel 3 is still marked active from the start of the test, so the idle lamp is the
            // option's doing.
            EXPECT_EQ(view->leds[3], kLedIdle);
        }
    }
}

TEST(StripCaptions, NameByChannelProgramAndBank) {
    App app;
    SequencerState& s = app.seq;
    SoundNameTables names;
    names.InstrumentNames[0] = Pad("GRAND PIANO");
    names.InstrumentNames[130] = Pad("USER 3");
    names.DrumKitNames[0] = Pad("STANDARD KIT");
    struct Case {
        int ch, p, m, l;
        bool bankInfo;
        std::string caption;
    };
    // The bank prefix is program, MSB and LSB, with program 0 written as 1. Without a bank,
    // channel 10 reads the drum kits and other channels the instruments. A bank with an ordinary
    // program, as in {3, 5, 8}, looks for an extra voice and shows "*_empty" when it has no name.
    // Program 300 lies beyond the table and gives an empty caption, while 224 is inside it and
    // returns the stored NULs.
    const Case cases[] = {
        {1, 0, 0, 0, true, "(1,0,0)" + Pad("GRAND PIANO")},
        {10, 0, 0, 0, false, Pad("STANDARD KIT")},
        {10, 130, 1, 0, false, "*_empty"},  // a bank on the drum channel: extra voices even above 127
        {3, 130, 8, 0, false, Pad("USER 3")},  // a bank with a user program: the instrument table
        {3, 5, 8, 0, false, "*_empty"},
        {3, 300, 0, 0, false, ""},
        {3, 224, 0, 0, false, std::string(kSoundNameWidth, '\0')},  // an entry never written
    };
    for (const Case& c : cases) {
        s.ChProgram[c.ch] = c.p;
        s.ChBankMsb[c.ch] = static_cast<std::uint8_t>(c.m);
        s.ChBankLsb[c.ch] = static_cast<std::uint8_t>(c.l);
        EXPECT_EQ(ChannelCaption(s, names, c.ch, c.bankInfo, true), c.caption) << c.ch << " " << c.p;
    }
    s.ChProgram[1] = 0;
    // With the last argument false the program in the prefix counts from 0, so the same sound
    // reads (0,0,0) and not (1,0,0).
    EXPECT_EQ(ChannelCaption(s, names, 1, true, false).substr(0, 7), "(0,0,0)");
}

TEST_F(StripTest, DeviceLabelsBySynthesizerLockAndPort) {
    Build(2);  // " 1: Dev0", " 2: Dev1"
    auto label = [this](int ch) { return view->cell(StripCell::Device, ch); };

    // -1 marks a port chosen for this channel. Ports count from 0 and labels from 1, so port 0
    // reads "1:" and port 5 reads "6:". Channel 5 has no choice of its own and shows "-".
    s.ChPortByUser[3] = -1;
    s.ChannelPort[3] = 0;
    s.ChPortByUser[4] = -1;
    s.ChannelPort[4] = 5;  // no such device
    ShowChannelDevices(app);
    EXPECT_EQ(label(3).text, "1: Dev0");
    EXPECT_EQ(label(3).toolTip, "Midi out device  1: Dev0");
    EXPECT_EQ(label(4).text, "6: ?");
    EXPECT_EQ(label(4).toolTip, "Midi out device 6: (not connected)");
    EXPECT_EQ(label(5).text, "-");
    EXPECT_EQ(label(5).toolTip, "Midi out device : Default Midi Out Port");

    app.core.derived.LockChannelPorts = true;
    // Without the lock, dropping the user's choice would turn this label into "-", as on channel
    // 5.
    s.ChPortByUser[3] = 0;
    ShowChannelDevices(app);
    EXPECT_EQ(label(3).text, "1: Dev0") << "the lock keeps the cells";

    // The synthesizer outranks the rest: the lock is still on and channel 4 still has its port,
    // yet the cells name the engine. Channels 1 and 16 stand for the two ends of the strip.
    s.settings.UseZseSynth = true;
    for (bool ports : {false, true}) {
        s.settings.SynthAlsoPorts = ports;
        ShowChannelDevices(app);
        for (int ch : {1, 16}) {
            EXPECT_EQ(label(ch).text, ports ? "ZSE+MIDI" : "ZSE");
            EXPECT_EQ(label(ch).toolTip,
                      ports ? "'Zavora Synth Engine' + Midi Out" : "Midi out device 'Zavora Synth Engine'");
        }
    }
}

TEST(StripDeviceLabel, CaptionIsTheTrimmedNameCutToSeven) {
    App app;
    SequencerState& s = app.seq;
    s.MidiOutCount = 1;
    // Port 0 is device entry 1. The leading blank is trimmed before the cut, so the seven
    // characters are "1: Zavo".
    s.MidiOutDevices[1].Name = " 1: Zavora GM Synth";
    EXPECT_EQ(UserPortLabel(s, 0, "x").caption, "1: Zavo");
    // Port -1 is numbered 0 and has no device. Port 1 is also unknown as MidiOutCount is 1, so its
    // tooltip uses the text passed in.
    EXPECT_EQ(UserPortLabel(s, -1, "(nc)").caption, "0: ?");
    EXPECT_EQ(UserPortLabel(s, 1, "(nc)").toolTip, "Midi out device 2: (nc)");
}

TEST_F(StripTest, DrumGroupButtonSilencesItsGroupOnTheNextNote) {
    // A pressed button, 1, means the group is off, so DrumGroupOn goes the other way to 0.
    CheckDrum_Click(app, 3, 1);
    EXPECT_EQ(s.DrumGroupOn[3], 0);
    SetSong({{0, 0x99, 42, 100}, {0, 0x99, 36, 100}});
    StartAtZero();
    clock->fire(2);
    const auto sent = Msgs();
    ASSERT_GE(sent.size(), 2u);
    // Note 42 (2Ah) is in group 3 and is still sent, but with velocity 0. Note 36 (24h) at the
    // same position is outside the group and keeps its velocity 100 (64h).
    EXPECT_EQ(sent[0], "99 2A 00");
    EXPECT_EQ(sent[1], "99 24 64");
    CheckDrum_Click(app, 3, 0);
    EXPECT_EQ(s.DrumGroupOn[3], 1);
    CheckDrum_Click(app, 8, 1);  // no such group: nothing changes
}

TEST_F(StripTest, MetronomeMelodyForNextSongAndMixerButtons) {
    ChkMetromomo_Click(app, 1);
    // The metronome's state is held twice, as -1 or 0 for the sequencer and as a plain bool for
    // the button, and each click must move both.
    EXPECT_EQ(s.MetronomeOn.load(), -1);
    EXPECT_TRUE(s.MetronomeButtonChecked.load());
    ChkMetromomo_Click(app, 0);
    EXPECT_EQ(s.MetronomeOn.load(), 0);
    EXPECT_FALSE(s.MetronomeButtonChecked.load());

    vbkMic2_Click(app);
    EXPECT_TRUE(app.mixer.NextSongMelodyOff);
    EXPECT_EQ(view->buttons["vbkMic2"], 1);
    vbkMic2_Click(app);
    EXPECT_FALSE(app.mixer.NextSongMelodyOff);
    EXPECT_EQ(view->buttons["vbkMic2"], 0);

    view->log.clear();
    // Set beforehand so that the click has a mode to end: it clears the flag and hides the key
    // label before it toggles the mixer frame.
    app.shell.shortcuts.MixerKeysMode = true;
    CheckMixer_Click(app);
    EXPECT_FALSE(app.shell.shortcuts.MixerKeysMode);
    EXPECT_EQ(view->log, (std::vector<std::string>{"hide LabelUseKey", "toggle FrameMixer", "focus Picture1"}));
}

}  // namespace strip_test
}  // namespace zv::mixer

namespace zv::mixer {
namespace strip_test {

// The tick marks a played drum note; the display takes the mark in one step,
// so a mark the tick sets between a read and a clear is never lost.
TEST_F(StripTest, PlayedDrumMarksAreTakenOnce) {
    SetSong({{0, 0x99, 38, 100}});
    StartAtZero();
    clock->fire(1);
    // exchange returns the old mark and stores 0 as a single atomic step. The first take gets 255
    // and the second finds 0, so one played note is shown once.
    EXPECT_EQ(s.DrumNoteHit[38].exchange(0), 255);
    EXPECT_EQ(s.DrumNoteHit[38].exchange(0), 0);
}

}  // namespace strip_test
}  // namespace zv::mixer
