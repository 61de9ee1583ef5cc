#pragma once
// The audio player component as the rest of the program sees it: 19 numbered
// slots, each playing one sound (file or http/https stream) on its own output
// device, with key, tempo, levels and effects. Every call passes the slot
// first; slots outside 0..18 are ignored. Times are milliseconds of the sound
// itself, whatever tempo, key or rate it plays at, so sync files and CD+G
// timed in the sound's own time stay in step.
//
// Threads: any operation may be called from any thread. Transport, level,
// key, tempo, effect-parameter and synthesizer calls never lock, allocate or
// wait. Load*, Close, Reset, Init, InitDevices, SetSlotDevice and a first
// EffectOn belong to the UI thread. Events never arrive inside the call that
// caused them: they are delivered later, on the UI thread.

#include "platform/audio/effect_params.h"

#include <cstdint>
#include <string>

namespace zv::platform {

constexpr int kAudioSlotCount = 19;

// What each slot is used for.
enum AudioSlot : int {
    kSlotDeck0 = 0,
    kSlotDeck1 = 1,
    kSlotPreListen = 2,
    kSlotFirstPad = 3,   // pads 1..10 are slots 3..12
    kSlotLastPad = 12,
    kSlotSynth = 13,     // the built-in GM synthesizer's stream
    kSlotExport = 14,
    kSlotClick = 15,     // metronome, other beats
    kSlotClickFirst = 16,// metronome, first beat
    kSlotSecondTrack = 17,
    kSlotBacktrack = 18,
};

inline bool IsValidSlot(int slot) { return slot >= 0 && slot < kAudioSlotCount; }

// Load results (also the second value of events 13 and 29).
enum LoadResult : int {
    kLoadOk = 0,
    kLoadCannotOpen = 1,
    kLoadUnsupported = 2,
    kLoadTooLong = 3,
    kLoadRefused = 4,
};

// GetState.
enum PlayState : int {
    kStateStopped = 0,
    kStatePlaying = 1,
    kStatePaused = 2,
    kStateOpening = 3,
};

// Event numbers as the playback handlers know them.
enum AudioEventCode : int {
    kEvEndOfSound = 9,
    kEvStarted = 10,
    kEvStopped = 12,
    kEvLoaded = 13,
    kEvLevels = 16,
    kEvBpm = 20,
    kEvLoadedAsync = 29,
    kEvAnalyzeStarted = 42,
    kEvAnalyzeProgress = 43,
    kEvRenderStarted = 46,
    kEvRenderProgress = 47,
    kEvRenderDone = 48,
    kEvAnalyzeDone = 79,
    kEvCueSet = 106,  // declared, never raised: the pre-listen panel sets its cue itself
};

struct AudioEvent {
    int code = 0;
    int slot = 0;
    int a = 0;        // second value (load code, left level, per cent, points, ...)
    int b = 0;        // third value (right level, overall peak, ...)
    int c = 0;        // fourth value (length ms of event 79)
    float value = 0;  // BPM of event 20
};

// Receiver of events; called on the UI thread.
class IAudioEvents {
public:
    virtual ~IAudioEvents() = default;
    virtual void OnAudioEvent(const AudioEvent& ev) = 0;
};

// Level meter sub-object.
class IAudioMeter {
public:
    virtual ~IAudioMeter() = default;
    // While an attached slot plays, event 16 comes 25 times a second.
    virtual void Attach(int slot, uintptr_t view) = 0;
};

// Output mixer sub-object: a routing alias of a device, so slots routed
// through it play on that device.
class IOutputMixer {
public:
    virtual ~IOutputMixer() = default;
    virtual bool Exists(int id) = 0;
    virtual void Remove(int id) = 0;
    virtual int Create(int device) = 0;
    virtual void Start(int id, int a, int b, int c) = 0;
};

// Waveform display data of a deck.
class IWaveView {
public:
    virtual ~IWaveView() = default;
    virtual void Reset(int slot) = 0;
};

// The synthesizer stream of slot 13: raw MIDI to the GM port.
class ISoundFontStream {
public:
    virtual ~ISoundFontStream() = default;
    // Raw short message; 2 bytes for status 0xC0..0xDF, else 3.
    virtual void SendMidi(int slot, uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // Code 49 with a = 4: GS system reset. Other codes are ignored.
    virtual void SendEvent(int slot, int code, int a, int b, int c, int d) = 0;
    // Code 63: scale tuning of note class `step` on `channel`,
    // (value - 8192) / 81.92 cents.
    virtual void SendChannelEvent(int slot, int code, int value, int step, int channel, int e) = 0;
    // Every voice off at once; pending messages dropped.
    virtual void CloseStream(int slot) = 0;
};

class IAudioPlayer {
public:
    virtual ~IAudioPlayer() = default;

    // Set-up.
    virtual void SetOutputMode(int mode) = 0;
    virtual void SetBufferMs(int ms) = 0;
    virtual int BufferMs() = 0;
    virtual void Init(int count, uintptr_t window, int devA, int devB, int devC, int devD) = 0;
    virtual void InitDevices(int count, uintptr_t window, int devA, int devB, int devC,
                             int devD) = 0;
    virtual void SetSlotDevice(int slot, int deviceOrMixer) = 0;
    virtual int DeviceKind(int device) = 0;
    virtual int DeviceCount() = 0;
    virtual std::string DeviceName(int device) = 0;
    virtual int AsioDriverCount() = 0;
    virtual void SetRealTimeProcessing(bool on) = 0;
    virtual bool RealTimeProcessing() = 0;
    virtual void Reset() = 0;

    // Loading.
    virtual int Load(int slot, const std::string& path) = 0;
    virtual int LoadFast(int slot, const std::string& path) = 0;
    virtual int LoadStream(int slot, const std::string& url) = 0;
    virtual int LoadAsync(int slot, const std::string& path) = 0;
    virtual void Close(int slot) = 0;

    // Transport.
    virtual void Play(int slot) = 0;
    // Play, sounding `delayMs` later than Play would (a start kept in step
    // with an output that sounds that much later).
    virtual void PlayAfter(int slot, int delayMs) = 0;
    virtual void PlayLoop(int slot) = 0;
    virtual void Pause(int slot) = 0;
    virtual void Resume(int slot) = 0;
    virtual void Stop(int slot) = 0;
    virtual void LeaveLoop(int slot) = 0;
    virtual void Seek(int slot, int64_t ms) = 0;
    virtual void StepForward(int slot) = 0;
    virtual void StepBack(int slot) = 0;
    virtual void SetStepMs(int slot, float ms) = 0;

    // Queries.
    virtual int GetState(int slot) = 0;
    virtual int64_t GetPosition(int slot) = 0;
    virtual int64_t GetLength(int slot) = 0;
    virtual std::string LengthText(int slot) = 0;
    virtual int GetRate(int slot) = 0;
    virtual void SkipSilence(int slot, int threshold, int64_t fromMs, int64_t& startMs,
                             int64_t& endMs) = 0;
    virtual void AnalyzeWave(int slot) = 0;

    // Levels.
    virtual void SetVolume(int slot, float percent, int rampMs) = 0;
    virtual void SetVolumePlain(int slot, float percent, int rampMs) = 0;
    virtual float GetVolume(int slot) = 0;
    virtual void EnableGain(int slot, int on) = 0;
    virtual void SetGain(int slot, int gain, int rampMs) = 0;
    virtual void SetEqBand(int slot, float hz, float bandwidth, float gainDb) = 0;
    virtual void VocalRemoverOn(int slot, int level, int depth, int baseHz) = 0;
    virtual void VocalRemoverOff(int slot) = 0;
    virtual void EffectOn(int slot, int effect, int on) = 0;
    virtual void SetEffectParams(int slot, const EffectParams& params) = 0;
    virtual void SetFade(int slot, int fadeIn, int ms, int a, int b) = 0;
    virtual void SetPlayFadeIn(int slot, int ms) = 0;

    // Key and tempo.
    virtual void SetPitch(int slot, float semitones) = 0;
    virtual void SetPitchSemitones(int slot, int semitones) = 0;
    virtual void SetTempo(int slot, float percent) = 0;
    virtual void SetTempoAlt(int slot, float percent) = 0;
    virtual void SetRate(int slot, int hz) = 0;

    // Offline export of a MIDI file through the sequencer's renderer (slot 14).
    virtual void RenderMidiToWave(int slot, const std::string& midiPath,
                                  const std::string& wavPath) = 0;

    // Sub-objects.
    virtual IAudioMeter& Meter() = 0;
    virtual IOutputMixer& OutputMixer() = 0;
    virtual IWaveView& WaveView() = 0;
    virtual ISoundFontStream& SoundFontStream() = 0;

    // Where events go (UI thread). Null: dropped.
    virtual void SetEventReceiver(IAudioEvents* receiver) = 0;
};

// "m:ss" below an hour, "h:mm:ss" from an hour; the length rounded half to
// even to whole seconds.
std::string FormatLengthText(int64_t ms);

}  // namespace zv::platform
