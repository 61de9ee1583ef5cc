#pragma once
// The sound editor page: the 96 user programs in twelve banks of eight,
// edited in the page's boxes and sliders and heard on MIDI channel 1 with a
// test note from the test field or the Ctrl key.

#include "mixer/channel_panel_state.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace zv {

struct App;

inline constexpr int kTestFieldWidth = 214;
inline constexpr int kTestFieldHeight = 64;

// What the page's controls hold: the name, the three number boxes as typed
// and the eight sound sliders (Slider6 .. Slider13).
struct SoundEditorFields {
    std::string name;
    std::string program = "0", msb = "0", lsb = "0";
    std::array<int, 8> sound{64, 64, 64, 64, 64, 64, 64, 64};
};

// Record k of bank b (1..12), button s (1..8); 0 outside.
int UserRecordNumber(int bank, int slot);
// The eight captions of bank i (0..11): InstrumentNames(128 + 8i + j)
// without the blanks and NULs around them.
std::array<std::string, 8> UserBankCaptions(std::span<const std::string> instrumentNames, int bankIndex);
// ShowUserProgram: the fields of record k (1..96) as stored; nothing sent.
SoundEditorFields UserProgramFields(const ChannelPanelState& panel, int record);
// The name as stored: control characters removed, cut or blank-padded to
// 32 characters (UTF-8 code points).
std::string StoredProgramName(std::string_view typed);
// StoreUserProgram's record part: record UserBank/UserSlot takes the
// fields. A record outside 1..96 changes nothing. Nothing is sent.
bool StoreUserProgramRecord(ChannelPanelState& panel, const SoundEditorFields& fields);

// SendTestSound(channel): the seven sent sound bytes, bank select and the
// program, from the fields, each bounded to 0..127.
void SendTestSound(App& app, const SoundEditorFields& fields, int channel);
// PictureTest pressed at (x, y) pixels: test sound, then the note
// round(x × 0.22 + 40) at velocity round(y × 1.5 + 30) on channel 1.
void TestFieldDown(App& app, ChannelPanelState& panel, const SoundEditorFields& fields, int x, int y);
// PictureTest released, and the KeyUp of any key (keyUp: the Ctrl test
// note may play again): the test note's note-off.
void TestNoteOff(App& app, ChannelPanelState& panel, bool keyUp);
// Ctrl pressed while the sound editor is in front: note 64 at 110, once
// until a KeyUp.
void TestKeyDown(App& app, ChannelPanelState& panel, const SoundEditorFields& fields, bool soundEditorInFront);

}  // namespace zv
