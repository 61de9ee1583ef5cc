// Damaged MP3 files: bytes overwritten, inserted or cut in the middle. The
// decoded sound keeps its order, its marker tones stay where they belong,
// the length shown at load is the final one (or is corrected once decoding
// has passed the damage), and renders are the same on every run.

#include "platform/audio/amp3dj.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/mp3_encoder.h"
#include "tests/media/audio_test_util.h"
#include "tests/video/ffmpeg_reference.h"

#include <gtest/gtest.h>
#include <lame/lame.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

namespace zv::test {
namespace damage_test {

using namespace zv::platform;
// The audio suites' own folder helper (another suite's may share a unity batch).
using audio_util::TempDir;

constexpr int kRate = 48000;
constexpr double kSeconds = 17.5;
constexpr double kMarkerHz = 2500;
// Marker tones: one before the damage, three after it.
const std::vector<double> kMarkers = {2.0, 12.0, 14.0, 16.0};

// A steady 440 Hz bed (so lost audio shows as silence) with short marker
// tones, and a louder noisy stretch or two so a VBR encoder varies its frames.
std::vector<int16_t> Signal() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-1, 1);
    return MakePcm(kRate, 2, kSeconds, [&](int64_t i, int ch) {
        const double t = double(i) / kRate;
        double v = 0.25 * std::sin(2 * M_PI * 440 * t);
        for (double m : kMarkers)
            if (t >= m && t < m + 0.1) v += 0.4 * std::sin(2 * M_PI * kMarkerHz * (t - m));
        if (ch == 0 && std::fmod(t, 5.0) > 4.0) v += 0.1 * noise(rng);
        return v;
    });
}

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A variable bit rate file with its info tag, straight from LAME.
std::string EncodeVbr(const std::vector<int16_t>& pcm) {
    std::unique_ptr<lame_global_flags, int (*)(lame_global_flags*)> gf(lame_init(), lame_close);
    lame_set_in_samplerate(gf.get(), kRate);
    lame_set_num_channels(gf.get(), 2);
    lame_set_out_samplerate(gf.get(), kRate);
    lame_set_VBR(gf.get(), vbr_mtrh);
    lame_set_VBR_q(gf.get(), 2);
    lame_set_bWriteVbrTag(gf.get(), 1);
    EXPECT_GE(lame_init_params(gf.get()), 0);
    const int frames = static_cast<int>(pcm.size() / 2);
    std::vector<int16_t> left(frames), right(frames);
    for (int i = 0; i < frames; ++i) {
        left[i] = pcm[static_cast<size_t>(i) * 2];
        right[i] = pcm[static_cast<size_t>(i) * 2 + 1];
    }
    std::vector<unsigned char> buf(static_cast<size_t>(1.25 * frames + 7200));
    int got = lame_encode_buffer(gf.get(), left.data(), right.data(), frames, buf.data(), static_cast<int>(buf.size()));
    std::string out(reinterpret_cast<char*>(buf.data()), static_cast<size_t>(std::max(got, 0)));
    got = lame_encode_flush(gf.get(), buf.data(), static_cast<int>(buf.size()));
    out.append(reinterpret_cast<char*>(buf.data()), static_cast<size_t>(std::max(got, 0)));
    std::vector<unsigned char> tag(4096);
    const size_t tagLen = lame_get_lametag_frame(gf.get(), tag.data(), tag.size());
    if (tagLen > 0 && tagLen <= out.size()) std::copy(tag.begin(), tag.begin() + static_cast<long>(tagLen), out.begin());
    return out;
}

enum class Damage { Overwrite, Insert, Cut };

struct Case {
    const char* name;
    bool vbr;
    Damage damage;
    size_t bytes;
};

// Junk that holds no frame header: random bytes with every 0xFF replaced.
std::string Junk(size_t n) {
    std::mt19937 rng(11);
    std::string j(n, '\0');
    for (auto& c : j) {
        c = static_cast<char>(rng() & 0xFF);
        if (static_cast<unsigned char>(c) == 0xFF) c = 0x55;
    }
    return j;
}

// Writes the damaged file; `lostSeconds` is the stretch of sound whose data
// is gone (overwritten), so the true length keeps the signal's.
std::string MakeDamaged(const TempDir& dir, const Case& c) {
    const std::string path = (dir / (std::string(c.name) + ".mp3")).string();
    const auto pcm = Signal();
    std::string bytes;
    if (c.vbr) {
        bytes = EncodeVbr(pcm);
    } else {
        EXPECT_EQ(EncodeMp3(pcm.data(), static_cast<int64_t>(pcm.size() / 2), 2, kRate, {128, false}, path), kMp3Ok);
        bytes = FileBytes(path);
    }
    const size_t at = bytes.size() / 2 - c.bytes / 2;
    switch (c.damage) {
        case Damage::Overwrite: bytes.replace(at, c.bytes, Junk(c.bytes)); break;
        case Damage::Insert: bytes.insert(at, Junk(c.bytes)); break;
        case Damage::Cut: bytes.erase(at, c.bytes); break;
    }
    WriteBytes(path, bytes);
    return path;
}

// Onsets (seconds) of the marker tones in the left channel.
std::vector<double> FindMarkers(const std::vector<float>& lr) {
    std::vector<double> found;
    const int64_t frames = static_cast<int64_t>(lr.size() / 2);
    for (int64_t w = 0; w + 480 <= frames; w += 48) {
        if (ToneAmplitude(Channel(lr, 0, static_cast<size_t>(w), static_cast<size_t>(w + 480)), kMarkerHz) < 0.2)
            continue;
        found.push_back(double(w) / kRate);
        w += kRate / 2;
    }
    return found;
}

std::vector<float> ReadAll(Sound& s) {
    const int64_t n = s.EndFrames();
    std::vector<int16_t> pcm(static_cast<size_t>(std::max<int64_t>(n, 0)) * 2);
    EXPECT_EQ(s.ReadPcm(0, pcm.data(), static_cast<int>(n)), n);
    std::vector<float> out(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i) out[i] = pcm[i] / 32768.0f;
    return out;
}

const Case kCases[] = {
    {"cbr-overwrite-64k", false, Damage::Overwrite, 64 * 1024},
    {"cbr-insert-64k", false, Damage::Insert, 64 * 1024},
    {"cbr-cut-64k", false, Damage::Cut, 64 * 1024},
    {"cbr-overwrite-2k", false, Damage::Overwrite, 2 * 1024},
    {"cbr-insert-2k", false, Damage::Insert, 2 * 1024},
    {"vbr-overwrite-32k", true, Damage::Overwrite, 32 * 1024},
    {"vbr-insert-64k", true, Damage::Insert, 64 * 1024},
};

// Where the markers belong: where the signal put them, whatever the damage
// (the encoder's info tag tells how much sound the junk took the place of).
const std::vector<double>& Expected(const Case&) { return kMarkers; }
double ExpectedLengthMs(const Case&) { return kSeconds * 1000; }

// Every marker after the damage is where the signal put it (the lost
// stretch plays as silence of its length, inserted junk as nothing), the
// sound is whole, and the length at load is the final length.
TEST(AudioDamage, MarkersAfterTheDamageKeepTheirPlaceAndTheLengthHolds) {
    TempDir dir;
    for (const Case& c : kCases) {
        const std::string path = MakeDamaged(dir, c);
        for (bool scan : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (scan ? " (scanned)" : " (fast load)"));
            DecodeOptions opt;
            opt.scanLength = scan;
            std::shared_ptr<Sound> s;
            ASSERT_EQ(OpenSound(path, opt, s), kLoadOk);
            const int64_t atLoad = s->LengthMs();
            std::vector<std::pair<int64_t, bool>> reported;  // length, decoding complete
            s->Want(13 * kRate);  // a seek beyond the decoded part, as a player makes
            s->StartDecoding({}, [&](int64_t ms) { reported.emplace_back(ms, s->Complete()); });
            s->WaitComplete();
            const int64_t final = s->LengthMs();
            const auto markers = FindMarkers(ReadAll(*s));
            const std::vector<double>& want = Expected(c);
            ASSERT_EQ(markers.size(), want.size()) << ::testing::PrintToString(markers);
            for (size_t i = 0; i < markers.size(); ++i) EXPECT_NEAR(markers[i], want[i], 0.03) << i;
            EXPECT_NEAR(final, ExpectedLengthMs(c), 60);
            ASSERT_FALSE(reported.empty());
            EXPECT_EQ(reported.back().first, final);
            if (scan) {
                EXPECT_NEAR(atLoad, final, 30);
            } else if (std::abs(atLoad - final) > 30) {
                // Corrected once decoding passed the damage, before the end.
                ASSERT_GE(reported.size(), 2u);
                EXPECT_FALSE(reported.front().second);
                EXPECT_NEAR(reported.front().first, final, 30);
            }
        }
    }
}

// A player that jumps ahead first and then plays the song through: every
// run gives the same samples, in order, with the markers in place.
TEST(AudioDamage, RendersOfADamagedFileAreTheSameOnEveryRun) {
    TempDir dir;
    for (const Case& c : {kCases[0], kCases[1], kCases[5]}) {
        const std::string path = MakeDamaged(dir, c);
        for (bool fast : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (fast ? " (fast load)" : ""));
            std::vector<float> first;
            for (int run = 0; run < 3; ++run) {
                AudioEngineConfig cfg;
                cfg.offline = true;
                cfg.offlineWaitsForDecoding = true;  // as a file render does
                Amp3dj amp(cfg);
                EventLog log;
                amp.SetEventReceiver(&log);
                ASSERT_EQ(fast ? amp.LoadFast(0, path) : amp.Load(0, path), kLoadOk);
                amp.Seek(0, 13000);
                amp.Play(0);
                RenderUntil(amp, kRate / 2);
                amp.Stop(0);
                amp.Seek(0, 0);
                amp.Play(0);
                auto out = RenderUntil(amp, 30 * kRate, [&] { return log.Count(kEvEndOfSound, 0) > 0; });
                if (run == 0) {
                    first = out;
                    const auto markers = FindMarkers(out);
                    const std::vector<double>& want = Expected(c);
                    ASSERT_EQ(markers.size(), want.size()) << ::testing::PrintToString(markers);
                    for (size_t i = 0; i < markers.size(); ++i) EXPECT_NEAR(markers[i], want[i], 0.03) << i;
                    continue;
                }
                ASSERT_EQ(out.size(), first.size()) << run;
                size_t differ = 0, from = out.size(), to = 0;
                for (size_t i = 0; i < out.size(); ++i) {
                    if (out[i] == first[i]) continue;
                    ++differ;
                    from = std::min(from, i);
                    to = i;
                }
                EXPECT_EQ(differ, 0u) << "run " << run << ", frames " << from / 2 << " to " << to / 2;
            }
        }
    }
}

// Random bytes, 0xFF included: among 64 KiB of them a dozen or so patterns
// pass for frame headers of the stream's own kind. None of them may play
// (as silence or as noise), so the sound after the junk keeps its place and
// the length is FFmpeg's own reading of the file, within one frame: with the
// junk the demuxer distrusts the encoder's tag and trims no end padding
// (21 ms), and FFmpeg's decoder loses the frame right after the junk (24 ms).
TEST(AudioDamage, FalseFrameHeadersInsideJunkAreSkipped) {
    TempDir dir;
    const std::string path = (dir / "cbr-insert-random.mp3").string();
    const auto pcm = Signal();
    ASSERT_EQ(EncodeMp3(pcm.data(), static_cast<int64_t>(pcm.size() / 2), 2, kRate, {128, false}, path), kMp3Ok);
    std::string bytes = FileBytes(path);
    std::mt19937 rng(11);
    std::string junk(64 * 1024, '\0');
    for (auto& c : junk) c = static_cast<char>(rng() & 0xFF);
    bytes.insert(bytes.size() / 2 - junk.size() / 2, junk);
    WriteBytes(path, bytes);
    const double reference = videotest::DecodedSeconds(path);
    ASSERT_GT(reference, 0);
    for (bool scan : {true, false}) {
        SCOPED_TRACE(scan ? "scanned" : "fast load");
        DecodeOptions opt;
        opt.scanLength = scan;
        std::shared_ptr<Sound> s;
        ASSERT_EQ(OpenSound(path, opt, s), kLoadOk);
        s->StartDecoding({}, {});
        s->WaitComplete();
        const auto markers = FindMarkers(ReadAll(*s));
        ASSERT_EQ(markers.size(), kMarkers.size()) << ::testing::PrintToString(markers);
        for (size_t i = 0; i < markers.size(); ++i) EXPECT_NEAR(markers[i], kMarkers[i], 0.020) << i;
        EXPECT_NEAR(s->LengthMs(), reference * 1000, 24);
    }
}

}  // namespace damage_test
}  // namespace zv::test
