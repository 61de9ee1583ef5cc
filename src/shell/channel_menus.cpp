#include "shell/channel_menus.h"

#include "core/app.h"
#include "mixer/mixer_state.h"
#include "mixer/strip.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"

#include <algorithm>

namespace zv {

namespace {

int Channel(const App& app) { return std::clamp(app.mixer.SelectedChannel, 1, 16); }

// A sound change reaches the channel only while its port is open or the
// built-in synthesizer plays.
bool ChannelCanSound(const SequencerState& s, int c) {
    return s.settings.UseZseSynth || MidiOutState(s, s.ChannelPort[c]) == "OPEN";
}

// The sound-shaping controllers a sound change sends again, in the order the
// synthesizers expect them after a program change.
void SendShaping(SequencerState& s, int c, bool live) {
    auto send = live ? &SendMidiShortLive : &SendMidiShort;
    const int cc = 0xB0 + c - 1;
    const std::pair<int, int> values[] = {{71, s.ChTimbre[c]},  {74, s.ChCutoff[c]},   {73, s.ChAttack[c]},
                                          {72, s.ChRelease[c]}, {75, s.ChDecay[c]},    {77, s.ChModDepth[c]},
                                          {76, s.ChModRate[c]}};
    for (auto [controller, value] : values) send(s, cc, controller, value);
}

void MoveChannelPort(App& app, int port, int byUser) {
    SequencerState& s = app.seq;
    const int c = Channel(app);
    {
        // No note of the tick may start on the old port between the release
        // and the move, or its note-off would go to the new one.
        PlaybackLock hold(s);
        ReleaseChannelNotes(s, c);
        s.ChannelPort[c] = port;
        s.ChPortByUser[c] = static_cast<std::int16_t>(byUser);
    }
    mixer::ShowChannelDevices(app);
}

}  // namespace

void PopSolo(App& app) {
    SequencerState& s = app.seq;
    const int sel = Channel(app);
    // One hold: a tick between the mutes and the silence would skip the
    // muted channels' note-offs and leave their notes sounding until it.
    PlaybackLock g(s);
    ChannelNotesOff(s, sel);
    for (int ch = 1; ch <= 16; ++ch) s.ChMute[ch] = static_cast<std::int16_t>(ch == sel ? 0 : -1);
    SilenceAll(s);
}

void PopALL(App& app) { UnmuteAllChannels(app.seq); }

void PopSuoundBankInfo(App& app) {
    MenuState& m = app.shell.menus;
    m.ShowSoundBankInfo = !m.ShowSoundBankInfo;
    app.shell.menuItems["PopSuoundBankInfo"].checked = m.ShowSoundBankInfo;
}

void Defaultdevice(App& app) { MoveChannelPort(app, app.seq.settings.DefaultPort, 0); }

void DeviceNo(App& app, int item) {
    if (item < 1 || item > 32) return;
    MoveChannelPort(app, item - 1, -1);
}

void BankSound(App& app, int index) {
    SequencerState& s = app.seq;
    MenuState& m = app.shell.menus;
    const int c = Channel(app);
    const int p = app.mixer.SoundFamilyOffset + index;
    const bool live = m.PianoSoundPick != 0;
    if (p >= 128) {
        // A user program: the synthesizer banks apply it once they exist.
        s.ChProgram[c] = p;
    } else if (p >= 0 && ChannelCanSound(s, c)) {
        auto send = live ? &SendMidiShortLive : &SendMidiShort;
        const int cc = 0xB0 + c - 1;
        send(s, cc, 0, 0);
        send(s, cc, 32, 0);
        send(s, 0xC0 + c - 1, p, 0);
        s.ChProgram[c] = p;
        SendShaping(s, c, live);
        s.ChBankMsb[c] = 0;
        s.ChBankLsb[c] = 0;
    }
    if (live) m.PianoSoundPick = 0;
}

int ExtraVoiceFamily(int channel, int soundFamilyOffset) {
    return channel == 10 ? 0 : soundFamilyOffset / 8 + 1;
}

void ChooseExtraVoice(App& app, const ExtraVoice& voice) {
    SequencerState& s = app.seq;
    const int c = Channel(app);
    if (!ChannelCanSound(s, c)) return;
    const int cc = 0xB0 + c - 1;
    SendMidiShort(s, cc, 0, voice.BankMsb);
    SendMidiShort(s, cc, 32, voice.BankLsb);
    SendMidiShort(s, 0xC0 + c - 1, voice.Program, 0);
    s.ChProgram[c] = voice.Program;
    SendShaping(s, c, false);
    s.ChBankMsb[c] = voice.BankMsb;
    s.ChBankLsb[c] = voice.BankLsb;
}

void RegisterChannelMenuCommands(App& app) {
    CommandRegistry& r = app.shell.commands;
    r.RegisterPlain("PopSolo", [&app] { PopSolo(app); });
    r.RegisterPlain("PopALL", [&app] { PopALL(app); });
    r.RegisterPlain("Defaultdevice", [&app] { Defaultdevice(app); });
    r.Register("DeviceNo", [&app](const CommandArgs& a) {
        if (!a.ints.empty()) DeviceNo(app, a.ints[0]);
    });
    r.Register("BankSound", [&app](const CommandArgs& a) {
        if (!a.ints.empty() && a.ints[0] >= 0 && a.ints[0] <= 7) BankSound(app, a.ints[0]);
    });
}

}  // namespace zv
