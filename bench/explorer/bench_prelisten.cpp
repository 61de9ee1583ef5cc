// Pre-listen: from PLAY to the first sounding frame the second output
// receives, for a local 5-minute MP3 cued two minutes in, and where the seek
// lands against the cue. Reported, never asserted.

#include "core/app.h"
#include "media/media_state.h"
#include "platform/audio/amp3dj.h"
#include "platform/audio/audio_sink.h"
#include "platform/audio/mp3_encoder.h"
#include "playback/playback_state.h"
#include "songlists/pre_listen.h"
#include "songlists/songlists_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zv;
using namespace zv::platform;

constexpr int kSeconds = 300;
constexpr int64_t kOnsetMs = 120000;  // silence before, a tone from here on

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A 44.1 kHz stereo MP3: silence, then a tone from kOnsetMs to the end.
const std::string& OnsetMp3() {
    static std::string path;
    if (!path.empty()) return path;
    path = (std::filesystem::temp_directory_path() / "zv_bench_prelisten.mp3").string();
    const int rate = 44100;
    std::vector<int16_t> pcm(static_cast<size_t>(kSeconds) * rate * 2);
    const int64_t onset = kOnsetMs * rate / 1000;
    for (int64_t i = onset; i < int64_t(kSeconds) * rate; ++i)
        pcm[size_t(i) * 2] = pcm[size_t(i) * 2 + 1] =
            static_cast<int16_t>(16000 * std::sin(2 * M_PI * 440 * double(i - onset) / rate));
    EncodeMp3(pcm.data(), int64_t(kSeconds) * rate, 2, rate, {192, false}, path);
    return path;
}

// The second output: paced like a device, noting when sound first arrives.
class FirstSoundSink : public AudioSink {
public:
    explicit FirstSoundSink(std::shared_ptr<std::atomic<int64_t>> first)
        : first_(std::move(first)), pace_(SteadyAudioClock()) {}
    bool Write(const float* lr, int frames) override {
        if (first_->load() == 0)
            for (int i = 0; i < frames * 2; ++i)
                if (std::fabs(lr[i]) > 1e-3f) {
                    first_->store(NowNs());
                    break;
                }
        return pace_.Write(lr, frames);
    }
    int64_t QueuedFrames() override { return pace_.QueuedFrames(); }
    bool RealTime() const override { return true; }
    std::string Name() const override { return "first sound"; }

private:
    std::shared_ptr<std::atomic<int64_t>> first_;
    NullSink pace_;
};

void Book(App& app, const std::string& file, int64_t cueMs) {
    app.play.NextSong = SongEntry{"bench", file, "MP3", 0};
    app.play.NextIsStop = false;
    app.media.PreListenCueMs = cueMs;
    app.media.PreListenCueFile = file;
}

// PLAY (load, seek to the onset, play) to the first sounding frame written
// to the device, in real time.
void BM_PreListenPlayToFirstSound(benchmark::State& state) {
    const std::string& mp3 = OnsetMp3();
    auto first = std::make_shared<std::atomic<int64_t>>(0);
    AudioEngineConfig cfg;
    cfg.listDevices = [] { return std::vector<std::pair<std::string, std::string>>{{"bench", "bench"}}; };
    cfg.openSink = [first](int, const std::string&, int) -> std::unique_ptr<AudioSink> {
        return std::make_unique<FirstSoundSink>(first);
    };
    auto amp = std::make_shared<Amp3dj>(cfg);
    amp->Init(kAudioSlotCount, 0, 0, 0, 0, 0);
    amp->InitDevices(kAudioSlotCount, 0, 0, 0, 0, 0);
    App app;
    app.media.Amp3dj = amp;
    std::vector<double> ms;
    for (auto _ : state) {
        Book(app, mp3, kOnsetMs);
        amp->Close(kPreListenSlot);
        app.lists.preListen.LoadedFile.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        first->store(0);
        const int64_t t0 = NowNs();
        PreListenPLAY(app);
        while (first->load() == 0 && NowNs() - t0 < 5'000'000'000) std::this_thread::sleep_for(std::chrono::microseconds(200));
        const double took = (first->load() - t0) / 1e6;
        ms.push_back(took);
        state.SetIterationTime(took / 1000.0);
        amp->Stop(kPreListenSlot);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}
BENCHMARK(BM_PreListenPlayToFirstSound)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// Where PLAY lands: cued 100 ms before the onset, the tone must come 100 ms
// into what the slot plays (offline, sample exact).
void BM_PreListenSeekLandsOnTheCue(benchmark::State& state) {
    const std::string& mp3 = OnsetMp3();
    double worst = 0;
    for (auto _ : state) {
        AudioEngineConfig cfg;
        cfg.offline = true;
        auto amp = std::make_shared<Amp3dj>(cfg);
        App app;
        app.media.Amp3dj = amp;
        Book(app, mp3, kOnsetMs - 100);
        PreListenPLAY(app);
        std::vector<float> out(Amp3dj::kBlockFrames * 2);
        int64_t frame = 0, onset = -1;
        while (onset < 0 && frame < amp->Rate()) {
            amp->RenderOffline(out.data(), Amp3dj::kBlockFrames);
            for (int i = 0; i < Amp3dj::kBlockFrames && onset < 0; ++i)
                if (std::fabs(out[size_t(i) * 2]) > 1e-2f) onset = frame + i;
            frame += Amp3dj::kBlockFrames;
        }
        const double landedMs = onset < 0 ? 1e9 : onset * 1000.0 / amp->Rate();
        worst = std::max(worst, std::fabs(landedMs - 100.0));
    }
    state.counters["seek_error_ms"] = worst;
}
BENCHMARK(BM_PreListenSeekLandsOnTheCue)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
