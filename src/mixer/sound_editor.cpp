/*
 * Loads, stores and test-plays the user program records. Program, bank and sound values are
 * bounded to 0..127 on the way in, on the way out and when sent, so each fits a MIDI data byte. A
 * test sends the fields as they stand, stored or not, and then a note on channel 1. TestNote
 * remembers that note so that TestNoteOff can end it, and TestKeyHeld keeps a held key from
 * starting the test again.
 */
#include "mixer/sound_editor.h"

#include "core/app.h"
#include "mixer/family.h"
#include "mixer/number_box.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"

#include <algorithm>
#include <vector>

namespace zv {

namespace {

// Sound byte k is sent as this controller; byte 7 (CC 78) is kept, never sent.
constexpr int kSoundControllers[8] = {71, 74, 73, 72, 75, 77, 78, 76};

int Byte(int v) { return std::clamp(v, 0, 127); }

int ByteOf(std::string_view text) { return BoxValue(text, 0, 127); }

// Code points of a UTF-8 text, each as its bytes.
std::vector<std::string> CodePoints(std::string_view s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: C3h starts with the bits 110, so 2 bytes. A stray
        // continuation byte such as A9h counts as one, and a sequence cut short by the end takes
        // what is left.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + n > s.size()) n = s.size() - i;
        out.emplace_back(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

int UserRecordNumber(int bank, int slot) {
    if (bank < 1 || bank > 12 || slot < 1 || slot > 8) return 0;
    // Records count from 1, which leaves 0 for "none": bank 2, slot 3 is record 11, and bank 12,
    // slot 8 is 96.
    return (bank - 1) * 8 + slot;
}

// Here bankIndex counts from 0, unlike the bank of UserRecordNumber: index 1 starts at entry 136
// of the name table.
std::array<std::string, 8> UserBankCaptions(std::span<const std::string> instrumentNames, int bankIndex) {
    std::array<std::string, 8> captions;
    for (int j = 0; j < 8; ++j)
        captions[static_cast<std::size_t>(j)] = TableName(instrumentNames, 128 + bankIndex * 8 + j);
    return captions;
}

SoundEditorFields UserProgramFields(const ChannelPanelState& panel, int record) {
    SoundEditorFields f;
    if (record < 1 || record > 96) return f;
    const UserProgram& p = panel.UserPrograms[static_cast<std::size_t>(record)];
    f.name = p.Name;
    // Bytes from outside data show clamped.
    f.program = std::to_string(Byte(p.Program));
    f.msb = std::to_string(Byte(p.BankMsb));
    f.lsb = std::to_string(Byte(p.BankLsb));
    for (std::size_t k = 0; k < 8; ++k) f.sound[k] = Byte(p.Sound[k]);
    return f;
}

// Counts characters, not bytes, so an accented letter is never split and the result may be longer
// than 32 bytes. Control characters are dropped without using up a place; "Bass" gets 28 blanks.
std::string StoredProgramName(std::string_view typed) {
    std::string out;
    int count = 0;
    for (const std::string& cp : CodePoints(typed)) {
        if (count == 32) break;
        if (cp.size() == 1 && (static_cast<unsigned char>(cp[0]) < 0x20 || cp[0] == 0x7F)) continue;
        out += cp;
        ++count;
    }
    out.append(static_cast<std::size_t>(32 - count), ' ');
    return out;
}

bool StoreUserProgramRecord(ChannelPanelState& panel, const SoundEditorFields& fields) {
    // The target is the panel's chosen bank and slot; if either is out of range nothing is
    // written.
    const int k = UserRecordNumber(panel.UserBank, panel.UserSlot);
    if (k == 0) return false;
    UserProgram& p = panel.UserPrograms[static_cast<std::size_t>(k)];
    p.Name = StoredProgramName(fields.name);
    p.Program = static_cast<std::uint8_t>(ByteOf(fields.program));
    p.BankMsb = static_cast<std::uint8_t>(ByteOf(fields.msb));
    p.BankLsb = static_cast<std::uint8_t>(ByteOf(fields.lsb));
    for (std::size_t i = 0; i < 8; ++i) p.Sound[i] = static_cast<std::uint8_t>(Byte(fields.sound[i]));
    return true;
}

void SendTestSound(App& app, const SoundEditorFields& fields, int channel) {
    SequencerState& s = app.seq;
    const int c = std::clamp(channel, 1, 16);
    const int cc = 0xB0 + c - 1;
    for (std::size_t k = 0; k < 8; ++k)
        if (kSoundControllers[k] != 78) SendMidiShort(s, cc, kSoundControllers[k], Byte(fields.sound[k]));
    // The bank goes before the program change, since a MIDI receiver applies a bank select only
    // with the next program change.
    SendMidiShort(s, cc, 0, ByteOf(fields.msb));
    SendMidiShort(s, cc, 32, ByteOf(fields.lsb));
    SendMidiShort(s, 0xC0 + c - 1, ByteOf(fields.program), 0);
}

void TestFieldDown(App& app, ChannelPanelState& panel, const SoundEditorFields& fields, int x, int y) {
    SendTestSound(app, fields, 1);
    const int fx = std::clamp(x, 0, kTestFieldWidth - 1);
    const int fy = std::clamp(y, 0, kTestFieldHeight - 1);
    // Left to right sets the pitch: an fx of 50 gives 11 + 40 = note 51.
    panel.TestNote = static_cast<int>(std::clamp<long>(RoundHalfEven(fx * 0.22 + 40), 0, 127));
    // Top to bottom sets the loudness: an fy of 20 gives 60. The floor is 1 because a note-on with
    // velocity 0 means note-off.
    const int velocity = static_cast<int>(std::clamp<long>(RoundHalfEven(fy * 1.5 + 30), 1, 127));
    SendMidiShort(app.seq, 0x90, panel.TestNote, velocity);
}

// Must run before another test overwrites TestNote, or the earlier note keeps sounding. With keyUp
// false the held flag stays, so a key still down does not retrigger.
void TestNoteOff(App& app, ChannelPanelState& panel, bool keyUp) {
    SendMidiShort(app.seq, 0x90, std::clamp(panel.TestNote, 0, 127), 0);
    if (keyUp) panel.TestKeyHeld = false;
}

void TestKeyDown(App& app, ChannelPanelState& panel, const SoundEditorFields& fields, bool soundEditorInFront) {
    // Key repeat delivers more key-downs while the key is held; only the first passes, until
    // TestNoteOff runs with keyUp.
    if (!soundEditorInFront || panel.TestKeyHeld) return;
    panel.TestKeyHeld = true;
    SendTestSound(app, fields, 1);
    panel.TestNote = 64;
    SendMidiShort(app.seq, 0x90, 64, 110);
}

}  // namespace zv
