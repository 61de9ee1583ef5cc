#pragma once
// The cover sets of ComboCover: ten fixed program tables that re-orchestrate
// the loaded song, and "Normal style", which gives the channels back to the
// song. The chosen list index is CoverSet (lockFiles, kept in othlock.ini).

#include <array>
#include <cstdint>

namespace zv {

struct App;
class IMixerLockView;

inline constexpr int kCoverSetCount = 10;

// Programs (0..127) of set 1..10 by MIDI channel 1..16 (index 0 = set 1).
extern const std::array<std::array<std::uint8_t, 16>, kCoverSetCount> kCoverSetPrograms;

// Set 1..10: every channel marked user-chosen, then one Program Change per
// channel, channel 1 first, no bank select. Set 0: the flags cleared, and
// the song's program changes up to SongPos sent again (from slot 1, stopping
// before the first event later than SongPos); a channel that was user-chosen
// and got none of them goes back to program 0. Any other value does nothing.
// The first takes the playback mutex, the twin is for a caller holding it.
void ApplyCoverProgramSet(App& app, int set);
void ApplyCoverProgramSetLocked(App& app, int set);

// ComboCover's Click: unless SettingCoverCombo is set, applies the entry
// (0..10) and stores the index in CoverSet, whatever it is; then the focus
// goes back to Picture1.
void ComboCover_Click(App& app, IMixerLockView* view, int listIndex);
// An entry chosen from code as the lock-state load does: shown, then the
// Click runs as for a user's choice.
void SelectCoverEntry(App& app, IMixerLockView* view, int listIndex);

// The cover step of a MIDI song load: with LockCover the set in CoverSet is
// applied again, otherwise CoverSet becomes 0 and nothing is sent; then the
// list shows CoverSet without running its Click. `callerHoldsLock` when the
// load runs inside a hold of the playback mutex.
void CoverStepOfLoad(App& app, IMixerLockView* view, bool callerHoldsLock);

// FillCoverCombo: the eleven entries in the language in force, the list
// then showing CoverSet.
void FillCoverCombo(App& app, IMixerLockView* view);

}  // namespace zv
