// The audio engine rendered offline: real decoded files written by the tests,
// measured by level and frequency.

#include "platform/atomic_file.h"
#include "platform/audio/amp3dj.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/dsp.h"
#include "platform/audio/mp3_encoder.h"
#include "platform/audio/wav_file.h"
#include "tests/media/audio_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <tuple>
#include <cmath>
#include <limits>
#include <thread>

namespace zv::test {
namespace {

using namespace zv::platform;
// The audio suites' own folder helper (another suite's may share a unity batch).
using audio_util::TempDir;

// Renders the engine in memory and measures what comes out: level, frequency, length, position and
// the largest step between samples. The tests share one path: write a file with a known signal,
// load it into a slot, change a setting, play, render, and compare with a value worked out from
// the settings. Events reach the log when they are delivered, which RenderUntil does while it
// renders and RenderOffline does not. Later tests replace the outer parts, such as the clock,
// sound card, synthesizer and MIDI renderer, with small fakes.
constexpr int kRate = 48000;

// Makes no sound on its own: time passes in the engine only as frames are rendered, so positions
// and lengths can be checked closely whatever the speed of the machine.
struct OfflineEngine {
    Amp3dj amp{AudioEngineConfig{true, nullptr, nullptr, nullptr}};
    EventLog log;
    OfflineEngine() { amp.SetEventReceiver(&log); }

    // Frames from the call until event 9 of `slot` (or -1).
    int64_t FramesUntilEnd(int slot, int64_t maxFrames, std::vector<float>* out = nullptr) {
        // Notes the count before rendering, so an end event from an earlier play is not mistaken
        // for this one. When maxFrames runs out first, the result is -1, but out still receives
        // what was rendered.
        int before = log.Count(kEvEndOfSound, slot);
        auto o = RenderUntil(amp, maxFrames, [&] { return log.Count(kEvEndOfSound, slot) > before; });
        if (out) *out = o;
        if (log.Count(kEvEndOfSound, slot) == before) return -1;
        return static_cast<int64_t>(o.size() / 2);
    }
};

// ---- Loading --------------------------------------------------------------

TEST(AudioEngineLoad, ResultsAndLoadEvent) {
    TempDir dir;
    OfflineEngine e;
    std::string good = WriteSine(dir / "tone.wav", 440, 1.5, -6, 44100);
    std::string text = (dir / "notes.mp3").string();
    platform::WriteFileAtomic(text, "this is not audio at all, just a text file\n");
    std::string empty = (dir / "empty.wav").string();
    platform::WriteFileAtomic(empty, "");

    // The content decides, not the extension: text named .mp3 is unsupported, as is an empty .wav.
    // Web addresses are refused here, since streams have their own call. A failure reports the
    // same code twice, as the return value and in the event.
    struct Case {
        std::string path;
        int code;
    } cases[] = {
        {good, kLoadOk},
        {text, kLoadUnsupported},
        {empty, kLoadUnsupported},
        {(dir / "missing.mp3").string(), kLoadCannotOpen},
        {"http://127.0.0.1/x.mp3", kLoadRefused},
        {"", kLoadRefused},
    };
    for (const auto& c : cases) {
        e.log.events.clear();
        EXPECT_EQ(e.amp.Load(5, c.path), c.code) << c.path;
        // Delivered later, never inside the call.
        EXPECT_TRUE(e.log.events.empty());
        e.amp.DeliverEvents();
        ASSERT_EQ(e.log.Count(kEvLoaded, 5), 1) << c.path;
        EXPECT_EQ(e.log.Last(kEvLoaded)->a, c.code) << c.path;
    }
    ASSERT_EQ(e.amp.Load(5, good), kLoadOk);
    EXPECT_NEAR(e.amp.GetLength(5), 1500, 1);
    EXPECT_EQ(e.amp.GetRate(5), 44100);
    // 1.5 s lies halfway between two seconds and goes to the even one, 2.
    EXPECT_EQ(e.amp.LengthText(5), "0:02");
    // A failed load leaves the slot empty: Play does nothing.
    EXPECT_EQ(e.amp.Load(5, text), kLoadUnsupported);
    EXPECT_EQ(e.amp.GetLength(5), 0);
    e.amp.Play(5);
    EXPECT_EQ(e.amp.GetState(5), kStateStopped);
}

TEST(AudioEngineLoad, LyingExtensionAndOddNamesOpenByContent) {
    TempDir dir;
    OfflineEngine e;
    auto pcm = MakePcm(22050, 1, 0.5, [](int64_t i, int) { return 0.5 * std::sin(i * 0.1); });
    // A mono 22.05 kHz WAV named .mp3, with a leading dash and a quote.
    std::string odd = WriteWav(dir / "-x 'song'.mp3", pcm, 1, 22050);
    EXPECT_EQ(e.amp.Load(0, odd), kLoadOk);
    EXPECT_NEAR(e.amp.GetLength(0), 500, 1);
    EXPECT_EQ(e.amp.GetRate(0), 22050);
    // Mono reaches both sides.
    e.amp.Play(0);
    auto out = RenderUntil(e.amp, 4800);
    EXPECT_GT(Peak(Channel(out, 0, 0, 4800)), 0.3);
    // Equal peaks show that one channel is copied to both sides at the same level.
    EXPECT_NEAR(Peak(Channel(out, 0, 0, 4800)), Peak(Channel(out, 1, 0, 4800)), 1e-6);
}

TEST(AudioEngineLoad, LengthTextRoundsHalfToEven) {
    // Halves go to the even second: 187.5 s becomes 188, shown as 3:08, while 186.5 s becomes 186,
    // shown as 3:06. Rounding comes before the split into hours, so 3599.6 s turns into 1:00:00
    // and not 59:60.
    struct Case {
        int64_t ms;
        const char* text;
    } cases[] = {{187499, "3:07"}, {187500, "3:08"}, {186500, "3:06"},
                 {3725000, "1:02:05"}, {0, "0:00"}, {3599600, "1:00:00"}};
    for (const auto& c : cases) EXPECT_EQ(FormatLengthText(c.ms), c.text) << c.ms;
    OfflineEngine e;
    EXPECT_EQ(e.amp.LengthText(3), "0:00");
}

TEST(AudioEngineLoad, StreamUrlsMustBeWellFormedHttp) {
    // The scheme may be in either case, but a host must follow it, and a space spoils the address.
    // Schemes that reach local files or other protocols are turned down.
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {{"http://example.org/a.mp3", true}, {"hTTp://example.org/a", true},
                 {"https://h:8443/x?y", true},       {"HTTPfoo", false},
                 {"ftp://x", false},                  {"http://", false},
                 {"http:///etc/passwd", false},       {"http://a b", false},
                 {"file:///etc/passwd", false},       {"concat:a|b", false}};
    for (const auto& c : cases) EXPECT_EQ(IsAllowedStreamUrl(c.url), c.ok) << c.url;
    OfflineEngine e;
    // A refused address still produces a load event, so a listener that waits for one is not left
    // hanging.
    EXPECT_EQ(e.amp.LoadStream(0, "ftp://x"), kLoadRefused);
    e.amp.DeliverEvents();
    ASSERT_NE(e.log.Last(kEvLoaded), nullptr);
    EXPECT_EQ(e.log.Last(kEvLoaded)->a, kLoadRefused);
}

// Plays a slot before its file is ready. Play during the opening is remembered: the state turns to
// playing at once, and the sound follows when the worker is done. The result comes as
// kEvLoadedAsync, never together with kEvLoaded.
TEST(AudioEngineLoad, AsyncLoadOpensThenPlaysWhenReady) {
    TempDir dir;
    OfflineEngine e;
    std::string f = WriteSine(dir / "a.wav", 1000, 1.0, -6);
    EXPECT_NE(e.amp.LoadAsync(4, (dir / "none.wav").string()), 0);  // could not start: no event
    EXPECT_NE(e.amp.LoadAsync(4, "https://example.org/a.mp3"), 0);
    ASSERT_EQ(e.amp.LoadAsync(4, f), 0);
    EXPECT_EQ(e.amp.GetState(4), kStateOpening);
    e.amp.Play(4);
    EXPECT_EQ(e.amp.GetState(4), kStatePlaying);
    e.amp.WaitForWorkers();
    e.amp.DeliverEvents();
    EXPECT_EQ(e.log.Count(kEvLoadedAsync, 4), 1);
    EXPECT_EQ(e.log.Count(kEvLoaded, 4), 0);
    auto out = RenderUntil(e.amp, 9600);
    EXPECT_NEAR(ToneAmplitude(Channel(out, 0, 4800, 9600), 1000), DbToAmp(-6), 0.02);
    EXPECT_EQ(e.amp.GetState(4), kStatePlaying);
}

TEST(AudioEngineLoad, VideoWithoutSoundIsSilenceOfItsLength) {
    const std::string mp4 = BuildMedia("pictures_only.mp4");  // 2 s of pictures, no sound
    if (mp4.empty()) GTEST_SKIP() << "made at build time when the ffmpeg command is present";
    OfflineEngine e;
    EXPECT_EQ(e.amp.Load(0, mp4), kLoadOk);
    EXPECT_NEAR(e.amp.GetLength(0), 2000, 50);
    // The same file gives a length of silence when loaded into a slot and -1 when probed, so the
    // two calls answer different questions.
    EXPECT_EQ(ProbeMediaLength(mp4), -1);  // refused as an audio song
}

// ---- Transport and states -------------------------------------------------

TEST(AudioEngineTransport, StatesAndPositions) {
    TempDir dir;
    OfflineEngine e;
    ASSERT_EQ(e.amp.Load(0, WriteSine(dir / "t.wav", 440, 2.0)), kLoadOk);
    e.amp.Play(9);  // empty slot
    EXPECT_EQ(e.amp.GetState(9), kStateStopped);
    e.amp.Play(0);
    EXPECT_EQ(e.amp.GetState(0), kStatePlaying);
    // 24000 frames are 500 ms. The tolerance of 6 ms is just over one block of 256 frames, which
    // is 5.3 ms.
    RenderUntil(e.amp, 24000);
    EXPECT_NEAR(e.amp.GetPosition(0), 500, 6);
    e.amp.Pause(0);
    EXPECT_EQ(e.amp.GetState(0), kStatePaused);
    auto paused = RenderUntil(e.amp, 4800);
    // The first 256 frames are left out because a pause fades the sound and does not cut it.
    EXPECT_LT(Peak(Channel(paused, 0, 256, 4800)), 1e-6);
    e.amp.Resume(0);
    RenderUntil(e.amp, 4800);
    // 24000 frames before the pause and 4800 after it make 600 ms. The 100 ms rendered while
    // paused do not count.
    EXPECT_NEAR(e.amp.GetPosition(0), 600, 6);  // continues from the pause point
    e.amp.Stop(0);
    EXPECT_EQ(e.amp.GetState(0), kStateStopped);
    EXPECT_EQ(e.amp.GetPosition(0), 0);
    // Out-of-range slots are ignored.
    e.amp.Play(-1);
    e.amp.Play(19);
    EXPECT_EQ(e.amp.GetState(19), kStateStopped);
}

TEST(AudioEngineTransport, SeekIsExactAndShownAtOnce) {
    TempDir dir;
    OfflineEngine e;
    // Silence then a marker tone from exactly 8.000 s.
    auto pcm = MakePcm(kRate, 2, 9.0, [](int64_t i, int) {
        return i >= 8 * kRate ? 0.5 * std::sin(2 * M_PI * 1000 * i / kRate) : 0.0;
    });
    ASSERT_EQ(e.amp.Load(0, WriteWav(dir / "m.wav", pcm, 2, kRate)), kLoadOk);
    // 10 ms before the tone, so it should begin about 480 frames into the output. The position is
    // checked before anything is rendered and has to show the new place already.
    e.amp.Seek(0, 7990);
    EXPECT_EQ(e.amp.GetPosition(0), 7990);
    e.amp.Play(0);
    auto out = RenderUntil(e.amp, 4800);
    auto left = Channel(out, 0, 0, 4800);
    size_t onset = 0;
    while (onset < left.size() && std::fabs(left[onset]) < 0.01f) ++onset;
    EXPECT_NEAR(onset * 1000.0 / kRate, 10.0, 6.0);
}

// Play on a slot that is already playing goes back to 0 at once. After 2400 more frames the
// position is 50 ms, not the 300 ms it would reach if the second Play were ignored.
TEST(AudioEngineTransport, PlayOnPlayingSlotRestarts) {
    TempDir dir;
    OfflineEngine e;
    ASSERT_EQ(e.amp.Load(3, WriteSine(dir / "p.wav", 440, 1.0)), kLoadOk);
    e.amp.Play(3);
    RenderUntil(e.amp, 12000);
    EXPECT_NEAR(e.amp.GetPosition(3), 250, 6);
    e.amp.Play(3);
    EXPECT_EQ(e.amp.GetPosition(3), 0);
    RenderUntil(e.amp, 2400);
    EXPECT_NEAR(e.amp.GetPosition(3), 50, 6);
}

// ---- Events ---------------------------------------------------------------

TEST(AudioEngineEvents, EndOfSoundOncePerPlayAndNeverForStaleOnes) {
    TempDir dir;
    OfflineEngine e;
    std::string f = WriteSine(dir / "short.wav", 440, 0.1);
    ASSERT_EQ(e.amp.Load(3, f), kLoadOk);
    e.amp.Play(3);
    EXPECT_GT(e.FramesUntilEnd(3, kRate), 0);
    // Renders 200 ms beyond the end to show that the event is not repeated.
    RenderUntil(e.amp, 9600);
    EXPECT_EQ(e.log.Count(kEvEndOfSound, 3), 1);
    EXPECT_EQ(e.amp.GetState(3), kStateStopped);

    // Stopped at 50 ms: one 12, no 9.
    e.log.events.clear();
    e.amp.Play(3);
    RenderUntil(e.amp, 2400);
    e.amp.Stop(3);
    RenderUntil(e.amp, 9600);
    EXPECT_EQ(e.log.Count(kEvEndOfSound, 3), 0);
    EXPECT_EQ(e.log.Count(kEvStopped, 3), 1);
    EXPECT_EQ(e.log.Count(kEvStarted, 3), 1);

    // A 9 raised but overtaken by a Load before delivery is dropped.
    e.log.events.clear();
    e.amp.Play(3);
    std::vector<float> block(256 * 2);
    // 7680 frames are 160 ms, longer than the sound of 100 ms, so its end is reached.
    // RenderOffline leaves the event in the queue, and that gives the Load below its chance to
    // overtake it.
    for (int i = 0; i < 30; ++i) e.amp.RenderOffline(block.data(), 256);  // past the end
    e.amp.Load(3, f);
    e.amp.DeliverEvents();
    EXPECT_EQ(e.log.Count(kEvEndOfSound, 3), 0);

    // Looping: no 9 until LeaveLoop, then one.
    e.log.events.clear();
    e.amp.PlayLoop(3);
    // Half a second covers five passes of the 100 ms sound, without an end event for any of them.
    RenderUntil(e.amp, kRate / 2);
    EXPECT_EQ(e.log.Count(kEvEndOfSound, 3), 0);
    EXPECT_EQ(e.amp.GetState(3), kStatePlaying);
    e.amp.LeaveLoop(3);
    // LeaveLoop lets the current pass run out. A quarter of a second is more than one pass, so the
    // end falls inside it.
    RenderUntil(e.amp, kRate / 4);
    EXPECT_EQ(e.log.Count(kEvEndOfSound, 3), 1);
}

TEST(AudioEngineEvents, LevelsFollowVolumeAndReturnToZero) {
    TempDir dir;
    OfflineEngine e;
    // Full scale, a whole number of cycles per meter period.
    auto pcm = MakePcm(kRate, 2, 1.0, [](int64_t i, int) {
        return std::sin(2 * M_PI * 1000 * i / kRate) >= 0 ? 1.0 : -1.0;
    });
    ASSERT_EQ(e.amp.Load(0, WriteWav(dir / "fs.wav", pcm, 2, kRate)), kLoadOk);
    e.amp.Meter().Attach(0, 0);
    e.amp.Play(0);
    RenderUntil(e.amp, kRate / 5);
    const AudioEvent* lv = e.log.Last(kEvLevels);
    ASSERT_NE(lv, nullptr);
    EXPECT_EQ(lv->a, 32767);
    EXPECT_EQ(lv->b, 32767);
    e.amp.SetVolume(0, 50, 0);
    RenderUntil(e.amp, kRate / 5);
    lv = e.log.Last(kEvLevels);
    // Volume 50 is a quarter of the amplitude, because the volume is squared: 0.5 times 0.5. A
    // quarter of 32767 is about 8192.
    EXPECT_NEAR(lv->a, 8192, 40);
    EXPECT_NEAR(lv->b, 8192, 40);
    e.amp.Stop(0);
    RenderUntil(e.amp, kRate / 10);
    lv = e.log.Last(kEvLevels);
    EXPECT_EQ(lv->a, 0);
    EXPECT_EQ(lv->b, 0);
    // 25 a second, not a backlog: about 5 events in 0.2 s of play.
    EXPECT_LE(e.log.Count(kEvLevels, 0), 12);
}

// ---- Tempo, key and rate --------------------------------------------------

TEST(AudioEngineStretch, DurationAndFrequencyFollowTempoKeyAndRate) {
    TempDir dir;
    std::string f441 = WriteSine(dir / "s441.wav", 440, 4.0, -6, 44100);
    // Tempo changes the length and leaves the pitch: -20 gives 4 / 0.8 = 5 s. Key changes the
    // pitch and leaves the length: two semitones up are 440 times 2^(2/12), or 493.88 Hz. The
    // turntable and the rate change both together: 46305 / 44100 is 1.05, so 462 Hz and about 3.81
    // s. In the last case, SetTempoAlt with 0 also clears the tempo set before it.
    struct Case {
        const char* name;
        std::function<void(Amp3dj&)> apply;
        double seconds, hz;
    } cases[] = {
        {"neutral", [](Amp3dj&) {}, 4.0, 440.0},
        {"tempo -20", [](Amp3dj& a) { a.SetTempo(0, -20); }, 5.0, 440.0},
        {"tempo +25", [](Amp3dj& a) { a.SetTempo(0, 25); }, 3.2, 440.0},
        {"key +2", [](Amp3dj& a) { a.SetPitchSemitones(0, 2); }, 4.0, 493.88},
        {"key -1.5", [](Amp3dj& a) { a.SetPitch(0, -1.5f); }, 4.0, 403.48},
        {"turntable -20", [](Amp3dj& a) { a.SetTempoAlt(0, -20); }, 5.0, 352.0},
        {"rate 46305", [](Amp3dj& a) { a.SetRate(0, 46305); }, 4.0 * 44100 / 46305, 462.0},
        {"turntable cancels tempo", [](Amp3dj& a) { a.SetTempo(0, 25); a.SetTempoAlt(0, 0); }, 4.0, 440.0},
    };
    for (const auto& c : cases) {
        OfflineEngine e;
        ASSERT_EQ(e.amp.Load(0, f441), kLoadOk);
        c.apply(e.amp);
        e.amp.Play(0);
        std::vector<float> out;
        int64_t frames = e.FramesUntilEnd(0, 8 * kRate, &out);
        ASSERT_GT(frames, 0) << c.name;
        EXPECT_NEAR(frames / double(kRate), c.seconds, c.seconds * 0.01) << c.name;
        // Measures one second from 0.5 s on, away from the start and, for the shortest case of 3.2
        // s, from the end as well.
        auto steady = Channel(out, 0, kRate / 2, kRate / 2 + kRate);
        EXPECT_NEAR(MeasureFrequency(steady), c.hz, c.hz * 0.005) << c.name;
    }
}

// Switches the key three seconds into play. The position must go on as if nothing had happened, no
// gap may open while the stretcher takes over, and the return to neutral must give back the plain
// signal.
TEST(AudioEngineStretch, KeyChangeMidPlayKeepsPositionAndReturnsToDry) {
    TempDir dir;
    OfflineEngine e;
    ASSERT_EQ(e.amp.Load(0, WriteSine(dir / "k.wav", 440, 6.0)), kLoadOk);
    e.amp.Play(0);
    RenderUntil(e.amp, 3 * kRate);
    int64_t before = e.amp.GetPosition(0);
    e.amp.SetPitchSemitones(0, 2);
    int64_t maxJump = 0, last = before;
    std::vector<float> out;
    for (int i = 0; i < kRate / 256; ++i) {
        auto b = RenderUntil(e.amp, 256);
        out.insert(out.end(), b.begin(), b.end());
        // Compares neighbouring blocks, the first of them with the position before the switch. A
        // block moves the position by about 5 ms, so a limit of 10 leaves room for rounding but
        // not for a jump.
        maxJump = std::max<int64_t>(maxJump, std::llabs(e.amp.GetPosition(0) - last));
        last = e.amp.GetPosition(0);
    }
    EXPECT_LE(maxJump, 10);
    // No silent gap longer than 2 ms after the switch.
    auto left = Channel(out, 0, 0, out.size() / 2);
    int run = 0, worst = 0;
    for (float v : left) {
        // Counts near-silent samples in a row and starts over at each louder one. A 440 Hz sine is
        // this quiet only for a moment at its zero crossings, so a run of more than 96 frames, 2
        // ms, is a gap.
        run = std::fabs(v) < 1e-3f ? run + 1 : 0;
        worst = std::max(worst, run);
    }
    EXPECT_LE(worst, kRate * 2 / 1000);
    EXPECT_NEAR(MeasureFrequency(Channel(out, 0, 4800, out.size() / 2)), 493.88, 2.5);
    // Back to neutral: after the crossfade the sound is the file's own samples.
    e.amp.SetPitchSemitones(0, 0);
    // 50 ms for the crossfade back to pass before the measurement starts.
    RenderUntil(e.amp, 2400);
    auto dry = RenderUntil(e.amp, kRate / 4);
    EXPECT_NEAR(MeasureFrequency(Channel(dry, 0, 0, kRate / 4)), 440.0, 1.0);
    EXPECT_NEAR(ToneAmplitude(Channel(dry, 0, 0, kRate / 4), 440), DbToAmp(-6), 0.01);
}

TEST(AudioEngineStretch, PositionIsSourceTimeUnderTempo) {
    TempDir dir;
    OfflineEngine e;
    ASSERT_EQ(e.amp.Load(0, WriteSine(dir / "p.wav", 440, 12.0)), kLoadOk);
    e.amp.SetTempo(0, -20);
    e.amp.Play(0);
    RenderUntil(e.amp, 8 * kRate);
    // Eight seconds of output at 80 % speed use 6.4 s of the song. The position counts time in the
    // song, not time on the clock.
    EXPECT_NEAR(e.amp.GetPosition(0), 6400, 10);
}

TEST(AudioEngineStretch, LengthUnderTempoIsExactToAFrame) {
    // A steady level with a slow ripple: its last loud frame is its end.
    TempDir dir;
    // The level stays between 0.4 and 0.6, so a frame above 0.2 is sound and the last such frame
    // marks the end. A sine would pass through zero and blur that point.
    auto pcm = MakePcm(kRate, 2, 2.0, [](int64_t i, int) { return 0.5 + 0.1 * std::sin(2 * M_PI * 3 * i / kRate); });
    const std::string f = WriteWav(dir / "level.wav", pcm, 2, kRate);
    for (int tempo : {-25, -10, -3, 10, 25}) {
        OfflineEngine e;
        ASSERT_EQ(e.amp.Load(0, f), kLoadOk);
        e.amp.SetTempo(0, static_cast<float>(tempo));
        e.amp.Play(0);
        std::vector<float> out;
        ASSERT_GT(e.FramesUntilEnd(0, 4 * kRate, &out), 0) << tempo;
        int64_t end = 0;
        for (size_t i = 0; i < out.size() / 2; ++i)
            if (out[2 * i] > 0.2f) end = static_cast<int64_t>(i) + 1;
        // 96000 source frames over the speed: -25 gives 96000 / 0.75 = 128000 frames and +25 gives
        // 76800. The end may be one frame away from this and no more.
        const double exact = 2.0 * kRate / (1.0 + tempo / 100.0);
        EXPECT_NEAR(static_cast<double>(end), exact, 1.0) << tempo;
    }
}

// ---- Clicks ---------------------------------------------------------------

// Largest sample-to-sample step of one channel.
float MaxStep(const std::vector<float>& x) {
    float m = 0;
    for (size_t i = 1; i < x.size(); ++i) m = std::max(m, std::fabs(x[i] - x[i - 1]));
    return m;
}

// Renders a steady sine through each kind of switch and looks for a step larger than the sine
// itself can make, which would be heard as a click.
TEST(AudioEngineClicks, SwitchesStepNoMoreThanTheSignalItself) {
    TempDir dir;
    const double hz = 440, amp = DbToAmp(-6);
    const std::string f = WriteSine(dir / "c.wav", hz, 4.0, -6);
    // The sine's own largest step, with the 16-bit file's rounding.
    const double own = amp * 2 * std::sin(M_PI * hz / kRate) + 2.0 / 32768;
    // A crossfade between two phases of the sine adds at most the slope of
    // its weight times their difference (raised cosine over 10 ms: 2.2 % of
    // the peak); stops and starts from silence stay within the sine's own.
    const double limit = own * 1.15;
    // before runs after the first quarter second, at makes the switch being measured, and after
    // runs a quarter second later. The first and the last may be empty and are tested before the
    // call, since calling an empty std::function throws.
    struct Case {
        const char* name;
        std::function<void(Amp3dj&)> before, at, after;
    } cases[] = {
        {"key back to neutral", [](Amp3dj& a) { a.SetPitchSemitones(0, 2); }, [](Amp3dj& a) { a.SetPitchSemitones(0, 0); }, {}},
        {"tempo back to neutral", [](Amp3dj& a) { a.SetTempo(0, -10); }, [](Amp3dj& a) { a.SetTempo(0, 0); }, {}},
        {"seek while playing", {}, [](Amp3dj& a) { a.Seek(0, 1234); }, {}},
        {"seek under a key change", [](Amp3dj& a) { a.SetPitchSemitones(0, -3); }, [](Amp3dj& a) { a.Seek(0, 1234); }, {}},
        {"stop", {}, [](Amp3dj& a) { a.Stop(0); }, {}},
        {"pause and resume", {}, [](Amp3dj& a) { a.Pause(0); }, [](Amp3dj& a) { a.Resume(0); }},
        {"start after a seek", {}, [](Amp3dj& a) { a.Stop(0); a.Seek(0, 1234); }, [](Amp3dj& a) { a.Play(0); }},
        {"restart while playing", {}, [](Amp3dj& a) { a.Play(0); }, {}},
    };
    for (const auto& c : cases) {
        OfflineEngine e;
        ASSERT_EQ(e.amp.Load(0, f), kLoadOk);
        e.amp.Play(0);
        auto out = RenderUntil(e.amp, kRate / 4);
        if (c.before) c.before(e.amp);
        // A quarter second is 110 whole cycles of 440 Hz. The 77 extra frames ask for a switch at
        // another point of the wave than a zero crossing, where a click could hide.
        auto more = RenderUntil(e.amp, kRate / 4 + 77);
        out.insert(out.end(), more.begin(), more.end());
        c.at(e.amp);
        more = RenderUntil(e.amp, kRate / 4);
        out.insert(out.end(), more.begin(), more.end());
        if (c.after) c.after(e.amp);
        more = RenderUntil(e.amp, kRate / 4);
        out.insert(out.end(), more.begin(), more.end());
        // From the first switch on (the start of a sine at 0 is no step).
        const size_t from = kRate / 4 - 256;
        for (int ch : {0, 1})
            EXPECT_LE(MaxStep(Channel(out, ch, from, out.size() / 2)), limit) << c.name << " / own " << own;
    }
}

TEST(AudioEngineClicks, AVolumeSetWhileStoppedActsAtOnce) {
    // A deck that last played loud, given a low volume and started at once
    // (the next song preloaded): nothing of the old volume is heard.
    TempDir dir;
    OfflineEngine e;
    ASSERT_EQ(e.amp.Load(0, WriteSine(dir / "v.wav", 440, 2.0, -6)), kLoadOk);
    e.amp.Play(0);
    RenderUntil(e.amp, kRate / 10);
    e.amp.Stop(0);
    RenderUntil(e.amp, kRate / 10);
    e.amp.SetVolume(0, 10, 0);
    e.amp.Play(0);
    auto out = RenderUntil(e.amp, kRate / 10);
    // Volume 10 is one hundredth of the amplitude, so the peak may reach about 0.005. Starting at
    // the old volume and ramping down would go far beyond that.
    EXPECT_LE(Peak(Channel(out, 0, 0, out.size() / 2)), DbToAmp(-6) * VolumeAmplitude(10) * 1.01);
    // While playing, a volume change still ramps.
    e.amp.SetVolume(0, 100, 0);
    auto ramp = Channel(RenderUntil(e.amp, 256), 0, 0, 256);
    // The first 256 frames cover about half of the 10 ms ramp, so full level must not be reached
    // yet.
    EXPECT_LT(Peak(ramp), DbToAmp(-6) * 0.7);
}

TEST(AudioEngineStart, PlayAfterSoundsExactlyItsDelayLater) {
    // The first sounding frame of a start, with and without a delay; delays
    // shorter and longer than a block, and over several blocks.
    TempDir dir;
    const std::string f = WriteSine(dir / "d.wav", 1000, 1.0, -6);
    // Gives the first frame that sounds, or -1 if none does. A negative delay stands for a plain
    // Play. Each call uses its own engine, so nothing carries over from the start before.
    auto onset = [&](int delayMs) {
        OfflineEngine e;
        EXPECT_EQ(e.amp.Load(0, f), kLoadOk);
        if (delayMs < 0)
            e.amp.Play(0);
        else
            e.amp.PlayAfter(0, delayMs);
        const auto out = RenderUntil(e.amp, kRate / 2);
        for (size_t i = 0; i < out.size() / 2; ++i)
            if (std::abs(out[2 * i]) > 1e-6f) return static_cast<int64_t>(i);
        return int64_t{-1};
    };
    const int64_t plain = onset(-1);
    ASSERT_GE(plain, 0);
    EXPECT_EQ(onset(0), plain);
    for (const int ms : {3, 12, 50, 200}) {
        SCOPED_TRACE(ms);
        // The plain onset is subtracted, since the start itself needs a moment to become audible.
        // 3 ms are 144 frames, inside one block of 256; 12 ms are 576 frames and 200 ms are 9600.
        // The match has to be exact to the frame.
        EXPECT_EQ(onset(ms) - plain, int64_t{ms} * kRate / 1000);
    }
}

// ---- Levels ---------------------------------------------------------------

TEST(AudioEngineLevels, VolumeLawGainAndFades) {
    TempDir dir;
    std::string f = WriteSine(dir / "v.wav", 1000, 3.0, -20);
    // The amplitude is the square of the volume over 100, which is 40 log10(v / 100) in decibels:
    // 50 gives -12.04 and 10 gives -40.
    struct Case {
        int volume;
        double db;
    } cases[] = {{100, 0.0}, {80, -3.876}, {50, -12.04}, {25, -24.08}, {10, -40.0}};
    for (const auto& c : cases) {
        OfflineEngine e;
        ASSERT_EQ(e.amp.Load(0, f), kLoadOk);
        e.amp.SetVolume(0, c.volume, 0);
        EXPECT_EQ(e.amp.GetVolume(0), c.volume);
        e.amp.Play(0);
        auto out = RenderUntil(e.amp, kRate / 2);
        // The file is at -20 dB, so adding 20 leaves only what the volume did.
        double db = AmpToDb(ToneAmplitude(Channel(out, 0, 4800, 24000), 1000)) + 20;
        EXPECT_NEAR(db, c.db, 0.1) << c.volume;
    }
    {
        OfflineEngine e;
        ASSERT_EQ(e.amp.Load(0, f), kLoadOk);
        e.amp.SetVolume(0, 0, 0);
        e.amp.Play(0);
        auto out = RenderUntil(e.amp, kRate / 4);
        // Volume 0 means exact silence, not just a very low level. The first 20 ms are left out.
        EXPECT_EQ(Peak(Channel(out, 0, 960, 12000)), 0.0);
    }
    // Gain is a linear trim, only when enabled.
    for (bool enabled : {false, true}) {
        OfflineEngine e;
        ASSERT_EQ(e.amp.Load(0, f), kLoadOk);
        if (enabled) e.amp.EnableGain(0, 1);
        // 300 is three times the amplitude, or 9.54 dB. Unlike the volume it is not squared, and
        // with gain not enabled it has no effect.
        e.amp.SetGain(0, 300, 0);
        e.amp.Play(0);
        auto out = RenderUntil(e.amp, kRate / 2);
        double db = AmpToDb(ToneAmplitude(Channel(out, 0, 4800, 24000), 1000)) + 20;
        EXPECT_NEAR(db, enabled ? 9.54 : 0.0, 0.1);
    }
}

TEST(AudioEngineLevels, FadeInOutAndVolumeRamp) {
    TempDir dir;
    OfflineEngine e;
    ASSERT_EQ(e.amp.Load(0, WriteSine(dir / "f.wav", 1000, 3.0, -6)), kLoadOk);
    e.amp.SetPlayFadeIn(0, 500);
    e.amp.SetFade(0, 0, 200, 1, 0);
    e.amp.Play(0);
    auto out = RenderUntil(e.amp, kRate);
    // Fade follows the volume law: half-way in = -12 dB.
    double mid = AmpToDb(ToneAmplitude(Channel(out, 0, 12000 - 240, 12000 + 240), 1000)) + 6;
    EXPECT_NEAR(mid, -12.0, 0.6);
    // Measured from 550 to 750 ms, after the fade-in of 500 ms has ended.
    double full = AmpToDb(ToneAmplitude(Channel(out, 0, 26400, 36000), 1000)) + 6;
    EXPECT_NEAR(full, 0.0, 0.1);
    e.amp.Stop(0);
    // The state reads stopped at once while the fade-out is still to be heard. Whoever waits for
    // silence cannot go by the state.
    EXPECT_EQ(e.amp.GetState(0), kStateStopped);
    auto tail = RenderUntil(e.amp, kRate / 2);
    EXPECT_GT(Peak(Channel(tail, 0, 0, 4800)), 0.05);  // still fading
    // The fade-out lasts 200 ms, or 9600 frames. After one more block the output must be exactly
    // zero.
    EXPECT_EQ(Peak(Channel(tail, 0, 9600 + 256, 24000)), 0.0);

    // A volume change ramps monotonically over 10 ms.
    OfflineEngine r;
    // A constant level shows the gain itself: whatever moves in the output is the ramp. It runs
    // from 0.5 down to 0.5 times 0.25 = 0.125 for volume 50.
    auto dc = MakePcm(kRate, 2, 1.0, [](int64_t, int) { return 0.5; });
    ASSERT_EQ(r.amp.Load(0, WriteWav(dir / "dc.wav", dc, 2, kRate)), kLoadOk);
    r.amp.Play(0);
    RenderUntil(r.amp, 2560);
    r.amp.SetVolume(0, 50, 0);
    auto ramp = Channel(RenderUntil(r.amp, 2560), 0, 0, 2560);
    int settled = -1;
    for (size_t i = 1; i < ramp.size(); ++i) {
        EXPECT_LE(ramp[i], ramp[i - 1] + 1e-6f);
        // Keeps the first sample that has arrived at the target. 10 ms are 480 frames, with 1 ms
        // allowed either way; if the target is never reached, -1 fails the check.
        if (settled < 0 && std::fabs(ramp[i] - 0.125f) < 1e-4f) settled = static_cast<int>(i);
    }
    EXPECT_NEAR(settled, 480, 48);
}

TEST(AudioEngineLevels, TwoFullScaleDecksClipNeverWrap) {
    TempDir dir;
    OfflineEngine e;
    auto dc = MakePcm(kRate, 2, 0.5, [](int64_t, int) { return 0.999; });
    std::string f = WriteWav(dir / "loud.wav", dc, 2, kRate);
    ASSERT_EQ(e.amp.Load(0, f), kLoadOk);
    ASSERT_EQ(e.amp.Load(1, f), kLoadOk);
    e.amp.Play(0);
    e.amp.Play(1);
    auto out = RenderUntil(e.amp, 4800);
    FileSink sink((dir / "o.wav").string());
    sink.Write(out.data(), 4800);
    // Two decks of 0.999 add up to about 1.998. Scaled to 16 bits that is some 65470, which would
    // wrap to about -66; the conversion has to stop at the largest value instead. Not a number
    // becomes 0.
    EXPECT_EQ(ToPcm16(out[2000]), 32767);
    EXPECT_EQ(ToPcm16(-out[2000]), -32768);
    EXPECT_EQ(ToPcm16(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(AudioEngineLevels, FileSinkWritesTheRateAsked) {
    TempDir dir;
    auto pcm = MakePcm(kRate, 2, 1.0, [](int64_t i, int) { return 0.5 * std::sin(2 * M_PI * 1000 * i / kRate); });
    std::vector<float> lr(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) lr[i] = pcm[i] / 32768.0f;
    lr[1000] = std::numeric_limits<float>::quiet_NaN();  // silenced, never passed on
    lr[1001] = 7.0f;                                     // clipped
    for (int rate : {44100, kRate}) {
        std::string path = (dir / ("r" + std::to_string(rate) + ".wav")).string();
        FileSink sink(path, rate);
        const size_t frames = lr.size() / 2;
        // Blocks of 256 frames, with a shorter one at the end when the count does not divide
        // evenly.
        for (size_t f = 0; f < frames; f += 256)
            sink.Write(lr.data() + f * 2, static_cast<int>(std::min<size_t>(256, frames - f)));
        ASSERT_TRUE(sink.Close());
        OfflineEngine e;
        ASSERT_EQ(e.amp.Load(0, path), kLoadOk);
        EXPECT_EQ(e.amp.GetRate(0), rate);
        EXPECT_NEAR(static_cast<double>(e.amp.GetLength(0)), 1000.0, 2.0) << rate;
        e.amp.Play(0);
        auto out = RenderUntil(e.amp, kRate / 2);
        // Starts at 100 ms, well after the two spoilt samples in frame 500, about 10 ms in. They
        // must not disturb what follows, which a resampler that let the bad value in could not
        // promise.
        auto left = Channel(out, 0, kRate / 10, kRate / 2);
        EXPECT_NEAR(MeasureFrequency(left), 1000.0, 1.0) << rate;
        EXPECT_NEAR(AmpToDb(Peak(left)), -6.0, 0.3) << rate;
    }
}

// The regular files of a folder, with their sizes.
std::vector<std::pair<std::string, uintmax_t>> FilesIn(const fs::path& dir) {
    std::vector<std::pair<std::string, uintmax_t>> files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.emplace_back(e.path().filename().string(), e.file_size());
    return files;
}

TEST(AudioEngineLevels, FileSinkStreamsToDiskAndPutsTheFileInPlaceWhenClosed) {
    TempDir dir;
    const std::string path = (dir / "long.wav").string();
    std::vector<float> block(256 * 2);
    for (int rate : {kRate, 44100}) {
        SCOPED_TRACE(rate);
        FileSink sink(path, rate);
        int64_t written = 0;
        for (int b = 0; b < 1000; ++b) {  // 5.3 s
            for (int i = 0; i < 256; ++i) block[2 * i] = block[2 * i + 1] = 0.25f * std::sin(0.05 * (written + i));
            ASSERT_TRUE(sink.Write(block.data(), 256));
            written += 256;
        }
        // The samples are already on disk, beside the target, which does
        // not exist yet.
        EXPECT_FALSE(fs::exists(path));
        // The single file is the temporary one, found by its size and not by name. It must hold
        // over half of the samples expected so far, 512,000 bytes at 48000 Hz; the rest may still
        // sit in buffers.
        auto files = FilesIn(dir.path());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_GT(files[0].second, static_cast<uintmax_t>(written * 4 * rate / kRate / 2));
        ASSERT_TRUE(sink.Close());
        files = FilesIn(dir.path());
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].first, "long.wav");
        auto bytes = ReadFileBytes(path);
        ASSERT_TRUE(bytes);
        // Puts four bytes together with the lowest first, as WAV stores its numbers.
        auto le32 = [&](size_t at) {
            uint32_t v = 0;
            for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>((*bytes)[at + static_cast<size_t>(i)]);
            return v;
        };
        // The sizes are known only at the end, so Close has to fill them in. The one at offset 4
        // counts all that follows it, the file less 8 bytes, and the one at 40 counts the samples,
        // the file less the header of 44.
        EXPECT_EQ(le32(4), bytes->size() - 8);
        EXPECT_EQ(le32(24), static_cast<uint32_t>(rate));
        EXPECT_EQ(le32(40), bytes->size() - 44);
        // Four bytes make one stereo frame. 256,000 frames rendered at 48000 Hz become 235,200 at
        // 44100 Hz, give or take two for the resampler's edges.
        EXPECT_NEAR(static_cast<double>(le32(40)) / 4, static_cast<double>(written) * rate / kRate, 2.0);
        // Clears the folder for the second rate, whose checks expect no target at the start and a
        // single file while writing.
        fs::remove(path);
    }
    // A sink dropped without Close leaves nothing; one that cannot write
    // says so and leaves nothing.
    {
        FileSink sink(path);
        ASSERT_TRUE(sink.Write(block.data(), 256));
    }
    EXPECT_TRUE(FilesIn(dir.path()).empty());
    FileSink lost((dir / "no" / "such.wav").string());
    // The folder does not exist and must not be created. Both Write and Close report the failure,
    // so a caller who checks only the last step still learns of it.
    EXPECT_FALSE(lost.Write(block.data(), 256));
    EXPECT_FALSE(lost.Close());
    EXPECT_FALSE(fs::exists(dir / "no"));
}

// Two ways of writing a WAV, whole in memory and piece by piece to disk, have to agree to the
// byte, header included. An empty sound must work too: no Write is made, and the result is a
// header alone.
TEST(AudioEngineLevels, WavFilesInMemoryAndStreamedAreTheSameBytes) {
    TempDir dir;
    struct Case {
        int channels, rate;
        int64_t frames;
    } cases[] = {{1, 48000, 0}, {1, 22050, 1}, {2, 44100, 100000}, {2, 48000, 12345}};
    for (const auto& c : cases) {
        std::vector<int16_t> pcm(static_cast<size_t>(c.frames * c.channels));
        // Walks through the 16-bit range in large steps: -32768, then -24849, and so on. The
        // unsigned sum wraps below zero, and the cast to 16 bits brings it back to the intended
        // value.
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(i * 7919 % 65536 - 32768);
        const std::string whole = EncodeWav16(pcm.data(), c.frames, c.channels, c.rate);
        ASSERT_EQ(whole.size(), 44 + pcm.size() * 2);
        EXPECT_EQ(whole.substr(0, 44), WavHeader16(c.frames, c.channels, c.rate));
        WavFileWriter w(dir / "w.wav", c.channels, c.rate);
        ASSERT_TRUE(w.Open());
        // Pieces of 1000 frames with a shorter last one: 12345 frames make twelve full pieces and
        // one of 345.
        for (int64_t at = 0; at < c.frames; at += 1000)
            ASSERT_TRUE(w.Write(pcm.data() + at * c.channels, std::min<int64_t>(1000, c.frames - at)));
        ASSERT_TRUE(w.Commit());
        EXPECT_EQ(ReadFileBytes(dir / "w.wav").value_or(""), whole) << c.frames;
    }
}

// ---- Vocal remover and equaliser -------------------------------------------

TEST(AudioEngineDsp, VocalRemover) {
    TempDir dir;
    auto centred = [&](double hz) {
        return WriteSine(dir / ("c" + std::to_string(int(hz)) + ".wav"), hz, 2.0, -6);
    };
    // The right side is the left turned upside down, so the two share no centre and the remover
    // has nothing to take out.
    auto sidePcm = MakePcm(kRate, 2, 2.0, [](int64_t i, int ch) {
        double v = 0.5 * std::sin(2 * M_PI * 1000 * i / kRate);
        return ch == 0 ? v : -v;
    });
    std::string side = WriteWav(dir / "side.wav", sidePcm, 2, kRate);
    // A centred tone at 1000 Hz loses at least 30 dB, while one at 100 Hz stays, so the bass
    // survives. A side signal passes unchanged. Level 50 takes away half of the amplitude, which
    // is 6 dB.
    struct Case {
        std::string file;
        double hz;
        int level;
        double dbMin, dbMax;
    } cases[] = {
        {centred(1000), 1000, 100, -200, -30},
        {centred(100), 100, 100, -1, 1},
        {side, 1000, 100, -0.5, 0.5},
        {centred(1000), 1000, 50, -6.5, -5.5},
    };
    for (const auto& c : cases) {
        OfflineEngine plain, vr;
        ASSERT_EQ(plain.amp.Load(0, c.file), kLoadOk);
        ASSERT_EQ(vr.amp.Load(0, c.file), kLoadOk);
        vr.amp.VocalRemoverOn(0, c.level, 100, 200);
        plain.amp.Play(0);
        vr.amp.Play(0);
        auto a = RenderUntil(plain.amp, kRate);
        auto b = RenderUntil(vr.amp, kRate);
        double ref = ToneAmplitude(Channel(a, 0, 24000, 48000), c.hz);
        double got = ToneAmplitude(Channel(b, 0, 24000, 48000), c.hz);
        // The second engine plays the same file without the remover, so the level of the file
        // cancels out and only the effect is left.
        double db = AmpToDb(got) - AmpToDb(ref);
        EXPECT_GE(db, c.dbMin) << c.file << " level " << c.level;
        EXPECT_LE(db, c.dbMax) << c.file << " level " << c.level;
    }
    // Off is an exact bypass.
    OfflineEngine plain, off;
    std::string f = centred(1000);
    ASSERT_EQ(plain.amp.Load(0, f), kLoadOk);
    ASSERT_EQ(off.amp.Load(0, f), kLoadOk);
    off.amp.VocalRemoverOn(0, 100, 100, 200);
    off.amp.VocalRemoverOff(0);
    plain.amp.Play(0);
    off.amp.Play(0);
    auto a = RenderUntil(plain.amp, 9600);
    auto b = RenderUntil(off.amp, 9600);
    EXPECT_EQ(a, b);
}

TEST(AudioEngineDsp, EqualizerBand) {
    TempDir dir;
    for (double hz : {1500.0, 100.0}) {
        std::string f = WriteSine(dir / ("e" + std::to_string(int(hz)) + ".wav"), hz, 1.5, -20);
        OfflineEngine plain, eq;
        ASSERT_EQ(plain.amp.Load(0, f), kLoadOk);
        ASSERT_EQ(eq.amp.Load(0, f), kLoadOk);
        // A band of +6 dB at 1500 Hz. The tone at its centre gets the full 6 dB, and the one at
        // 100 Hz moves by less than half a decibel.
        eq.amp.SetEqBand(0, 1500, 24, 6);
        plain.amp.Play(0);
        eq.amp.Play(0);
        auto a = RenderUntil(plain.amp, kRate);
        auto b = RenderUntil(eq.amp, kRate);
        double db = AmpToDb(ToneAmplitude(Channel(b, 0, 24000, 48000), hz)) -
                    AmpToDb(ToneAmplitude(Channel(a, 0, 24000, 48000), hz));
        if (hz == 1500.0)
            EXPECT_NEAR(db, 6.0, 0.2);
        else
            EXPECT_LT(std::fabs(db), 0.5);
    }
    // 0 dB bands are bypassed exactly; the same centre replaces its band.
    std::string f = WriteSine(dir / "z.wav", 700, 0.5, -6);
    OfflineEngine plain, flat;
    ASSERT_EQ(plain.amp.Load(0, f), kLoadOk);
    ASSERT_EQ(flat.amp.Load(0, f), kLoadOk);
    flat.amp.SetEqBand(0, 700, 12, 9);
    // The second call has the same centre and replaces the +9 dB band with 0 dB. If it were added
    // as another band, the boost would remain and the outputs would differ.
    flat.amp.SetEqBand(0, 700, 12, 0);
    plain.amp.Play(0);
    flat.amp.Play(0);
    EXPECT_EQ(RenderUntil(plain.amp, 4800), RenderUntil(flat.amp, 4800));
}

// ---- Effects ----------------------------------------------------------------

TEST(AudioEngineEffects, CompressorSettlesAtThresholdPlusRatio) {
    TempDir dir;
    std::string f = WriteSine(dir / "c.wav", 1000, 3.0, -6);
    // The tone peaks at -6 dB, 14 dB above the threshold of -20. At 4 to 1 that becomes 3.5 dB
    // above it, so -16.5. A ratio of 0.2, below 1, must not expand the sound: the tone stays at
    // -6.
    struct Case {
        float ratio;
        double peakDb;
    } cases[] = {{4.0f, -16.5}, {0.2f, -6.0}};
    for (const auto& c : cases) {
        OfflineEngine e;
        ASSERT_EQ(e.amp.Load(0, f), kLoadOk);
        e.amp.EffectOn(0, kEffectCompressor, 1);
        CompressorParams p;
        p.Threshold = -20;
        p.Ratio = c.ratio;
        p.Attack = 3;
        p.Release = 1500;
        p.Gain = 0;
        e.amp.SetEffectParams(0, EffectParams::Of(p));
        e.amp.Play(0);
        auto out = RenderUntil(e.amp, 2 * kRate);
        // Judges only the second half of the render, when the attack has long settled.
        EXPECT_NEAR(AmpToDb(Peak(Channel(out, 0, kRate, 2 * kRate))), c.peakDb, 1.0) << c.ratio;
    }
}

TEST(AudioEngineEffects, EchoTimesAndPingPong) {
    TempDir dir;
    // A single sample on one side, so each echo shows as one sample with its own time and side.
    auto impulse = [&](int ch) {
        auto pcm = MakePcm(kRate, 2, 1.5, [ch](int64_t i, int c) { return i == 0 && c == ch ? 0.9 : 0.0; });
        return WriteWav(dir / ("imp" + std::to_string(ch) + ".wav"), pcm, 2, kRate);
    };
    auto peaksAt = [](const std::vector<float>& x) {
        std::vector<std::pair<double, double>> out;  // ms, amplitude
        // Begins at frame 1, which leaves the impulse itself out of the list.
        for (size_t i = 1; i < x.size(); ++i)
            if (std::fabs(x[i]) > 0.01) out.push_back({i * 1000.0 / kRate, std::fabs(x[i])});
        return out;
    };
    for (int pan : {0, 1}) {
        for (int ch : {0, 1}) {
            OfflineEngine e;
            ASSERT_EQ(e.amp.Load(0, impulse(ch)), kLoadOk);
            e.amp.EffectOn(0, kEffectEcho, 1);
            // The mix is all wet, the feedback 25 %, and the delays are 495 ms on the left and 515
            // on the right. They differ so that a peak shows which delay line it went through.
            e.amp.SetEffectParams(0, EffectParams::Of(EchoParams{100, 25, 495, 515, pan}));
            e.amp.Play(0);
            auto out = RenderUntil(e.amp, kRate * 5 / 4);
            auto l = peaksAt(Channel(out, 0, 0, out.size() / 2));
            auto r = peaksAt(Channel(out, 1, 0, out.size() / 2));
            if (ch == 0 && pan == 0) {
                // The second echo is a quarter of the first, 12.04 dB lower, at twice 495 ms. The
                // third would come at 1485 ms, after the 1250 ms rendered here.
                ASSERT_EQ(l.size(), 2u);
                EXPECT_NEAR(l[0].first, 495, 0.1);
                EXPECT_NEAR(l[1].first, 990, 0.1);
                EXPECT_NEAR(AmpToDb(l[1].second) - AmpToDb(l[0].second), -12.04, 0.1);
                EXPECT_TRUE(r.empty());
            } else if (ch == 1 && pan == 0) {
                ASSERT_GE(r.size(), 1u);
                EXPECT_NEAR(r[0].first, 515, 0.1);
            } else if (ch == 0 && pan == 1) {
                // With the pan switch on, an echo crosses sides. The first sounds on the left at
                // 495 ms, then passes through the right delay and appears there at 495 + 515 =
                // 1010 ms.
                ASSERT_EQ(l.size(), 1u);
                ASSERT_EQ(r.size(), 1u);
                EXPECT_NEAR(r[0].first, 1010, 0.1);
            }
        }
    }
}

TEST(AudioEngineEffects, ReverbTailFallsSixtyDbInItsTime) {
    TempDir dir;
    auto pcm = MakePcm(kRate, 2, 3.0, [](int64_t i, int) {
        // A burst of 100 ms and then silence, so from 100 ms on the output is only the tail.
        return i < kRate / 10 ? 0.5 * std::sin(2 * M_PI * 300 * i / kRate) : 0.0;
    });
    OfflineEngine e;
    ASSERT_EQ(e.amp.Load(0, WriteWav(dir / "burst.wav", pcm, 2, kRate)), kLoadOk);
    e.amp.EffectOn(0, kEffectReverb, 1);
    e.amp.SetEffectParams(0, EffectParams::Of(ReverbParams{0, 0, 1500, 0.5f}));
    e.amp.Play(0);
    auto out = RenderUntil(e.amp, 3 * kRate);
    auto left = Channel(out, 0, 0, out.size() / 2);
    // Level in 20 ms windows after the burst ends.
    auto level = [&](double ms) {
        size_t a = static_cast<size_t>(ms * kRate / 1000);
        double p = 0;
        for (size_t i = a; i < a + 960 && i < left.size(); ++i) p = std::max(p, double(std::fabs(left[i])));
        return AmpToDb(p);
    };
    double start = level(150);
    double t60 = -1;
    // Moves in steps of 20 ms and takes the first window that is 60 dB below the one at 150 ms. If
    // the tail never falls that far, t60 stays at -1 and fails.
    for (double ms = 150; ms < 2900; ms += 20)
        if (level(ms) < start - 60) {
            t60 = ms - 150;
            break;
        }
    EXPECT_NEAR(t60, 1500, 300);
}

TEST(AudioEngineEffects, FlangerDryIsExactAndNonFiniteParamsTakeDefaults) {
    TempDir dir;
    std::string f = WriteSine(dir / "fl.wav", 1000, 1.0, -6);
    OfflineEngine plain, dry;
    ASSERT_EQ(plain.amp.Load(0, f), kLoadOk);
    ASSERT_EQ(dry.amp.Load(0, f), kLoadOk);
    dry.amp.EffectOn(0, kEffectFlanger, 1);
    FlangerParams fp;
    fp.WetDryMix = 0;
    dry.amp.SetEffectParams(0, EffectParams::Of(fp));
    plain.amp.Play(0);
    dry.amp.Play(0);
    // With a mix of 0 the flanger is on but must change nothing, down to the last bit.
    EXPECT_EQ(RenderUntil(plain.amp, 9600), RenderUntil(dry.amp, 9600));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Values that are not finite, infinities included, are replaced by the default and not by the
    // nearest limit: an infinite attack becomes 10.
    CompressorParams c{nan, inf, -inf, nan, nan, nan};
    CompressorParams cd = Clamped(c);
    EXPECT_EQ(cd.Gain, 0.0f);
    EXPECT_EQ(cd.Attack, 10.0f);
    EXPECT_EQ(cd.Ratio, 3.0f);
    // Finite values outside the range go to the nearest limit, 5 to 0 and 99999 to 3000, while
    // those that are not a number take the default.
    ReverbParams r{nan, 5, 99999, nan};
    ReverbParams rd = Clamped(r);
    EXPECT_EQ(rd.InGain, 0.0f);
    EXPECT_EQ(rd.ReverbMix, 0.0f);
    EXPECT_EQ(rd.ReverbTime, 3000.0f);
    EXPECT_EQ(rd.HighFreqRTRatio, 0.001f);
    // Every effect on with hostile blocks: the output stays finite.
    OfflineEngine e;
    ASSERT_EQ(e.amp.Load(0, f), kLoadOk);
    for (int fx : {1, 3, 4, 7, 8}) {
        e.amp.EffectOn(0, fx, 1);
        EffectParams p = EffectParams::Default(fx);
        float* raw = reinterpret_cast<float*>(&p.compressor);
        for (int i = 0; i < 4; ++i) raw[i] = i % 2 ? nan : inf;
        e.amp.SetEffectParams(0, p);
    }
    e.amp.SetEqBand(0, 1000, nan, inf);
    e.amp.SetPitch(0, nan);
    e.amp.Play(0);
    auto out = RenderUntil(e.amp, kRate / 2);
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
    // An engine that met bad parameters with silence would pass the check for finite samples, so
    // the tone must also still be heard.
    EXPECT_GT(Peak(out), 0.1);
}

// Turns an effect on and off in mid-tone and follows the level in windows of milliseconds. A hard
// switch would reach the new level at once; a crossfade has covered less than half of the way
// after 2 to 3 ms.
TEST(AudioEngineEffects, SwitchingWhilePlayingCrossfadesOverTenMs) {
    TempDir dir;
    std::string f = WriteSine(dir / "x.wav", 1000, 2.0, -20);
    struct Case {
        const char* name;
        int effect;
        EffectParams params;
    } cases[] = {
        {"parametric EQ +15 dB at the tone", kEffectParamEq, EffectParams::Of(ParamEqParams{1000, 12, 15})},
        {"echo all wet: the dry signal leaves", kEffectEcho, EffectParams::Of(EchoParams{100, 0, 500, 500, 0})},
        {"compressor with make-up gain", kEffectCompressor,
         EffectParams::Of(CompressorParams{12, 0.01f, 50, -60, 1, 0})},
    };
    // Peak of 1 ms windows (48 frames: one period of the tone) from frame `at`.
    auto window = [](const std::vector<float>& out, size_t at, double fromMs, double toMs) {
        auto frame = [at](double ms) { return static_cast<size_t>(static_cast<double>(at) + ms * 48); };
        auto left = Channel(out, 0, frame(fromMs), frame(toMs));
        return static_cast<double>(Peak(left));
    };
    for (const auto& c : cases) {
        OfflineEngine e;
        ASSERT_EQ(e.amp.Load(0, f), kLoadOk);
        e.amp.SetEffectParams(0, c.params);
        e.amp.Play(0);
        // 39 whole blocks, about 208 ms, so the switch falls on a block boundary.
        constexpr int64_t kLead = 256 * 39;
        auto out = RenderUntil(e.amp, kLead);
        const size_t switchOn = out.size() / 2;
        e.amp.EffectOn(0, c.effect, 1);
        // Twelve blocks are 64 ms, long enough for a fade of 10 ms. For the echo they end before
        // 500 ms of play, so no repeat has sounded yet and the wet level is silence.
        auto on = RenderUntil(e.amp, 256 * 12);
        out.insert(out.end(), on.begin(), on.end());
        const size_t switchOff = out.size() / 2;
        e.amp.EffectOn(0, c.effect, 0);
        auto off = RenderUntil(e.amp, 256 * 12);
        out.insert(out.end(), off.begin(), off.end());

        const double dry = window(out, switchOn, -5, 0);
        const double wet = window(out, switchOff, -5, 0);
        // Guards the checks below, which compare against the distance between wet and dry. If the
        // effect hardly changed the level, they would say nothing.
        ASSERT_GT(std::fabs(AmpToDb(wet) - AmpToDb(dry)), 6.0) << c.name;  // a change worth fading
        // A quarter of the way through the fade, the level has moved only a
        // little of the way, both ways; after 10 ms it has arrived.
        EXPECT_LT(std::fabs(window(out, switchOn, 2, 3) - dry), 0.5 * std::fabs(wet - dry)) << c.name;
        EXPECT_LT(std::fabs(window(out, switchOff, 2, 3) - wet), 0.5 * std::fabs(wet - dry)) << c.name;
        EXPECT_NEAR(window(out, switchOff, 15, 20), dry, 0.1 * dry) << c.name;
    }
}

// ---- Safe mode, silence skip, gapless -------------------------------------

TEST(AudioEngineSafeMode, ProcessingOffLeavesVolumeAndRate) {
    TempDir dir;
    std::string f = WriteSine(dir / "s.wav", 440, 2.0, -6, 44100);
    OfflineEngine plain, safe;
    ASSERT_EQ(plain.amp.Load(0, f), kLoadOk);
    ASSERT_EQ(safe.amp.Load(0, f), kLoadOk);
    safe.amp.SetRealTimeProcessing(false);
    // Both engines get the same volume, which keeps working with processing off. The settings made
    // next go to one engine alone and must leave no trace in its output.
    for (Amp3dj* a : {&plain.amp, &safe.amp}) a->SetVolume(0, 50, 0);
    safe.amp.SetTempo(0, 20);
    safe.amp.SetPitchSemitones(0, 3);
    safe.amp.SetEqBand(0, 440, 12, 12);
    safe.amp.VocalRemoverOn(0, 100, 100, 200);
    safe.amp.EffectOn(0, kEffectEcho, 1);
    safe.amp.EnableGain(0, 1);
    safe.amp.SetGain(0, 300, 0);
    plain.amp.Play(0);
    safe.amp.Play(0);
    // Compared sample by sample, so even a stage that is merely neutral but not bypassed would
    // show.
    EXPECT_EQ(RenderUntil(plain.amp, 9600), RenderUntil(safe.amp, 9600));
    // The playback rate still acts.
    safe.amp.SetRate(0, 46305);
    auto out = RenderUntil(safe.amp, kRate);
    EXPECT_NEAR(MeasureFrequency(Channel(out, 0, 9600, 48000)), 462.0, 2.5);
}

TEST(AudioEngineSilence, SkipSilenceFindsTheSound) {
    TempDir dir;
    OfflineEngine e;
    auto toneAfter = MakePcm(kRate, 2, 4.0, [](int64_t i, int) {
        return i >= kRate * 3 / 2 ? 0.1 * std::sin(2 * M_PI * 440 * i / kRate) : 0.0;
    });
    ASSERT_EQ(e.amp.Load(0, WriteWav(dir / "late.wav", toneAfter, 2, kRate)), kLoadOk);
    int64_t start = -1, end = -1;
    e.amp.SkipSilence(0, 800, 0, start, end);
    // The tone begins at 1500 ms and the start is reported about 10 ms ahead of it, so the first
    // attack is not clipped.
    EXPECT_NEAR(start, 1490, 10);
    EXPECT_NEAR(end, 4000, 10);
    // Never before fromMs.
    e.amp.SkipSilence(0, 800, 2000, start, end);
    // 2000 ms lies inside the tone, so the search is already at sound and gives back its own
    // starting point.
    EXPECT_EQ(start, 2000);

    // -50 dBFS RMS hiss counts as silence; all-silent gives (0, length).
    uint32_t seed = 1;
    // Noise spread evenly between -a and a has an RMS of a divided by the root of 3, hence the
    // factor that brings it to -50 dB. The generator starts from a fixed seed, so each run gets
    // the same hiss.
    auto hiss = MakePcm(kRate, 2, 1.0, [&](int64_t, int) {
        seed = seed * 1664525u + 1013904223u;
        return ((seed >> 8) / double(1 << 24) - 0.5) * 2 * std::sqrt(3.0) * DbToAmp(-50);
    });
    ASSERT_EQ(e.amp.Load(0, WriteWav(dir / "hiss.wav", hiss, 2, kRate)), kLoadOk);
    e.amp.SkipSilence(0, 800, 0, start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 1000);
}

TEST(AudioEngineGapless, Mp3LengthIsExactAndLoopsAreSeamless) {
    TempDir dir;
    auto pcm = MakePcm(44100, 2, 10.0, [](int64_t i, int) { return 0.5 * std::sin(2 * M_PI * 441 * i / 44100.0); });
    std::string mp3 = (dir / "ten.mp3").string();
    ASSERT_EQ(EncodeMp3(pcm.data(), 441000, 2, 44100, Mp3QualityPreset(7), mp3), kMp3Ok);
    OfflineEngine e;
    ASSERT_EQ(e.amp.Load(0, mp3), kLoadOk);
    // MP3 stores whole frames of 1152 samples, and 441,000 samples need at least 383 of them,
    // 10,005 ms. Within 1 ms of 10,000 is possible only if the padding is left out of the length.
    EXPECT_NEAR(e.amp.GetLength(0), 10000, 1);
    EXPECT_EQ(e.amp.GetRate(0), 44100);

    // 1 s of whole cycles under PlayLoop: no step at the loop point beyond
    // the sine's own largest step.
    auto one = MakePcm(kRate, 2, 1.0, [](int64_t i, int) { return 0.5 * std::sin(2 * M_PI * 100 * i / kRate); });
    ASSERT_EQ(e.amp.Load(3, WriteWav(dir / "loop.wav", one, 2, kRate)), kLoadOk);
    e.amp.PlayLoop(3);
    e.amp.Stop(0);
    // Three seconds of a loop of one second, so the render runs over the joint more than once.
    auto out = Channel(RenderUntil(e.amp, 3 * kRate), 0, 0, 3 * kRate);
    // The steepest step of a 100 Hz sine at half scale is about 0.0065 from one sample to the
    // next, found at its zero crossing. The joint lies at such a crossing, where a missing or
    // doubled sample would stand out.
    double own = 0.5 * 2 * M_PI * 100 / kRate;
    double worst = 0;
    for (size_t i = 1; i < out.size(); ++i) worst = std::max(worst, double(std::fabs(out[i] - out[i - 1])));
    EXPECT_LE(worst, own * 1.01);
}

TEST(AudioEngineMp3, QualityPresetsAndWorker) {
    // Numbers outside 1 to 9 get the same settings as 6, 128 kbit/s in stereo.
    struct Case {
        int q, kbps;
        bool mono;
    } cases[] = {{1, 16, true}, {2, 32, true}, {3, 48, false}, {4, 64, true}, {5, 96, false},
                 {6, 128, false}, {7, 192, false}, {8, 256, false}, {9, 320, false},
                 {0, 128, false}, {10, 128, false}};
    for (const auto& c : cases) {
        Mp3Settings s = Mp3QualityPreset(c.q);
        EXPECT_EQ(s.bitrateKbps, c.kbps) << c.q;
        EXPECT_EQ(s.mono, c.mono) << c.q;
    }
    TempDir dir;
    std::string wav = WriteSine(dir / "in.wav", 440, 1.0);
    Mp3Encoder enc;
    int last = -1;
    enc.StartFromFile(wav, Mp3QualityPreset(6), (dir / "out.mp3").string(), [&](int pc) { last = pc; });
    // Wait comes before last is read, because the worker calls the progress function while it is
    // encoding.
    EXPECT_EQ(enc.Wait(), kMp3Ok);
    EXPECT_EQ(last, 100);
    OfflineEngine e;
    EXPECT_EQ(e.amp.Load(0, (dir / "out.mp3").string()), kLoadOk);
    EXPECT_NEAR(e.amp.GetLength(0), 1000, 1);
    // Unwritable target: an error, nothing left behind.
    EXPECT_EQ(EncodeMp3(nullptr, 0, 2, 44100, {}, (dir / "x.mp3").string()), kMp3BadInput);
    std::vector<int16_t> pcm(2000);
    EXPECT_EQ(EncodeMp3(pcm.data(), 1000, 2, 44100, {}, (dir / "no/such/dir.mp3").string()), kMp3WriteFailed);
    EXPECT_FALSE(fs::exists(dir / "no"));
}

// ---- Threads --------------------------------------------------------------

TEST(AudioEngineThreads, CommandsFromManyThreadsAreNeverLost) {
    TempDir dir;
    OfflineEngine e;
    std::string f = WriteSine(dir / "c.wav", 440, 1.0);
    for (int s : {15, 16, 17}) ASSERT_EQ(e.amp.Load(s, f), kLoadOk);
    std::atomic<bool> stop{false};
    std::thread renderer([&] {
        std::vector<float> b(512);
        while (!stop.load()) e.amp.RenderOffline(b.data(), 256);
    });
    std::thread t1([&] {
        // Alternates between slots 15 and 16, so each gets 5000 starts, many of them while it is
        // already playing.
        for (int i = 0; i < 10000; ++i) e.amp.Play(15 + (i % 2));
    });
    std::thread t2([&] {
        for (int i = 0; i < 10000; ++i) e.amp.SetPitch(17, (i % 7) - 3.0f);
    });
    std::thread t3([&] {
        for (int i = 0; i < 10000; ++i) e.amp.SetVolume(17, i % 101, 0);
    });
    t1.join();
    t2.join();
    t3.join();
    // The renderer is stopped only after the senders have finished, so commands are being taken up
    // for as long as any are sent.
    stop.store(true);
    renderer.join();
    // 9999 is 99 times 101, so the last volume sent is 0.
    EXPECT_EQ(e.amp.GetVolume(17), 9999 % 101);
    EXPECT_EQ(e.amp.GetState(15), kStatePlaying);
    EXPECT_EQ(e.amp.GetState(16), kStatePlaying);
}

// ---- Devices and real time -------------------------------------------------

// A clock that never waits: each sleep moves time to its deadline.
class InstantClock : public IAudioClock {
public:
    int64_t NowNs() override { return now_.load(); }
    void SleepUntilNs(int64_t d) override {
        // Time only moves forward; a deadline already past leaves it alone. The yield gives the
        // other threads a turn, since this one would otherwise spin without pause.
        if (d > now_.load()) now_.store(d);
        std::this_thread::yield();
    }

private:
    std::atomic<int64_t> now_{0};
};

TEST(AudioEngineDevices, NoSoundCardPlaysOnTheNullSink) {
    TempDir dir;
    AudioEngineConfig cfg;
    cfg.clock = std::make_shared<InstantClock>();
    cfg.listDevices = [] { return std::vector<std::pair<std::string, std::string>>{{"Default", "default"}}; };
    // An empty pointer says that the device could not be opened, so the engine has to play on
    // without a card.
    cfg.openSink = [](int, const std::string&, int) { return std::unique_ptr<AudioSink>(); };
    Amp3dj amp(cfg);
    EventLog log;
    amp.SetEventReceiver(&log);
    std::vector<std::string> messages;
    amp.SetDeviceMessage([&](const std::string& n) { messages.push_back(n); });
    std::mutex m;
    std::condition_variable cv;
    bool woken = false;
    // Only sets a flag and wakes the waiting thread. The events themselves are delivered by the
    // test thread further down.
    amp.SetEventWakeup([&] {
        std::lock_guard<std::mutex> g(m);
        woken = true;
        cv.notify_all();
    });
    amp.Init(19, 0, 0, 0, -1, 0);
    amp.InitDevices(19, 0, 0, 0, -1, 0);
    ASSERT_EQ(amp.Load(0, WriteSine(dir / "n.wav", 440, 0.1)), kLoadOk);
    amp.Play(0);
    // Wait (on a condition, not a timer) until event 9 arrives.
    for (int i = 0; i < 1000 && log.Count(kEvEndOfSound, 0) == 0; ++i) {
        std::unique_lock<std::mutex> lk(m);
        // The flag is checked along with the wait, so a wakeup that came earlier is not lost. It
        // is cleared under the lock, and the lock is released before the delivery so that a new
        // wakeup can take it meanwhile.
        cv.wait_for(lk, std::chrono::seconds(5), [&] { return woken; });
        woken = false;
        lk.unlock();
        amp.DeliverEvents();
    }
    EXPECT_EQ(log.Count(kEvEndOfSound, 0), 1);
    // The name is announced once, although the device behind it gave no sink.
    EXPECT_EQ(messages, std::vector<std::string>{"Default"});
    EXPECT_EQ(amp.DeviceKind(0), 0);
    EXPECT_EQ(amp.DeviceKind(1), -1);
    amp.Reset();
}

TEST(AudioEngineDevices, OutputMixerIsARoutingAlias) {
    AudioEngineConfig cfg;
    cfg.offline = true;
    cfg.listDevices = [] {
        return std::vector<std::pair<std::string, std::string>>{{"Default", "default"}, {"USB", "hw:1"}};
    };
    Amp3dj amp(cfg);
    EXPECT_EQ(amp.DeviceCount(), 2);
    EXPECT_EQ(amp.DeviceName(1), "USB");
    // Mixer ids start at 1000, apart from the small numbers that name devices, so 5 is not taken
    // for a mixer.
    int id = amp.OutputMixer().Create(1);
    EXPECT_GE(id, 1000);
    EXPECT_TRUE(amp.OutputMixer().Exists(id));
    amp.OutputMixer().Remove(id);
    EXPECT_FALSE(amp.OutputMixer().Exists(id));
    EXPECT_FALSE(amp.OutputMixer().Exists(5));
    EXPECT_EQ(amp.AsioDriverCount(), 0);
    // The buffer length is held between 20 and 1000 ms: 5 becomes 20 and 5000 becomes 1000.
    amp.SetBufferMs(5);
    EXPECT_EQ(amp.BufferMs(), 20);
    amp.SetBufferMs(5000);
    EXPECT_EQ(amp.BufferMs(), 1000);
}

// ---- Slot 13 and slot 14 ----------------------------------------------------

struct FakeSynth : ISynthRenderSource {
    std::atomic<int> renders{0}, resets{0}, voicesOff{0};
    std::vector<std::array<int, 3>> shorts;
    std::vector<std::tuple<int, int, double>> tunings;
    void Render(float* lr, int frames) override {
        ++renders;
        for (int i = 0; i < frames * 2; ++i) lr[i] += 0.25f;
    }
    void SendShort(uint8_t s, uint8_t a, uint8_t b) override { shorts.push_back({s, a, b}); }
    void GsReset() override { ++resets; }
    void ScaleTuning(int ch, int step, double cents) override { tunings.emplace_back(ch, step, cents); }
    void AllVoicesOff() override { ++voicesOff; }
};

TEST(AudioEngineSynthSlot, ANonFiniteBlockIsSilencedAndCounted) {
    struct NanSynth : FakeSynth {
        bool poison = true;
        void Render(float* lr, int frames) override {
            for (int i = 0; i < frames * 2; ++i) lr[i] += poison ? std::numeric_limits<float>::quiet_NaN() : 0.25f;
        }
    } synth;
    OfflineEngine e;
    e.amp.SetSynthSource(&synth);
    // Filled with 1.0 beforehand, so the zeros checked below must have been written by the engine.
    std::vector<float> out(256 * 2, 1.0f);
    e.amp.RenderOffline(out.data(), 256);
    for (float v : out) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(e.amp.NonFiniteBlocks(), 1);
    synth.poison = false;  // the slot plays on once its source recovers
    e.amp.RenderOffline(out.data(), 256);
    EXPECT_NEAR(out[100], 0.25f, 1e-6);
    // The count stays at 1: a good block neither adds to it nor resets it.
    EXPECT_EQ(e.amp.NonFiniteBlocks(), 1);
}

TEST(AudioEngineSynthSlot, HostsTheGmPortThroughItsStream) {
    OfflineEngine e;
    FakeSynth synth;
    e.amp.SetSynthSource(&synth);
    e.amp.SetVolume(13, 50, 0);
    std::vector<float> out(512 * 2);
    e.amp.RenderOffline(out.data(), 512);
    // 512 frames reach the synthesizer as two blocks of 256.
    EXPECT_EQ(synth.renders.load(), 2);
    EXPECT_NEAR(out[1000], 0.25f * 0.25f, 1e-6);  // slot 13's volume applies

    auto& sf = e.amp.SoundFontStream();
    // Only the pair 49 and 4 resets the synthesizer. The two near misses below change nothing and
    // are counted as ignored.
    sf.SendEvent(13, 49, 4, 0, 0, 0);
    EXPECT_EQ(synth.resets.load(), 1);
    sf.SendEvent(13, 50, 4, 0, 0, 0);
    sf.SendEvent(13, 49, 3, 0, 0, 0);
    EXPECT_EQ(synth.resets.load(), 1);
    EXPECT_EQ(e.amp.IgnoredSynthCodes(), 2);
    // 8192 is the centre, and 8192 steps either way make 100 cents. Values beyond the ends are
    // held there: 20000 counts as 16384 and -5 as 0.
    struct Case {
        int value;
        double cents;
    } tunings[] = {{16384, 100.0}, {8192, 0.0}, {0, -100.0}, {20000, 100.0}, {-5, -100.0}};
    for (const auto& c : tunings) {
        sf.SendChannelEvent(13, 63, c.value, 4, 9, 0);
        EXPECT_NEAR(std::get<2>(synth.tunings.back()), c.cents, 1e-9) << c.value;
    }
    // 0xC0 is a program change, which has one data byte, so the 99 is dropped and 0 sent. For the
    // note below, 200 is cut to seven bits and becomes 72.
    sf.SendMidi(13, 0xC0, 5, 99);
    sf.SendMidi(13, 0x90, 60, 200);
    sf.SendMidi(2, 0x90, 60, 100);  // not the synth slot
    ASSERT_EQ(synth.shorts.size(), 2u);
    EXPECT_EQ(synth.shorts[0], (std::array<int, 3>{0xC0, 5, 0}));
    EXPECT_EQ(synth.shorts[1], (std::array<int, 3>{0x90, 60, 200 & 0x7f}));
    sf.CloseStream(13);
    EXPECT_EQ(synth.voicesOff.load(), 1);
}

// Stands in for the real renderer: it reports progress three times and writes a stub file. Success
// is 0, and a failed write gives 2.
struct FakeMidiRenderer : IMidiWaveRenderer {
    int prepared = 0;
    void PrepareRender() override { ++prepared; }
    int RenderMidiFileToWav(const std::string&, const std::string& wav,
                            const std::function<void(int)>& progress) override {
        for (int p : {10, 50, 100}) progress(p);
        return platform::WriteFileAtomic(wav, "RIFF") ? 0 : 2;
    }
};

TEST(AudioEngineExport, RenderMidiToWaveEvents) {
    TempDir dir;
    OfflineEngine e;
    FakeMidiRenderer r;
    e.amp.SetMidiWaveRenderer(&r);
    std::string mid = (dir / "s.mid").string();
    platform::WriteFileAtomic(mid, "MThd");
    e.amp.RenderMidiToWave(14, mid, (dir / "o.wav").string());
    // The render runs on a worker, so its events are complete only after this wait and then need
    // delivering.
    e.amp.WaitForWorkers();
    e.amp.DeliverEvents();
    ASSERT_EQ(e.log.Count(kEvRenderStarted), 1);
    EXPECT_EQ(r.prepared, 1);  // on the caller's thread, before the worker
    EXPECT_EQ(e.log.Count(kEvRenderProgress), 3);
    ASSERT_NE(e.log.Last(kEvRenderDone), nullptr);
    EXPECT_EQ(e.log.Last(kEvRenderDone)->slot, 14);
    EXPECT_EQ(e.log.Last(kEvRenderDone)->a, 0);
    e.log.events.clear();
    // A missing MIDI file still ends with a done event, carrying a code other than 0, and leaves
    // no output behind.
    e.amp.RenderMidiToWave(14, (dir / "none.mid").string(), (dir / "p.wav").string());
    e.amp.WaitForWorkers();
    e.amp.DeliverEvents();
    ASSERT_NE(e.log.Last(kEvRenderDone), nullptr);
    EXPECT_NE(e.log.Last(kEvRenderDone)->a, 0);
    EXPECT_FALSE(fs::exists(dir / "p.wav"));
}

}  // namespace
}  // namespace zv::test
