/*
 * Provides the texts of the sound choice (family buttons, menu entries, program, bank and device
 * labels) and carries out the typed program box. Programs are counted from 0 inside; PCfrom1 only
 * shifts what is shown or typed. Families are blocks of eight programs, so a button, its menu and
 * the highlight all follow from dividing or multiplying by 8. ApplyProgramBox sends the box and
 * stores it in the channel tables, while the test pair only sends.
 */
#include "mixer/family.h"
#include "mixer/mixer_state.h"

#include "core/app.h"
#include "core/core_state.h"
#include "mixer/number_box.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"

#include <algorithm>

namespace zv {

namespace {

constexpr const char* kNormalFamilies[16] = {"Piano", "Chrom.", "Organ",  "Guitar", "Bass",   "Strings",
                                             "Ensemble", "Brass", "Reed", "Pipe",   "S.Lead", "S.Pad",
                                             "S.Efx", "Ethnic", "Perc.", "Pure Efx"};
// Only eight names exist, so FamilyCaption gives "-" for drum buttons 8 to 15.
constexpr const char* kDrumFamilies[8] = {"Std. Kit",  "Room Kit.", "Power Kit", "Elec. Kit",
                                          "Jazz Kit",  "Brush Kit", "Orchestra", "Sfx Kit"};

// Table names may be padded with zero bytes as well as spaces.
bool IsPad(char c) { return c == ' ' || c == '\0'; }

int ShownProgram(int program, bool pcFrom1) { return pcFrom1 ? program + 1 : program; }

// The bank goes out before the program, because a MIDI bank select takes effect with the next
// Program Change.
void SendBox(SequencerState& s, int c, int msb, int lsb, int program) {
    const int cc = 0xB0 + c - 1;
    SendMidiShort(s, cc, 0, msb);
    SendMidiShort(s, cc, 32, lsb);
    SendMidiShort(s, 0xC0 + c - 1, program, 0);
}

struct BoxValues {
    int program, msb, lsb;
};

BoxValues ReadBox(const App& app, const ProgramBoxTexts& box) {
    const bool from1 = app.core.opt.PCfrom1;
    const int pc = BoxValue(box.pc, ProgramBoxLow(from1), ProgramBoxHigh(from1));
    // With PCfrom1 a typed 41 becomes program 40, the number that is sent and stored.
    return {from1 ? pc - 1 : pc, BoxValue(box.msb, 0, 127), BoxValue(box.lsb, 0, 127)};
}

}  // namespace

std::optional<std::string> FamilyCaption(int kind, int f) {
    if ((kind != 0 && kind != 1) || f < 0 || f >= kFamilyButtons) return std::nullopt;
    // Buttons from 16 on are user families for both kinds: 16 reads "USER 1".
    if (f >= 16) return "USER " + std::to_string(f - 15);
    if (kind == 0) return std::string(kNormalFamilies[f]);
    return std::string(f < 8 ? kDrumFamilies[f] : "-");
}

// Program 40 gives 5, "Strings", and 130 gives 16, "USER 1". From 224 on, which includes the 254
// of a channel without a program, no button is lit.
int HighlightedFamily(int program) { return program >= 0 && program < 224 ? program / 8 : -1; }

// The entry comes back with its padding. A number outside the table gives an empty string, so
// callers need no check of their own.
std::string TableEntry(std::span<const std::string> names, int p) {
    if (p < 0 || static_cast<std::size_t>(p) >= names.size()) return {};
    return names[static_cast<std::size_t>(p)];
}

std::string TableName(std::span<const std::string> names, int p) {
    std::string n = TableEntry(names, p);
    // Both ends move inward until they meet, so a name made only of padding becomes empty.
    std::size_t a = 0, b = n.size();
    while (a < b && IsPad(n[a])) ++a;
    while (b > a && IsPad(n[b - 1])) --b;
    return n.substr(a, b - a);
}

std::string ProgramLabelAfterChoice(int program, int msb, int lsb, bool pcFrom1) {
    // Program 40 with bank 0 and 3 reads "41 , 0 ,3" when counting from 1.
    return std::to_string(ShownProgram(program, pcFrom1)) + " , " + std::to_string(msb) + " ," + std::to_string(lsb);
}

std::string ProgramLabel(int program, int msb, int lsb, bool pcFrom1) {
    // 254 does not count as empty here and is shown as a number.
    if (program >= 255) return "Empty";
    return ProgramLabelAfterChoice(program, msb, lsb, pcFrom1);
}

std::string KindLabel(int channel, int program) {
    if (channel == 10) return program >= 128 ? "USER KIT" : "Drum Kit";
    return "Normal Channel";
}

std::string DeviceLabelText(const App& app, int channel) {
    const SequencerState& s = app.seq;
    const int c = std::clamp(channel, 1, 16);
    // Ports count from 0 and device slots from 1, so port -1 gives slot 0 and the text "0: ?". The
    // slot is checked against both the device count and the array size before it is used.
    const int n = s.ChannelPort[c] + 1;
    if (n < 1 || n > static_cast<int>(s.MidiOutCount.load()) || n >= static_cast<int>(s.MidiOutDevices.size()))
        return std::to_string(n) + ": ?";
    std::string name = s.MidiOutDevices[static_cast<std::size_t>(n)].Name;
    const std::size_t a = name.find_first_not_of(' ');
    // Only leading spaces are cut; a name of nothing but spaces gives an empty text.
    return a == std::string::npos ? std::string() : name.substr(a);
}

SoundKindView DeviceAndSoundKind(const App& app, int channel) {
    const SequencerState& s = app.seq;
    const int c = std::clamp(channel, 1, 16);
    SoundKindView v;
    const bool synth = s.settings.UseZseSynth;
    if (synth) {
        v.deviceText = "Zavora Synth Engine";
        v.deviceEnabled = false;
    } else {
        v.deviceText = DeviceLabelText(app, c);
    }
    // The synth hides the modulation controls first; the user-sound case below can hide more but
    // never shows them again.
    v.modShown = !synth;
    // 254 counts too: a channel that has had no program yet.
    if (s.ChProgram[c] >= 128) {
        // Channel 10 only changes its kind text and keeps its controls, since its high programs
        // are kits.
        if (c != 10) {
            v.modShown = false;
            v.dynShown = false;
            v.envelopeShown = false;
            v.kind = "USER SOUND";
        } else {
            v.kind = "USER KIT";
        }
    }
    return v;
}

std::array<std::string, 8> FamilyMenuCaptions(App& app, int channel, int f,
                                              std::span<const std::string> instrumentNames,
                                              std::span<const std::string> drumKitNames) {
    const int family = std::clamp(f, 0, kFamilyButtons - 1);
    // Keeps the first program of the open family, so family 5 stores 40 and its captions are
    // entries 40 to 47.
    app.mixer.SoundFamilyOffset = 8 * family;
    std::array<std::string, 8> captions;
    for (int k = 0; k < 8; ++k)
        captions[static_cast<std::size_t>(k)] =
            TableEntry(channel == 10 ? drumKitNames : instrumentNames, 8 * family + k);
    return captions;
}

std::string AfterFamilyMenu(App& app, int channel, std::span<const std::string> instrumentNames,
                            std::span<const std::string> drumKitNames) {
    SequencerState& s = app.seq;
    const int c = std::clamp(channel, 1, 16);
    // Nothing is sent here: the program must already be in the channel table when this runs.
    const int p = s.ChProgram[c];
    s.ChProgramByUser[c] = -1;
    // With a bank chosen the name is an extra voice's; the program has none
    // until the sound banks exist.
    if ((s.ChBankMsb[c] != 0 || s.ChBankLsb[c] != 0) && p <= 127) return "*_empty";
    return TableEntry(c == 10 ? drumKitNames : instrumentNames, p);
}

std::string ApplyProgramBox(App& app, int channel, const ProgramBoxTexts& box) {
    SequencerState& s = app.seq;
    const int c = std::clamp(channel, 1, 16);
    const BoxValues v = ReadBox(app, box);
    {
        // One hold covers the sends and the stores, so another holder of the mutex never finds the
        // tables behind the output.
        PlaybackLock hold(s);
        SendBox(s, c, v.msb, v.lsb, v.program);
        s.ChProgram[c] = v.program;
        s.ChBankMsb[c] = static_cast<std::uint8_t>(v.msb);
        s.ChBankLsb[c] = static_cast<std::uint8_t>(v.lsb);
        // Any nonzero value marks the program as the user's choice; ReturnToSongLocked tests for
        // that.
        s.ChProgramByUser[c] = -1;
    }
    return box.pc + " , " + std::to_string(v.msb) + " ," + std::to_string(v.lsb);
}

void ProgramBoxTestDown(App& app, int channel, const ProgramBoxTexts& box) {
    SequencerState& s = app.seq;
    const int c = std::clamp(channel, 1, 16);
    const BoxValues v = ReadBox(app, box);
    // The output changes but the channel tables keep their old values, so trying a sound does not
    // count as choosing it.
    SendBox(s, c, v.msb, v.lsb, v.program);
    SendMidiShort(s, 0x90 + c - 1, 66, 120);
}

void ProgramBoxTestUp(App& app, int channel) {
    const int c = std::clamp(channel, 1, 16);
    // Ends the note ProgramBoxTestDown started, so it needs the same channel; otherwise that note
    // keeps sounding.
    SendMidiShort(app.seq, 0x90 + c - 1, 66, 0);
}

}  // namespace zv
