/*
 * Puts either a fixed program table or the song's own programs on the sixteen channels, and keeps
 * the stored list index in step with what the list shows. A pick in the list arrives through
 * ComboCover_Click, a song load through CoverStepOfLoad. Both end in ApplyCoverProgramSetLocked,
 * which needs the playback mutex held. ChProgramByUser links the two directions: a set raises it
 * for the channels, and the way back reads it to find channels that still carry a program the song
 * never gave them.
 */
#include "mixer/cover_sets.h"

#include "core/app.h"
#include "core/core_state.h"
#include "mixer/lock_view.h"
#include "mixer/mixer_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"

#include <algorithm>

namespace zv {

// Rows count from set 1 and columns from channel 1, so set 3 on channel 2 is [2][1], program 33.
// Index 9 of a row is channel 10, where the number picks a drum kit.
const std::array<std::array<std::uint8_t, 16>, kCoverSetCount> kCoverSetPrograms = {{
    {0, 32, 25, 67, 71, 24, 25, 49, 5, 8, 4, 24, 0, 11, 107, 0},      // 1 Unplugged
    {1, 32, 25, 71, 73, 26, 24, 49, 11, 32, 26, 27, 0, 11, 26, 0},    // 2 Jazz
    {2, 33, 2, 29, 31, 26, 90, 48, 28, 16, 29, 28, 2, 83, 18, 0},     // 3 Rock
    {7, 38, 2, 81, 82, 88, 90, 51, 54, 25, 4, 28, 2, 83, 80, 2},      // 4 Dance
    {1, 32, 2, 0, 0, 11, 48, 0, 48, 0, 0, 0, 2, 45, 1, 2},            // 5 Piano
    {1, 35, 4, 17, 0, 13, 48, 16, 42, 0, 4, 0, 2, 45, 17, 11},        // 6 Vintage
    {13, 32, 11, 79, 0, 13, 54, 16, 52, 0, 10, 25, 2, 77, 17, 105},   // 7 Melodies
    {4, 34, 4, 87, 2, 7, 50, 51, 89, 8, 5, 0, 26, 30, 27, 29},        // 8 Live band
    {1, 33, 25, 22, 66, 25, 3, 50, 27, 32, 4, 24, 0, 26, 4, 27},      // 9 Blues
    {2, 87, 7, 81, 80, 24, 93, 98, 89, 127, 100, 104, 0, 85, 108, 0}, // 10 Electro Music
}};

namespace {

constexpr int kProgramChange = 0xC0;

// The set must be 1..10 here, since set - 1 is used as an index unchecked.
void ApplyPresetLocked(SequencerState& s, int set) {
    const auto& programs = kCoverSetPrograms[static_cast<std::size_t>(set - 1)];
    for (int ch = 1; ch <= 16; ++ch) s.ChProgramByUser[ch] = -1;
    for (int ch = 1; ch <= 16; ++ch) {
        const int p = programs[static_cast<std::size_t>(ch - 1)];
        SendMidiShort(s, kProgramChange + ch - 1, p, 0);
        s.ChProgram[ch] = p;
    }
}

// "Normal style": the song's own programs up to the playback position.
void ReturnToSongLocked(SequencerState& s, const SongModel& song) {
    // The loop below clears the flags, but the last loop still needs them, so they are copied
    // first.
    std::array<bool, 17> wasUserChosen{};
    for (int ch = 1; ch <= 16; ++ch) {
        wasUserChosen[static_cast<std::size_t>(ch)] = s.ChProgramByUser[ch] != 0;
        s.ChProgramByUser[ch] = 0;
    }
    // No song: nothing to give the channels back to.
    if (song.EvCount <= 0) return;

    std::array<bool, 17> restored{};
    // Read once, so the whole replay is measured against one position.
    const double pos = s.SongPos.load();
    const int last = std::min<int>(song.EvCount, kEvLastSlot);
    // Slot 0 is the table's header; an event later than the position is
    // the future and stays there.
    for (int i = 1; i <= last; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // Stopping here relies on the events being in time order. An event exactly at the position
        // still counts.
        if (song.EvTime[slot] > pos) break;
        const int status = song.EvStatus[slot];
        if (status < kProgramChange || status > kProgramChange + 15) continue;
        const int program = song.EvData1[slot];
        if (program > 127) continue;  // never a status byte as data
        const int ch = status - kProgramChange + 1;
        // Each earlier change is sent, not just the last: a channel with programs 5 and then 40
        // gets both and ends on 40.
        SendMidiShort(s, status, program, 0);
        s.ChProgram[ch] = program;
        restored[static_cast<std::size_t>(ch)] = true;
    }
    // A channel the song never set up to here would keep the cover program
    // on its output while the list says "Normal style".
    for (int ch = 1; ch <= 16; ++ch) {
        const auto c = static_cast<std::size_t>(ch);
        // Channels the user never changed keep what they have, even when the song set nothing for
        // them.
        if (!wasUserChosen[c] || restored[c]) continue;
        SendMidiShort(s, kProgramChange + ch - 1, 0, 0);
        s.ChProgram[ch] = 0;
    }
}

}  // namespace

void ApplyCoverProgramSetLocked(App& app, int set) {
    AssertPlaybackLocked(app.seq);
    if (set >= 1 && set <= kCoverSetCount) ApplyPresetLocked(app.seq, set);
    else if (set == 0) ReturnToSongLocked(app.seq, app.song);
}

void ApplyCoverProgramSet(App& app, int set) {
    // Checked before the lock, so a bad index never waits for the mutex.
    if (set < 0 || set > kCoverSetCount) return;
    PlaybackLock hold(app.seq);
    ApplyCoverProgramSetLocked(app, set);
}

void ComboCover_Click(App& app, IMixerLockView* view, int listIndex) {
    // While the flag is set, the Click comes from code showing an entry, so nothing is applied or
    // stored.
    if (!app.mixer.SettingCoverCombo) {
        if (listIndex >= 0 && listIndex <= kCoverSetCount) ApplyCoverProgramSet(app, listIndex);
        app.core.derived.lockFiles.CoverSet = listIndex;
    }
    if (view) view->FocusMainPicture();
}

void SelectCoverEntry(App& app, IMixerLockView* view, int listIndex) {
    if (view) view->ShowCoverEntry(listIndex);
    ComboCover_Click(app, view, listIndex);
}

void CoverStepOfLoad(App& app, IMixerLockView* view, bool callerHoldsLock) {
    LockFiles& l = app.core.derived.lockFiles;
    if (l.LockCover) {
        // The choice of twin must match the caller: the Locked one asserts the hold, the other
        // takes the mutex itself.
        if (callerHoldsLock) ApplyCoverProgramSetLocked(app, l.CoverSet);
        else ApplyCoverProgramSet(app, l.CoverSet);
    } else {
        l.CoverSet = 0;
    }
    // Raised around the call so that a Click set off by showing the entry does not send the set a
    // second time.
    app.mixer.SettingCoverCombo = true;
    if (view) view->ShowCoverEntry(l.CoverSet);
    app.mixer.SettingCoverCombo = false;
}

void FillCoverCombo(App& app, IMixerLockView* view) {
    if (!view) return;
    // The texts go in first, so the index shown next has an entry to point at.
    view->FillCoverList(CoverComboTexts(app));
    view->ShowCoverEntry(app.core.derived.lockFiles.CoverSet);
}

}  // namespace zv
