#pragma once
// The MIDI sequencer's operations. The engine functions take the sequencer
// state and the song they work on, so the offline renderer can run them on a
// private context; the operations that also need options, waits or messages
// take the application object.

#include "sequencer/sequencer_hooks.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv::platform {
class GmSynthPort;
class MidiOutDevice;
}

namespace zv {

struct App;
struct SequencerState;
struct SongModel;

// Nearest integer, halves to even (the default floating-point rounding).
inline long RoundHalfEven(double x) { return std::lrint(x); }

// ---- Channel state -------------------------------------------------------
// Per-channel defaults of the channel reset (also used by the per-song
// settings store before it applies a song's stored values). Touches no
// widget, so it may run inside a hold of the playback mutex; the caller
// draws vbkMic released afterwards.
void SetChannelDefaults(SequencerState& s, bool mixing);
// Every channel's ports from the mdevices.ini lock while it holds, else the
// main port DefaultPort.
void ApplyChannelPorts(App& app);
// The channels' neutral state after an options load and for a song without
// stored settings: SetChannelDefaults, speed factor 1 and the ports.
void ResetChannelParameters(App& app);
// The part of a MIDI song's settings load that needs no song database: no
// second track, no programs, the channels reset.
void ResetMidiSongParameters(App& app);
// The state at main window load: defaults, drum groups on, no program known.
void InitChannelState(SequencerState& s);
// CC 7 value actually sent for a song volume v on channel ch (never above 127).
int ChannelVolumeValue(const SequencerState& s, int ch, int v);

// ---- Sends ---------------------------------------------------------------
// Returns false when nothing could be sent (a data byte above 127 counts as a
// failed event for the tick).
bool SendMidiShort(SequencerState& s, int status, int d1, int d2);
bool SendMidiShortLive(SequencerState& s, int status, int d1, int d2);
bool SendMetronomeNote(SequencerState& s, int status, int note, int velocity, int port);
// Note sends with their sounding-notes update as one step: `row` 0..15,
// `slot` the sent (or drum-mapped) note + 32.
bool SendNoteMarked(SequencerState& s, int status, int note, int velocity, int row, int slot, bool sounding);

// The SysEx text parser: blanks separate pieces (a run counts as one), each
// piece one or two hex digits, framed F0 … F7 with data below 80h, at most
// 255 pieces. Nothing for a text that breaks any of these.
std::optional<std::vector<std::uint8_t>> ParseSysExHex(std::string_view text);
bool SendSysExHex(SequencerState& s, int device, std::string_view text);
bool SendSysExEvent(SequencerState& s, std::string_view bytes);
void SendResetSysEx(SequencerState& s, int device);
void ResetAllMidiOuts(SequencerState& s);
void SendPrivateSysEx(SequencerState& s);
std::string ResetMessageText(int resetMode);  // "" for a mode with no message

// ---- Devices -------------------------------------------------------------
// The system's outputs (platform::SystemMidiOuts) with the software GM port
// as device 0.
std::vector<std::unique_ptr<platform::MidiOutDevice>> SystemMidiOutDevices(App& app);
// A SoundFont that fails to load closes device 0 and tells the performer,
// on the UI thread.
void WatchGmSoundFontLoad(App& app, platform::GmSynthPort& gm);
void InstallMidiOutDevices(SequencerState& s, std::vector<std::unique_ptr<platform::MidiOutDevice>> devices);
void ListMidiOutDevices(SequencerState& s);
// The listed devices' names on the device menu's 32 items, when it exists
// (an empty name for an item beyond the devices present).
void ShowDeviceMenuCaptions(SequencerState& s);
std::int16_t MidiOutCount(const SequencerState& s);
void OpenMidiOut(App& app, int device);
void OpenMidiOutputs(App& app);
void CloseMidiOuts(SequencerState& s);
void CloseMidiDevices(SequencerState& s);
std::string MidiOutState(const SequencerState& s, int device);

// ---- Note release --------------------------------------------------------
void ReleaseChannelNotes(SequencerState& s, int channel);
void ChannelNotesOff(SequencerState& s, int channel);
void ReleaseAllNotes(SequencerState& s);
void SilenceAll(SequencerState& s);
// The silence of a stop: SilenceAll, then the sustain pedal lifted on every
// channel whose notes it released or whose pedal is down.
void SilenceForStop(SequencerState& s);
void AllSoundOff(SequencerState& s);
void ChannelSoundOff(SequencerState& s, int channel);
void MidiPanic(App& app);

// ---- Clock ---------------------------------------------------------------
void StartClock(App& app);
void StopClock(SequencerState& s);
bool ClockRunning(const SequencerState& s);
void CheckThreadTimer(App& app);
// Starts the clock of this state with its tick bound to `song`; used by
// StartClock. Returns false when the clock could not start.
bool StartClockFor(SequencerState& s, SongModel& song);

// ---- Playback mutex --------------------------------------------------------
// Takes the playback mutex and sets TickLock for its scope, restoring the
// value TickLock had (so it nests inside a caller that already set it).
class TickLockGuard {
public:
    explicit TickLockGuard(SequencerState& s);  // locks the mutex too
    ~TickLockGuard();
    TickLockGuard(const TickLockGuard&) = delete;
    TickLockGuard& operator=(const TickLockGuard&) = delete;

private:
    SequencerState& s_;
    bool saved_;
};
// Holds the playback mutex for a scope and records the owner for the
// debug check of the ...Locked twins.
class PlaybackLock {
public:
    explicit PlaybackLock(SequencerState& s);
    ~PlaybackLock();
    PlaybackLock(const PlaybackLock&) = delete;
    PlaybackLock& operator=(const PlaybackLock&) = delete;

private:
    SequencerState& s_;
};
// Sets TickLock for a scope when the caller already holds the mutex.
class TickLockFlag {
public:
    explicit TickLockFlag(SequencerState& s);
    ~TickLockFlag();
    TickLockFlag(const TickLockFlag&) = delete;
    TickLockFlag& operator=(const TickLockFlag&) = delete;

private:
    SequencerState& s_;
    bool saved_;
};
// Debug-build check that the calling thread holds the playback mutex.
void AssertPlaybackLocked(const SequencerState& s);

// ---- Tick ----------------------------------------------------------------
// `callLateNs`: how long after its scheduled time the clock made this call;
// the due time of every message the tick sends counts back from that time.
void SequencerTick(SequencerState& s, SongModel& song, std::int64_t callLateNs = 0);
// The schedule latency the outputs get for a clock period: a message reaches
// them at most one period (and a little wake-up delay) after it fell due.
std::int64_t ScheduleLatencyNs(int clockPeriodMs);
// How much later than the song position the MIDI outputs sound, in ms: the
// audio second track of a MIDI song starts (and is placed) this much later
// to stay in sync.
int SecondTrackLagMs(const SequencerState& s);
// One due event (the event at EvCursor). False when the event was abandoned.
bool DispatchEvent(SequencerState& s, SongModel& song, int index);
bool IsResetSysEx(std::string_view bytes);
void PublishSnapshot(SequencerState& s);
void PlayMetronomeClick(SequencerState& s);
// Pieces of the dispatch the seek paths share.
void ApplyTempoEvent(SequencerState& s, const SongModel& song, bool drummerRule, bool& failed);
bool ApplySignatureEvent(SequencerState& s, std::string_view text);
bool SongSysEx(SequencerState& s, std::string_view text, bool drummerPanelRule);

// ---- Play and stop -------------------------------------------------------
void PlaySong(App& app);
void StopSong(App& app);
void StopClockAndReset(App& app);
void StopAudioPlayers(App& app);
// The count-in; false when Esc ended it (the song must not start).
bool CountInWait(App& app, int bars, float tempo);
// Splits the performer's SysEx list at "|" and sends it by SysexMode, with a
// pause after each message; a bad message is skipped with a status message.
void SendUserSysExList(App& app);

// ---- Seek ----------------------------------------------------------------
// The sequencer's own seek: chase to `target` under the mutex (the seek of
// the loaded song with its lyrics is in song_bridge.h). The ...Locked twin is
// for callers that hold the mutex (the tick).
void SeekToTick(SequencerState& s, SongModel& song, std::int32_t target, bool skipOtherControllers);
void SeekToTickLocked(SequencerState& s, SongModel& song, std::int32_t target, bool skipOtherControllers,
                      bool fromTick = false);
void FastForwardTo(App& app, std::int32_t& target);
void FastForwardToLocked(App& app, std::int32_t& target);
void RewindTo(App& app, std::int32_t& target);
void RewindToLocked(App& app, std::int32_t& target);
// The seek's steps, in the order SeekToTickLocked runs them.
void ClearChaseTables(SequencerState& s);
// EvCursor restarts at 0 when the event under it is at or after the target.
void ApplySeekCursorRule(SequencerState& s, const SongModel& song, std::int32_t target);
// Tempo, metre, beat and bar state rebuilt from the song start up to EvCursor.
void RebuildTempoAndBeat(SequencerState& s, const SongModel& song);
// The chase from EvCursor to the target, then SongPos and the restore.
void ChaseToTarget(SequencerState& s, SongModel& song, std::int32_t target, bool skipOtherControllers,
                   bool fromTick);
void ChaseForward(SequencerState& s, SongModel& song);
void ChaseEvents(SequencerState& s, SongModel& song, bool skipOtherControllers);
std::string PositionToBarBeat(const SongModel& song, std::int32_t position);
// Transposition by one step; at the ±12 limit nothing happens.
void TransposeUp(SequencerState& s);
void TransposeDown(SequencerState& s);
void TransposeUpLocked(SequencerState& s);
void TransposeDownLocked(SequencerState& s);

// ---- Set-up --------------------------------------------------------------
int SelectDrumKit(int program);
// Switches channel 10 to the drum kit that stands for a program change
// (bank 0/0, then the kit's program) and records it in the channel tables.
void SendDrumKit(SequencerState& s, int program);
void ApplyLockedBanks(SequencerState& s);
void RestoreChannelState(SequencerState& s);
void SendChannelVolumes(App& app);
void SendInitialControllers(App& app);
void ResetOutputEngine(App& app);
void SendChannelSetup(App& app);
void SendPianoChannelSetup(App& app, int channel);
int FineTuningValue(int percent);

// ---- Utilities -----------------------------------------------------------
void UnmuteAllChannels(SequencerState& s);
// The twins for a caller that holds the playback mutex: they touch no
// widget (the caller draws vbkMic after its hold). ApplyMuteListLocked
// answers whether channel 4 ended muted.
void UnmuteAllChannelsLocked(SequencerState& s);
void ApplyMuteList(SequencerState& s, std::string_view list);
bool ApplyMuteListLocked(SequencerState& s, std::string_view list);
std::vector<int> ParseCommaList(SequencerState& s, std::string_view list);
void SoloChannel2Preset(SequencerState& s);
void SoloDrumsPreset(SequencerState& s);
void SoloChannel4Preset(SequencerState& s);
void ResetLevelMeters(SequencerState& s);
// FillCoverCombo's texts: the eleven cover sound-set names of ComboCover in
// the current language, index 0 first (the main window fills its combo).
std::vector<std::string> CoverComboTexts(const App& app);
std::int32_t DrummerSyncStartTick(const SequencerState& s, const SongModel& song, std::int32_t firstNoteTick);
void ApplyDrummerTempo(SequencerState& s, int clockPeriod);

// ---- Options -------------------------------------------------------------
// Copies the options the tick and the senders read into the settings block;
// registered on the core's after-options-applied hook list.
void RefreshSequencerSettings(App& app);
// At start-up: the settings block follows every options load, and the song
// model's playback lock and load steps reach the sequencer
// (InstallSequencerSongHooks).
void RegisterSequencerHooks(App& app);

}  // namespace zv
