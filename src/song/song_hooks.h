#pragma once
// Call-outs from the song model to the subsystems around it. The load's
// steps are hooks; the other interfaces have a do-nothing default (installed
// in every SongModel) that its supplier replaces: the sequencer, the running
// order, the lyric display, the audio engine and the shell. A call-out that can fail throws; the song model
// catches it where the failure has a documented effect.

#include "core/hook_check.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace zv {

// The playback mutex as the song model sees it. The sequencer installs the
// real one; the default guards nothing and tells every caller it holds it.
class PlaybackLockHook {
public:
    virtual ~PlaybackLockHook() = default;
    virtual void Lock() {}
    virtual void Unlock() {}
    virtual bool HeldByCaller() { return true; }
};

// Steps of LoadSong that belong to higher layers (the sequencer, the
// display tick, the running order, the locator buttons), in the order the
// load calls them. The wiring installs every one; a hook left empty is
// passed over (the start-up check names it).
struct SongLoadHooks {
    std::function<void(bool on)> SetTimerLed;             // the display tick
    std::function<void()> ClearLocatorJumpPending;
    std::function<void(int channel)> SetSysexDrumChannel;
    std::function<void()> UpdateListStopsAfterSong;       // ListStopsAfterSong of the current list
    std::function<int()> CurrentSongList;
    std::function<bool()> TakeMelodyWasMuted;             // reads and clears MelodyWasMuted
    // The part of a MIDI song's settings that needs no song database: the
    // channels, programs, mutes and transposition back to their defaults.
    std::function<void()> LoadMidiSongParameters;
    std::function<void()> ClearPlaybackFlags;             // IsMidiGroove, IsAudioGroove, IsPaused
    std::function<bool()> IsMixing;
    std::function<void()> StopSong;
    std::function<void()> MixingTimerOffForMixMode1;
    std::function<void(bool present)> SetCdgPresent;
    std::function<void()> SetSongKindMidi;                // SongKind := 1
    std::function<void()> SetSongKindNone;                // SongKind := 0 after a refused file
    std::function<std::string()> CurrentSongType;
    std::function<void()> SetMidiGroove;                  // IsMidiGroove and LoopAllowed -1
    std::function<void(const std::string& path)> ShowSongTitle;  // title, or file name with CurrentSong.File
    std::function<void(int32_t tick)> SetStartTick;
    std::function<void(double ms)> SetSongPos;
    std::function<void()> SendChannelSetup;
    std::function<void()> SendInitialControllers;
    std::function<void()> ShowLocatorButtons;
    std::function<void()> StartPlayback;

    void Check(HookCheck& c) const {
        c("SongLoadHooks.SetTimerLed", SetTimerLed);
        c("SongLoadHooks.ClearLocatorJumpPending", ClearLocatorJumpPending);
        c("SongLoadHooks.SetSysexDrumChannel", SetSysexDrumChannel);
        c("SongLoadHooks.UpdateListStopsAfterSong", UpdateListStopsAfterSong);
        c("SongLoadHooks.CurrentSongList", CurrentSongList);
        c("SongLoadHooks.TakeMelodyWasMuted", TakeMelodyWasMuted);
        c("SongLoadHooks.LoadMidiSongParameters", LoadMidiSongParameters);
        c("SongLoadHooks.ClearPlaybackFlags", ClearPlaybackFlags);
        c("SongLoadHooks.IsMixing", IsMixing);
        c("SongLoadHooks.StopSong", StopSong);
        c("SongLoadHooks.MixingTimerOffForMixMode1", MixingTimerOffForMixMode1);
        c("SongLoadHooks.SetCdgPresent", SetCdgPresent);
        c("SongLoadHooks.SetSongKindMidi", SetSongKindMidi);
        c("SongLoadHooks.SetSongKindNone", SetSongKindNone);
        c("SongLoadHooks.CurrentSongType", CurrentSongType);
        c("SongLoadHooks.SetMidiGroove", SetMidiGroove);
        c("SongLoadHooks.ShowSongTitle", ShowSongTitle);
        c("SongLoadHooks.SetStartTick", SetStartTick);
        c("SongLoadHooks.SetSongPos", SetSongPos);
        c("SongLoadHooks.SendChannelSetup", SendChannelSetup);
        c("SongLoadHooks.SendInitialControllers", SendInitialControllers);
        c("SongLoadHooks.ShowLocatorButtons", ShowLocatorButtons);
        c("SongLoadHooks.StartPlayback", StartPlayback);
    }
};

// Runs a load step; one the wiring left empty is passed over.
template <class F, class... A>
void RunLoadStep(const F& hook, A&&... a) {
    if (hook) hook(std::forward<A>(a)...);
}

// The value a query step gives, or fallback while it is not installed.
template <class R, class F>
R AskLoadStep(const F& hook, R fallback) {
    return hook ? hook() : fallback;
}

// Steps of SeekToTick owned by the sequencer, the audio engine and the bars.
class SeekHooks {
public:
    virtual ~SeekHooks() = default;
    virtual void EnterTickLock() {}       // TickLock -1 with the playback mutex
    virtual void LeaveTickLock() {}       // restores the value found
    virtual void ClearSeenFlags() {}      // ChCtrlSeen, ChPitchBendSeen
    virtual void ResetMelodyCursor() {}
    virtual void ReleaseAllNotes() {}
    virtual void ApplyEvCursorRule(int32_t /*target*/) {}
    virtual void ResetChordCursor() {}
    virtual void ResetTempoAndBeatState() {}
    virtual void SetAudioPosition(int32_t /*target*/) {}
    // Replays the events before the target (ChaseEvents), counts beats and
    // bars, sets SongPos and restores the channel state.
    virtual void ChaseTo(int32_t /*target*/, bool /*skipOtherControllers*/) {}
};

enum class TransposeSongKind { None, Midi, Audio, Video };

class TransposeHooks {
public:
    virtual ~TransposeHooks() = default;
    virtual TransposeSongKind SongKind() { return TransposeSongKind::None; }
    virtual void EnterTickLock() {}
    virtual void LeaveTickLock() {}
    virtual void ReleaseAllNotes() {}
    virtual int GetSongTranspose() { return 0; }
    virtual void SetSongTranspose(int /*value*/) {}
    virtual int GetAudioTranspose() { return 0; }
    virtual void SetAudioTranspose(int /*value*/) {}
    virtual void ShowKeyLabel(int /*value*/) {}
    virtual void TransposeChordNames(int /*step*/) {}
    virtual void RefreshScoreIfEditorShown() {}
    virtual void InitSheetIfStaffShown() {}
    virtual void RetuneSecondTrack() {}     // player 17
    virtual void ApplyAudioPitch() {}
    virtual void PauseResume() {}           // the video's pause_resume
};

class LyricHooks {
public:
    virtual ~LyricHooks() = default;
    virtual void AdvanceChordCursor(int32_t /*eventIndexOrPosition*/) {}
};

// The mixer's choices for one source channel, written when the song's own
// values are not kept.
struct ChannelSaveValues {
    int program = -1;          // user program, -1 = keep the song's
    int bankMsb = -1;
    int bankLsb = -1;
    int userVolumePercent = 100;
    int baseMidiVol = 100;
    int velocityOffset = 64;   // 64 = none
    int transpose = 0;         // the channel's own transposition
    bool noTranspose = false;  // ChNoTranspose: out-of-range notes are left out
    std::vector<uint8_t> drumMap;   // output 10: note map (128 entries), empty = identity
    std::vector<uint8_t> drumLevel; // output 10: level % per note, empty = 100
};

class SaveHooks {
public:
    virtual ~SaveHooks() = default;
    virtual void StopPlayback() {}
    virtual ChannelSaveValues ChannelValuesForSave(int /*channel*/) { return {}; }
    // Between writing the temporary file and renaming it; tests inject failures.
    virtual bool BeforeRename() { return true; }
};

struct SyncSyllables {
    std::vector<std::string> text;   // entry 0 unused
    std::vector<int32_t> time;
};

bool ReadSyncBlockFromFile(const std::string& path, SyncSyllables& out);

// Reads the program's own synchronisation block of an audio file; the
// default reads the "<ZV5SYNCT>" block inside the file.
class SyncBlockReader {
public:
    virtual ~SyncBlockReader() = default;
    virtual bool ReadSyncBlock(const std::string& path, SyncSyllables& out) { return ReadSyncBlockFromFile(path, out); }
};

}  // namespace zv
