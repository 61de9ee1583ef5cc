#pragma once
// The neutral state MIDI playback starts from: the channel reset, the user
// kit's note parameters, the default drum edits, the transposition-lock mask
// and the drum-note labels with the drum maps.

#include "songsettings/songsettings_state.h"

#include <array>
#include <cstdint>
#include <string>

namespace zv {

struct App;
struct SequencerState;
class SongSettingsView;

namespace songset {

// The channels back to neutral (ports kept while LockChannelPorts holds),
// drum and kit maps reset, key = master, speed 1, master MIDI volume and the
// MIDI volume in force 100 (the stored option stays); the sequencer's values in one hold of the playback
// mutex, the controls after it. `view` may be null (before the main window).
void ResetChannelParameters(App& app, SongSettingsView* view);
// Inside a hold: the sequencer's part of the reset; after it, the rest
// (mix time, drum-note names, the MIDI volume in force and the controls).
void ResetChannelParametersLocked(App& app);
void FinishChannelReset(App& app, SongSettingsView* view);

// The seven kit-note tables for all 128 notes (the caller holds the mutex
// when the clock may run).
void ResetDrumNoteParams(SequencerState& s);
// Entries 1..12 to their neutral notes; entry 0 untouched.
void SetDefaultDrumEdit(std::array<DrumEditEntry, 13>& edits);

// By reference, as documented: the mask is consumed from bit 15 down; 65536
// or more sets every flag and leaves the remainder, a negative mask sets none.
void MaskToFlags(std::int32_t& mask, std::array<bool, 17>& flags);
std::int32_t FlagsToMask(const std::array<bool, 17>& flags);

// The label of one note: "(C 4) High Bongo", padded to 24 characters.
std::string DrumNoteLabel(int note);
// The 128 labels, and the drum maps back to identity at level 100.
void BuildDrumNoteNames(SongSettingsState& st);
void ResetDrumMapsLocked(SequencerState& s);
void BuildDrumNoteNames(App& app);
// Entries 1..8 of the drum edits into DrumNoteMap / DrumNoteLevel; an entry
// with a note or replacement above 127 is skipped, a level outside 1..200
// clamped. The caller holds the mutex when the clock may run.
void ApplyDrumEditMapLocked(SequencerState& s, const std::array<DrumEditEntry, 13>& edits);
void ApplyDrumEditMap(App& app);

}  // namespace songset
}  // namespace zv
