#pragma once
// Call-outs from the song model to the subsystems around it. Each interface
// has a do-nothing default (installed in every SongModel) that its supplier
// replaces: the sequencer, the running order, the lyric display, the audio
// engine and the shell. A call-out that can fail throws; the song model
// catches it where the failure has a documented effect.

#include <cstdint>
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

// Steps of LoadSong that belong to other subsystems, in the order the load
// calls them.
class SongLoadHooks {
public:
    virtual ~SongLoadHooks() = default;
    virtual void SetTimerLed(bool /*on*/) {}
    virtual void ClearLocatorJumpPending() {}
    virtual void SetSysexDrumChannel(int /*channel*/) {}
    virtual void UpdateListStopsAfterSong() {}           // SongListStop(CurrentSongList) or DjControlVisible
    virtual int CurrentSongList() { return 0; }
    virtual bool SongListMelody() { return false; }       // melody-mute option of the current list
    virtual bool TakeMelodyWasMuted() { return false; }   // reads and clears MelodyWasMuted
    virtual void LoadMidiSongParameters() {}
    virtual void ClearPlaybackFlags() {}                  // IsMidiGroove, IsAudioGroove, IsPaused
    virtual bool IsMixing() { return false; }
    virtual void StopSong() {}
    virtual void MixingTimerOffForMixMode1() {}
    virtual void SetCdgPresent(bool /*present*/) {}
    virtual void NormalizeChordNotation(bool /*withChords*/) {}
    virtual void SetSongKindMidi() {}                     // SongKind := 1
    virtual void SetSongKindNone() {}                     // SongKind := 0 after a refused file
    virtual std::string CurrentSongType() { return {}; }
    virtual void SetMidiGroove() {}                       // IsMidiGroove and LoopAllowed -1
    virtual void ShowSongTitle(const std::string& /*path*/) {}  // title, or file name with CurrentSong.File
    virtual void SetStartTick(int32_t /*tick*/) {}
    virtual void SetSongPos(double /*ms*/) {}
    virtual void CoverStep() {}                           // cover sound set and its combo
    virtual void SendChannelSetup() {}
    virtual void SendInitialControllers() {}
    virtual int SongTranspose() { return 0; }
    virtual void TransposeChordNames(int /*semitones*/) {}
    virtual void ClearChordGrid() {}
    virtual void ShowLocatorButtons() {}
    virtual void InitEditorIfShown() {}
    virtual void InitSheetIfShown() {}
    virtual bool DrummerMidiSync() { return false; }
    virtual void ApplyDrummerTempo(bool /*showLabel*/) {}
    virtual int32_t DrummerSyncStartTick() { return 0; }
    virtual bool DrummerVisible() { return false; }
    virtual void StartPlayback() {}
};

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
