#pragma once
// The channel detail panel's own members: the solo button's memory, the
// sound editor's bank and button with its test note, and the drum page's
// row being picked with the song's drum notes.

#include <array>
#include <cstdint>
#include <string>

namespace zv {

// One user program as the sound editor edits it: a 32-character name (UTF-8
// in memory), the program with its bank, and eight sound bytes (CC 71, 74,
// 73, 72, 75, 77, 78, 76 in this order).
struct UserProgram {
    std::string Name = std::string(32, ' ');
    std::uint8_t Program = 0;
    std::uint8_t BankMsb = 0;
    std::uint8_t BankLsb = 0;
    std::array<std::uint8_t, 8> Sound{64, 64, 64, 64, 64, 64, 64, 64};
};

struct ChannelPanelState {
    // The solo button soloed a channel; not tied to any channel.
    bool SoloActive = false;
    // The sound editor's bank (1..12) and program button (1..8); 0 until the
    // page is first opened.
    int UserBank = 0;
    int UserSlot = 0;
    // The last test note, for its note-off, and the Ctrl key's test note held.
    int TestNote = 0;
    bool TestKeyHeld = false;
    // The drum row whose source note is being chosen (1..8).
    int DrumPickRow = 1;
    // The notes of the loaded song's channel-10 note-ons.
    std::array<bool, 128> SongDrumNoteUsed{};
    // The song-load count SongDrumNoteUsed was scanned at: a load that ran
    // between two ticks still gets its notes listed.
    std::uint32_t DrumScanLoadCount = 0;
    // Records 1..96 (index 0 unused). The sound banks' file loads and saves
    // them once that part exists; until then they start empty.
    std::array<UserProgram, 97> UserPrograms{};
};

}  // namespace zv
