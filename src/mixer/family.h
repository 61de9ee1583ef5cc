#pragma once
// The sound choice of the channel page: the family buttons' captions and
// highlight, the program label, the kind of sound with the sliders it
// shows, the output device label, and the program entry box's sends.

#include <array>
#include <optional>
#include <span>
#include <string>

namespace zv {

struct App;

inline constexpr int kFamilyButtons = 28;  // Family(0) .. Family(27)

// Caption of Family(f) for kind 0 (a normal channel) or 1 (channel 10);
// nullopt for a kind that changes nothing or an index outside 0..27.
std::optional<std::string> FamilyCaption(int kind, int f);
// The family that holds a program (its integer part / 8), -1 when none does
// (a program of 224 or more, or below 0).
int HighlightedFamily(int program);

// A name table's entry p with the blanks and NULs around it removed; empty
// outside the table.
std::string TableName(std::span<const std::string> names, int p);
// The table entry as it is, padding kept; empty outside the table.
std::string TableEntry(std::span<const std::string> names, int p);

// lblPc at a refresh: "Empty" for a program of 255 or more, otherwise
// "P , MSB ,LSB" with P shown from 1 when pcFrom1.
std::string ProgramLabel(int program, int msb, int lsb, bool pcFrom1);
// lblPc after a family choice (no "Empty" there).
std::string ProgramLabelAfterChoice(int program, int msb, int lsb, bool pcFrom1);
// LabelTipo at a refresh: "USER KIT" / "Drum Kit" on channel 10, else
// "Normal Channel".
std::string KindLabel(int channel, int program);

// What RefreshDeviceAndSoundKind shows for the selected channel.
struct SoundKindView {
    std::string deviceText;
    bool deviceEnabled = true;
    bool modShown = true;       // SliderVibCh, SliderVibRCh and their labels
    bool dynShown = true;       // SliderVibDCh and its label
    bool envelopeShown = true;  // the five sound sliders and their labels
    std::optional<std::string> kind;  // LabelTipo, when it changes
};
SoundKindView DeviceAndSoundKind(const App& app, int channel);
// The device label of a channel: its output's entry, "n: ?" when that
// device is not present (the number is kept).
std::string DeviceLabelText(const App& app, int channel);

// A family button pressed: SoundFamilyOffset := 8f and the captions of the
// eight program items.
std::array<std::string, 8> FamilyMenuCaptions(App& app, int channel, int f,
                                              std::span<const std::string> instrumentNames,
                                              std::span<const std::string> drumKitNames);
// After the family menu closed, chosen or not: the program becomes the
// user's; answers the instrument name to show.
std::string AfterFamilyMenu(App& app, int channel, std::span<const std::string> instrumentNames,
                            std::span<const std::string> drumKitNames);

// The program entry box. Box texts as typed; the values are bounded here.
struct ProgramBoxTexts {
    std::string pc, msb, lsb;
};
// CmdOK: bank select and program change sent, the channel's program and
// bank set and marked the user's; answers the new lblPc.
std::string ApplyProgramBox(App& app, int channel, const ProgramBoxTexts& box);
// PCTEST held: the same sends, nothing stored, then note 66 at velocity
// 120; released: its note-off.
void ProgramBoxTestDown(App& app, int channel, const ProgramBoxTexts& box);
void ProgramBoxTestUp(App& app, int channel);

}  // namespace zv
