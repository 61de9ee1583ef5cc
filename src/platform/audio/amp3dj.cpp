#include "platform/audio/amp3dj.h"

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_devices.h"
#include "platform/audio/command_queue.h"
#include "platform/audio/dsp.h"

#include <soundtouch/SoundTouch.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace zv::platform {

namespace {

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

int EffectIndex(int effect) {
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

float FiniteOr(float v, float def) { return std::isfinite(v) ? v : def; }

}  // namespace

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
    int64_t StampNs() const {
        return running.load(std::memory_order_acquire) && timeClock ? timeClock->NowNs() : 0;
    }
    void Push(const Command& c) {
        pushed.fetch_add(1, std::memory_order_relaxed);
        commands.Push(c);
    }
    // Callers of any thread; the mixer never waits: with the ring full
    // (the UI thread stalled) an event is dropped and counted.
    void Post(const EngineEvent& e) {
        if (!events.TryPush(e)) droppedEvents.fetch_add(1, std::memory_order_relaxed);
        eventsPending.store(true, std::memory_order_release);
    }
    void PostEvent(int code, int slot, int a = 0, int b = 0, int c = 0, float v = 0,
                   uint32_t gen = 0) {
        EngineEvent e;
        e.ev = AudioEvent{code, slot, a, b, c, v};
        e.gen = gen;
        Post(e);
    }

    void ListDevices() {
        if (devicesListed) return;
        devicesListed = true;
        if (cfg.listDevices) {
            devices = cfg.listDevices();
        } else {
            for (auto& d : ListAudioDevices()) devices.emplace_back(d.name, d.alsaName);
        }
        if (devices.empty()) devices.emplace_back("Default", "default");
        if (devices.size() > kMaxDevices) devices.resize(kMaxDevices);
    }

    int ResolveDevice(int deviceOrMixer) {
        ListDevices();
        if (deviceOrMixer >= kMixerAliasBase) {
            int idx = deviceOrMixer - kMixerAliasBase;
            if (idx < static_cast<int>(mixerAliases.size()) && mixerAliases[idx] > 0)
                return mixerAliases[idx] - 1;
            return 0;
        }
        if (deviceOrMixer < 0 || deviceOrMixer >= static_cast<int>(devices.size())) return 0;
        return deviceOrMixer;
    }

    void OpenDevice(int d) {
        // A device that failed stays on the null sink (one message) until a reset.
        if (cfg.offline || sinks[d].load() || lost[d].load()) return;
        std::unique_ptr<AudioSink> sink;
        const std::string& alsa = devices[d].second;
        if (cfg.openSink)
            sink = cfg.openSink(d, alsa, bufferMs.load());
        else
            sink = OpenAlsaSink(alsa, bufferMs.load(), rate);
        if (!sink) {
            lost[d].store(true);
            EngineEvent e;
            e.internal = kDeviceLost;
            e.ev.slot = d;
            Post(e);
            return;
        }
        lost[d].store(false);
        sinkOwners[d] = std::move(sink);
        sinks[d].store(sinkOwners[d].get(), std::memory_order_release);
    }

    // --- Mixer side ---------------------------------------------------------

    void ApplyCommands();
    void Apply(const Command& c);
    void RenderBlock(int frames);
    void RenderSlot(int s, SlotRender& r, float* out, int frames);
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
    void MixerLoop();
    void NotifierLoop();
    void StartThreads();
    void StopThreads();
    void FreeRetired();
    // A slot as the engine makes it (and a reset leaves it).
    void InitSlot(SlotRender& r);
};

// ---------------------------------------------------------------------------
// Mixer

void Amp3dj::Impl::ApplyCommands() {
    Command c;
    uint64_t n = 0;
    while (commands.Pop(c)) {
        Apply(c);
        ++n;
    }
    if (n) applied.fetch_add(n, std::memory_order_release);
}

void Amp3dj::Impl::StartFadeIn(SlotRender& r, int ms) {
    if (ms > 0) {
        r.fade = 0.0f;
        r.fadeStep = 1000.0f / (ms * static_cast<float>(rate));
        r.declick = len.declick;
    } else {
        r.fade = 1.0f;
        r.fadeStep = 0.0f;
        // From silence the sound rises over the de-click ramp, unless it is
        // the sound's own start.
        if (!r.playing) r.declick = r.pos > 0 ? 0 : len.declick;
    }
}

// Keeps the next `frames` of what the slot would play, to fade out over the
// sound that follows a jump.
void Amp3dj::Impl::CaptureOutgoing(SlotRender& r, int frames) {
    const int n = PullSource(r, jumpBuf.data(), frames);
    std::fill(jumpBuf.begin() + n * 2, jumpBuf.begin() + frames * 2, 0.0f);
    std::copy(jumpBuf.begin(), jumpBuf.begin() + frames * 2, r.xfadeBuf.begin());
    r.xfadeBufLen = frames;
    r.xfadeBufAt = 0;
}

void Amp3dj::Impl::RiseFromSilence(SlotRender& r, float* out, int frames) {
    for (int i = 0; i < frames && r.declick < len.declick; ++i) {
        const float a = Rise(r.declick++, len.declick);
        out[2 * i] *= a;
        out[2 * i + 1] *= a;
    }
}

void Amp3dj::Impl::MixOutgoing(SlotRender& r, float* out, int frames) {
    if (r.xfadeBufLen <= 0) return;
    const int n = std::min(r.xfadeBufLen - r.xfadeBufAt, frames);
    for (int i = 0; i < n; ++i) {
        const int k = r.xfadeBufAt + i;
        const float w = Rise(k + 1, r.xfadeBufLen);
        out[2 * i] = out[2 * i] * w + r.xfadeBuf[2 * k] * (1 - w);
        out[2 * i + 1] = out[2 * i + 1] * w + r.xfadeBuf[2 * k + 1] * (1 - w);
    }
    r.xfadeBufAt += n;
    if (r.xfadeBufAt >= r.xfadeBufLen) r.xfadeBufLen = r.xfadeBufAt = 0;
}

void Amp3dj::Impl::Apply(const Command& c) {
    SlotRender& r = render[c.slot];
    auto resetStretch = [&]() {
        // What still fades out (xfadeBuf) is sound already played: it
        // goes on whatever the slot does next.
        ClearStretcher(r);
        r.stretchActive = false;
        r.xfadeLeft = 0;
    };
    auto startStop = [&](bool pause) {
        r.startDelay = 0;
        if (!r.playing) return;
        r.stopping = pause ? SlotRender::kPausing : SlotRender::kStopping;
        if (r.fadeOutMs > 0) {
            r.fadeStep = -1000.0f / (r.fadeOutMs * static_cast<float>(rate));
        } else {
            // With no fade the slot stops at once; what it was about to play
            // rings out over the de-click ramp (at the level it sounds at).
            // A pause resumes where the sound was heard, not after the tail.
            const int64_t heard =
                r.stretchActive ? std::max<int64_t>(0, r.pos - static_cast<int64_t>(ChainBuffered(r))) : r.pos;
            CaptureOutgoing(r, len.declick);
            const float a = r.fade * r.fade * Rise(r.declick, len.declick);
            for (int i = 0; i < len.declick * 2; ++i) r.xfadeBuf[static_cast<size_t>(i)] *= a;
            r.playing = false;
            r.stopping = SlotRender::kNone;
            r.pos = pause ? heard : 0;
            resetStretch();
            if (r.sound) r.sound->SetReadPos(r.pos);
        }
        PostEvent(kEvStopped, c.slot);
    };
    switch (c.type) {
        case Cmd::SetSound:
            r.startDelay = 0;
            r.sound = static_cast<Sound*>(c.ptr);
            // A fast load trades the stretcher's quality for its speed.
            if (r.st) r.st->setSetting(SETTING_USE_QUICKSEEK, c.i != 0 ? 1 : 0);
            r.gen = c.gen;
            r.pos = 0;
            r.playing = false;
            r.stopping = SlotRender::kNone;
            r.looping = false;
            resetStretch();
            r.vocal.ResetState();
            r.eq.ResetState();
            break;
        case Cmd::Play:
        case Cmd::PlayLoop: {
            r.gen = c.gen;
            if (!r.sound) break;
            // A paused slot (c.i == 1) resumes where it stopped; a playing
            // one restarts from the beginning, crossfading from where it was.
            const bool restart = c.i != 1 && r.playing;
            if (restart) CaptureOutgoing(r, len.seekXfade);
            if (restart) r.pos = 0;
            // The start keeps its distance from the call exactly: one block
            // after it, wherever in the block before the call came.
            r.startDelay = 0;
            if (c.atNs > 0 && prevBlockNs > 0)
                r.startDelay = static_cast<int>(std::clamp<int64_t>(
                    (c.atNs - prevBlockNs) * rate / 1000000000LL, 0, kBlock - 1));
            r.startDelay += static_cast<int>(int64_t{c.delayMs} * rate / 1000);
            r.looping = c.type == Cmd::PlayLoop;
            r.ended = false;
            resetStretch();
            StartFadeIn(r, r.playFadeInMs > 0 && c.i != 1 ? r.playFadeInMs : r.fadeInMs);
            r.playing = true;
            r.stopping = SlotRender::kNone;
            r.meterZeroSent = false;
            PostEvent(kEvStarted, c.slot);
            break;
        }
        case Cmd::Resume:
            r.gen = c.gen;
            if (!r.sound) break;
            if (!r.playing || r.stopping != SlotRender::kNone) StartFadeIn(r, r.fadeInMs);
            r.playing = true;
            r.stopping = SlotRender::kNone;
            r.meterZeroSent = false;
            PostEvent(kEvStarted, c.slot);
            break;
        case Cmd::Pause:
            r.gen = c.gen;
            startStop(true);
            break;
        case Cmd::Stop:
            r.gen = c.gen;
            if (!r.playing) {
                r.pos = 0;
                resetStretch();
            }
            startStop(false);
            break;
        case Cmd::LeaveLoop:
            r.looping = false;
            break;
        case Cmd::Seek: {
            r.gen = c.gen;
            if (!r.sound) break;
            int64_t frames = r.sound->ExpectedFrames();
            // A playing slot crossfades from what it was playing.
            if (r.playing && r.stopping == SlotRender::kNone) CaptureOutgoing(r, len.seekXfade);
            r.pos = std::max<int64_t>(0, c.i * rate / 1000);
            if (frames >= 0) r.pos = std::min(r.pos, frames);
            // Beyond what is decoded: the worker serves this place first.
            int16_t probe[2];
            if (r.sound->ReadPcm(r.pos, probe, 1) == 0) r.sound->Want(r.pos);
            r.sound->SetReadPos(r.pos);
            resetStretch();
            break;
        }
        case Cmd::Volume:
            r.volTarget = c.f[0];
            // Nothing sounds on a stopped deck: the next start is at the new
            // volume from its first sample.
            if (!r.playing && c.slot != kSlotSynth) r.vol = r.volTarget;
            r.volStep = std::fabs(r.volTarget - r.vol) /
                        std::max(1.0f, c.f[1] * static_cast<float>(rate) / 1000.0f);
            break;
        case Cmd::Gain:
            r.gainTarget = c.f[0];
            if (!r.playing && c.slot != kSlotSynth) r.gain = r.gainTarget;
            r.gainStep = std::fabs(r.gainTarget - r.gain) /
                         std::max(1.0f, c.f[1] * static_cast<float>(rate) / 1000.0f);
            break;
        case Cmd::EnableGain:
            r.gainOn = c.i != 0;
            break;
        case Cmd::EqBand:
            r.eq.SetBand(c.f[0], c.f[1], c.f[2]);
            break;
        case Cmd::Vocal:
            r.vocal.Set(c.i != 0, static_cast<int>(c.f[0]), static_cast<int>(c.f[1]),
                        static_cast<int>(c.f[2]));
            break;
        case Cmd::EffectAttach:
            r.fx = static_cast<Effects*>(c.ptr);
            if (r.fx) {
                r.fx->compressor.Set(r.fxParams[0].compressor);
                r.fx->echo.Set(r.fxParams[1].echo);
                r.fx->flanger.Set(r.fxParams[2].flanger);
                r.fx->parameq.Set(r.fxParams[3].parameq);
                r.fx->reverb.Set(r.fxParams[4].reverb);
            }
            break;
        case Cmd::EffectOn: {
            int idx = EffectIndex(static_cast<int>(c.i >> 8));
            if (idx < 0) break;
            bool on = (c.i & 0xff) != 0;
            r.fxShare[idx].target = on ? 1.0f : 0.0f;
            // With nothing sounding there is nothing to crossfade.
            if (!r.playing) r.fxShare[idx].value = r.fxShare[idx].target;
            if (on && !r.fxOn[idx] && r.fx && r.fxShare[idx].value == 0) {
                // A fresh start must not replay an old state; one still
                // fading out goes on from where it is.
                if (idx == 0) r.fx->compressor.ResetState();
                if (idx == 2) r.fx->flanger.ResetState();
                if (idx == 3) r.fx->parameq.ResetState();
            }
            if (!on && r.fxOn[idx]) {
                // Echo and reverb stop taking input and ring out.
                if (idx == 1) {
                    r.echoRing = rate * 10;
                } else if (idx == 4) {
                    r.reverbRing = static_cast<int>(r.fxParams[4].reverb.ReverbTime * static_cast<float>(rate) / 1000) * 2;
                }
            }
            if (on && !r.fxOn[idx] && r.fx) {
                if (idx == 1 && r.echoRing == 0) r.fx->echo.ResetState();
                if (idx == 4 && r.reverbRing == 0) r.fx->reverb.ResetState();
            }
            r.fxOn[idx] = on;
            break;
        }
        case Cmd::EffectParams: {
            int idx = EffectIndex(c.fx.effect);
            if (idx < 0) break;
            r.fxParams[idx] = c.fx;
            if (r.fx) {
                switch (idx) {
                    case 0: r.fx->compressor.Set(c.fx.compressor); break;
                    case 1: r.fx->echo.Set(c.fx.echo); break;
                    case 2: r.fx->flanger.Set(c.fx.flanger); break;
                    case 3: r.fx->parameq.Set(c.fx.parameq); break;
                    case 4: r.fx->reverb.Set(c.fx.reverb); break;
                }
            }
            break;
        }
        case Cmd::FadeIn: r.fadeInMs = static_cast<int>(c.i); break;
        case Cmd::FadeOut: r.fadeOutMs = static_cast<int>(c.i); break;
        case Cmd::PlayFadeIn: r.playFadeInMs = static_cast<int>(c.i); break;
        case Cmd::Pitch: r.pitch = c.f[0]; break;
        case Cmd::Tempo:
            r.tempo = c.f[0];
            r.turntable = 1.0f;
            break;
        case Cmd::TempoAlt:
            r.turntable = c.f[0];
            r.tempo = 1.0f;
            break;
        case Cmd::Rate: r.varispeed = c.f[0]; break;
        case Cmd::RealTime: break;  // read from the atomic every block
        case Cmd::Device: r.device = static_cast<int>(c.i); break;
        case Cmd::Meter:
            r.meter = true;
            r.meterZeroSent = !r.playing;
            break;
        case Cmd::WaveReset: break;
    }
}

int Amp3dj::Impl::ReadDry(SlotRender& r, int64_t& pos, float* out, int frames, bool loop) {
    Sound* snd = r.sound;
    if (!snd) return 0;
    int done = 0;
    while (done < frames) {
        const int64_t end = snd->EndFrames();
        if (end >= 0 && pos >= end) {
            if (loop && end > 0 && r.looping) {
                pos = 0;  // loop points are seamless: next sample is the first
            } else {
                break;
            }
        }
        int n = snd->Read(pos, out + done * 2, frames - done);
        if (n == 0) {
            snd->Want(pos);
            // An offline render has time to wait for the decoder; real time
            // plays silence and holds the position until the sound is there.
            if (cfg.offline && cfg.offlineWaitsForDecoding && snd->WaitFor(pos, 20000)) continue;
            if (snd->EndFrames() >= 0 && pos >= snd->EndFrames()) continue;
            std::fill(out + done * 2, out + frames * 2, 0.0f);
            done = frames;
            break;
        }
        pos += n;
        done += n;
    }
    snd->SetReadPos(pos);
    return done;
}

// Source frames still inside the chain (stretcher and resampler), as
// source time.
double Amp3dj::Impl::ChainBuffered(const SlotRender& r) const {
    return r.st->numUnprocessedSamples() + (r.st->numSamples() + r.speed.BufferedInput()) * r.stretchTempo;
}

void Amp3dj::Impl::UpdateStretch(SlotRender& r) {
    const bool rt = realTime.load(std::memory_order_relaxed);
    const double key = rt ? std::exp2(static_cast<double>(r.pitch) / 12.0) : 1.0;
    // The resampler moves key and speed together; the stretcher restores
    // the tempo asked for: speed x stretch = tempo x turntable x rate.
    const double ratio = key * (rt ? r.turntable : 1.0f) * r.varispeed;
    const float stretch = static_cast<float>((rt ? r.tempo : 1.0f) / key);
    const bool want = ratio != 1.0 || stretch != 1.0f;
    if (want) {
        if (!r.st) return;  // no stretcher (not created): plays neutral
        if (!r.stretchActive) {
            ClearStretcher(r);
            r.stretchActive = true;
            r.dryPos = r.pos;
            r.xfadeLeft = r.playing && r.fade > 0 ? len.stretchXfade : 0;
            r.stretchTempo = 0;  // set both afresh
            r.speedRatio = 0;
        }
        if (stretch != r.stretchTempo) {
            r.st->setTempo(stretch);
            r.stretchTempo = stretch;
        }
        if (ratio != r.speedRatio) {
            r.speed.SetRatio(ratio);
            r.speedRatio = ratio;
        }
    } else if (r.stretchActive) {
        // Back to the sound itself at the audible position, crossfading
        // from what the chain still holds.
        int64_t audible = std::max<int64_t>(0, r.pos - static_cast<int64_t>(ChainBuffered(r)));
        CaptureOutgoing(r, len.stretchXfade);
        r.pos = audible;
        ClearStretcher(r);
        r.stretchActive = false;
        r.xfadeLeft = 0;
    }
}

int Amp3dj::Impl::PullChain(SlotRender& r, float* out, int frames) {
    auto stretched = [&](float* buf, int n) {
        while (r.st->numSamples() < static_cast<unsigned>(n)) {
            if (!r.srcEnded) {
                int got = ReadDry(r, r.pos, tmp.data(), kBlock, true);
                if (got > 0) {
                    r.st->putSamples(tmp.data(), static_cast<unsigned>(got));
                    r.stExpected += got / static_cast<double>(r.stretchTempo);
                }
                if (got < kBlock) r.srcEnded = true;
                continue;
            }
            // After the end the stretcher still holds the last few ms of
            // its input (more the slower the tempo). The source's last
            // block, mirrored, pushes them out without a step; the output
            // is cut at the exact length below.
            const int64_t left = std::llround(r.stExpected) - r.stOut;
            if (static_cast<int64_t>(r.st->numSamples()) >= left || r.stPads >= 256) break;
            const int64_t end = r.pos;
            const int m = r.sound ? r.sound->Read(std::max<int64_t>(0, end - kBlock), tmp.data(),
                                                  static_cast<int>(std::min<int64_t>(end, kBlock)))
                                  : 0;
            std::reverse(reinterpret_cast<std::array<float, 2>*>(tmp.data()),
                         reinterpret_cast<std::array<float, 2>*>(tmp.data()) + m);
            std::fill(tmp.begin() + m * 2, tmp.begin() + kBlock * 2, 0.0f);
            r.st->putSamples(tmp.data(), kBlock);
            ++r.stPads;
        }
        unsigned want = static_cast<unsigned>(n);
        if (r.srcEnded)
            want = static_cast<unsigned>(std::clamp<int64_t>(std::llround(r.stExpected) - r.stOut, 0, n));
        const int got = static_cast<int>(r.st->receiveSamples(buf, want));
        r.stOut += got;
        return got;
    };
    return r.speed.Process(out, frames, stretched);
}

int Amp3dj::Impl::PullSource(SlotRender& r, float* out, int frames) {
    if (!r.stretchActive) {
        int got = ReadDry(r, r.pos, out, frames, true);
        std::fill(out + got * 2, out + frames * 2, 0.0f);
        RiseFromSilence(r, out, frames);
        MixOutgoing(r, out, frames);
        return got;
    }
    int got = PullChain(r, out, frames);
    std::fill(out + got * 2, out + frames * 2, 0.0f);
    if (r.xfadeLeft > 0) {
        int n = std::min(r.xfadeLeft, frames);
        ReadDry(r, r.dryPos, dryBuf.data(), n, true);
        for (int i = 0; i < n; ++i) {
            float w = Rise(len.stretchXfade - r.xfadeLeft + i + 1, len.stretchXfade);
            out[2 * i] = out[2 * i] * w + dryBuf[2 * i] * (1 - w);
            out[2 * i + 1] = out[2 * i + 1] * w + dryBuf[2 * i + 1] * (1 - w);
        }
        r.xfadeLeft -= n;
    }
    RiseFromSilence(r, out, frames);
    MixOutgoing(r, out, frames);
    return got;
}

void Amp3dj::Impl::ClearStretcher(SlotRender& r) {
    if (r.st) r.st->clear();
    r.speed.Reset();
    r.srcEnded = false;
    r.stExpected = 0;
    r.stOut = 0;
    r.stPads = 0;
}

void Amp3dj::Impl::EndOfSound(int s, SlotRender& r) {
    r.playing = false;
    r.pos = 0;
    r.stopping = SlotRender::kNone;
    ClearStretcher(r);
    r.stretchActive = false;
    SlotShared& sh = shared[s];
    if (sh.gen.load(std::memory_order_acquire) == r.gen) {
        int expect = kStatePlaying;
        sh.state.compare_exchange_strong(expect, kStateStopped);
        sh.posMs.store(0, std::memory_order_release);
    }
    PostEvent(kEvEndOfSound, s, 0, 0, 0, 0, r.gen);
}

void Amp3dj::Impl::PublishPosition(int s, SlotRender& r) {
    SlotShared& sh = shared[s];
    if (sh.gen.load(std::memory_order_acquire) != r.gen) return;  // a newer command spoke
    double pos = static_cast<double>(r.pos);
    if (r.stretchActive && r.st) {
        pos -= ChainBuffered(r);
        int64_t q = r.device < kMaxDevices ? queued[r.device].load(std::memory_order_relaxed) : 0;
        pos -= q * r.speedRatio * r.stretchTempo;
    } else {
        pos -= r.device < kMaxDevices ? queued[r.device].load(std::memory_order_relaxed) : 0;
    }
    if (pos < 0) pos = 0;
    sh.posMs.store(static_cast<int64_t>(pos * 1000.0 / rate), std::memory_order_release);
}

void Amp3dj::Impl::RenderSlot(int s, SlotRender& r, float* out, int frames) {
    const bool rt = realTime.load(std::memory_order_relaxed);
    std::fill(out, out + frames * 2, 0.0f);
    bool sounding = false;
    if (s == kSlotSynth) {
        if (ISynthRenderSource* src = synth.load(std::memory_order_acquire)) {
            src->Render(out, frames);
            sounding = true;
        }
    }
    if (!r.playing && r.xfadeBufLen > 0) {
        // A stop's or pause's de-click tail.
        MixOutgoing(r, out, frames);
        sounding = true;
    }
    if (r.playing && r.sound && r.startDelay >= frames) {
        // A start timed beyond this block: silent, and the place is kept.
        r.startDelay -= frames;
    } else if (r.playing && r.sound) {
        UpdateStretch(r);
        std::vector<float>& own = slotBuf;
        std::fill(own.begin(), own.begin() + frames * 2, 0.0f);
        const int lead = std::min(r.startDelay, frames - 1);
        r.startDelay = 0;
        int got = lead + PullSource(r, own.data() + lead * 2, frames - lead);
        // Fades and stop ramps on the sound's own path.
        for (int i = lead; i < frames; ++i) {
            if (r.fadeStep != 0.0f) {
                r.fade += r.fadeStep;
                if (r.fade >= 1.0f) {
                    r.fade = 1.0f;
                    r.fadeStep = 0.0f;
                } else if (r.fade <= 0.0f) {
                    r.fade = 0.0f;
                    r.fadeStep = 0.0f;
                }
            }
            float a = r.fade * r.fade;
            own[2 * i] *= a;
            own[2 * i + 1] *= a;
        }
        for (int i = 0; i < frames * 2; ++i) out[i] += own[i];
        sounding = true;
        if (r.stopping != SlotRender::kNone && r.fade <= 0.0f) {
            bool stop = r.stopping == SlotRender::kStopping;
            r.playing = false;
            r.stopping = SlotRender::kNone;
            r.xfadeBufLen = r.xfadeBufAt = 0;  // faded to nothing
            if (stop) {
                r.pos = 0;
                ClearStretcher(r);
                r.stretchActive = false;
            }
        } else if (got < frames && !r.looping) {
            EndOfSound(s, r);
        }
        // A stopping or pausing slot keeps the position its call showed.
        if (r.playing && r.stopping == SlotRender::kNone) PublishPosition(s, r);
    }
    if (sounding) {
        if (rt) {
            r.vocal.Process(out, frames);
            r.eq.Process(out, frames);
        }
        if (r.fx && rt) {
            // Order: parametric EQ, compressor, flanger, echo, reverb. An
            // insert effect being switched is crossfaded with the dry
            // signal; a switched-off echo or reverb stops taking input and
            // rings out.
            float* wet = fxBuf.data();
            auto insert = [&](int idx, auto&& process) {
                EffectRamp& share = r.fxShare[idx];
                if (share.Idle()) return;
                if (share.Full()) {
                    process(out);
                    return;
                }
                std::copy(out, out + frames * 2, wet);
                process(wet);
                for (int i = 0; i < frames; ++i) {
                    const float k = share.Next();
                    out[2 * i] += (wet[2 * i] - out[2 * i]) * k;
                    out[2 * i + 1] += (wet[2 * i + 1] - out[2 * i + 1]) * k;
                }
            };
            insert(3, [&](float* b) { r.fx->parameq.Process(b, frames); });
            insert(0, [&](float* b) { r.fx->compressor.Process(b, frames); });
            insert(2, [&](float* b) { r.fx->flanger.Process(b, frames); });
            if (r.fxOn[1] || r.echoRing > 0 || !r.fxShare[1].Idle()) {
                r.fx->echo.Process(out, frames, r.fxShare[1]);
                if (!r.fxOn[1]) r.echoRing = std::max(0, r.echoRing - frames);
            }
            if (r.fxOn[4] || r.reverbRing > 0 || !r.fxShare[4].Idle()) {
                r.fx->reverb.Process(out, frames, r.fxShare[4]);
                if (!r.fxOn[4]) r.reverbRing = std::max(0, r.reverbRing - frames);
            }
        }
    }
    // Gain, volume (ramped linearly in amplitude).
    bool gainOn = rt && r.gainOn;
    for (int i = 0; i < frames; ++i) {
        if (r.vol != r.volTarget) {
            r.vol = r.vol < r.volTarget ? std::min(r.volTarget, r.vol + r.volStep)
                                        : std::max(r.volTarget, r.vol - r.volStep);
        }
        if (r.gain != r.gainTarget) {
            r.gain = r.gain < r.gainTarget ? std::min(r.gainTarget, r.gain + r.gainStep)
                                           : std::max(r.gainTarget, r.gain - r.gainStep);
        }
        float g = r.vol * (gainOn ? r.gain : 1.0f);
        out[2 * i] *= g;
        out[2 * i + 1] *= g;
    }
    // Non-finite guard: nothing non-finite reaches a device.
    bool bad = false;
    for (int i = 0; i < frames * 2 && !bad; ++i) bad = !std::isfinite(out[i]);
    if (bad) {
        std::fill(out, out + frames * 2, 0.0f);
        r.vocal.ResetState();
        r.eq.ResetState();
        if (r.fx) {
            r.fx->compressor.ResetState();
            r.fx->echo.ResetState();
            r.fx->flanger.ResetState();
            r.fx->parameq.ResetState();
            r.fx->reverb.ResetState();
        }
        if (r.st) r.st->clear();
        r.speed.Reset();
        nonFinite.fetch_add(1, std::memory_order_relaxed);
    }
    // Level tap.
    if (r.meter) {
        if (r.playing || sounding) {
            for (int i = 0; i < frames; ++i) {
                r.peakL = std::max(r.peakL, std::fabs(out[2 * i]));
                r.peakR = std::max(r.peakR, std::fabs(out[2 * i + 1]));
            }
            r.meterCount += frames;
            if (r.meterCount >= len.meter) {
                r.meterCount -= len.meter;
                SlotShared& sh = shared[s];
                sh.levelL.store(std::min(32767, static_cast<int>(std::lround(r.peakL * 32767.0f))));
                sh.levelR.store(std::min(32767, static_cast<int>(std::lround(r.peakR * 32767.0f))));
                sh.levelPending.store(true, std::memory_order_release);
                eventsPending.store(true, std::memory_order_release);
                r.peakL = r.peakR = 0;
            }
            r.meterZeroSent = false;
        }
        if (!r.playing && !r.meterZeroSent && s != kSlotSynth) {
            SlotShared& sh = shared[s];
            sh.levelL.store(0);
            sh.levelR.store(0);
            sh.levelPending.store(true, std::memory_order_release);
            eventsPending.store(true, std::memory_order_release);
            r.meterZeroSent = true;
            r.meterCount = 0;
            r.peakL = r.peakR = 0;
        }
    }
}

void Amp3dj::Impl::RenderBlock(int frames) {
    ApplyCommands();
    for (auto& b : buses) std::fill(b.begin(), b.begin() + frames * 2, 0.0f);
    std::array<float, kBlock * 2> slotOut;
    for (int s = 0; s < kAudioSlotCount; ++s) {
        SlotRender& r = render[s];
        bool active = r.playing || r.xfadeBufLen > 0 || r.echoRing > 0 || r.reverbRing > 0 ||
                      (r.fx && (r.fxOn[1] || r.fxOn[4] || !r.fxShare[1].Idle() ||
                                !r.fxShare[4].Idle())) || (s == kSlotSynth && synth.load()) ||
                      (r.meter && !r.meterZeroSent) || r.vol != r.volTarget;
        if (!active) continue;
        RenderSlot(s, r, slotOut.data(), frames);
        int d = std::clamp(r.device, 0, kMaxDevices - 1);
        float* bus = buses[d].data();
        for (int i = 0; i < frames * 2; ++i) bus[i] += slotOut[i];
    }
}

void Amp3dj::Impl::MixerLoop() {
    // Real-time priority where the system grants it; ordinary otherwise.
    sched_param sp{};
    sp.sched_priority = sched_get_priority_min(SCHED_FIFO) + 20;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &sp);
    IAudioClock& clock = *timeClock;
    const int64_t period = int64_t{kBlock} * 1000000000LL / rate;
    while (running.load(std::memory_order_acquire)) {
        // Block start times, smoothed: the device paces us, our wake-ups
        // jitter around its beat.
        const int64_t now = clock.NowNs();
        const int64_t predicted = curBlockNs + period;
        prevBlockNs = curBlockNs;
        curBlockNs = curBlockNs == 0 || std::llabs(now - predicted) > 2000000 ? now
                                                                              : predicted + (now - predicted) / 16;
        RenderBlock(kBlock);
        bool anyReal = false;
        for (int d = 0; d < kMaxDevices; ++d) {
            AudioSink* sink = sinks[d].load(std::memory_order_acquire);
            if (!sink || lost[d].load(std::memory_order_relaxed)) continue;
            if (!sink->Write(buses[d].data(), kBlock)) {
                lost[d].store(true);
                EngineEvent e;
                e.internal = kDeviceLost;
                e.ev.slot = d;
                Post(e);
                continue;
            }
            queued[d].store(sink->QueuedFrames(), std::memory_order_relaxed);
            anyReal = true;
        }
        // No device to pace us: keep real time on the clock.
        if (!anyReal) pacer->Write(buses[0].data(), kBlock);
    }
}

void Amp3dj::Impl::NotifierLoop() {
    while (running.load(std::memory_order_acquire)) {
        if (eventsPending.exchange(false, std::memory_order_acq_rel) && wake) wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Amp3dj::Impl::StartThreads() {
    if (cfg.offline || running.load()) return;
    if (!timeClock) timeClock = cfg.clock ? cfg.clock : SteadyAudioClock();
    if (!pacer) pacer = std::make_unique<NullSink>(timeClock, rate);
    prevBlockNs = curBlockNs = 0;
    running.store(true);
    mixer = std::thread([this] { MixerLoop(); });
    notifier = std::thread([this] { NotifierLoop(); });
}

void Amp3dj::Impl::StopThreads() {
    running.store(false);
    if (mixer.joinable()) mixer.join();
    if (notifier.joinable()) notifier.join();
}

void Amp3dj::Impl::FreeRetired() {
    uint64_t done = applied.load(std::memory_order_acquire);
    bool idle = cfg.offline ? false : !running.load();
    for (auto& u : ui) {
        for (size_t i = 0; i < u.retired.size();) {
            if (idle || u.retiredAt[i] <= done) {
                u.retired.erase(u.retired.begin() + static_cast<long>(i));
                u.retiredAt.erase(u.retiredAt.begin() + static_cast<long>(i));
            } else {
                ++i;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Construction

namespace {
// Fixed timing settings keep the stretcher's overlap buffers one size, and
// running it once at both ends of the tempo range grows its queues to what
// any tempo needs: later changes on the mixer thread never allocate.
void PrimeStretcher(soundtouch::SoundTouch& st) {
    st.setSetting(SETTING_SEQUENCE_MS, 40);
    st.setSetting(SETTING_SEEKWINDOW_MS, 15);
    st.setSetting(SETTING_OVERLAP_MS, 8);
    std::vector<float> zeros(static_cast<size_t>(kBlock) * 2, 0.0f), out(static_cast<size_t>(kBlock) * 2);
    for (float tempo : {8.0f, 0.025f}) {
        st.setTempo(tempo);
        for (int i = 0; i < 400; ++i) {
            st.putSamples(zeros.data(), kBlock);
            if (st.numSamples() >= static_cast<unsigned>(kBlock)) break;
        }
        while (st.receiveSamples(out.data(), kBlock) > 0) {
        }
        st.clear();
    }
    st.setTempo(1.0f);
}
}  // namespace

void Amp3dj::Impl::InitSlot(SlotRender& r) {
    r.declick = len.declick;
    r.eq = EqualizerBank(rate);
    r.vocal = VocalRemover(rate);
    for (EffectRamp& share : r.fxShare) share.step = 1.0f / (static_cast<float>(rate) / 100.0f);
    for (int i = 0; i < 5; ++i) {
        static constexpr int kNums[5] = {kEffectCompressor, kEffectEcho, kEffectFlanger, kEffectParamEq,
                                         kEffectReverb};
        r.fxParams[i] = EffectParams::Default(kNums[i]);
    }
}

Amp3dj::Amp3dj(AudioEngineConfig cfg) : d_(std::make_unique<Impl>(std::move(cfg))) {
    for (auto& b : d_->buses) b.assign(kBlock * 2, 0.0f);
    for (auto& r : d_->render) {
        r.st = std::make_unique<soundtouch::SoundTouch>();
        r.st->setChannels(2);
        r.st->setSampleRate(static_cast<unsigned>(d_->rate));
        PrimeStretcher(*r.st);
        // Holds the longest of the crossfades and ramps.
        r.xfadeBuf.assign(static_cast<size_t>(d_->len.stretchXfade) * 2, 0.0f);
        d_->InitSlot(r);
    }
    for (auto& a : d_->sinks) a.store(nullptr);
    for (auto& l : d_->lost) l.store(false);
    for (auto& q : d_->queued) q.store(0);
}

Amp3dj::~Amp3dj() {
    d_->StopThreads();
    for (auto& u : d_->ui) {
        u.cancel.store(true);
        if (u.worker.joinable()) u.worker.join();
    }
    if (d_->renderWorker.joinable()) d_->renderWorker.join();
}

// ---------------------------------------------------------------------------
// Set-up

void Amp3dj::SetOutputMode(int) {}  // stored by the caller; output is always ordinary

void Amp3dj::SetBufferMs(int ms) { d_->bufferMs.store(std::clamp(ms, 20, 1000)); }
int Amp3dj::BufferMs() { return d_->bufferMs.load(); }

void Amp3dj::Init(int, uintptr_t, int devA, int devB, int devC, int devD) {
    d_->ListDevices();
    int a = d_->ResolveDevice(devA), b = d_->ResolveDevice(devB);
    int c = devC < 0 ? a : d_->ResolveDevice(devC), dd = d_->ResolveDevice(devD);
    d_->initDevices = {a, b, c, dd};
    for (int s = 0; s < kAudioSlotCount; ++s) {
        int dev = s == 0 ? a : s == 1 ? b : s == 2 ? c : dd;
        d_->shared[s].device.store(dev);
        Command cmd;
        cmd.type = Cmd::Device;
        cmd.slot = static_cast<int8_t>(s);
        cmd.i = dev;
        d_->Push(cmd);
    }
}

void Amp3dj::InitDevices(int, uintptr_t, int, int, int, int) {
    d_->ListDevices();
    for (int s = 0; s < kAudioSlotCount; ++s) d_->OpenDevice(d_->shared[s].device.load());
    d_->StartThreads();
}

void Amp3dj::SetSlotDevice(int slot, int deviceOrMixer) {
    if (!IsValidSlot(slot)) return;
    int dev = d_->ResolveDevice(deviceOrMixer);
    d_->shared[slot].device.store(dev);
    if (d_->running.load()) d_->OpenDevice(dev);
    Command c;
    c.type = Cmd::Device;
    c.slot = static_cast<int8_t>(slot);
    c.i = dev;
    d_->Push(c);
}

int Amp3dj::DeviceKind(int device) {
    d_->ListDevices();
    return device >= 0 && device < static_cast<int>(d_->devices.size()) ? 0 : -1;
}

int Amp3dj::DeviceCount() {
    d_->ListDevices();
    return static_cast<int>(d_->devices.size());
}

std::string Amp3dj::DeviceName(int device) {
    d_->ListDevices();
    if (device < 0 || device >= static_cast<int>(d_->devices.size())) return {};
    return d_->devices[device].first;
}

void Amp3dj::SetRealTimeProcessing(bool on) { d_->realTime.store(on); }
bool Amp3dj::RealTimeProcessing() { return d_->realTime.load(); }

void Amp3dj::Reset() {
    d_->StopThreads();
    for (int s = 0; s < kAudioSlotCount; ++s) {
        SlotUi& u = d_->ui[s];
        u.cancel.store(true);
        if (u.worker.joinable()) u.worker.join();
        u.cancel.store(false);
    }
    // The mixer is stopped: its state may be rebuilt directly.
    Command c;
    while (d_->commands.Pop(c)) d_->applied.fetch_add(1);
    for (int s = 0; s < kAudioSlotCount; ++s) {
        SlotRender& r = d_->render[s];
        auto st = std::move(r.st);
        auto xf = std::move(r.xfadeBuf);
        r = SlotRender{};
        r.st = std::move(st);
        r.st->clear();
        r.xfadeBuf = std::move(xf);
        d_->InitSlot(r);
        SlotUi& u = d_->ui[s];
        u.sound.reset();
        u.retired.clear();
        u.retiredAt.clear();
        u.pending.reset();
        u.effects.reset();
        u.waveMin.clear();
        u.waveMax.clear();
        SlotShared& sh = d_->shared[s];
        sh.state.store(kStateStopped);
        sh.posMs.store(0);
        sh.volume.store(100);
        sh.gen.fetch_add(1);
        sh.lengthMs.store(0);
        sh.rate.store(0);
        sh.loaded.store(false);
        sh.opening.store(false);
        sh.device.store(0);
    }
    for (int dv = 0; dv < kMaxDevices; ++dv) {
        d_->sinks[dv].store(nullptr);
        d_->sinkOwners[dv].reset();
        d_->lost[dv].store(false);
        d_->queued[dv].store(0);
    }
    d_->mixerAliases.fill(0);
    d_->devicesListed = false;
    d_->devices.clear();
    d_->realTime.store(true);
}

// ---------------------------------------------------------------------------
// Loading

namespace {
bool LooksLikeUrl(const std::string& s) { return s.find("://") != std::string::npos; }
}  // namespace

namespace {
// What a sound reports while its worker decodes: the tempo (decks only) and
// the exact length once the end is reached.
void StartSoundWorker(Amp3dj::Impl& d, int slot, Sound& sound) {
    SlotShared* sh = &d.shared[slot];
    std::function<void(float)> bpm;
    if (slot == kSlotDeck0 || slot == kSlotDeck1)
        bpm = [&d, slot](float value) { d.PostEvent(kEvBpm, slot, 0, 0, 0, value); };
    sound.StartDecoding(std::move(bpm), [sh](int64_t ms) { sh->lengthMs.store(ms); });
}
}  // namespace

int Amp3dj::LoadImpl(int slot, const std::string& path, bool fast) {
    if (!IsValidSlot(slot)) return kLoadRefused;
    Close(slot);
    int code;
    std::shared_ptr<Sound> sound;
    if (path.empty() || LooksLikeUrl(path)) {
        code = kLoadRefused;
    } else {
        DecodeOptions opt;
        opt.rate = d_->rate;
        // A render that waits for decoding must come out the same on every
        // run: without the scan, where a seek lands in a damaged file
        // depends on how far decoding had got when it came.
        opt.scanLength = !fast || (d_->cfg.offline && d_->cfg.offlineWaitsForDecoding);
        code = OpenSound(path, opt, sound);
    }
    SlotShared& sh = d_->shared[slot];
    d_->PostEvent(kEvLoaded, slot, code);
    if (code != kLoadOk) return code;
    SlotUi& u = d_->ui[slot];
    u.sound = sound;
    sh.lengthMs.store(sound->LengthMs());
    sh.rate.store(sound->nativeRate);
    sh.isStream.store(false);
    sh.loaded.store(true);
    uint32_t g = sh.gen.fetch_add(1) + 1;
    Command c;
    c.type = Cmd::SetSound;
    c.slot = static_cast<int8_t>(slot);
    c.gen = g;
    c.ptr = sound.get();
    c.i = fast ? 1 : 0;
    d_->Push(c);
    StartSoundWorker(*d_, slot, *sound);
    return code;
}

int Amp3dj::Load(int slot, const std::string& path) { return LoadImpl(slot, path, false); }
int Amp3dj::LoadFast(int slot, const std::string& path) { return LoadImpl(slot, path, true); }

namespace {
// The worker that opens a slot in the background; the result is installed
// on the UI thread when its event is delivered.
void StartWorker(Amp3dj::Impl& d, int slot, const std::string& target, bool stream, int eventCode) {
    SlotUi& u = d.ui[slot];
    SlotShared& sh = d.shared[slot];
    sh.opening.store(true);
    sh.isStream.store(stream);
    if (sh.state.load() != kStatePlaying) sh.state.store(kStateOpening);
    u.cancel.store(false);
    uint32_t gen = sh.gen.load();
    u.worker = std::thread([&d, slot, target, stream, eventCode, gen] {
        SlotUi& w = d.ui[slot];
        DecodeOptions opt;
        opt.isStream = stream;
        opt.cancel = &w.cancel;
        opt.rate = d.rate;
        std::shared_ptr<Sound> sound;
        int code = OpenSound(target, opt, sound);
        if (w.cancel.load()) return;
        w.pending = sound;
        w.pendingCode = code;
        EngineEvent e;
        e.internal = kAsyncDone;
        e.ev = AudioEvent{eventCode, slot, code, 0, 0, 0};
        e.gen = gen;
        d.Post(e);
        // The rest decodes in the background; its reports follow the event.
        if (sound) StartSoundWorker(d, slot, *sound);
    });
}
}  // namespace

int Amp3dj::LoadAsync(int slot, const std::string& path) {
    if (!IsValidSlot(slot)) return kLoadRefused;
    if (path.empty() || LooksLikeUrl(path)) return kLoadRefused;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return kLoadCannotOpen;
    Close(slot);
    StartWorker(*d_, slot, path, false, kEvLoadedAsync);
    return kLoadOk;
}

int Amp3dj::LoadStream(int slot, const std::string& url) {
    if (!IsValidSlot(slot)) return kLoadRefused;
    Close(slot);
    if (!IsAllowedStreamUrl(url)) {
        d_->PostEvent(kEvLoaded, slot, kLoadRefused);
        return kLoadRefused;
    }
    StartWorker(*d_, slot, url, true, kEvLoaded);
    return kLoadOk;
}

void Amp3dj::Close(int slot) {
    if (!IsValidSlot(slot)) return;
    SlotUi& u = d_->ui[slot];
    SlotShared& sh = d_->shared[slot];
    u.cancel.store(true);
    if (u.worker.joinable()) u.worker.join();
    u.cancel.store(false);
    if (u.pending) u.pending->StopDecoding();
    u.pending.reset();
    // The file is closed when Close returns, even while the mixer still
    // holds the sound for a block.
    if (u.sound) u.sound->StopDecoding();
    sh.opening.store(false);
    uint32_t g = sh.gen.fetch_add(1) + 1;
    sh.state.store(kStateStopped);
    sh.posMs.store(0);
    sh.lengthMs.store(0);
    sh.rate.store(0);
    sh.loaded.store(false);
    sh.isStream.store(false);
    Command c;
    c.type = Cmd::SetSound;
    c.slot = static_cast<int8_t>(slot);
    c.gen = g;
    c.ptr = nullptr;
    d_->Push(c);
    if (u.sound) {
        u.retired.push_back(std::move(u.sound));
        u.retiredAt.push_back(d_->pushed.load());
    }
    u.waveMin.clear();
    u.waveMax.clear();
    d_->FreeRetired();
}

// ---------------------------------------------------------------------------
// Transport

namespace {
Command Simple(Cmd t, int slot, uint32_t gen, int64_t i = 0) {
    Command c;
    c.type = t;
    c.slot = static_cast<int8_t>(slot);
    c.gen = gen;
    c.i = i;
    return c;
}
}  // namespace

void Amp3dj::Play(int slot) { PlayAfter(slot, 0); }

void Amp3dj::PlayAfter(int slot, int delayMs) {
    if (!IsValidSlot(slot)) return;
    SlotShared& sh = d_->shared[slot];
    if (!sh.loaded.load() && !sh.opening.load()) return;  // empty slot: nothing
    int prev = sh.state.exchange(kStatePlaying);
    uint32_t g = sh.gen.fetch_add(1) + 1;
    if (prev == kStatePlaying) sh.posMs.store(0);
    Command c = Simple(Cmd::Play, slot, g, prev == kStatePaused ? 1 : 0);
    c.atNs = d_->StampNs();
    c.delayMs = std::clamp(delayMs, 0, 10000);
    d_->Push(c);
}

void Amp3dj::PlayLoop(int slot) {
    if (!IsValidSlot(slot)) return;
    SlotShared& sh = d_->shared[slot];
    if (!sh.loaded.load() && !sh.opening.load()) return;
    int prev = sh.state.exchange(kStatePlaying);
    uint32_t g = sh.gen.fetch_add(1) + 1;
    Command c = Simple(Cmd::PlayLoop, slot, g, prev == kStatePaused ? 1 : 0);
    c.atNs = d_->StampNs();
    d_->Push(c);
}

// Pause and resume act only from the one state they leave; the state flips
// at once for the caller, the mixer follows with the command.
static void SwitchSlotState(Amp3dj::Impl& d, int slot, int from, int to, Cmd cmd) {
    SlotShared& sh = d.shared[slot];
    int expect = from;
    if (!sh.state.compare_exchange_strong(expect, to)) return;
    uint32_t g = sh.gen.fetch_add(1) + 1;
    d.Push(Simple(cmd, slot, g));
}

void Amp3dj::Pause(int slot) {
    if (IsValidSlot(slot)) SwitchSlotState(*d_, slot, kStatePlaying, kStatePaused, Cmd::Pause);
}

void Amp3dj::Resume(int slot) {
    if (IsValidSlot(slot)) SwitchSlotState(*d_, slot, kStatePaused, kStatePlaying, Cmd::Resume);
}

void Amp3dj::Stop(int slot) {
    if (!IsValidSlot(slot)) return;
    SlotShared& sh = d_->shared[slot];
    int prev = sh.state.load();
    if (prev == kStateOpening) return;  // a background open has nothing to stop
    sh.state.store(kStateStopped);
    sh.posMs.store(0);
    uint32_t g = sh.gen.fetch_add(1) + 1;
    d_->Push(Simple(Cmd::Stop, slot, g));
}

void Amp3dj::LeaveLoop(int slot) {
    if (!IsValidSlot(slot)) return;
    d_->Push(Simple(Cmd::LeaveLoop, slot, d_->shared[slot].gen.load()));
}

void Amp3dj::Seek(int slot, int64_t ms) {
    if (!IsValidSlot(slot)) return;
    SlotShared& sh = d_->shared[slot];
    if (sh.isStream.load()) return;  // live streams cannot seek
    int64_t len = sh.lengthMs.load();
    ms = std::clamp<int64_t>(ms, 0, std::max<int64_t>(0, len));
    sh.posMs.store(ms);
    uint32_t g = sh.gen.fetch_add(1) + 1;
    d_->Push(Simple(Cmd::Seek, slot, g, ms));
}

void Amp3dj::StepForward(int slot) {
    if (!IsValidSlot(slot)) return;
    Seek(slot, GetPosition(slot) + static_cast<int64_t>(d_->shared[slot].stepMs.load()));
}

void Amp3dj::StepBack(int slot) {
    if (!IsValidSlot(slot)) return;
    Seek(slot, GetPosition(slot) - static_cast<int64_t>(d_->shared[slot].stepMs.load()));
}

void Amp3dj::SetStepMs(int slot, float ms) {
    if (!IsValidSlot(slot)) return;
    if (!std::isfinite(ms) || ms <= 0) ms = 3000.0f;
    d_->shared[slot].stepMs.store(ms);
}

// ---------------------------------------------------------------------------
// Queries

int Amp3dj::GetState(int slot) {
    return IsValidSlot(slot) ? d_->shared[slot].state.load() : kStateStopped;
}

int64_t Amp3dj::GetPosition(int slot) {
    return IsValidSlot(slot) ? d_->shared[slot].posMs.load() : 0;
}

int64_t Amp3dj::GetLength(int slot) {
    return IsValidSlot(slot) ? d_->shared[slot].lengthMs.load() : 0;
}

std::string FormatLengthText(int64_t ms) {
    // Whole seconds, halves to even.
    int64_t s = ms / 1000, rem = ms % 1000;
    if (rem > 500 || (rem == 500 && (s % 2) == 1)) ++s;
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                      static_cast<long long>((s / 60) % 60), static_cast<long long>(s % 60));
    else
        std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(s / 60),
                      static_cast<long long>(s % 60));
    return buf;
}

std::string Amp3dj::LengthText(int slot) {
    if (!IsValidSlot(slot)) return "0:00";
    SlotShared& sh = d_->shared[slot];
    if (sh.isStream.load()) return "--:--";
    if (!sh.loaded.load()) return "0:00";
    return FormatLengthText(sh.lengthMs.load());
}

int Amp3dj::GetRate(int slot) { return IsValidSlot(slot) ? d_->shared[slot].rate.load() : 0; }

namespace {
// Hands the decoded sound from `from` on to `visit` in pieces, reading ahead
// as needed: a whole sound as its worker decodes it, a windowed one through
// a decoder of its own.
void VisitSound(Sound& s, int64_t from, const std::function<bool(int64_t, const int16_t*, int)>& visit) {
    if (s.kind() == Sound::Kind::Window) {
        ScanSoundFile(s.path, from, visit, s.rate);
        return;
    }
    std::vector<int16_t> buf(static_cast<size_t>(s.rate / 10) * 2);
    for (int64_t pos = from;;) {
        int n = s.ReadPcm(pos, buf.data(), s.rate / 10);
        if (n == 0) {
            if (!s.WaitFor(pos, 30000)) return;
            continue;
        }
        if (!visit(pos, buf.data(), n)) return;
        pos += n;
    }
}
}  // namespace

void Amp3dj::SkipSilence(int slot, int threshold, int64_t fromMs, int64_t& startMs,
                         int64_t& endMs) {
    startMs = std::max<int64_t>(0, fromMs);
    endMs = GetLength(slot);
    if (!IsValidSlot(slot)) return;
    std::shared_ptr<Sound> s = d_->ui[slot].sound;
    if (!s || s->kind() == Sound::Kind::Silent) return;
    const int64_t rate = s->rate;
    const int64_t block = rate / 100;  // 10 ms
    const int64_t fromBlock = startMs * rate / 1000 / block;
    // Peak of each 10 ms block reaches the threshold?
    int64_t first = -1, last = -1, blockNo = fromBlock, inBlock = 0;
    bool loud = false;
    const bool whole = s->kind() == Sound::Kind::Whole;
    VisitSound(*s, fromBlock * block, [&](int64_t, const int16_t* d, int n) {
        for (int i = 0; i < n; ++i) {
            if (std::abs(static_cast<int>(d[2 * i])) >= threshold ||
                std::abs(static_cast<int>(d[2 * i + 1])) >= threshold)
                loud = true;
            if (++inBlock == block) {
                if (loud) {
                    if (first < 0) first = blockNo;
                    last = blockNo;
                }
                loud = false;
                inBlock = 0;
                ++blockNo;
            }
        }
        // The start is all a windowed sound needs; a whole one is read to the end.
        return whole || first < 0;
    });
    if (inBlock > 0 && loud) {
        if (first < 0) first = blockNo;
        last = blockNo;
    }
    if (first < 0) return;  // nothing reaches the threshold: (from, length)
    // One block of lead-in keeps a soft attack; never before fromMs.
    startMs = std::max<int64_t>(startMs, std::max<int64_t>(0, first - 1) * block * 1000 / rate);
    if (whole && s->Complete()) {
        int64_t frames = s->ExpectedFrames();
        endMs = std::min(frames, (last + 2) * block) * 1000 / rate;
    }
}

void Amp3dj::AnalyzeWave(int slot) {
    if (!IsValidSlot(slot)) return;
    SlotUi& u = d_->ui[slot];
    std::shared_ptr<Sound> s = u.sound;
    if (!s) return;
    d_->PostEvent(kEvAnalyzeStarted, slot);
    const int64_t block = s->rate / 100;
    const int64_t expected = std::max<int64_t>(1, s->ExpectedFrames());
    u.waveMin.clear();
    u.waveMax.clear();
    int peak = 0, lastTenth = 0, inBlock = 0;
    int16_t mn = 0, mx = 0;
    int64_t frames = 0;
    auto close = [&] {
        u.waveMin.push_back(mn);
        u.waveMax.push_back(mx);
        peak = std::max({peak, static_cast<int>(mx), -static_cast<int>(mn)});
        mn = mx = 0;
        inBlock = 0;
    };
    if (s->kind() == Sound::Kind::Silent) {
        frames = s->ExpectedFrames();
        u.waveMin.assign(static_cast<size_t>((frames + block - 1) / block), 0);
        u.waveMax = u.waveMin;
    } else {
        VisitSound(*s, 0, [&](int64_t, const int16_t* d, int n) {
            for (int i = 0; i < n * 2; ++i) {
                mn = std::min(mn, d[i]);
                mx = std::max(mx, d[i]);
                if (i % 2 == 1 && ++inBlock == block) close();
            }
            frames += n;
            int tenth = static_cast<int>(std::min<int64_t>(9, frames * 10 / expected));
            if (tenth > lastTenth) {
                lastTenth = tenth;
                d_->PostEvent(kEvAnalyzeProgress, slot, tenth * 10);
            }
            return true;
        });
        if (inBlock > 0) close();
    }
    d_->PostEvent(kEvAnalyzeProgress, slot, 100);
    d_->PostEvent(kEvAnalyzeDone, slot, static_cast<int>(u.waveMin.size()), std::min(peak, 32767),
                  static_cast<int>(frames * 1000 / s->rate));
}

// ---------------------------------------------------------------------------
// Levels

void Amp3dj::SetVolume(int slot, float percent, int rampMs) {
    if (!IsValidSlot(slot)) return;
    percent = std::clamp(FiniteOr(percent, 100.0f), 0.0f, 100.0f);
    d_->shared[slot].volume.store(percent);
    Command c = Simple(Cmd::Volume, slot, 0);
    c.f[0] = VolumeAmplitude(percent);
    c.f[1] = static_cast<float>(rampMs > 0 ? rampMs : 10);
    d_->Push(c);
}

void Amp3dj::SetVolumePlain(int slot, float percent, int rampMs) { SetVolume(slot, percent, rampMs); }

float Amp3dj::GetVolume(int slot) { return IsValidSlot(slot) ? d_->shared[slot].volume.load() : 0.0f; }

void Amp3dj::EnableGain(int slot, int on) {
    if (!IsValidSlot(slot)) return;
    d_->Push(Simple(Cmd::EnableGain, slot, 0, on != 0));
}

void Amp3dj::SetGain(int slot, int gain, int rampMs) {
    if (!IsValidSlot(slot)) return;
    Command c = Simple(Cmd::Gain, slot, 0);
    c.f[0] = std::clamp(gain, 0, 300) / 100.0f;
    c.f[1] = static_cast<float>(rampMs > 0 ? rampMs : 10);
    d_->Push(c);
}

void Amp3dj::SetEqBand(int slot, float hz, float bandwidth, float gainDb) {
    if (!IsValidSlot(slot) || !std::isfinite(hz)) return;
    Command c = Simple(Cmd::EqBand, slot, 0);
    c.f[0] = std::clamp(hz, 20.0f, 0.45f * static_cast<float>(d_->rate));
    c.f[1] = std::clamp(FiniteOr(bandwidth, 12.0f), 1.0f, 36.0f);
    c.f[2] = std::clamp(FiniteOr(gainDb, 0.0f), -15.0f, 15.0f);
    d_->Push(c);
}

void Amp3dj::VocalRemoverOn(int slot, int level, int depth, int baseHz) {
    if (!IsValidSlot(slot)) return;
    Command c = Simple(Cmd::Vocal, slot, 0, 1);
    c.f[0] = static_cast<float>(std::clamp(level, 0, 100));
    c.f[1] = static_cast<float>(std::clamp(depth, 0, 100));
    c.f[2] = static_cast<float>(baseHz <= 0 || baseHz > 20000 ? 200 : baseHz);
    d_->Push(c);
}

void Amp3dj::VocalRemoverOff(int slot) {
    if (!IsValidSlot(slot)) return;
    d_->Push(Simple(Cmd::Vocal, slot, 0, 0));
}

void Amp3dj::EffectOn(int slot, int effect, int on) {
    if (!IsValidSlot(slot) || !IsKnownEffect(effect)) return;
    SlotUi& u = d_->ui[slot];
    if (on && !u.effects) {
        // The first switch-on allocates, here on the caller's thread.
        u.effects = std::make_unique<Effects>(d_->rate);
        Command a = Simple(Cmd::EffectAttach, slot, 0);
        a.ptr = u.effects.get();
        d_->Push(a);
    }
    d_->Push(Simple(Cmd::EffectOn, slot, 0, (static_cast<int64_t>(effect) << 8) | (on ? 1 : 0)));
}

void Amp3dj::SetEffectParams(int slot, const EffectParams& params) {
    if (!IsValidSlot(slot) || !IsKnownEffect(params.effect)) return;
    Command c = Simple(Cmd::EffectParams, slot, 0);
    c.fx = Clamped(params);
    d_->Push(c);
}

void Amp3dj::SetFade(int slot, int fadeIn, int ms, int a, int) {
    if (!IsValidSlot(slot)) return;
    int v = a == 0 ? 0 : std::max(0, ms);  // fourth argument 0 disables
    d_->Push(Simple(fadeIn ? Cmd::FadeIn : Cmd::FadeOut, slot, 0, v));
}

void Amp3dj::SetPlayFadeIn(int slot, int ms) {
    if (!IsValidSlot(slot)) return;
    d_->Push(Simple(Cmd::PlayFadeIn, slot, 0, std::max(0, ms)));
}

// ---------------------------------------------------------------------------
// Key and tempo

void Amp3dj::SetPitch(int slot, float semitones) {
    if (!IsValidSlot(slot)) return;
    Command c = Simple(Cmd::Pitch, slot, 0);
    c.f[0] = std::clamp(FiniteOr(semitones, 0.0f), -24.0f, 24.0f);
    d_->Push(c);
}

void Amp3dj::SetPitchSemitones(int slot, int semitones) {
    SetPitch(slot, static_cast<float>(semitones));
}

void Amp3dj::SetTempo(int slot, float percent) {
    if (!IsValidSlot(slot)) return;
    Command c = Simple(Cmd::Tempo, slot, 0);
    c.f[0] = 1.0f + std::clamp(FiniteOr(percent, 0.0f), -90.0f, 90.0f) / 100.0f;
    d_->Push(c);
}

void Amp3dj::SetTempoAlt(int slot, float percent) {
    if (!IsValidSlot(slot)) return;
    Command c = Simple(Cmd::TempoAlt, slot, 0);
    c.f[0] = 1.0f + std::clamp(FiniteOr(percent, 0.0f), -90.0f, 90.0f) / 100.0f;
    d_->Push(c);
}

void Amp3dj::SetRate(int slot, int hz) {
    if (!IsValidSlot(slot)) return;
    int native = d_->shared[slot].rate.load();
    float factor = 1.0f;
    if (hz > 0 && native > 0 && hz != native)
        factor = std::clamp(static_cast<float>(hz) / native, 0.1f, 4.0f);
    Command c = Simple(Cmd::Rate, slot, 0);
    c.f[0] = factor;
    d_->Push(c);
}

// ---------------------------------------------------------------------------
// Export render (slot 14)

void Amp3dj::RenderMidiToWave(int slot, const std::string& midiPath, const std::string& wavPath) {
    if (!IsValidSlot(slot)) return;
    if (d_->renderWorker.joinable()) d_->renderWorker.join();
    d_->PostEvent(kEvRenderStarted, 0);
    IMidiWaveRenderer* r = d_->midiRenderer;
    if (r) r->PrepareRender();
    Impl* d = d_.get();
    d_->renderWorker = std::thread([d, r, slot, midiPath, wavPath] {
        int code = 1;
        std::error_code ec;
        if (r && std::filesystem::is_regular_file(midiPath, ec)) {
            code = r->RenderMidiFileToWav(midiPath, wavPath, [d](int pc) {
                d->PostEvent(kEvRenderProgress, 0, std::clamp(pc, 0, 100));
            });
        }
        d->PostEvent(kEvRenderDone, slot, code);
    });
}

// ---------------------------------------------------------------------------
// Sub-objects

void Amp3dj::MeterImpl::Attach(int slot, uintptr_t) {
    if (!IsValidSlot(slot)) return;
    o_.d_->Push(Simple(Cmd::Meter, slot, 0));
}

bool Amp3dj::OutputMixerImpl::Exists(int id) {
    int idx = id - kMixerAliasBase;
    return idx >= 0 && idx < static_cast<int>(o_.d_->mixerAliases.size()) &&
           o_.d_->mixerAliases[idx] > 0;
}

void Amp3dj::OutputMixerImpl::Remove(int id) {
    if (!Exists(id)) return;
    int idx = id - kMixerAliasBase;
    int dev = o_.d_->mixerAliases[idx] - 1;
    o_.d_->mixerAliases[idx] = 0;
    // Slots routed through it go back to its device.
    (void)dev;
}

int Amp3dj::OutputMixerImpl::Create(int device) {
    int dev = o_.d_->ResolveDevice(device);
    for (size_t i = 0; i < o_.d_->mixerAliases.size(); ++i) {
        if (o_.d_->mixerAliases[i] == 0) {
            o_.d_->mixerAliases[i] = dev + 1;
            return kMixerAliasBase + static_cast<int>(i);
        }
    }
    return kMixerAliasBase;
}

void Amp3dj::OutputMixerImpl::Start(int, int, int, int) {}

void Amp3dj::WaveViewImpl::Reset(int slot) {
    if (!IsValidSlot(slot)) return;
    o_.d_->ui[slot].waveMin.clear();
    o_.d_->ui[slot].waveMax.clear();
}

void Amp3dj::SoundFontImpl::SendMidi(int slot, uint8_t status, uint8_t d1, uint8_t d2) {
    if (slot != kSlotSynth) return;
    if (ISynthRenderSource* s = o_.d_->synth.load()) {
        if (status < 0x80 || status >= 0xF0) return;  // short channel messages only
        bool two = status >= 0xC0 && status <= 0xDF;
        s->SendShort(status, d1 & 0x7f, two ? 0 : (d2 & 0x7f));
    }
}

void Amp3dj::SoundFontImpl::SendEvent(int slot, int code, int a, int, int, int) {
    if (slot != kSlotSynth) return;
    if (code == 49 && a == 4) {
        if (ISynthRenderSource* s = o_.d_->synth.load()) s->GsReset();
        return;
    }
    o_.d_->ignoredCodes.fetch_add(1);
}

void Amp3dj::SoundFontImpl::SendChannelEvent(int slot, int code, int value, int step, int channel,
                                             int) {
    if (slot != kSlotSynth) return;
    if (code != 63 || step < 0 || step > 11 || channel < 0 || channel > 15) {
        o_.d_->ignoredCodes.fetch_add(1);
        return;
    }
    value = std::clamp(value, 0, 16384);
    if (ISynthRenderSource* s = o_.d_->synth.load())
        s->ScaleTuning(channel, step, (value - 8192) / 81.92);
}

void Amp3dj::SoundFontImpl::CloseStream(int slot) {
    if (slot != kSlotSynth) return;
    if (ISynthRenderSource* s = o_.d_->synth.load()) s->AllVoicesOff();
}

// ---------------------------------------------------------------------------
// Events and hosting

void Amp3dj::SetEventReceiver(IAudioEvents* receiver) { d_->receiver = receiver; }
void Amp3dj::SetSynthSource(ISynthRenderSource* source) { d_->synth.store(source); }
void Amp3dj::SetMidiWaveRenderer(IMidiWaveRenderer* renderer) { d_->midiRenderer = renderer; }
void Amp3dj::SetEventWakeup(std::function<void()> wake) { d_->wake = std::move(wake); }
void Amp3dj::SetDeviceMessage(std::function<void(const std::string&)> show) {
    d_->deviceMessage = std::move(show);
}

void Amp3dj::DeliverEvents() {
    EngineEvent e;
    while (d_->events.Pop(e)) {
        SlotShared* sh = IsValidSlot(e.ev.slot) ? &d_->shared[e.ev.slot] : nullptr;
        if (e.internal == kDeviceLost) {
            int dv = e.ev.slot;
            std::string name = dv >= 0 && dv < static_cast<int>(d_->devices.size())
                                   ? d_->devices[dv].first
                                   : std::string();
            if (d_->deviceMessage) d_->deviceMessage(name);
            continue;
        }
        if (e.internal == kAsyncDone) {
            int slot = e.ev.slot;
            SlotUi& u = d_->ui[slot];
            if (u.worker.joinable()) u.worker.join();
            if (sh->gen.load() != e.gen && !sh->opening.load()) continue;  // closed meanwhile
            sh->opening.store(false);
            std::shared_ptr<Sound> sound = std::move(u.pending);
            if (e.ev.a == kLoadOk && sound) {
                u.sound = sound;
                sh->lengthMs.store(sound->LengthMs());
                sh->rate.store(sound->nativeRate);
                sh->loaded.store(true);
                uint32_t g = sh->gen.fetch_add(1) + 1;
                Command c;
                c.type = Cmd::SetSound;
                c.slot = static_cast<int8_t>(slot);
                c.gen = g;
                c.ptr = sound.get();
                d_->Push(c);
                if (sh->state.load() == kStatePlaying) {
                    // Play was asked while it opened: it sounds now.
                    uint32_t g2 = sh->gen.fetch_add(1) + 1;
                    d_->Push(Simple(Cmd::Play, slot, g2));
                } else {
                    sh->state.store(kStateStopped);
                }
            } else {
                sh->state.store(kStateStopped);
            }
            if (d_->receiver) d_->receiver->OnAudioEvent(e.ev);
            continue;
        }
        if (e.ev.code == kEvEndOfSound && sh && sh->gen.load() != e.gen) continue;  // overtaken
        if (d_->receiver) d_->receiver->OnAudioEvent(e.ev);
    }
    for (int s = 0; s < kAudioSlotCount; ++s) {
        SlotShared& sh = d_->shared[s];
        if (sh.levelPending.exchange(false)) {
            AudioEvent ev{kEvLevels, s, sh.levelL.load(), sh.levelR.load(), 0, 0};
            if (d_->receiver) d_->receiver->OnAudioEvent(ev);
        }
    }
    d_->FreeRetired();
}

void Amp3dj::RenderOffline(float* lr, int frames) {
    int done = 0;
    while (done < frames) {
        int n = std::min(kBlock, frames - done);
        d_->RenderBlock(n);
        float* out = lr + done * 2;
        std::fill(out, out + n * 2, 0.0f);
        for (auto& b : d_->buses)
            for (int i = 0; i < n * 2; ++i) out[i] += b[i];
        done += n;
    }
}

void Amp3dj::WaitForWorkers() {
    for (auto& u : d_->ui)
        if (u.worker.joinable()) u.worker.join();
    if (d_->renderWorker.joinable()) d_->renderWorker.join();
}

int Amp3dj::Rate() const { return d_->rate; }

int64_t Amp3dj::NonFiniteBlocks() const { return d_->nonFinite.load(); }
int64_t Amp3dj::IgnoredSynthCodes() const { return d_->ignoredCodes.load(); }

}  // namespace zv::platform
