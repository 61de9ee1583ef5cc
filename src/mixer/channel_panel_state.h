#pragma once
// The channel detail panel's own values: its solo, the user-sound bank and
// button shown on the sound editor page, the test note sounding there, and the
// drum page's picked row and the drum notes the loaded song uses.

#include <array>

namespace zv {

struct ChannelPanelState {
    // True while a solo made from the panel silences the other channels.
    bool SoloActive = false;
    // The sound editor's bank shown (1 to 12) and program button (1 to 8).
    int UserBank = 1;
    int UserSlot = 1;
    // The note of the last test note, for its note-off, and whether the Ctrl
    // key's test note sounds.
    int TestNote = 0;
    bool TestKeyHeld = false;
    // The drum page's row picked for a "To Note" choice (1 to 8, 0 none).
    int DrumPickRow = 0;
    // Drum notes 0..127 that the loaded song plays on channel 10.
    std::array<bool, 128> SongDrumNoteUsed{};
};

}  // namespace zv
