// Routing of short messages, SysEx from text and from the song, resets,
// device opening and listing.

#include "tests/sequencer/seq_fixture.h"

#include "sequencer/ui_texts.h"

namespace zv::test {
namespace {

class Sends : public SeqTest {};

// The song value is multiplied by the user and master percentages, so 80, 90 and 100 give 72.
// Exact halves go to the even neighbour: 50.5 is sent as 50 and 51.5 as 52. 150% of 127 is 190.5,
// which is capped at 127 because a MIDI data byte holds no more.
TEST_F(Sends, ChannelVolumeValueIsScaledRoundedAndCapped) {
    struct Row {
        int user, master, song, sent;
    } rows[] = {{80, 90, 100, 72}, {50, 100, 101, 50}, {50, 100, 103, 52}, {150, 100, 127, 127}};
    for (auto r : rows) {
        s.ChUserVolume[1] = r.user;
        s.MidiMasterVolume = r.master;
        EXPECT_EQ(ChannelVolumeValue(s, 1, r.song), r.sent) << r.user << " " << r.song;
    }
    // Through the tick as well: the song's CC 7 is stored and sent scaled.
    SetSong({{0, 0xB0, 7, 127}, {100000, 0xFF, 1, 0, "x"}});
    // The text event at 100000 keeps the song from ending on this first call. The end of a song
    // adds sixteen all-sound-offs, which would break the one-message list below.
    StartAtZero();
    clock->fire(1);
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"B0 07 7F"}));
    EXPECT_EQ(s.ChVolume[1], 127);
}

// A status from 80 to EF carries its channel in the low digit, and the port tables count channels
// from 1: 0x90 looks up ChannelPort[1] and 0x99 ChannelPort[10]. F8 and the non-status 7F have no
// channel, so they go to DefaultPort. F8 leaves as a single byte, without its two zero arguments.
TEST_F(Sends, RoutesByChannelPortOrMainPort) {
    Build(3);
    s.ChannelPort[1] = 1;
    s.ChannelPort[10] = 2;
    s.settings.DefaultPort = 0;
    SendMidiShort(s, 0x90, 60, 100);
    SendMidiShort(s, 0x99, 36, 100);
    SendMidiShort(s, 0xF8, 0, 0);
    SendMidiShort(s, 0x7F, 1, 2);
    EXPECT_EQ(rec.messagesTo(1), (std::vector<std::string>{"90 3C 64"}));
    EXPECT_EQ(rec.messagesTo(2), (std::vector<std::string>{"99 24 64"}));
    EXPECT_EQ(rec.messagesTo(0), (std::vector<std::string>{"F8", "7F 01 02"}));
}

// Port choices lose their effect here: channel 5 is set to port 2, yet its copy lands on port 0.
// The metronome note reaches the synthesizer but is not copied, even though it names port 1. A
// live note takes the synthesizer's "stream" call where the others take "data".
TEST_F(Sends, BuiltInSynthTakesEverythingAndTheMainPortACopy) {
    Build(3);
    auto synth = std::make_shared<NullSynth>();
    s.synth = synth;
    s.settings.UseZseSynth = true;
    s.settings.SynthAlsoPorts = true;
    s.ChannelPort[5] = 2;
    SendMidiShort(s, 0x94, 60, 100);
    SendMetronomeNote(s, 0x99, 33, 110, 1);
    SendMidiShortLive(s, 0x90, 61, 90);
    EXPECT_EQ(synth->calls, (std::vector<std::string>{"data 94 3C 64", "data 99 21 6E", "stream 90 3D 5A"}));
    EXPECT_EQ(rec.messagesTo(0), (std::vector<std::string>{"94 3C 64", "90 3D 5A"}));
    EXPECT_TRUE(rec.messagesTo(1).empty());
    EXPECT_TRUE(rec.messagesTo(2).empty());
}

// Both data bytes are checked, and a bad one makes the call return false.
TEST_F(Sends, DataByteAbove127SendsNothing) {
    EXPECT_FALSE(SendMidiShort(s, 0x90, 128, 100));
    EXPECT_FALSE(SendMidiShort(s, 0x90, 60, 128));
    EXPECT_FALSE(SendMetronomeNote(s, 0x99, 128, 1, 0));
    EXPECT_TRUE(Msgs().empty());
    // The layer itself refuses such bytes too, whoever calls it.
    EXPECT_FALSE(s.outs.sendShort(0, 0x90, 60, 200));
    // The count is 1, not 4: the three calls above were turned away before they reached the output
    // layer, so just the direct sendShort is counted.
    EXPECT_EQ(s.outs.refused(), 1);
}

// A missing port is not treated like a bad byte: the send still returns true, though nothing goes
// out. There is no fallback to another port, and the stored 40 is not clamped, so the user's
// choice survives while the device is absent.
TEST_F(Sends, DeviceNumbersOutOfRangeSendNothingAndAreKept) {
    s.ChannelPort[1] = 40;
    s.settings.DefaultPort = -3;
    EXPECT_TRUE(SendMidiShort(s, 0x90, 60, 100));
    EXPECT_TRUE(SendMidiShort(s, 0xF8, 0, 0));
    EXPECT_TRUE(Msgs().empty());
    EXPECT_EQ(s.ChannelPort[1], 40);
}

// Pieces may be one or two hex digits in either case, with extra spaces around them, and go out as
// clean two-digit bytes. Refused are a non-hex digit, a data byte of 80 or more, a missing F7, a
// three-digit piece and an empty text. One bad piece stops the whole message, so no partial SysEx
// reaches the device.
TEST_F(Sends, SysExTextIsCheckedBeforeSending) {
    struct Row {
        const char* text;
        const char* sent;  // nullptr: refused
    } rows[] = {
        {"F0 7E 7F 9 1 F7", "F0 7E 7F 09 01 F7"},
        {"F0  41 10 42 12 40 00 7F 00 41  F7", "F0 41 10 42 12 40 00 7F 00 41 F7"},
        {"  f0 7e 7f 09 01 f7 ", "F0 7E 7F 09 01 F7"},
        {"F0 4G F7", nullptr},
        {"F0 80 F7", nullptr},
        {"F0 41", nullptr},
        {"F0 123 F7", nullptr},
        {"", nullptr},
    };
    for (auto r : rows) {
        // Without this, a refused row would still see the message of the row before it.
        rec.clear();
        bool ok = SendSysExHex(s, 0, r.text);
        EXPECT_EQ(ok, r.sent != nullptr) << r.text;
        if (r.sent)
            EXPECT_EQ(Msgs(), (std::vector<std::string>{r.sent})) << r.text;
        else
            EXPECT_TRUE(Msgs().empty()) << r.text;
    }
    std::string big = "F0";
    for (int i = 0; i < 254; ++i) big += " 01";
    big += " F7";  // 256 pieces
    EXPECT_FALSE(SendSysExHex(s, 0, big));
    // Cutting six characters removes " 01 F7", and adding " F7" closes the frame again: F0, 253
    // data bytes and F7 make 255 pieces, the largest count accepted.
    EXPECT_TRUE(ParseSysExHex(big.substr(0, big.size() - 6) + " F7").has_value());  // 255 pieces
}

// Limits for SysEx stored in a song are tighter than for typed text: 126 bytes pass and 127 do
// not, counting F0 and F7. An empty frame of two bytes is refused as well.
TEST_F(Sends, SongSysExLengthLimitsAndModes) {
    auto frame = [](std::size_t n) {
        std::string t(n, '\x01');
        t.front() = '\xF0';
        t.back() = '\xF7';
        return t;
    };
    EXPECT_FALSE(SendSysExEvent(s, frame(2)));
    EXPECT_FALSE(SendSysExEvent(s, frame(127)));
    EXPECT_TRUE(SendSysExEvent(s, frame(126)));
    // Three bytes starting with F0 but ending in 01, so the refusal comes from the missing F7.
    EXPECT_FALSE(SendSysExEvent(s, std::string("\xF0\x41\x01", 3)));  // unframed
    EXPECT_EQ(Msgs().size(), 1u);

    Build(4);
    s.settings.SysexMode = 1;
    // Mode 1 sends the same message to all four devices, in device order.
    SendSysExEvent(s, frame(5));
    std::vector<int> devs;
    for (auto& e : rec.entries()) devs.push_back(e.dev);
    EXPECT_EQ(devs, (std::vector<int>{0, 1, 2, 3}));

    rec.clear();
    s.settings.SysexMode = 0;
    // SendSYSEX off overrides the mode: a well-formed frame that passed above now returns false.
    s.settings.SendSYSEX = false;
    EXPECT_FALSE(SendSysExEvent(s, frame(5)));
    EXPECT_TRUE(Msgs().empty());
}

TEST_F(Sends, ResetMessagesByMode) {
    const char* want[] = {"F0 41 10 42 12 40 00 7F 00 41 F7", "F0 7E 7F 09 01 F7", "F0 43 10 4C 00 00 7E 00 F7",
                          "F0 7E 7F 09 03 F7", "F0 7E 7F 09 02 F7", "F0 7E 7F 09 00 F7"};
    // The loop runs one past the table on purpose: mode 6 means no reset message. The test on mode
    // below keeps want from being read beyond its six entries.
    for (int mode = 0; mode <= 6; ++mode) {
        rec.clear();
        s.settings.ResetMode = mode;
        SendResetSysEx(s, 0);
        if (mode < 6)
            EXPECT_EQ(Msgs(), (std::vector<std::string>{want[mode]}));
        else
            EXPECT_TRUE(Msgs().empty());
    }
}

TEST_F(Sends, PrivateSysExGoesToTaggedDevicesWhateverTheCase) {
    std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
    devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, 0, "Synth"));
    devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, 1, "my zsd box"));
    InstallMidiOutDevices(s, std::move(devs));
    s.outs.open(0);
    s.outs.open(1);
    // Opening a device may record messages of its own, so the log is emptied to leave just what
    // the private send produces.
    rec.clear();
    SendPrivateSysEx(s);
    EXPECT_TRUE(rec.messagesTo(0).empty());
    EXPECT_EQ(rec.messagesTo(1), (std::vector<std::string>{"F0 4D 4D 4D 10 F7"}));
    // The device table counts from 1 while device numbers count from 0, so device 1 sits in entry
    // 2 and its caption shows 2.
    EXPECT_EQ(s.MidiOutDevices[2].Name, " 2: my zsd box");
}

TEST_F(Sends, OpeningAndTheDeviceTable) {
    std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
    for (int d = 0; d < 3; ++d)
        devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, d, "D" + std::to_string(d)));
    static_cast<platform::RecordingMidiOut*>(devs[1].get())->setFailOpen(true);
    // Install takes over the vector, but moving a unique_ptr does not move the object it owns.
    // This plain pointer therefore still reaches the device, and must not be used once the table
    // drops it.
    auto* failing = static_cast<platform::RecordingMidiOut*>(devs[1].get());
    InstallMidiOutDevices(s, std::move(devs));
    EXPECT_EQ(MidiOutState(s, 2), "CLOSE");
    wait->waits.clear();
    s.settings.ResetGsBeforeSong = false;
    OpenMidiOutputs(app);
    EXPECT_EQ(MidiOutState(s, 0), "OPEN");
    EXPECT_EQ(MidiOutState(s, 1), "CLOSE");
    EXPECT_EQ(MidiOutState(s, 2), "OPEN");
    // A failed open costs the same 20 pause as a successful one, hence three waits for two open
    // devices.
    EXPECT_EQ(wait->waits, (std::vector<int>{20, 20, 20}));
    // The failed device is tried again by the next call; the open ones are not.
    failing->setFailOpen(false);
    OpenMidiOutputs(app);
    EXPECT_EQ(MidiOutState(s, 1), "OPEN");
    // One more wait, not three: device 1 alone was retried.
    EXPECT_EQ(wait->waits.size(), 4u);

    // The synthesizer playing alone: open and close leave every flag alone.
    s.settings.UseZseSynth = true;
    // The flags must stay as they are in both directions: open ports still read OPEN after this
    // close, and closed ones still read CLOSE after the open at the end.
    CloseMidiOuts(s);
    EXPECT_EQ(MidiOutState(s, 0), "OPEN");
    s.settings.UseZseSynth = false;
    CloseMidiOuts(s);
    EXPECT_EQ(MidiOutState(s, 0), "CLOSE");
    s.settings.UseZseSynth = true;
    OpenMidiOutputs(app);
    EXPECT_EQ(MidiOutState(s, 0), "CLOSE");
}

TEST_F(Sends, OpenSendsTheResetWhenAsked) {
    std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
    devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, 0, "D0"));
    InstallMidiOutDevices(s, std::move(devs));
    rec.clear();
    s.settings.ResetGsBeforeSong = true;
    s.settings.ResetMode = 1;
    OpenMidiOut(app, 0);
    EXPECT_EQ(Msgs(), (std::vector<std::string>{"F0 7E 7F 09 01 F7"}));
}

// An empty device list is handled as one failed attempt on device 0, with its usual pause. The
// final close checks that closing with nothing installed does no harm.
TEST_F(Sends, NoDevicesStillTriesDeviceZeroOnce) {
    InstallMidiOutDevices(s, {});
    wait->waits.clear();
    OpenMidiOutputs(app);
    EXPECT_EQ(wait->waits, (std::vector<int>{20}));
    EXPECT_EQ(MidiOutState(s, 0), "CLOSE");
    CloseMidiOuts(s);
}

TEST_F(Sends, FortyPortsGiveThirtyTwoEntriesAndThirtyTwoCaptions) {
    std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
    for (int d = 0; d < 40; ++d)
        devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, d, "P" + std::to_string(d)));
    // Captions already shown by the fixture's own set-up must not be counted.
    hooks->clearCalls();
    InstallMidiOutDevices(s, std::move(devs));
    EXPECT_EQ(MidiOutCount(s), 32);
    // The last entry kept is device 31; devices 32 to 39 get neither an entry nor a caption.
    EXPECT_EQ(s.MidiOutDevices[32].Name, " 32: P31");
    int captions = 0;
    for (auto& n : hooks->names()) captions += n == "DeviceNo";
    EXPECT_EQ(captions, 32);
}

TEST_F(Sends, PanicWithTheSynthesizerAloneClosesItsStreamOnly) {
    auto synth = std::make_shared<NullSynth>();
    s.synth = synth;
    s.settings.UseZseSynth = true;
    s.settings.SynthAlsoPorts = false;
    {
        // markLocked is called with the output lock held. The inner braces release it before
        // MidiPanic runs.
        auto lock = s.outs.lock();
        // Sounding notes are stored 32 places up, under a channel row counted from 0, so 92 in row
        // 0 is note 60 (3C) on channel 1. Panic must release it before it closes the stream.
        s.outs.markLocked(0, 60 + 32, true);
    }
    MidiPanic(app);
    ASSERT_FALSE(synth->calls.empty());
    EXPECT_EQ(synth->calls.front(), "data 90 3C 00");
    EXPECT_EQ(synth->calls.back(), "close");
    EXPECT_TRUE(rec.entries().empty());  // no port opened or closed
}

}  // namespace
}  // namespace zv::test
