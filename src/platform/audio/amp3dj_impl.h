#pragma once
// The audio engine's inside, shared by its parts (one file each):
//   amp3dj.cpp          construction, reset, transport and key/tempo calls
//   amp3dj_loading.cpp  the deck's loading and its decoding worker, analyses
//   amp3dj_deck.cpp     the deck on the mixer thread: reading, stretch, fades
//   amp3dj_chain.cpp    the effect chain: vocal remover, EQ, effects, gain,
//                       volume, the non-finite guard and the level tap
//   amp3dj_mixer.cpp    the mixer thread and its command queue
//   amp3dj_sinks.cpp    devices, and feeding the sinks each block
//   amp3dj_events.cpp   events from any thread to the UI thread
// Nothing outside src/platform/audio/amp3dj*.cpp includes it.

#include "platform/audio/amp3dj.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/command_queue.h"
#include "platform/audio/dsp.h"

#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zv::platform {

namespace audio_engine {

constexpr int kBlock = Amp3dj::kBlockFrames;
constexpr int kMaxDevices = 33;
constexpr int kMixerAliasBase = 1000;

// Lengths in time, as frames at the engine's rate.
struct EngineFrames {
    explicit EngineFrames(int rate)
        : meter(rate / 25), stretchXfade(rate / 100), seekXfade(rate / 200), declick(rate / 200) {}
    int meter;          // a level reading: 40 ms
    int stretchXfade;   // into and out of the stretcher: 10 ms
    int seekXfade;      // a seek or restart while playing: 5 ms
    // Starts and stops with no fade still ramp over a few ms, so a cut in
    // mid-waveform never clicks; too short to be heard as a fade.
    int declick;        // 5 ms
};

// Raised-cosine weight of step k of n (0 at 0, 1 at n): its slope is gentle
// at both ends, so a crossfade or ramp adds no step of its own.
inline float Rise(int k, int n) {
    return 0.5f - 0.5f * std::cos(static_cast<float>(M_PI) * static_cast<float>(k) / static_cast<float>(n));
}

enum class Cmd : uint8_t {
    SetSound, Play, PlayLoop, Pause, Resume, Stop, LeaveLoop, Seek, Volume, Gain, EnableGain,
    EqBand, Vocal, EffectAttach, EffectOn, EffectParams, FadeIn, FadeOut, PlayFadeIn, Pitch,
    Tempo, TempoAlt, Rate, RealTime, Device, Meter, WaveReset,
};

struct Command {
    Cmd type = Cmd::Play;
    int8_t slot = 0;
    uint32_t gen = 0;
    int64_t i = 0;
    float f[4] = {0, 0, 0, 0};
    void* ptr = nullptr;
    int64_t atNs = 0;  // a start's call time (real time only): it sounds one block later
    int32_t delayMs = 0;  // a start's further delay
    EffectParams fx;
};

enum Internal : int { kPlain = 0, kAsyncDone = 1, kDeviceLost = 2 };

struct EngineEvent {
    AudioEvent ev;
    uint32_t gen = 0;
    int internal = kPlain;
};

inline int EffectIndex(int effect) {
    switch (effect) {
        case kEffectCompressor: return 0;
        case kEffectEcho: return 1;
        case kEffectFlanger: return 2;
        case kEffectParamEq: return 3;
        case kEffectReverb: return 4;
        default: return -1;
    }
}

struct Effects {
    explicit Effects(int rate) : compressor(rate), echo(rate), flanger(rate), parameq(rate), reverb(rate) {}
    Compressor compressor;
    Echo echo;
    Flanger flanger;
    ParamEqEffect parameq;
    Reverb reverb;
};

inline float FiniteOr(float v, float def) { return std::isfinite(v) ? v : def; }


inline Command Simple(Cmd t, int slot, uint32_t gen, int64_t i = 0) {
    Command c;
    c.type = t;
    c.slot = static_cast<int8_t>(slot);
    c.gen = gen;
    c.i = i;
    return c;
}

}  // namespace audio_engine

using namespace audio_engine;

// Caller-visible per-slot values: written by the calls so that a query right
// after a command already shows its effect.
struct SlotShared {
    std::atomic<int> state{kStateStopped};
    std::atomic<int64_t> posMs{0};
    std::atomic<float> volume{100.0f};
    std::atomic<uint32_t> gen{0};
    std::atomic<int64_t> lengthMs{0};
    std::atomic<int> rate{0};
    std::atomic<bool> loaded{false};
    std::atomic<bool> opening{false};
    std::atomic<bool> isStream{false};
    std::atomic<float> stepMs{3000.0f};
    std::atomic<int> device{0};
    std::atomic<int> levelL{0}, levelR{0};
    std::atomic<bool> levelPending{false};
};

// UI-thread side of a slot.
struct SlotUi {
    std::shared_ptr<Sound> sound;
    std::vector<std::shared_ptr<Sound>> retired;  // until the mixer let go
    std::vector<uint64_t> retiredAt;
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::shared_ptr<Sound> pending;
    int pendingCode = 0;
    std::unique_ptr<Effects> effects;
    std::vector<int16_t> waveMin, waveMax;  // AnalyzeWave points, 10 ms each
};

// Mixer-thread side of a slot.
struct SlotRender {
    Sound* sound = nullptr;
    int64_t pos = 0;  // source frames
    int startDelay = 0;  // frames of this block before a timed start sounds
    bool playing = false, looping = false, ended = false;
    uint32_t gen = 0;
    enum { kNone, kStopping, kPausing } stopping = kNone;
    // Fades work in the per-cent domain; the amplitude is its square.
    float fade = 1.0f, fadeStep = 0.0f;
    int fadeInMs = 0, fadeOutMs = 0, playFadeInMs = 0;
    // De-click ramp of a start from silence: frames into it (the ramp's
    // length = full level; set when the engine makes the slot).
    int declick = 0;
    float vol = 1.0f, volTarget = 1.0f, volStep = 0.0f;
    bool gainOn = false;
    float gain = 1.0f, gainTarget = 1.0f, gainStep = 0.0f;
    EqualizerBank eq;
    VocalRemover vocal;
    Effects* fx = nullptr;
    bool fxOn[5] = {false, false, false, false, false};
    EffectRamp fxShare[5];  // each effect's share of the output, ramped on switching
    int echoRing = 0, reverbRing = 0;  // frames left to ring out after switching off
    EffectParams fxParams[5];
    // Key and tempo.
    float tempo = 1.0f, turntable = 1.0f, varispeed = 1.0f, pitch = 0.0f;
    bool stretchActive = false, srcEnded = false;
    std::unique_ptr<soundtouch::SoundTouch> st;
    int xfadeLeft = 0;
    int64_t dryPos = 0;
    // What was sounding before a jump (leaving the stretch, a seek, a
    // restart), faded out over the next blocks while the new sound rises.
    std::vector<float> xfadeBuf;
    int xfadeBufLen = 0, xfadeBufAt = 0;
    // The stretcher's output is cut at the exact length of its input at
    // the tempos it was given.
    double stExpected = 0;
    int64_t stOut = 0;
    int stPads = 0;
    // Time-stretch in SoundTouch (tempo only: its own rate changes would
    // allocate), then our resampler for key, turntable and rate.
    Varispeed speed;
    float stretchTempo = 1.0f;  // what SoundTouch was last given
    double speedRatio = 1.0;    // input frames per output frame of the resampler
    bool meter = false, meterZeroSent = true;
    float peakL = 0, peakR = 0;
    int meterCount = 0;
    int device = 0;
};

struct Amp3dj::Impl {
    explicit Impl(AudioEngineConfig c)
        : cfg(std::move(c)), rate(EngineRateFor(cfg.rate)), len(rate), commands(1 << 14), events(1 << 14) {}

    AudioEngineConfig cfg;
    const int rate;
    const EngineFrames len;
    MpscQueue<Command> commands;
    MpscQueue<EngineEvent> events;
    std::array<SlotShared, kAudioSlotCount> shared;
    std::array<SlotUi, kAudioSlotCount> ui;
    std::array<SlotRender, kAudioSlotCount> render;

    std::atomic<uint64_t> pushed{0}, applied{0};
    std::atomic<bool> realTime{true};
    std::atomic<int> bufferMs{40};
    std::atomic<int64_t> nonFinite{0}, ignoredCodes{0}, droppedEvents{0};
    std::atomic<ISynthRenderSource*> synth{nullptr};
    IMidiWaveRenderer* midiRenderer = nullptr;
    std::thread renderWorker;

    // Devices.
    std::vector<std::pair<std::string, std::string>> devices;  // name, alsa name
    bool devicesListed = false;
    std::array<int, 64> mixerAliases{};  // alias id - 1000 -> device + 1 (0 free)
    std::array<std::unique_ptr<AudioSink>, kMaxDevices> sinkOwners;
    std::array<std::atomic<AudioSink*>, kMaxDevices> sinks{};
    std::array<std::atomic<bool>, kMaxDevices> lost{};
    std::array<std::atomic<int64_t>, kMaxDevices> queued{};
    std::unique_ptr<NullSink> pacer;
    std::array<int, 4> initDevices{{0, 0, 0, 0}};

    // Mixer thread.
    std::thread mixer, notifier;
    std::shared_ptr<IAudioClock> timeClock;
    int64_t prevBlockNs = 0, curBlockNs = 0;  // mixer thread only
    std::atomic<bool> running{false};
    std::atomic<bool> eventsPending{false};
    std::function<void()> wake;
    std::function<void(const std::string&)> deviceMessage;
    IAudioEvents* receiver = nullptr;

    // Mixer scratch (allocated once).
    std::vector<float> slotBuf = std::vector<float>(kBlock * 2);
    std::vector<float> tmp = std::vector<float>(kBlock * 2);
    std::vector<float> dryBuf = std::vector<float>(std::max(kBlock, len.stretchXfade) * 2);
    std::vector<float> fxBuf = std::vector<float>(kBlock * 2);
    std::vector<float> jumpBuf = std::vector<float>(std::max(kBlock, len.stretchXfade) * 2);  // outgoing sound
    std::array<std::vector<float>, kMaxDevices> buses;

    // A start's call time, for the mixer to keep its distance exact; none
    // offline, where starts act at the next block.

    // A start's call time, for the mixer to keep its distance exact; none
    // offline, where starts act at the next block.
    int64_t StampNs() const {
        return running.load(std::memory_order_acquire) && timeClock ? timeClock->NowNs() : 0;
    }
    void Push(const Command& c) {
        pushed.fetch_add(1, std::memory_order_relaxed);
        commands.Push(c);
    }

    // --- Events (amp3dj_events.cpp) -----------------------------------------
    void Post(const EngineEvent& e);
    void PostEvent(int code, int slot, int a = 0, int b = 0, int c = 0, float v = 0, uint32_t gen = 0);
    void NotifierLoop();

    // --- Devices and sinks (amp3dj_sinks.cpp) -------------------------------
    void ListDevices();
    int ResolveDevice(int deviceOrMixer);
    void OpenDevice(int d);
    // Hands every device bus of the block just rendered to its sink; false
    // when no real device took one (the null pacer keeps time then).
    bool FeedSinks();

    // --- Mixer thread and command queue (amp3dj_mixer.cpp) ------------------
    void ApplyCommands();
    void Apply(const Command& c);
    void RenderBlock(int frames);
    void RenderSlot(int s, SlotRender& r, float* out, int frames);
    void MixerLoop();
    void StartThreads();
    void StopThreads();
    void FreeRetired();

    // --- The deck on the mixer thread (amp3dj_deck.cpp) ---------------------
    void ApplyDeck(const Command& c);
    // Renders the deck's own sound (after its start delay, with its fades)
    // into `out`; true when it sounded this block.
    bool RenderDeck(int s, SlotRender& r, float* out, int frames);
    int PullSource(SlotRender& r, float* out, int frames);
    int PullChain(SlotRender& r, float* out, int frames);
    double ChainBuffered(const SlotRender& r) const;
    int ReadDry(SlotRender& r, int64_t& pos, float* out, int frames, bool advanceLoop);
    void UpdateStretch(SlotRender& r);
    void StartFadeIn(SlotRender& r, int ms);
    void CaptureOutgoing(SlotRender& r, int frames);
    void MixOutgoing(SlotRender& r, float* out, int frames);
    void RiseFromSilence(SlotRender& r, float* out, int frames);
    void EndOfSound(int s, SlotRender& r);
    void ClearStretcher(SlotRender& r);
    void PublishPosition(int s, SlotRender& r);

    // --- The effect chain (amp3dj_chain.cpp) --------------------------------
    void ApplyChain(const Command& c);
    // Everything after the source: vocal remover, EQ and effects (while
    // `sounding`), gain and volume, the non-finite guard, the level tap.
    void RunChain(int s, SlotRender& r, float* out, int frames, bool sounding);

    // --- Loading (amp3dj_loading.cpp) ---------------------------------------
    // UI thread: installs what a background open produced (its event);
    // false when the slot was closed or reopened meanwhile.
    bool FinishAsyncOpen(const EngineEvent& e);

    // A slot as the engine makes it (and a reset leaves it).
    void InitSlot(SlotRender& r);
};

}  // namespace zv::platform
