// Seeks from the position slider and the locator buttons: the UI-thread cost
// of a slider seek on a 100,000-event MIDI song, and how long after an audio
// seek the new position is heard (offline engine). Reported, never asserted.

#include "core/app.h"
#include "media/song_kind.h"
#include "editor/locators.h"
#include "media/media_state.h"
#include "platform/audio/amp3dj.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_sink.h"
#include "playback/slider_locators.h"
#include "playback/tempo_key.h"
#include "playback/tempo_key_state.h"
#include "sequencer/song_bridge.h"
#include "song/song_model.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace zv;

// The main window's side with the slider's knob held at a chosen place;
// the engines under it are the real ones.
class KnobWindow : public ITransportControlsWindow {
public:
    int knob = 0;
    std::string Caption(const std::string&) override { return {}; }
    void SetCaption(const std::string&, const std::string&) override {}
    int SliderValue() override { return knob; }
    void SetSliderValue(int percent) override { knob = percent; }
    void ShowAllLocatorButtons() override {}
    void ShowLoopLocatorButtons() override {}
};

// The event table full (99,999 events after the header slot) over ten minutes: notes on four channels with a controller
// change every eighth event, so the chase has real work.
void FillBigSong(App& app) {
    SongModel& s = app.song;
    const int n = kEvSlots - 1;
    for (int i = 1; i <= n; ++i) {
        const int ch = i % 4;
        if (i % 8 == 0) {
            s.EvStatus[i] = static_cast<std::uint8_t>(0xB0 + ch);
            s.EvData1[i] = 7;
            s.EvData2[i] = static_cast<std::uint8_t>(60 + i % 60);
        } else {
            s.EvStatus[i] = static_cast<std::uint8_t>((i % 2 ? 0x90 : 0x80) + ch);
            s.EvData1[i] = static_cast<std::uint8_t>(48 + i % 24);
            s.EvData2[i] = static_cast<std::uint8_t>(i % 2 ? 100 : 0);
        }
        s.EvTime[i] = static_cast<std::int32_t>(static_cast<std::int64_t>(i) * 600000 / n);
    }
    s.EvCount = n;
    app.media.SongKind = kKindMidi;
    // As the program wires it: the song model's seek reaches the sequencer's chase.
    InstallSequencerSongHooks(app);
}

void BM_SliderSeekMidi100k(benchmark::State& state) {
    App app;
    FillBigSong(app);
    auto window = std::make_shared<KnobWindow>();
    app.controls.window = window;
    int knob = 0;
    double worstMs = 0;
    for (auto _ : state) {
        window->knob = knob;
        knob = (knob + 37) % 101;               // spread over the song, forwards and back
        app.controls.SliderSeekPending = true;
        const auto t0 = std::chrono::steady_clock::now();
        CommitSliderSeek(app);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (ms > worstMs) worstMs = ms;
    }
    state.counters["worst_ms"] = worstMs;
    state.counters["goal_ms"] = 50;
}
BENCHMARK(BM_SliderSeekMidi100k)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_LocatorJumpMidi100k(benchmark::State& state) {
    App app;
    FillBigSong(app);
    for (int n = 1; n <= 10; ++n) app.song.SongLocators[static_cast<std::size_t>(n)].Position = n * 55000;
    int n = 1;
    for (auto _ : state) {
        GotoLocator(app, n, false);
        n = n % 10 + 1;
    }
}
BENCHMARK(BM_LocatorJumpMidi100k)->Unit(benchmark::kMillisecond)->Iterations(40);

// Two minutes of sine, 440 Hz in the first and 880 Hz in the second, as a WAV.
const std::string& TwoToneWav() {
    static std::string path;
    if (!path.empty()) return path;
    path = (std::filesystem::temp_directory_path() / "zv_bench_two_tone.wav").string();
    platform::FileSink sink(path, platform::kEngineRate);
    std::vector<float> block(4800 * 2);
    for (int64_t f = 0; f < int64_t(120) * platform::kEngineRate; f += 4800) {
        for (int i = 0; i < 4800; ++i) {
            const double t = double(f + i) / platform::kEngineRate;
            const double hz = t < 60.0 ? 440.0 : 880.0;
            block[size_t(i) * 2] = block[size_t(i) * 2 + 1] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * t));
        }
        sink.Write(block.data(), 4800);
    }
    sink.Close();
    return path;
}

// Zero crossings of the left channel in a block: 2 × frequency × seconds.
int Crossings(const std::vector<float>& lr, int frames) {
    int n = 0;
    for (int i = 1; i < frames; ++i)
        if ((lr[size_t(i - 1) * 2] < 0) != (lr[size_t(i) * 2] < 0)) ++n;
    return n;
}

// From the seek call to the first 5 ms block that carries the new tone.
void BM_AudioSeekAudible(benchmark::State& state) {
    const std::string& wav = TwoToneWav();
    const int block = platform::kEngineRate / 200;   // 5 ms
    double worstMs = 0;
    for (auto _ : state) {
        App app;
        auto amp = std::make_shared<platform::Amp3dj>(platform::AudioEngineConfig{true, nullptr, nullptr, nullptr});
        app.media.Amp3dj = amp;
        app.media.CurrentDeck = 0;
        app.media.SongKind = kKindAudio;
        amp->Load(0, wav);
        amp->Play(0);
        std::vector<float> out(size_t(block) * 2);
        for (int i = 0; i < 100; ++i) amp->RenderOffline(out.data(), block);   // half a second at 440 Hz
        app.song.SongLocators[1].Position = 90000;
        GotoLocator(app, 1, true);
        int blocks = 0;
        // 880 Hz gives about 8.8 crossings in 5 ms, 440 Hz about 4.4.
        do {
            amp->RenderOffline(out.data(), block);
            ++blocks;
        } while (Crossings(out, block) < 8 && blocks < 400);
        const double ms = blocks * 5.0;
        if (ms > worstMs) worstMs = ms;
    }
    state.counters["audible_after_ms"] = worstMs;
    state.counters["goal_ms"] = 100;
}
BENCHMARK(BM_AudioSeekAudible)->Unit(benchmark::kMillisecond)->Iterations(5);

// The tempo buttons' own cost (the tick picks the change up by itself).
void BM_TempoPress(benchmark::State& state) {
    App app;
    app.media.SongKind = kKindMidi;
    int i = 0;
    for (auto _ : state) {
        (i++ % 100 < 50 ? TempoUp_Click : TempoDown_Click)(app);
    }
}
BENCHMARK(BM_TempoPress);

}  // namespace
