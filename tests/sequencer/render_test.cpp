// The export render: a MIDI file through the sequencer tick into a private
// software GM port, written as a WAV file.

#include "zv_paths.h"
#include "sequencer/offline_render.h"

#include "platform/atomic_file.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace zv {
namespace {

namespace fs = std::filesystem;

const char* kFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
const std::string kMidiDir = std::string(ZV_TESTDATA_DIR) + "/midi/";

std::uint32_t Le(const std::string& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// Variable-length quantity of a delta time.
void Vlq(std::string& out, std::uint32_t v) {
    std::string rev(1, static_cast<char>(v & 0x7F));
    while ((v >>= 7) != 0) rev.push_back(static_cast<char>(0x80 | (v & 0x7F)));
    out.append(rev.rbegin(), rev.rend());
}

// A format-0 file at 120 BPM, 480 ticks a quarter (so 1 tick = 1/960 s):
// each entry is (absolute tick, bytes).
std::string Smf(const std::vector<std::pair<std::uint32_t, std::string>>& evs) {
    std::string trk;
    Vlq(trk, 0);
    trk += std::string("\xFF\x51\x03\x07\xA1\x20", 6);
    std::uint32_t at = 0;
    for (const auto& [t, b] : evs) {
        Vlq(trk, t - at);
        trk += b;
        at = t;
    }
    Vlq(trk, 0);
    trk += std::string("\xFF\x2F\x00", 3);
    std::string f("MThd\0\0\0\x06\0\0\0\x01\x01\xE0", 14);
    f += "MTrk";
    for (int i = 3; i >= 0; --i) f.push_back(static_cast<char>((trk.size() >> (8 * i)) & 0xFF));
    return f + trk;
}

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}

class Render : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(kFont)) GTEST_SKIP() << "test SoundFont not installed";
        dir = fs::path(::testing::TempDir()) / ("zv_render_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const auto p = (dir / name).string();
        EXPECT_TRUE(platform::WriteFileAtomic(p, bytes));
        return p;
    }
    // Frame index of the first sample above the threshold, or -1.
    static long Onset(const std::vector<std::int16_t>& pcm, int threshold = 100) {
        for (std::size_t i = 0; i < pcm.size(); ++i)
            if (std::abs(pcm[i]) > threshold) return static_cast<long>(i / 2);
        return -1;
    }
    static int Peak(const std::vector<std::int16_t>& pcm) {
        int p = 0;
        for (auto v : pcm) p = std::max(p, std::abs(static_cast<int>(v)));
        return p;
    }

    // One piano note on channel 1 from 1.000 s to 2.000 s.
    std::string OneNote() {
        return Write("one.mid", Smf({{960, Bytes({0x90, 60, 110})}, {1920, Bytes({0x80, 60, 0})}}));
    }

    fs::path dir;
    OfflineMidiRenderer r{{kFont}};
};

TEST_F(Render, RealFilesBecomeNonSilentWavsOfTheSongsLength) {
    struct Case {
        const char* file;
        double seconds;  // the file's playing time
    };
    r.setTailSeconds(0.0);
    for (const Case& c : {Case{"test.mid", 2.4}, Case{"twinkle.kar", 49.935}}) {
        SCOPED_TRACE(c.file);
        const auto wav = (dir / "out.wav").string();
        std::vector<int> pcs;
        ASSERT_EQ(r.RenderMidiFileToWav(kMidiDir + c.file, wav, [&](int pc) { pcs.push_back(pc); }), kRenderOk);
        auto b = platform::ReadFileBytes(wav);
        ASSERT_TRUE(b);
        ASSERT_GE(b->size(), 44u);
        EXPECT_EQ(b->substr(0, 4), "RIFF");
        EXPECT_EQ(b->substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(Le(*b, 22, 2), 2u);
        EXPECT_EQ(Le(*b, 24, 4), 44100u);
        EXPECT_EQ(Le(*b, 34, 2), 16u);
        EXPECT_EQ(Le(*b, 40, 4), b->size() - 44);
        EXPECT_EQ(Le(*b, 4, 4), b->size() - 8);
        const double seconds = static_cast<double>(b->size() - 44) / 4 / 44100.0;
        EXPECT_NEAR(seconds, c.seconds, 0.03);
        std::vector<std::int16_t> pcm((b->size() - 44) / 2);
        std::memcpy(pcm.data(), b->data() + 44, pcm.size() * 2);
        EXPECT_GT(Peak(pcm), 1000);
        ASSERT_FALSE(pcs.empty());
        EXPECT_EQ(pcs.back(), 100);
        EXPECT_TRUE(std::is_sorted(pcs.begin(), pcs.end()));
    }
}

TEST_F(Render, ANoteSoundsAtItsTimeAndTheTailFollowsTheEnd) {
    r.setTailSeconds(1.0);
    std::vector<std::int16_t> pcm;
    ASSERT_EQ(r.RenderToPcm(OneNote(), pcm), kRenderOk);
    // Dispatched by the tick that passes 1.000 s, carrying its due time: it
    // starts at 1.000 s in the render (the rest is the piano's attack).
    const long on = Onset(pcm);
    EXPECT_GE(on, 44100);
    EXPECT_LE(on, 44100 * 1020 / 1000);
    // The song (2 s) plus the tail.
    EXPECT_NEAR(static_cast<double>(pcm.size() / 2) / 44100.0, 3.0, 0.015);
    // The note-off of the last period went out: the last half second is quiet.
    const std::vector<std::int16_t> end(pcm.end() - 44100, pcm.end());
    EXPECT_LT(Peak(end), 50);
}

TEST_F(Render, AppliesThePerformersMutesAndLeavesTheLiveStateAlone) {
    SequencerState live;
    live.ChMute[1] = -1;
    live.SongPos = 1234.0;
    std::vector<std::int16_t> pcm;
    r.CaptureLiveState(live);
    ASSERT_EQ(r.RenderToPcm(OneNote(), pcm), kRenderOk);
    EXPECT_EQ(Onset(pcm, 0), -1);
    EXPECT_EQ(live.SongPos.load(), 1234.0);
    EXPECT_FALSE(live.SongEnded.load());
    EXPECT_EQ(live.outs.count(), 0);

    live.ChMute[1] = 0;  // the copy is taken at capture time only
    ASSERT_EQ(r.RenderToPcm(OneNote(), pcm), kRenderOk);
    EXPECT_EQ(Onset(pcm, 0), -1);
    r.CaptureLiveState(live);
    ASSERT_EQ(r.RenderToPcm(OneNote(), pcm), kRenderOk);
    EXPECT_GT(Peak(pcm), 1000);
}

TEST_F(Render, TransposesAsLivePlaybackDoes) {
    // A drop of an octave halves the pitch. A flute is close to a sine, so
    // the upward zero crossings of its sustained part count its periods.
    const std::string flute = Write("flute.mid", Smf({{0, Bytes({0xC0, 73})},
                                                      {960, Bytes({0x90, 72, 110})},
                                                      {1920, Bytes({0x80, 72, 0})}}));
    // The period in frames: the shortest lag whose autocorrelation comes
    // near the best one (so an octave error of the longer lag is avoided).
    auto periods = [](const std::vector<std::int16_t>& pcm) {
        const std::size_t at = 2 * 44100 * 13 / 10;
        std::vector<double> rr(401, 0.0);
        double best = 0;
        for (std::size_t lag = 40; lag <= 400; ++lag) {
            for (std::size_t i = 0; i < 4096; ++i)
                rr[lag] += static_cast<double>(pcm[at + 2 * i]) * pcm[at + 2 * (i + lag)];
            best = std::max(best, rr[lag]);
        }
        for (std::size_t lag = 40; lag <= 400; ++lag)
            if (rr[lag] >= 0.9 * best && (lag == 400 || rr[lag] >= rr[lag + 1])) return static_cast<int>(lag);
        return 0;
    };
    std::vector<std::int16_t> plain, low;
    ASSERT_EQ(r.RenderToPcm(flute, plain), kRenderOk);
    SequencerState live;
    live.SongTranspose = -12;
    r.CaptureLiveState(live);
    ASSERT_EQ(r.RenderToPcm(flute, low), kRenderOk);
    const int a = periods(low), b = periods(plain);
    ASSERT_GT(b, 0) << a;
    EXPECT_NEAR(static_cast<double>(a) / b, 2.0, 0.2) << a << " " << b;
}

TEST_F(Render, FailuresReturnTheirCodeAndLeaveNoFile) {
    const std::string good = OneNote();
    struct Case {
        const char* what;
        std::string midi;
        std::string wav;
        std::vector<std::string> fonts;
        int code;
    };
    const std::vector<Case> cases = {
        {"missing file", (dir / "nope.mid").string(), (dir / "a.wav").string(), {kFont}, kRenderUnreadableFile},
        {"a folder", dir.string(), (dir / "b.wav").string(), {kFont}, kRenderUnreadableFile},
        {"not MIDI", Write("text.mid", "hello, this is no song"), (dir / "c.wav").string(), {kFont}, kRenderNotASong},
        {"cut header", Write("cut.mid", Smf({}).substr(0, 10)), (dir / "d.wav").string(), {kFont}, kRenderNotASong},
        {"no font", good, (dir / "e.wav").string(), {(dir / "none.sf2").string()}, kRenderNoSoundFont},
        {"no folder", good, (dir / "missing" / "f.wav").string(), {kFont}, kRenderWriteFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OfflineMidiRenderer rr(c.fonts);
        EXPECT_EQ(rr.RenderMidiFileToWav(c.midi, c.wav, {}), c.code);
        EXPECT_FALSE(fs::exists(c.wav));
    }
    // Nothing but the inputs is left in the folder (no temporary files).
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir)) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 3);
}

TEST_F(Render, AFailedRenderKeepsAnOlderExport) {
    const auto wav = Write("old.wav", "older export");
    EXPECT_EQ(r.RenderMidiFileToWav((dir / "nope.mid").string(), wav, {}), kRenderUnreadableFile);
    EXPECT_EQ(platform::ReadFileBytes(wav).value_or(""), "older export");
}

TEST_F(Render, ASongOverTheLengthLimitIsRefusedBeforeRendering) {
    r.setMaxSeconds(1.5);
    const auto wav = (dir / "long.wav").string();
    int calls = 0;
    EXPECT_EQ(r.RenderMidiFileToWav(OneNote(), wav, [&](int) { ++calls; }), kRenderTooLong);
    EXPECT_EQ(calls, 0);  // not one period was rendered
    EXPECT_FALSE(fs::exists(wav));
    std::vector<std::int16_t> pcm{1, 2};
    EXPECT_EQ(r.RenderToPcm(OneNote(), pcm, [&](int) { ++calls; }), kRenderTooLong);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(pcm.empty());
    // The limit is the song's own length; the tail does not count.
    r.setMaxSeconds(2.01);
    r.setTailSeconds(1.0);
    EXPECT_EQ(r.RenderMidiFileToWav(OneNote(), wav, {}), kRenderOk);
}

TEST_F(Render, TheExportStreamsToDiskWhileRendering) {
    // Half-way through, the sound rendered so far is in a temporary file
    // beside the target; the target appears only when complete.
    const auto wav = (dir / "out.wav").string();
    const auto midi = OneNote();
    std::uintmax_t midway = 0;
    bool targetEarly = false;
    ASSERT_EQ(r.RenderMidiFileToWav(midi, wav,
                                    [&](int pc) {
                                        if (pc != 60 || midway) return;
                                        targetEarly = fs::exists(wav);
                                        for (const auto& e : fs::directory_iterator(dir))
                                            if (e.path().filename().string().rfind(".out.wav", 0) == 0)
                                                midway = e.file_size();
                                    }),
              kRenderOk);
    EXPECT_FALSE(targetEarly);
    EXPECT_GT(midway, 44u + 2u * 44100u);  // more than half a second of sound
    auto b = platform::ReadFileBytes(wav);
    ASSERT_TRUE(b);
    EXPECT_EQ(Le(*b, 40, 4), b->size() - 44);
    EXPECT_GT(b->size(), midway);
}

}  // namespace
}  // namespace zv
