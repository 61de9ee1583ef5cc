#pragma once
// Sequencer state: the channel tables of the sixteen MIDI channels, the
// playback position, the clock, the outputs and the flags the tick shares
// with other threads. Table names are the documented ones; per-channel tables
// have 17 entries (index = MIDI channel 1..16, entry 0 unused).
//
// Threads: the tick runs on the clock thread (the UI thread for clock kind 0)
// and holds `playbackMutex` for its whole run; UI operations that rewrite
// playback state take it too (stop the clock first, then lock). Every element
// here is an atomic so values read across threads are whole; the send mutex
// of the MIDI-out layer comes after the playback mutex in the lock order.

#include "platform/clock/playback_clock.h"
#include "platform/midi/midi_out_layer.h"
#include "sequencer/sequencer_hooks.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zv {

// An atomic element read and written with relaxed order, used like a plain
// value. Relaxed is enough: each element stands alone, and the playback
// mutex orders the multi-element rewrites.
template <class T>
class Relaxed {
public:
    Relaxed(T v = T{}) : v_(v) {}
    Relaxed(const Relaxed& o) : v_(o.load()) {}
    Relaxed& operator=(const Relaxed& o) {
        store(o.load());
        return *this;
    }
    Relaxed& operator=(T v) {
        store(v);
        return *this;
    }
    operator T() const { return load(); }
    T load() const { return v_.load(std::memory_order_relaxed); }
    void store(T v) { v_.store(v, std::memory_order_relaxed); }
    // Takes the value and leaves v in one step (a flag the tick sets and the
    // display consumes).
    T exchange(T v) { return v_.exchange(v, std::memory_order_relaxed); }

private:
    std::atomic<T> v_;
};

template <class T>
using ChTable = std::array<Relaxed<T>, 17>;

// The settings the tick and the senders read, refreshed from the options
// after every load and apply (RefreshSequencerSettings).
struct SeqSettings {
    Relaxed<int> ClockKind{1};
    Relaxed<int> ClockPeriod{10};
    Relaxed<int> ClockResolution{50};
    Relaxed<bool> MidiOptimize{true};
    Relaxed<int> NoteOffMode{1};
    Relaxed<bool> MidiComp{false};
    Relaxed<int> MidiCompMin{50};
    Relaxed<int> MidiCompMax{100};
    Relaxed<bool> OnlySelectedControllers{false};
    Relaxed<int> LightLoad{0};
    Relaxed<bool> IgnoreResetSysEx{false};
    Relaxed<bool> XlightDrm{false};
    Relaxed<int> DrumEffectMode{1};
    Relaxed<bool> UseZseSynth{false};
    Relaxed<bool> SynthAlsoPorts{false};
    Relaxed<int> DefaultPort{0};
    Relaxed<int> MetronomeDevice{0};
    Relaxed<int> ResetMode{0};
    Relaxed<bool> ResetGsBeforeSong{true};
    Relaxed<bool> SendSYSEX{true};
    Relaxed<int> SysexMode{0};
    Relaxed<int> SysExSleep{5};
    Relaxed<int> MidiStartWaitMs{0};
    Relaxed<int> StartDelayMs{0};
    Relaxed<int> MetronomeShift{0};
    Relaxed<int> CountInBars{0};
    Relaxed<bool> MetronomeMetricCheck{false};
    Relaxed<int> MetronomeMethod{0};
    Relaxed<int> MetronomeBellNote{34};
    Relaxed<int> MetronomeClickNote{33};
    Relaxed<int> MetronomeBellVelocity{110};
    Relaxed<int> MetronomeClickVelocity{110};
    Relaxed<int> BaseMidiVol{75};
    Relaxed<int> MidiVol{100};
    Relaxed<int> MasterTranspose{0};
    Relaxed<int> SynthFineTuning{0};
    Relaxed<bool> AllowMultiMidiOut{false};
};

// Flags that belong to the running order, the fades and the drummer. They
// live here until those subsystems' state structs exist.
struct SequencerPeers {
    Relaxed<bool> IsMixing{false};
    Relaxed<bool> LoopAllowed{false};
    Relaxed<bool> IsPaused{false};
    Relaxed<bool> JustStopped{false};
    Relaxed<std::int64_t> SongLoadTick{0};
    Relaxed<bool> IsFading{false};
    Relaxed<bool> IsMidiGroove{false};
    Relaxed<bool> SongEditorOpen{false};
    Relaxed<bool> SecondTrackIsMidi{false};
    Relaxed<bool> SecondTrackIsAudio{false};
    // Drummer.
    Relaxed<int> DrummerPlayIndex{0};
    Relaxed<double> DrummerPosition{0.0};
    Relaxed<bool> DrummerStartAtBar{false};
    Relaxed<bool> DrummerBarLock{false};
    Relaxed<bool> DrummerMidiSync{false};
    Relaxed<bool> DrummerRunning{false};
    Relaxed<bool> DrummerVisible{false};
    Relaxed<int> DrummerTempo{120};
    // The current song (running order) and its CD+G companion (graphics).
    Relaxed<bool> CdgPresent{false};
    Relaxed<std::int64_t> CurrentSongId{0};
    Relaxed<bool> BallBnc{false};
};

// What the display tick reads of the position, published as one consistent
// set after every tick and every seek (a sequence lock: odd while writing).
class PlaybackSnapshot {
public:
    struct Values {
        double SongPos = 0.0;
        std::int32_t EvCursor = 0;
        std::int32_t BarCounter = 0;
        std::int32_t BeatInBar = 0;
        std::int32_t CurrentBpm = 120;
        std::uint32_t SeekSerial = 0;
    };
    void publish(const Values& v);
    Values read() const;

private:
    std::atomic<std::uint32_t> seq_{0};
    std::atomic<double> pos_{0.0};
    std::atomic<std::int32_t> cursor_{0}, bar_{0}, beat_{0}, bpm_{120};
    std::atomic<std::uint32_t> serial_{0};
};

// The built-in software synthesizer (an options-only path: every options
// load switches it off). Kept as an interface so its branches stay testable.
class BuiltInSynth {
public:
    virtual ~BuiltInSynth() = default;
    virtual void SendData(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) = 0;  // direct call
    virtual void SendToSoundFontStream(std::uint8_t status, std::uint8_t d1, std::uint8_t d2) = 0;
    virtual void SetDrumChannel(int channel, int on) = 0;
    virtual void CloseStream() = 0;  // the synthesizer's MIDI stream (player 13)
    virtual void SendGsReset() = 0;  // the GS reset, then its effect settings
    virtual void ApplyFineTuning(int percent) = 0;
    // The stream's own events (player 13): the set-up's reset event and the
    // scale tuning of the piano set-up.
    virtual void SendStreamEvent(int a, int b, int c, int d, int e) = 0;
    virtual void SendChannelEvent(int kind, int value, int step, int channel) = 0;
    // The global reverb and chorus sends, 0..200 each.
    virtual void Zse_Set_RevSend(int reverb, int chorus) = 0;
};

struct SequencerState {
    SequencerState();
    ~SequencerState();
    SequencerState(const SequencerState&) = delete;
    SequencerState& operator=(const SequencerState&) = delete;

    // ---- Channel state -------------------------------------------------
    ChTable<std::int16_t> ChMute{}, ChActive{};
    ChTable<std::int32_t> ChTranspose{};
    ChTable<std::int16_t> ChNoTranspose{};
    Relaxed<std::uint8_t> SysexDrumChannel{0};
    Relaxed<std::int32_t> SongTranspose{0};
    ChTable<double> ChVelScale{};
    ChTable<std::int32_t> ChVelOffset{};
    ChTable<std::int32_t> ChProgram{};
    ChTable<std::uint8_t> ChBankMsb{}, ChBankLsb{};
    ChTable<std::int16_t> ChBankLockMsb{}, ChBankLockLsb{};
    ChTable<std::uint8_t> ChBankLockMsbValue{}, ChBankLockLsbValue{};
    ChTable<std::int16_t> ChProgramByUser{};
    ChTable<std::int32_t> ChannelPort{};
    ChTable<std::int16_t> ChPortByUser{};
    ChTable<std::int32_t> ChVolume{}, ChUserVolume{};
    Relaxed<std::int32_t> MidiMasterVolume{100};
    ChTable<std::int32_t> ChPan{}, ChReverb{}, ChChorus{}, ChCutoff{}, ChTimbre{}, ChAttack{},
        ChRelease{}, ChDecay{}, ChModDepth{}, ChModRate{};
    ChTable<std::int16_t> ChPanByUser{}, ChReverbByUser{}, ChChorusByUser{};
    ChTable<std::int32_t> ChPortamento{};
    // The sustain pedal as last sent on each channel (-1 down), so a stop and
    // a jump know where a pedal is still held.
    ChTable<std::int16_t> ChSustainDown{};

    // Seek chase state (channel 0..16 × controller 0..128).
    std::array<std::array<Relaxed<std::uint8_t>, 129>, 17> ChCtrlValue{};
    std::array<std::array<Relaxed<std::int16_t>, 129>, 17> ChCtrlSeen{};
    ChTable<std::int16_t> ChPitchBendSeen{};
    ChTable<std::uint8_t> ChPitchBendLsb{}, ChPitchBendMsb{};

    // Drum notes of channel 10.
    std::array<Relaxed<std::uint8_t>, 128> DrumNoteMap{}, DrumNoteLevel{}, KitNoteMap{}, KitNoteLevel{},
        KitNotePitch{}, KitNoteCutoff{}, KitNoteResonance{}, KitNoteReverb{}, KitNoteChorus{},
        DrumNoteHit{};
    std::array<Relaxed<std::uint8_t>, 8> DrumGroupOn{};

    // ---- Playback position ---------------------------------------------
    std::atomic<double> SongPos{0.0};
    std::atomic<std::int32_t> EvCursor{0};
    std::atomic<double> TicksPerPeriod{10.0};
    std::atomic<double> TickFactor{1.0};
    std::atomic<bool> TickLock{false};
    Relaxed<std::int32_t> StartTick{0};
    Relaxed<std::int32_t> CurrentBpm{120};
    Relaxed<std::int32_t> TempoIndex{0};
    Relaxed<double> TicksPerBeat{500.0};
    Relaxed<double> NextBeatTick{0.0};
    Relaxed<std::int32_t> BeatInBar{0};
    Relaxed<std::int32_t> BarCounter{0};
    // The metre now playing; time-signature events change it. The song
    // model keeps the metre the loader found, restored at every restart.
    Relaxed<std::uint8_t> BeatsPerBar{4};
    Relaxed<std::uint8_t> BeatUnitNote{4};
    std::atomic<bool> BeatBlink{false};
    std::atomic<int> MidiLevel{0};
    std::atomic<int> MetronomeOn{0};  // -1 on
    std::atomic<bool> MetronomeButtonChecked{false};  // mirror of the main window's button
    std::atomic<bool> LocatorJumpPending{false};
    std::atomic<int> PendingLocator{0};
    std::atomic<bool> SongEnded{false};
    std::atomic<std::uint32_t> SeekSerial{0};
    PlaybackSnapshot snapshot;

    // Clicks whose velocity-0 note is still due: calls left, note, device.
    struct PendingClick {
        int callsLeft = 0;
        std::uint8_t status = 0, note = 0;
        int port = 0;
        bool active = false;
    };
    std::array<PendingClick, 4> pendingClicks{};

    // ---- Clock ---------------------------------------------------------
    std::atomic<bool> ClockRunning{false};
    std::atomic<long> ClockSlips{0};
    // Tests install a manual clock here; otherwise kind 0 uses the UI clock
    // and kinds 1–4 the thread clock.
    std::shared_ptr<platform::PlaybackClock> clockOverride;
    std::unique_ptr<platform::PlaybackClock> uiClock;
    std::unique_ptr<platform::ThreadClock> threadClock;
    platform::PlaybackClock* startedClock = nullptr;  // the clock the last start used

    // ---- Outputs -------------------------------------------------------
    platform::MidiOutLayer outs;
    struct MidiOutDeviceEntry {
        std::int32_t Index = 0;
        std::string Name;
    };
    std::array<MidiOutDeviceEntry, 33> MidiOutDevices{};
    Relaxed<std::int16_t> MidiOutCount{0};
    std::shared_ptr<BuiltInSynth> synth;  // the built-in synthesizer, when present

    // ---- Playback ------------------------------------------------------
    std::mutex playbackMutex;
    std::atomic<std::thread::id> playbackOwner{};  // who holds playbackMutex (debug checks)
    SeqSettings settings;
    SequencerPeers peers;
    Relaxed<bool>& IsMixing = peers.IsMixing;  // short name other subsystems use
    std::set<std::int64_t> SongPlayed;
    std::string CurrentSongFile;  // UI thread only
    std::atomic<bool> PlayInProgress{false};
    std::atomic<bool> StopRequested{false};
    SequencerHooks hooks;                        // installed once, before any playback
    std::shared_ptr<SequencerWindow> window;     // the main window, once it exists
    std::shared_ptr<DeviceMenuWindow> deviceMenu;

    // Debug counters for events the tick abandoned.
    std::atomic<long> FailedEvents{0};
};

}  // namespace zv
