#pragma once
// Device 0: the software General MIDI port on FluidSynth, so the default port
// sounds on a machine with no MIDI hardware. Messages enter a queue stamped
// with their due time (the send time less the sender's lateness) and take
// effect at the sample one audio block plus the schedule latency after it,
// counted on the rendered stream's own time, which keeps the latency
// constant whatever the block boundaries, however late within the schedule
// latency the sender was, and however late the rendering thread woke. The sound is pulled
// through render(): by the audio engine's synthesizer slot, by FluidSynth's
// own ALSA driver until that host exists, or by an offline renderer.

#include "platform/midi/midi_device.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

namespace zv::platform {

class GmSynthPort : public MidiOutDevice {
public:
    enum class Mode { Live, Offline };
    struct Config {
        std::vector<std::string> fontCandidates;  // tried in order; empty = the system's list
        double sampleRate = 44100.0;
        int blockFrames = 512;  // the constant latency, one block
        Mode mode = Mode::Live;
        bool externalRender = false;  // an audio host pulls render(); no own driver
    };

    // The default font order: the big GM font, Debian's GM alternative, the small one.
    static std::vector<std::string> DefaultFontCandidates();

    explicit GmSynthPort(Config cfg);
    ~GmSynthPort() override;
    GmSynthPort(const GmSynthPort&) = delete;
    GmSynthPort& operator=(const GmSynthPort&) = delete;

    // Called (on the loading thread) when no candidate font could be loaded.
    void setLoadFailedHandler(std::function<void(const std::string& lastTried)> h) {
        loadFailed_ = std::move(h);
    }

    // The live clock in ns (default: the monotonic clock); a test steps it.
    void setClock(std::function<std::int64_t()> clock) { clock_ = std::move(clock); }
    std::string name() const override { return "Zavora GM Synth"; }
    bool open() override;
    void close() override;
    bool sendShort(const std::uint8_t* bytes, std::size_t len) override;
    bool sendSysEx(std::span<const std::uint8_t> bytes) override;
    void setScheduleLatency(std::int64_t ns) override { scheduleLatencyNs_.store(ns); }
    // The whole delay from due time to sound: the schedule latency and one block.
    std::int64_t latencyNs() const;

    // For measurements: called on the rendering thread with every message as
    // it takes effect and the frame (counted from the first render) it starts at.
    using ApplyObserver = std::function<void(const std::uint8_t* bytes, std::size_t len, std::int64_t frame)>;
    void setApplyObserver(ApplyObserver o) { observer_ = std::move(o); }

    // Blocks until the font loader has finished; true when a font is loaded.
    bool waitReady();
    bool ready() const { return ready_.load(); }
    const std::string& fontPath() const { return fontPath_; }

    // Fills `frames` samples of each channel, applying due messages on the way.
    void render(float* left, float* right, int frames);
    // The port's clock in ns: frames rendered (offline) or the monotonic clock (live).
    std::int64_t nowNs() const;
    std::int64_t framesRendered() const { return framesRendered_.load(); }

    // For the audio engine's synthesizer slot: a tuning of one note class on
    // one channel in cents, and an all-sound-off that drops pending messages.
    void setScaleTuning(int noteClass, int channel, double cents);
    void allSoundOffAndDrop();

    // Queries for tests and the channel view.
    int programOf(int chan) const;  // -1 when unknown
    int bankOf(int chan) const;
    int ccOf(int chan, int cc) const;
    bool isDrumChannel(int chan) const { return bankOf(chan) == 128; }
    // The synthesizer's reverb and chorus levels of all effect groups, and
    // the levels it starts with (-1 before a synthesizer exists).
    double reverbLevel() const;
    double chorusLevel() const;
    double defaultReverbLevel() const;
    double defaultChorusLevel() const;

    static bool IsResetSysExBytes(std::span<const std::uint8_t> b);

private:
    struct Msg {
        std::int64_t stampNs;
        std::uint16_t len;
        bool sysex;
        std::array<std::uint8_t, 256> bytes;
    };
    static constexpr std::size_t kQueue = 4096;

    bool push(bool sysex, const std::uint8_t* b, std::size_t n);
    void apply(const Msg& m);
    void applySysEx(const std::uint8_t* b, std::size_t n);
    bool applyGsEffectLevel(const std::uint8_t* b, std::size_t n);
    void startLoad();
    bool loadFonts();
    void resetAll();
    // Where the block starting at `firstFrame` lies on the port's clock (the
    // rendering thread's own state).
    std::int64_t blockTimeNs(std::int64_t wakeNs, std::int64_t firstFrame);
    static int audioCallback(void* data, int len, int nfx, float* fx[], int nout, float* out[]);

    Config cfg_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
    std::function<void(const std::string&)> loadFailed_;
    std::string fontPath_;

    std::future<bool> loader_;
    std::atomic<bool> loadStarted_{false};
    std::atomic<bool> ready_{false};
    std::atomic<bool> loadFailedFlag_{false};
    std::atomic<bool> accepting_{false};

    // Single consumer (render); producers serialise on pushMutex_.
    std::mutex pushMutex_;
    std::vector<Msg> ring_;
    std::atomic<std::size_t> head_{0};  // next to read
    std::atomic<std::size_t> tail_{0};  // next to write
    std::atomic<std::size_t> dropUpTo_{0};
    std::atomic<std::int64_t> framesRendered_{0};
    std::atomic<std::int64_t> scheduleLatencyNs_{0};
    ApplyObserver observer_;
    std::function<std::int64_t()> clock_;
    bool streamAnchored_ = false;       // rendering thread only
    std::int64_t streamOriginNs_ = 0;   // the clock's time of frame 0
    std::int64_t farSinceNs_ = -1;      // since when wake-ups show a far later origin
    std::atomic<long> overflow_{0};
    std::array<std::array<double, 12>, 16> tuning_{};
};

}  // namespace zv::platform
