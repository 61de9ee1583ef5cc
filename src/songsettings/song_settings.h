#pragma once
// The per-song settings store's operations: the loads of a library song's
// stored settings (MIDI, and audio/video/text/YouTube), the save of the
// playing song's settings, and the reserved song's information.
//
// All run on the user-interface thread. The sequencer's values are written
// (and, for the save, read) in one hold of the playback mutex; no database
// or window call happens inside it.

#include "songsettings/songs_cell_codec.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zv {
struct App;
}

namespace zv::songset {

// UiText slots of the store's messages.
inline constexpr int kUiNotSaved = 1000;        // "Song settings NOT saved: %1"
inline constexpr int kUiNotRead = 1001;         // "Song settings could not be read: %1"
inline constexpr int kUiReasonNotOpen = 1002;   // "the database is not open"
inline constexpr int kUiReasonNoRow = 1003;     // "the song is no longer in the database"
inline constexpr int kUiReasonBusy = 1004;      // "the database is busy"
inline constexpr int kUiReasonDbError = 1005;   // "the database reported an error: %1"
inline constexpr int kUiVirtuallySaved = 181;   // "Virtually saved!"

struct SaveResult {
    enum class Outcome { Saved, NothingToSave, Failed };
    Outcome outcome = Outcome::NothingToSave;
    std::string reason;   // Failed: why, in the current language
    std::string caption;  // Saved: the summary shown on the status line
};

void LoadMidiSongParameters(App& app);
void LoadMediaSongParameters(App& app);
void RestoreEqSliders(App& app);
SaveResult SaveSongParameters(App& app);
void ShowNextSongInfo(App& app);

// The explicit effect calls a load makes (the lists' handlers are never run
// by the load): `reverb` picks SetEffectSlotA, else SetEffectSlotB.
struct EffectCall {
    bool reverb = false;
    int slot = 0;
    int kind = 1;
    int level = 0;
    bool operator==(const EffectCall&) const = default;
};
// MIDI: slots A and B on the deck only when their level is above 0; C and D
// on slot 17 always.
std::vector<EffectCall> MidiEffectCalls(const Extras& e, int deck);
// Audio and video: the four always, A, B, C, D.
std::vector<EffectCall> MediaEffectCalls(const Extras& e, int deck);

// What a Media cell names, by its last three characters.
enum class MediaKind { Video, AudioTrack, MidiTrack, Other };
MediaKind ClassifyMedia(const std::string& path);

}  // namespace zv::songset
