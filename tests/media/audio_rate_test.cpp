// The engine's rate: a file rendered by an engine running at its own rate
// comes out sample for sample, while other rates, keys and tempos go through
// the resamplers and the stretcher. Fixtures are WAV files written here, the
// renders WAV files read back byte by byte.

#include "platform/atomic_file.h"
#include "platform/audio/amp3dj.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_sink.h"
#include "platform/audio/mp3_encoder.h"
#include "tests/media/audio_test_util.h"
#include "tests/support/level_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zv::test {
namespace engine_rate {

using namespace zv::platform;
using level_probe::ToneLevelDb;

constexpr double kHighHz = 21000.0, kLowHz = 1000.0;
constexpr double kSeconds = 2.0;

// Both channels carry a 21 kHz and a 1 kHz tone, at other levels on the
// right so a swap of sides shows.
std::vector<int16_t> TwoTones(int rate) {
    return MakePcm(rate, 2, kSeconds, [rate](int64_t i, int ch) {
        const double t = static_cast<double>(i) / rate;
        const double high = DbToAmp(ch == 0 ? -9.0 : -12.0), low = DbToAmp(ch == 0 ? -9.0 : -15.0);
        return high * std::sin(2 * M_PI * kHighHz * t) + low * std::sin(2 * M_PI * kLowHz * t);
    });
}

std::vector<float> ToFloat(const std::vector<int16_t>& pcm) {
    std::vector<float> out(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) out[i] = pcm[i] / 32768.0f;
    return out;
}

struct WavBack {
    int rate = 0;
    std::vector<int16_t> pcm;  // interleaved L R
};

// Our writer's canonical 44-byte header, then the samples.
WavBack ReadWav(const fs::path& path) {
    WavBack w;
    auto bytes = ReadFileBytes(path);
    if (!bytes || bytes->size() < 44) return w;
    auto u8 = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>((*bytes)[at])); };
    w.rate = static_cast<int>(u8(24) | u8(25) << 8 | u8(26) << 16 | u8(27) << 24);
    w.pcm.resize((bytes->size() - 44) / 2);
    for (size_t i = 0; i < w.pcm.size(); ++i)
        w.pcm[i] = static_cast<int16_t>(u8(44 + 2 * i) | u8(45 + 2 * i) << 8);
    return w;
}

struct Render {
    WavBack file;
    int64_t positionMsAfterOneSecond = -1;
    int64_t lengthMs = -1;
};

// Plays `source` on an offline engine at `engineRate` (with the key moved
// by `key` semitones) into a FileSink at `fileRate`: two and a half seconds,
// the whole source and some silence.
Render RenderToFile(const std::string& source, int engineRate, int fileRate, int key, const fs::path& out) {
    AudioEngineConfig cfg;
    cfg.offline = true;
    cfg.rate = engineRate;
    Amp3dj amp(cfg);
    Render r;
    if (amp.Load(0, source) != kLoadOk) return r;
    if (key != 0) amp.SetPitchSemitones(0, key);
    amp.Play(0);
    FileSink sink(out.string(), fileRate, amp.Rate());
    std::vector<float> block(Amp3dj::kBlockFrames * 2);
    const int64_t total = amp.Rate() * 5 / 2;
    for (int64_t done = 0; done < total; done += Amp3dj::kBlockFrames) {
        if (r.positionMsAfterOneSecond < 0 && done >= amp.Rate()) r.positionMsAfterOneSecond = amp.GetPosition(0);
        amp.RenderOffline(block.data(), Amp3dj::kBlockFrames);
        EXPECT_TRUE(sink.Write(block.data(), Amp3dj::kBlockFrames));
    }
    r.lengthMs = amp.GetLength(0);
    EXPECT_TRUE(sink.Close());
    r.file = ReadWav(out);
    return r;
}

// The level of a tone over the steady middle of two seconds (0.1 s to 1.9 s).
double Level(const std::vector<float>& lr, int ch, double hz, int rate) {
    return ToneLevelDb(lr, ch, static_cast<size_t>(rate / 10), static_cast<size_t>(rate * 19 / 10), hz, rate);
}

TEST(AudioEngineRate, AFileAtTheEngineRatePassesUnresampledOthersGoThroughTheResamplerOrTheStretcher) {
    enum class Path { Unchanged, Resampled, Stretched };
    struct Case {
        const char* what;
        int sourceRate, engineRate, fileRate, key;
        Path path;
        double highLossDb;  // the most the 21 kHz tone may lose (resampled)
    } cases[] = {
        {"44.1 kHz file, engine and export at 44.1 kHz", 44100, 44100, 44100, 0, Path::Unchanged, 0.1},
        {"48 kHz file, engine and export at 48 kHz", 48000, 48000, 48000, 0, Path::Unchanged, 0.1},
        // One pass of the resampler's roll-off at 21 kHz (about 2 dB), not
        // the 6 dB of a second one.
        {"44.1 kHz file on the 48 kHz engine, export at 48 kHz", 44100, 48000, 48000, 0, Path::Resampled, 2.5},
        // Down to 44.1 kHz and up again: twice the roll-off, and 21 kHz lies
        // closer to the edge of the narrower band.
        {"48 kHz file on a 44.1 kHz engine, export at 48 kHz", 48000, 44100, 48000, 0, Path::Resampled, 7.0},
        {"44.1 kHz file, engine and export at 44.1 kHz, key +1", 44100, 44100, 44100, 1, Path::Stretched, 0},
        {"48 kHz file, engine and export at 48 kHz, key +1", 48000, 48000, 48000, 1, Path::Stretched, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<int16_t> pcm = TwoTones(c.sourceRate);
        const std::string source =
            WriteWav(dir / ("in" + std::to_string(c.sourceRate) + ".wav"), pcm, 2, c.sourceRate);
        const Render r = RenderToFile(source, c.engineRate, c.fileRate, c.key, dir / "out.wav");
        ASSERT_EQ(r.file.rate, c.fileRate);
        const size_t frames = pcm.size() / 2;
        // Time stays in milliseconds whatever the engine's rate.
        EXPECT_NEAR(static_cast<double>(r.lengthMs), kSeconds * 1000, 1.0);
        EXPECT_NEAR(static_cast<double>(r.positionMsAfterOneSecond), 1000.0, 10.0);
        const size_t outFrames = frames * static_cast<size_t>(c.fileRate) / static_cast<size_t>(c.sourceRate);
        ASSERT_GE(r.file.pcm.size() / 2, outFrames);
        const std::vector<float> in = ToFloat(pcm), out = ToFloat(r.file.pcm);
        const double inHigh[2] = {Level(in, 0, kHighHz, c.sourceRate), Level(in, 1, kHighHz, c.sourceRate)};
        const double inLow[2] = {Level(in, 0, kLowHz, c.sourceRate), Level(in, 1, kLowHz, c.sourceRate)};
        for (int ch = 0; ch < 2; ++ch) {
            SCOPED_TRACE(ch == 0 ? "left" : "right");
            const double high = Level(out, ch, kHighHz, c.fileRate), low = Level(out, ch, kLowHz, c.fileRate);
            switch (c.path) {
                case Path::Unchanged:
                    EXPECT_NEAR(high, inHigh[ch], c.highLossDb);
                    EXPECT_NEAR(low, inLow[ch], 0.1);
                    break;
                case Path::Resampled:
                    EXPECT_LE(high, inHigh[ch] + 0.1);
                    EXPECT_GE(high, inHigh[ch] - c.highLossDb);
                    EXPECT_NEAR(low, inLow[ch], 0.3);
                    break;
                case Path::Stretched: {
                    // The key moved the 1 kHz tone up a semitone (the
                    // stretcher's splices cost a little of its level beside
                    // a tone this near the band's edge), and 21 kHz went past
                    // the band and was filtered out.
                    const double moved = Level(out, ch, kLowHz * std::exp2(1.0 / 12), c.fileRate);
                    EXPECT_NEAR(moved, inLow[ch], 4.0);
                    EXPECT_LT(low, moved - 30.0);
                    EXPECT_LT(high, inHigh[ch] - 30.0);
                    break;
                }
            }
        }
        if (c.path != Path::Unchanged) {
            EXPECT_NE(std::vector<int16_t>(r.file.pcm.begin(), r.file.pcm.begin() + static_cast<long>(frames * 2)),
                      pcm);
            continue;
        }
        // Sample for sample, from the first frame to the last; silence after.
        size_t mismatch = 0, first = frames * 2;
        for (size_t i = 0; i < frames * 2; ++i) {
            if (r.file.pcm[i] != pcm[i]) {
                if (first == frames * 2) first = i;
                ++mismatch;
            }
        }
        EXPECT_EQ(mismatch, 0u) << "first at sample " << first;
        for (size_t i = frames * 2; i < r.file.pcm.size(); ++i) ASSERT_EQ(r.file.pcm[i], 0) << "sample " << i;
    }
}

TEST(AudioEngineRate, AtTheFileRateSeeksRampsEchoesAndScansKeepTheirTimes) {
    TempDir dir;
    constexpr int kRate = 44100;
    const std::vector<int16_t> pcm = TwoTones(kRate);
    const std::string source = WriteWav(dir / "in.wav", pcm, 2, kRate);
    AudioEngineConfig cfg;
    cfg.offline = true;
    cfg.rate = kRate;
    Amp3dj amp(cfg);
    ASSERT_EQ(amp.Rate(), kRate);
    ASSERT_EQ(amp.Load(0, source), kLoadOk);
    EXPECT_EQ(amp.GetRate(0), kRate);

    // A seek to 1 s lands on frame 44100; the start from there rises over
    // the 5 ms de-click ramp and then is the file itself.
    amp.Seek(0, 1000);
    amp.Play(0);
    std::vector<float> out(static_cast<size_t>(kRate / 2) * 2);
    amp.RenderOffline(out.data(), kRate / 2);
    const size_t ramp = kRate / 200;
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_LT(std::fabs(out[2 * (ramp / 2)]), std::fabs(pcm[2 * (kRate + ramp / 2)] / 32768.0f) + 1e-6f);
    for (size_t i = ramp * 2; i < out.size(); ++i)
        ASSERT_EQ(ToPcm16(out[i]), pcm[static_cast<size_t>(kRate) * 2 + i]) << "sample " << i;

    // A 500 ms echo comes back 500 ms later: 22050 frames at this rate.
    amp.Stop(0);
    std::vector<float> drain(4096 * 2);
    amp.RenderOffline(drain.data(), 4096);
    const std::vector<int16_t> click = MakePcm(kRate, 2, 1.0, [](int64_t i, int) { return i < 32 ? 0.5 : 0.0; });
    ASSERT_EQ(amp.Load(1, WriteWav(dir / "click.wav", click, 2, kRate)), kLoadOk);
    EffectParams echo = EffectParams::Default(kEffectEcho);
    echo.echo.WetDryMix = 50;
    echo.echo.Feedback = 0;
    echo.echo.LeftDelay = echo.echo.RightDelay = 500;
    amp.SetEffectParams(1, echo);
    amp.EffectOn(1, kEffectEcho, 1);
    amp.Play(1);
    std::vector<float> heard(static_cast<size_t>(kRate) * 2);
    amp.RenderOffline(heard.data(), kRate);
    size_t loudest = static_cast<size_t>(kRate) / 10;
    for (size_t i = static_cast<size_t>(kRate) / 10; i < heard.size() / 2; ++i)
        if (std::fabs(heard[2 * i]) > std::fabs(heard[2 * loudest])) loudest = i;
    EXPECT_GT(std::fabs(heard[2 * loudest]), 0.1f);
    EXPECT_NEAR(static_cast<double>(loudest), kRate / 2.0, 40.0);

    // The silence scan and the wave analysis count 10 ms blocks and
    // milliseconds at this rate: 1.5 s of silence, then 1.5 s of tone.
    const std::vector<int16_t> late = MakePcm(kRate, 2, 3.0, [](int64_t i, int) {
        return i >= kRate * 3 / 2 ? 0.1 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / kRate) : 0.0;
    });
    ASSERT_EQ(amp.Load(2, WriteWav(dir / "late.wav", late, 2, kRate)), kLoadOk);
    int64_t start = -1, end = -1;
    amp.SkipSilence(2, 800, 0, start, end);
    EXPECT_NEAR(static_cast<double>(start), 1490.0, 10.0);
    EXPECT_NEAR(static_cast<double>(end), 3000.0, 10.0);
    EventLog log;
    amp.SetEventReceiver(&log);
    amp.AnalyzeWave(2);
    amp.DeliverEvents();
    const AudioEvent* done = log.Last(kEvAnalyzeDone);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->a, 300);   // points of 10 ms
    EXPECT_EQ(done->c, 3000);  // ms
}

// A file re-encoded to MP3 keeps its own rate: the samples reach the encoder
// unresampled, so the top of the band keeps its level.
TEST(AudioEngineRate, AnMp3ExportKeepsTheFileRate) {
    TempDir dir;
    for (int rate : {44100, 48000, 32000}) {
        SCOPED_TRACE(rate);
        const std::vector<int16_t> pcm = TwoTones(rate);
        const std::string source = WriteWav(dir / ("src" + std::to_string(rate) + ".wav"), pcm, 2, rate);
        DecodeOptions opt;
        opt.keepNativeRate = true;
        DecodedPcm sound;
        ASSERT_EQ(DecodeToPcm(source, opt, sound), kLoadOk);
        EXPECT_EQ(sound.rate, rate);
        EXPECT_EQ(sound.pcm, pcm);

        const fs::path mp3 = dir / ("out" + std::to_string(rate) + ".mp3");
        Mp3Encoder enc;
        enc.StartFromFile(source, Mp3QualityPreset(9), mp3.string());
        ASSERT_EQ(enc.Wait(), kMp3Ok);
        DecodedPcm back;
        ASSERT_EQ(DecodeToPcm(mp3.string(), opt, back), kLoadOk);
        EXPECT_EQ(back.nativeRate, rate);
    }
    // Without the option the engine's rate stays the default.
    DecodedPcm at48;
    const std::string source = WriteWav(dir / "plain.wav", TwoTones(44100), 2, 44100);
    ASSERT_EQ(DecodeToPcm(source, DecodeOptions{}, at48), kLoadOk);
    EXPECT_EQ(at48.rate, kEngineRate);
}

}  // namespace engine_rate
}  // namespace zv::test
