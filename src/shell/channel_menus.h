#pragma once
// The channel pop-up, the device menu and the sounds menu. Every item acts on
// the channel the control that showed the menu chose (MenuState's
// SelectedChannel) and sends through the sequencer's serialised senders.

#include <cstdint>
#include <string>

namespace zv {

struct App;

// Solo: the chosen channel's notes end and it sounds, every other channel is
// muted, then everything still sounding is silenced once.
void PopSolo(App& app);
// Every channel sounds again.
void PopALL(App& app);
// The mixer's instrument cells show program and bank numbers, or stop to.
void PopSuoundBankInfo(App& app);

// The channel's notes end on its old port; then it goes back to the main port
// (Defaultdevice) or to device item - 1 chosen by the performer (DeviceNo).
void Defaultdevice(App& app);
void DeviceNo(App& app, int item);

// Sound SoundFamilyOffset + index of the family shown.
void BankSound(App& app, int index);

struct ExtraVoice {
    std::string Name;
    std::uint8_t Program = 0, BankMsb = 0, BankLsb = 0;
};
// The family whose extra voices the sounds menu offers: the family button's
// own (offset / 8 + 1), or family 0 for the drum channel whatever was pressed.
int ExtraVoiceFamily(int channel, int soundFamilyOffset);
// An extra voice of that family on the chosen channel.
void ChooseExtraVoice(App& app, const ExtraVoice& voice);

// Registers the channel-menu commands built here.
void RegisterChannelMenuCommands(App& app);

}  // namespace zv
