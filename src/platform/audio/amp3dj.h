#pragma once
// The audio engine behind IAudioPlayer: stereo float inside at the engine's
// rate (48 kHz for the sound card; a render to a file may run at the file's
// rate), blocks of 256 frames. Callers post commands to a lock-free queue; the mixer
// applies them at the start of its next block and renders every slot's
// chain: sound -> stretch/key/rate -> vocal remover -> EQ bands -> effects
// 7, 1, 4, 3, 8 -> gain -> volume -> fade -> level tap -> device bus.
//
// Real-time mode runs one mixer thread paced by the first open device
// (ALSA, or the null sink when there is none). Offline mode has no thread:
// RenderOffline pulls the same mixer as fast as the caller likes, and
// commands given between renders act at the next block.

#include "platform/audio/audio_player.h"
#include "platform/audio/audio_sink.h"
#include "platform/audio/engine_rate.h"
#include "platform/audio/synth_source.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::platform {

class Sound;

struct AudioEngineConfig {
    bool offline = false;
    // Real-time null sink pacing (and nothing else); default: steady clock.
    std::shared_ptr<IAudioClock> clock;
    // Opens a device's sink; default: ALSA by the device list. Returning
    // nullptr puts the device on the null sink.
    std::function<std::unique_ptr<AudioSink>(int device, const std::string& alsaName, int bufferMs)>
        openSink;
    // Device list; default: the ALSA hints.
    std::function<std::vector<std::pair<std::string, std::string>>()> listDevices;
    // Offline: a render waits for sound still being decoded instead of
    // playing silence as real time must.
    bool offlineWaitsForDecoding = true;
    // Frames per second of everything inside (sounds are decoded to it) and
    // of the blocks the sinks get. A sound already at this rate, played
    // with key and tempo neutral, is never resampled: only volume, fades
    // and effects act on its samples.
    int rate = kEngineRate;
};

class Amp3dj final : public IAudioPlayer {
public:
    static constexpr int kBlockFrames = 256;

    explicit Amp3dj(AudioEngineConfig cfg = {});
    ~Amp3dj() override;
    Amp3dj(const Amp3dj&) = delete;
    Amp3dj& operator=(const Amp3dj&) = delete;

    // --- IAudioPlayer -----------------------------------------------------
    void SetOutputMode(int mode) override;
    void SetBufferMs(int ms) override;
    int BufferMs() override;
    void Init(int count, uintptr_t window, int devA, int devB, int devC, int devD) override;
    void InitDevices(int count, uintptr_t window, int devA, int devB, int devC, int devD) override;
    void SetSlotDevice(int slot, int deviceOrMixer) override;
    int DeviceKind(int device) override;
    int DeviceCount() override;
    std::string DeviceName(int device) override;
    int AsioDriverCount() override { return 0; }
    void SetRealTimeProcessing(bool on) override;
    bool RealTimeProcessing() override;
    void Reset() override;

    int Load(int slot, const std::string& path) override;
    int LoadFast(int slot, const std::string& path) override;
    int LoadStream(int slot, const std::string& url) override;
    int LoadAsync(int slot, const std::string& path) override;
    void Close(int slot) override;

    void Play(int slot) override;
    void PlayAfter(int slot, int delayMs) override;
    void PlayLoop(int slot) override;
    void Pause(int slot) override;
    void Resume(int slot) override;
    void Stop(int slot) override;
    void LeaveLoop(int slot) override;
    void Seek(int slot, int64_t ms) override;
    void StepForward(int slot) override;
    void StepBack(int slot) override;
    void SetStepMs(int slot, float ms) override;

    int GetState(int slot) override;
    int64_t GetPosition(int slot) override;
    int64_t GetLength(int slot) override;
    std::string LengthText(int slot) override;
    int GetRate(int slot) override;
    void SkipSilence(int slot, int threshold, int64_t fromMs, int64_t& startMs,
                     int64_t& endMs) override;
    void AnalyzeWave(int slot) override;

    void SetVolume(int slot, float percent, int rampMs) override;
    void SetVolumePlain(int slot, float percent, int rampMs) override;
    float GetVolume(int slot) override;
    void EnableGain(int slot, int on) override;
    void SetGain(int slot, int gain, int rampMs) override;
    void SetEqBand(int slot, float hz, float bandwidth, float gainDb) override;
    void VocalRemoverOn(int slot, int level, int depth, int baseHz) override;
    void VocalRemoverOff(int slot) override;
    void EffectOn(int slot, int effect, int on) override;
    void SetEffectParams(int slot, const EffectParams& params) override;
    void SetFade(int slot, int fadeIn, int ms, int a, int b) override;
    void SetPlayFadeIn(int slot, int ms) override;

    void SetPitch(int slot, float semitones) override;
    void SetPitchSemitones(int slot, int semitones) override;
    void SetTempo(int slot, float percent) override;
    void SetTempoAlt(int slot, float percent) override;
    void SetRate(int slot, int hz) override;

    void RenderMidiToWave(int slot, const std::string& midiPath,
                          const std::string& wavPath) override;

    IAudioMeter& Meter() override { return meter_; }
    IOutputMixer& OutputMixer() override { return outputMixer_; }
    IWaveView& WaveView() override { return waveView_; }
    ISoundFontStream& SoundFontStream() override { return soundFont_; }

    void SetEventReceiver(IAudioEvents* receiver) override;

    // --- Hosting and glue -------------------------------------------------
    // The GM port rendered into slot 13 (null: slot 13 synth is silent); it
    // renders at the engine's rate.
    void SetSynthSource(ISynthRenderSource* source);
    void SetMidiWaveRenderer(IMidiWaveRenderer* renderer);
    // Called (from the notifier thread) when events wait; the glue posts a
    // queued call to DeliverEvents on the UI thread.
    void SetEventWakeup(std::function<void()> wake);
    // UI thread: delivers waiting events to the receiver.
    void DeliverEvents();
    // A device that could not open or was lost: the text names it.
    void SetDeviceMessage(std::function<void(const std::string& deviceName)> show);

    // The rate the engine runs at (the configured one, within 8-192 kHz).
    int Rate() const;
    // Offline mode: renders `frames` frames of the sum of every device bus.
    void RenderOffline(float* lr, int frames);
    // Waits for background loads and renders (tests, shutdown).
    void WaitForWorkers();
    // Slot blocks silenced because they turned non-finite.
    int64_t NonFiniteBlocks() const;
    // Short messages to slot 13 with codes the stream does not know.
    int64_t IgnoredSynthCodes() const;

    struct Impl;

private:
    class MeterImpl : public IAudioMeter {
    public:
        explicit MeterImpl(Amp3dj& o) : o_(o) {}
        void Attach(int slot, uintptr_t view) override;
    private:
        Amp3dj& o_;
    };
    class OutputMixerImpl : public IOutputMixer {
    public:
        explicit OutputMixerImpl(Amp3dj& o) : o_(o) {}
        bool Exists(int id) override;
        void Remove(int id) override;
        int Create(int device) override;
        void Start(int id, int a, int b, int c) override;
    private:
        Amp3dj& o_;
    };
    class WaveViewImpl : public IWaveView {
    public:
        explicit WaveViewImpl(Amp3dj& o) : o_(o) {}
        void Reset(int slot) override;
    private:
        Amp3dj& o_;
    };
    class SoundFontImpl : public ISoundFontStream {
    public:
        explicit SoundFontImpl(Amp3dj& o) : o_(o) {}
        void SendMidi(int slot, uint8_t status, uint8_t data1, uint8_t data2) override;
        void SendEvent(int slot, int code, int a, int b, int c, int d) override;
        void SendChannelEvent(int slot, int code, int value, int step, int channel, int e) override;
        void CloseStream(int slot) override;
    private:
        Amp3dj& o_;
    };

    int LoadImpl(int slot, const std::string& path, bool fast);

    std::unique_ptr<Impl> d_;
    MeterImpl meter_{*this};
    OutputMixerImpl outputMixer_{*this};
    WaveViewImpl waveView_{*this};
    SoundFontImpl soundFont_{*this};
};

}  // namespace zv::platform
