// A crossfade through the real audio engine, rendered offline 100 ms after
// each step: the levels heard follow the volume law (the square of the per
// cent), volume changes do not click, and the outgoing deck ends silent.

#include "core/app.h"
#include "playback/crossfade.h"
#include "playback/mix_presets.h"
#include "media/audio_controls.h"
#include "platform/atomic_file.h"
#include "platform/audio/amp3dj.h"
#include "platform/audio/audio_sink.h"
#include "tests/support/fake_time.h"
#include "tests/support/level_probe.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/mix_state.h"
#include "playback/playback_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace mixrender {

namespace fs = std::filesystem;
using level_probe::ToneLevelDb;

// Plays one sine through each deck of a real engine, starts a mix and moves a fake clock step by
// step, so the result does not depend on real time. Each step first fires the mix timer and then
// renders the same length of audio, and the level of each tone is measured in what was rendered.
// The tones have different pitches, 440 and 660 Hz, so each deck can be measured on its own while
// both sound together. The fixture gathers all rendered audio in one buffer, which the closing
// check for jumps scans as a whole.
constexpr int kRate = 48000;
constexpr double kSourceDb = -6.0;

// Writes the same sample to left and right, peaking at kSourceDb: 10^(-6/20) is about 0.501, so
// the largest sample is about 16422 of 32767. Eight seconds give 384000 frames and 768000 samples.
std::string WriteSineWav(const fs::path& path, double hz, double seconds) {
    const auto frames = static_cast<int64_t>(seconds * kRate);
    const double amp = std::pow(10.0, kSourceDb / 20.0);
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * 2);
    for (int64_t i = 0; i < frames; ++i) {
        const double v = amp * std::sin(2.0 * 3.14159265358979323846 * hz * static_cast<double>(i) / kRate);
        pcm[static_cast<size_t>(2 * i)] = pcm[static_cast<size_t>(2 * i + 1)] =
            static_cast<int16_t>(std::lround(v * 32767.0));
    }
    EXPECT_TRUE(platform::WriteFileAtomic(path, platform::EncodeWav16(pcm.data(), frames, 2, kRate)));
    return path.string();
}

class MixRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("zv_mixrender_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        app.core.services.clock = clock;
        app.core.services.timers = timers;
        app.media.Amp3dj = engine;
        app.core.opt.AudioMasterVolume = 100;
        app.core.opt.AudioVol = 100;
        DefaultMixPresets(app.mix);
        SelectMixPreset(app, 0);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Renders `ms` more milliseconds; returns the frame where they start.
    size_t Render(int ms) {
        // The buffer holds two floats per frame, so frames are half its size. 100 ms makes a block
        // of 4800 frames, or 9600 floats.
        const size_t start = out.size() / 2;
        std::vector<float> block(static_cast<size_t>(ms) * kRate / 1000 * 2);
        engine->RenderOffline(block.data(), static_cast<int>(block.size() / 2));
        out.insert(out.end(), block.begin(), block.end());
        return start;
    }

    App app;
    fs::path dir;
    std::shared_ptr<FakeMonotonicClock> clock = std::make_shared<FakeMonotonicClock>();
    // Must stay declared after clock, because members are initialised in this order and the
    // service is built from *clock.
    std::shared_ptr<ManualTimerService> timers = std::make_shared<ManualTimerService>(*clock);
    std::shared_ptr<platform::Amp3dj> engine =
        std::make_shared<platform::Amp3dj>(platform::AudioEngineConfig{true, nullptr, nullptr, nullptr});
    std::vector<float> out;
};

TEST_F(MixRenderTest, TheLevelsHeardFollowTheSquareOfThePerCent) {
    const std::string a = WriteSineWav(dir / "a.wav", 440, 8);
    const std::string b = WriteSineWav(dir / "b.wav", 660, 8);
    ASSERT_EQ(engine->Load(0, a), 0);
    engine->Play(0);
    SetPlayerVolume(app, 0, 100);
    app.media.CurrentDeck = 0;
    app.media.SongKind = kKindAudio;
    app.play.NextSongKind = kKindAudio;
    app.play.NextIsStop = false;
    app.play.NextSong = SongEntry{"B", b, "WAV", 0};
    engine->WaitForWorkers();
    Render(200);

    Mix_now(app, false);
    engine->WaitForWorkers();
    // 80 ms is 3840 frames, taken from the end of each step, so the change of volume at its start
    // is left out of the measurement. A step must therefore last at least 80 ms.
    constexpr size_t kWindow = 80 * kRate / 1000;
    for (int t = 1; t <= 30; ++t) {
        timers->Advance(kMixStepMs);
        const size_t start = Render(kMixStepMs);
        const size_t from = start + (kMixStepMs * kRate / 1000) - kWindow, to = from + kWindow;
        struct Deck {
            int slot;
            double hz;
        };
        for (Deck d : {Deck{0, 440.0}, Deck{1, 660.0}}) {
            const int v = app.media.OwnVolume[static_cast<size_t>(d.slot)];
            const double heard = ToneLevelDb(out, 0, from, to, d.hz);
            if (v == 0) {
                EXPECT_LT(heard, -90.0) << "tick " << t << " deck " << d.slot;
            } else if (v >= 5) {
                // The squared volume is an amplitude, hence 40 and not 20 times the logarithm.
                // Volume 50 gives a quarter of the amplitude, -12.04 dB, so about -18.04 dB is
                // expected. Volumes 1 to 4 are not checked.
                EXPECT_NEAR(heard, kSourceDb + 40.0 * std::log10(v / 100.0), 0.25)
                    << "tick " << t << " deck " << d.slot << " volume " << v;
            }
        }
    }
    ASSERT_TRUE(app.mix.MixEnding);
    const size_t after = Render(200);
    EXPECT_LT(ToneLevelDb(out, 0, after + 100 * kRate / 1000, after + 180 * kRate / 1000, 440.0), -90.0);
    EXPECT_NEAR(ToneLevelDb(out, 0, after + 100 * kRate / 1000, after + 180 * kRate / 1000, 660.0), kSourceDb, 0.25);

    // No step anywhere is larger than the two sines' own largest steps
    // together, plus 1 % of full scale.
    const double amp = std::pow(10.0, kSourceDb / 20.0);
    // A sine's largest step is its amplitude times 2 pi f / rate. For both tones at full level
    // that is about 0.072, so the limit below is about 0.082.
    const double sineSteps = amp * 2.0 * 3.14159265358979323846 * (440.0 + 660.0) / kRate;
    EXPECT_LE(level_probe::LargestStep(out, 0), sineSteps + 0.01);
}

}  // namespace mixrender
}  // namespace zv::test
