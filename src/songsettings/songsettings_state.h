#pragma once
// State of the per-song settings store: the loaded song's identity as its
// library row gave it, the drum edits, the drum-note labels and the reserved
// song's names. Written on the user-interface thread only; the sequencer's
// copies (drum maps, channel tables) are written under the playback mutex.

#include <array>
#include "core/hook_check.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace zv {

class SongSettingsView;

// Calls upward: the locator table of the song editor and the chord names.
struct SongSettingsHooks {
    // The loaded song's locators: cleared, then its Locatori row loaded;
    // answers whether that row was found.
    std::function<void()> ClearLocators;
    std::function<bool(std::int64_t id)> LoadLocators;
    // The reserved song's (second) locator set.
    std::function<void()> ClearLoopLocators;
    std::function<void(std::int64_t id)> LoadLoopLocators;
    // Chord names: a key name moved by semitones; a root in Italian notation.
    std::function<std::string(const std::string& name, int semitones)> TransposeChordName;
    std::function<std::string(const std::string& name)> ChordRootToItalian;

    void Check(HookCheck& c) const {
        c("SongSettingsHooks.ClearLocators", ClearLocators);
        c("SongSettingsHooks.LoadLocators", LoadLocators);
        c("SongSettingsHooks.ClearLoopLocators", ClearLoopLocators);
        c("SongSettingsHooks.LoadLoopLocators", LoadLoopLocators);
        c("SongSettingsHooks.TransposeChordName", TransposeChordName);
        c("SongSettingsHooks.ChordRootToItalian", ChordRootToItalian);
    }
};

struct DrumEditEntry {
    std::uint8_t Note = 0;
    std::uint8_t Replacement = 0;
    std::uint8_t Level = 100;
};

struct SongSettingsState {
    std::string SongTitle;
    std::string SongInterpreter;
    std::string SongAuthor;
    std::string SongKey;            // the key name, "-" when the row says none is known
    bool SongMediaIsVideo = false;  // the song on stage has a background video
    std::string DbSongMediaPath;    // the row's Media cell as read
    std::string SongMutedChannels;  // normalised mute list ("2,10")
    std::int32_t SongBaseTempo = 0;
    std::int32_t SongBaseTranspose = 0;
    std::string NextSongInterpreter;
    std::string NextSongAuthor;
    // Entries 1..8 are the song's drum edits, 9..12 further neutral notes;
    // entry 0 is never used.
    std::array<DrumEditEntry, 13> DrumEdits{};
    // 128 labels, each exactly 24 characters (blank-padded).
    std::array<std::string, 128> DrumNoteNames{};
    // While on, the four effect-kind lists ignore clicks: only while a load
    // fills them.
    bool EfxCombosIdle = false;

    SongSettingsHooks hooks;
    // The main window's controls (none before the window exists: nothing is
    // drawn, and the effect controls read 0).
    std::shared_ptr<SongSettingsView> view;

};

}  // namespace zv
