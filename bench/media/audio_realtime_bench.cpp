// Timing of the audio engine as a performer feels it: how long a Play takes
// to reach the output, how steady a metronome driven from another thread
// sounds, how much of each block the mixer needs with everything running,
// and how fast a MIDI file exports. Numbers are reported, never asserted.

#include "zv_paths.h"
#include "media/gm_port_source.h"
#include "platform/audio/amp3dj.h"
#include "platform/audio/audio_sink.h"
#include "platform/midi/gm_synth_port.h"
#include "platform/midifile/midi_file.h"
#include "sequencer/offline_render.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>
#include <vector>

namespace {

using namespace zv::platform;
namespace fs = std::filesystem;

constexpr int kRate = 48000;  // the engine's internal rate
constexpr int kBlock = Amp3dj::kBlockFrames;
constexpr double kBlockMs = 1000.0 * kBlock / kRate;
constexpr const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

fs::path BenchDir() {
    fs::path d = fs::temp_directory_path() / "zv_bench_realtime";
    fs::create_directories(d);
    return d;
}

// A 16-bit stereo WAV of fn(frame) in -1..1, written once per name.
std::string WriteWav(const std::string& name, int rate, double seconds,
                     const std::function<double(int64_t)>& fn) {
    std::string path = (BenchDir() / name).string();
    if (fs::exists(path)) return path;
    int64_t frames = static_cast<int64_t>(seconds * rate);
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    for (int64_t i = 0; i < frames; ++i)
        pcm[size_t(i) * 2] = pcm[size_t(i) * 2 + 1] = ToPcm16(static_cast<float>(fn(i)));
    std::ofstream(path, std::ios::binary) << EncodeWav16(pcm.data(), frames, 2, rate);
    return path;
}

// Nearest-rank percentile; 0 for no samples.
double Pct(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(std::ceil(p / 100.0 * double(v.size())));
    return v[std::clamp<size_t>(i, 1, v.size()) - 1];
}

// Device 0 as the mixer sees a sound card: paced by the steady clock like
// the null sink, holding `bufferMs` of audio ahead of the listener. It stamps
// every block as it arrives and, once armed, reports the first audible
// sample after that.
class ProbeSink : public AudioSink {
public:
    explicit ProbeSink(int bufferMs)
        : pace_(SteadyAudioClock()), bufferFrames_(int64_t(bufferMs) * kRate / 1000) {}

    bool Write(const float* lr, int frames) override {
        const int64_t now = NowNs();
        int first = -1;
        for (int i = 0; i < frames && first < 0; ++i)
            if (std::fabs(lr[2 * i]) > 1e-4f || std::fabs(lr[2 * i + 1]) > 1e-4f) first = i;
        if (first >= 0 && armed_.exchange(false, std::memory_order_acq_rel)) {
            hitNs_.store(now + int64_t(first) * 1'000'000'000 / kRate, std::memory_order_relaxed);
            hitFrame_.store(written_ + first, std::memory_order_relaxed);
            hit_.store(true, std::memory_order_release);
        }
        silentRun_.store(first < 0 ? silentRun_.load(std::memory_order_relaxed) + 1 : 0,
                         std::memory_order_release);
        written_ += frames;
        return pace_.Write(lr, frames);
    }
    int64_t QueuedFrames() override { return bufferFrames_; }
    bool RealTime() const override { return true; }
    std::string Name() const override { return "probe"; }

    void Arm() {
        hit_.store(false);
        armed_.store(true, std::memory_order_release);
    }
    // Wall time (ns) and output frame of the first audible sample since Arm;
    // false when nothing sounded within the timeout.
    bool WaitHit(int64_t& ns, int64_t& frame, int timeoutMs = 1000) {
        for (int64_t end = NowNs() + int64_t(timeoutMs) * 1'000'000; NowNs() < end;) {
            if (hit_.load(std::memory_order_acquire)) {
                ns = hitNs_.load(std::memory_order_relaxed);
                frame = hitFrame_.load(std::memory_order_relaxed);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        armed_.store(false);
        return false;
    }
    void WaitSilent(int blocks = 2) {
        while (silentRun_.load(std::memory_order_acquire) < blocks)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    double BufferMs() const { return 1000.0 * double(bufferFrames_) / kRate; }

private:
    NullSink pace_;
    const int64_t bufferFrames_;
    int64_t written_ = 0;  // mixer thread only
    std::atomic<bool> armed_{false}, hit_{false};
    std::atomic<int64_t> hitNs_{0}, hitFrame_{0};
    std::atomic<int> silentRun_{0};
};

// A real-time engine whose every slot plays on one probe sink.
struct RealTimeEngine {
    ProbeSink* probe = nullptr;
    Amp3dj amp;
    explicit RealTimeEngine(int bufferMs) : amp(Config()) {
        amp.SetBufferMs(bufferMs);
        amp.Init(19, 0, 0, 0, -1, 0);
        amp.InitDevices(19, 0, 0, 0, -1, 0);
    }
    ~RealTimeEngine() { amp.Reset(); }
    AudioEngineConfig Config() {
        AudioEngineConfig cfg;
        cfg.clock = SteadyAudioClock();
        cfg.listDevices = [] { return std::vector<std::pair<std::string, std::string>>{{"Probe", "probe"}}; };
        cfg.openSink = [this](int device, const std::string&, int ms) -> std::unique_ptr<AudioSink> {
            if (device != 0) return nullptr;
            auto s = std::make_unique<ProbeSink>(ms);
            probe = s.get();
            return s;
        };
        return cfg;
    }
};

// ---- Start latency ----------------------------------------------------------

// Play on a loaded deck until its first sample leaves the mixer, 200 times,
// the calls spread over the block phase. "total" adds the device buffer.
void BM_StartLatency(benchmark::State& state) {
    const std::string tone = WriteWav("tone.wav", kRate, 2.0, [](int64_t i) {
        return 0.5 * std::cos(2 * M_PI * 440.0 * double(i) / kRate);  // audible from sample 0
    });
    RealTimeEngine e(static_cast<int>(state.range(0)));
    e.amp.Load(0, tone);
    e.amp.WaitForWorkers();
    std::vector<double> mixMs;
    std::mt19937 rng(1);
    std::uniform_int_distribution<int> phaseUs(0, 6000);
    for (auto _ : state) {
        for (int i = 0; i < 200 && e.probe; ++i) {
            e.probe->WaitSilent();
            std::this_thread::sleep_for(std::chrono::microseconds(phaseUs(rng)));
            e.probe->Arm();
            int64_t t0 = NowNs(), ns = 0, frame = 0;
            e.amp.Play(0);
            if (e.probe->WaitHit(ns, frame)) mixMs.push_back(double(ns - t0) / 1e6);
            e.amp.Stop(0);
        }
    }
    const double buf = e.probe ? e.probe->BufferMs() : 0;
    state.counters["buffer_ms"] = buf;
    state.counters["starts"] = double(mixMs.size());
    state.counters["mix_p50_ms"] = Pct(mixMs, 50);
    state.counters["mix_p99_ms"] = Pct(mixMs, 99);
    state.counters["mix_max_ms"] = Pct(mixMs, 100);
    state.counters["total_p50_ms"] = Pct(mixMs, 50) + buf;
    state.counters["total_p99_ms"] = Pct(mixMs, 99) + buf;
    state.counters["total_max_ms"] = Pct(mixMs, 100) + buf;
}
BENCHMARK(BM_StartLatency)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// ---- Metronome -------------------------------------------------------------

// A click every 500 ms on absolute deadlines for 60 s, as the metronome
// thread drives slot 15: onset after the call (one block expected) and the
// spacing of the clicks in output frames (500 ms expected).
void BM_MetronomeClick(benchmark::State& state) {
    const int seconds = static_cast<int>(state.range(0));
    RealTimeEngine e(50);
    e.amp.Load(kSlotClick, std::string(ZV_SOURCE_DIR) + "/res/mstk1.rsc");
    e.amp.WaitForWorkers();
    std::vector<double> onsetMs, onsetDev, intervalDev, wakeLateMs;
    for (auto _ : state) {
        int64_t lastFrame = -1;
        auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        for (int k = 0; k < seconds * 2 && e.probe; ++k) {
            auto deadline = start + std::chrono::milliseconds(500) * k;
            std::this_thread::sleep_until(deadline);
            e.probe->Arm();
            int64_t t0 = NowNs(), ns = 0, frame = 0;
            e.amp.Play(kSlotClick);
            wakeLateMs.push_back(double(t0 - std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                  deadline.time_since_epoch()).count()) / 1e6);
            if (!e.probe->WaitHit(ns, frame, 400)) continue;
            double onset = double(ns - t0) / 1e6;
            onsetMs.push_back(onset);
            onsetDev.push_back(std::fabs(onset - kBlockMs));
            if (lastFrame >= 0) intervalDev.push_back(std::fabs(double(frame - lastFrame) * 1000.0 / kRate - 500.0));
            lastFrame = frame;
        }
    }
    state.counters["clicks"] = double(onsetMs.size());
    state.counters["onset_p50_ms"] = Pct(onsetMs, 50);
    state.counters["onset_max_ms"] = Pct(onsetMs, 100);
    state.counters["onset_dev_p99_ms"] = Pct(onsetDev, 99);
    state.counters["onset_dev_max_ms"] = Pct(onsetDev, 100);
    state.counters["interval_dev_p99_ms"] = Pct(intervalDev, 99);
    state.counters["interval_dev_max_ms"] = Pct(intervalDev, 100);
    state.counters["wake_late_p99_ms"] = Pct(wakeLateMs, 99);
}
BENCHMARK(BM_MetronomeClick)->Arg(60)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// ---- Mixer load --------------------------------------------------------------

struct TimedMidi {
    int64_t frame;
    uint8_t status, data1, data2;
};

// The channel messages of a MIDI file on the engine's frame clock (tempo
// changes followed; SMPTE files give nothing).
std::vector<TimedMidi> MidiAtFrames(const std::string& path) {
    SmfFile f;
    std::vector<TimedMidi> out;
    if (!ReadSmfPath(path, f).Loaded() || f.TicksPerQuarter() <= 0) return out;
    std::vector<const SmfEvent*> all;
    for (auto& t : f.tracks)
        for (auto& ev : t.events) all.push_back(&ev);
    std::stable_sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->tick < b->tick; });
    double us = 0, usPerQuarter = 500000;
    int64_t tick = 0;
    for (const SmfEvent* ev : all) {
        us += double(ev->tick - tick) * usPerQuarter / f.TicksPerQuarter();
        tick = ev->tick;
        if (ev->status == 0xFF && ev->data1 == 0x51 && ev->dataLen == 3) {
            auto d = f.Data(*ev);
            usPerQuarter = double((uint8_t(d[0]) << 16) | (uint8_t(d[1]) << 8) | uint8_t(d[2]));
        } else if (ev->status >= 0x80 && ev->status < 0xF0) {
            out.push_back({int64_t(us * kRate / 1e6), ev->status, ev->data1, ev->data2});
        }
    }
    return out;
}

// A busy show rendered offline block by block: two processed decks, the
// second track, ten pads retriggered, the metronome and the GM port playing
// a song. Per-block render time as a share of the block's 5.33 ms.
void BM_MixerLoad(benchmark::State& state) {
    const int seconds = 60;
    const std::string music = WriteWav("music.wav", 44100, seconds + 15, [](int64_t i) {
        double t = double(i) / 44100, beat = std::fmod(t, 0.5);
        double chord = 0.15 * (std::sin(2 * M_PI * 220 * t) + std::sin(2 * M_PI * 277.2 * t) +
                               std::sin(2 * M_PI * 329.6 * t));
        return chord + 0.5 * std::exp(-beat * 30) * std::sin(2 * M_PI * 60 * beat);
    });
    const std::string pad = WriteWav("pad.wav", kRate, 0.3, [](int64_t i) {
        uint32_t h = uint32_t(i) * 2654435761u;
        return 0.6 * std::exp(-double(i) / 2400) * ((h >> 8) / double(1 << 24) - 0.5);
    });
    GmSynthPort port{GmSynthPort::Config{{kFont}, double(kRate), kBlock, GmSynthPort::Mode::Offline, true}};
    zv::GmPortSource source{port};
    const bool gm = port.open() && port.waitReady();
    const auto song = MidiAtFrames(std::string(ZV_TESTDATA_DIR) + "/midi/Schubert_Standchen.mid");

    std::vector<double> pct;
    double sumSq = 0;
    int playing = 0;
    for (auto _ : state) {
        Amp3dj amp(AudioEngineConfig{true, nullptr, nullptr, nullptr});
        if (gm) amp.SetSynthSource(&source);
        for (int s : {0, 1, int(kSlotSecondTrack)}) amp.Load(s, music);
        for (int s = kSlotFirstPad; s <= kSlotLastPad; ++s) amp.Load(s, pad);
        amp.Load(kSlotClick, std::string(ZV_SOURCE_DIR) + "/res/mstk1.rsc");
        amp.WaitForWorkers();
        for (int s : {0, 1}) {
            amp.SetTempo(s, s ? 8.0f : -10.0f);
            amp.SetPitchSemitones(s, s ? -1 : 2);
            amp.SetEqBand(s, 200, 24, 6);
            amp.SetEqBand(s, 1500, 24, -6);
            amp.SetEqBand(s, 10000, 24, 6);
            amp.EffectOn(s, kEffectCompressor, 1);
            amp.EffectOn(s, kEffectReverb, 1);
        }
        for (int s : {0, 1, int(kSlotSecondTrack)}) amp.Play(s);
        std::vector<float> out(kBlock * 2);
        size_t next = 0;
        int64_t nextClick = 0, nextPad = 0;
        int padSlot = kSlotFirstPad;
        for (int64_t f = 0; f < int64_t(seconds) * kRate; f += kBlock) {
            if (f >= nextClick) {
                amp.Play(kSlotClick);
                nextClick += kRate / 2;
            }
            if (f >= nextPad) {
                amp.Play(padSlot);
                padSlot = padSlot == kSlotLastPad ? int(kSlotFirstPad) : padSlot + 1;
                nextPad += kRate / 8;
            }
            for (; gm && next < song.size() && song[next].frame < f + kBlock; ++next)
                amp.SoundFontStream().SendMidi(kSlotSynth, song[next].status, song[next].data1, song[next].data2);
            int64_t t0 = NowNs();
            amp.RenderOffline(out.data(), kBlock);
            pct.push_back(double(NowNs() - t0) / 1e6 / kBlockMs * 100.0);
            for (float v : out) sumSq += double(v) * v;
        }
        // Proof that the show really ran: decks still playing, signal out.
        for (int s : {0, 1, int(kSlotSecondTrack)}) playing += amp.GetState(s) == kStatePlaying;
        amp.SetSynthSource(nullptr);
    }
    state.counters["gm_port"] = gm ? 1 : 0;
    state.counters["gm_rendered_s"] = double(port.framesRendered()) / kRate;
    state.counters["midi_msgs"] = double(song.size());
    state.counters["blocks"] = double(pct.size());
    state.counters["tracks_playing"] = playing;
    state.counters["out_rms_dbfs"] = pct.empty() ? 0 : 10 * std::log10(sumSq / (double(pct.size()) * kBlock * 2) + 1e-20);
    state.counters["block_p50_pct"] = Pct(pct, 50);
    state.counters["block_p99_pct"] = Pct(pct, 99);
    state.counters["block_max_pct"] = Pct(pct, 100);
}
BENCHMARK(BM_MixerLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// ---- MIDI export ---------------------------------------------------------------

// Seconds of audio in a canonical 16-bit stereo WAV.
double WavSeconds(const std::string& path, int rate) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec || size < 44 ? 0.0 : double(size - 44) / 4.0 / rate;
}

struct RenderDone : IAudioEvents {
    int code = -1;
    void OnAudioEvent(const AudioEvent& ev) override {
        if (ev.code == kEvRenderDone) code = ev.a;
    }
};

// Every test MIDI file exported through slot 14 with the sequencer's
// offline renderer behind it, as the program wires it (without a live
// performance to copy, so no mutes or transposition), in × real time. The
// FluidSynth command line renders the same files with the same font beside
// it when it is installed; 0 when it is not.
void BM_RenderMidiToWave(benchmark::State& state) {
    std::vector<std::string> files;
    for (auto& e : fs::directory_iterator(std::string(ZV_TESTDATA_DIR) + "/midi")) {
        auto ext = e.path().extension().string();
        if (ext == ".mid" || ext == ".kar") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    const bool haveCli = std::system("command -v fluidsynth >/dev/null 2>&1") == 0;
    double ours = 0, oursWall = 0, cli = 0, cliWall = 0;
    int failed = 0;
    for (auto _ : state) {
        zv::OfflineMidiRenderer renderer({kFont});
        Amp3dj amp(AudioEngineConfig{true, nullptr, nullptr, nullptr});
        amp.SetMidiWaveRenderer(&renderer);
        RenderDone done;
        amp.SetEventReceiver(&done);
        for (const auto& midi : files) {
            const std::string stem = fs::path(midi).stem().string();
            const std::string wav = (BenchDir() / (stem + ".wav")).string();
            done.code = -1;
            int64_t t0 = NowNs();
            amp.RenderMidiToWave(kSlotExport, midi, wav);
            amp.WaitForWorkers();
            double wall = double(NowNs() - t0) / 1e9;
            amp.DeliverEvents();
            if (done.code != 0) {
                ++failed;
                continue;
            }
            double audio = WavSeconds(wav, zv::OfflineMidiRenderer::kSampleRate);
            ours += audio;
            oursWall += wall;
            state.counters[stem + "_x_rt"] = wall > 0 ? audio / wall : 0;
            if (haveCli) {
                const std::string out = (BenchDir() / (stem + "_cli.wav")).string();
                const std::string cmd = "fluidsynth -ni -F '" + out + "' -r 44100 '" + kFont + "' '" +
                                        midi + "' >/dev/null 2>&1";
                t0 = NowNs();
                if (std::system(cmd.c_str()) == 0) {
                    cliWall += double(NowNs() - t0) / 1e9;
                    cli += WavSeconds(out, 44100);
                }
            }
        }
        amp.SetEventReceiver(nullptr);
        amp.SetMidiWaveRenderer(nullptr);
    }
    state.counters["files"] = double(files.size());
    state.counters["failed"] = failed;
    state.counters["audio_s"] = ours;
    state.counters["zv_x_rt"] = oursWall > 0 ? ours / oursWall : 0;
    state.counters["fluidsynth_cli"] = haveCli ? 1 : 0;
    state.counters["fluidsynth_x_rt"] = cliWall > 0 ? cli / cliWall : 0;
}
BENCHMARK(BM_RenderMidiToWave)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
