// Exports encoded to MP3 in the program, and the end of the slot-14 render.

#include "core/app.h"
#include "core/helpers.h"
#include "core/language.h"
#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_player.h"
#include "playback/mp3_export.h"
#include "playback/player_events.h"
#include "tests/playback/playback_fixture.h"
#include "tests/support/scripted_mp3_job.h"
#include "zv_paths.h"
#include "tests/support/fake_services.h"
#include "tests/support/fake_time.h"
#include "core/core_state.h"
#include "media/media_state.h"
#include "playback/playback_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

#include <unistd.h>

namespace zv {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace fs = std::filesystem;

// Runs exports through the real MP3 encoder where the sound itself matters, and through a scripted
// job on a fake clock where timing or failure matters. Small helpers write a tone as a WAV file
// and read back the bit rate and channel mode of the resulting MP3. The first tests call
// RunCdHelper directly and look at its result, the message box and the files on disk. The later
// ones put the player in the state of a finished render, send the event for slot 14, and check
// what is loaded, shown and deleted.
void Put16(std::string& s, int v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
// Writes the low half first, as WAV files need: 44100 is 0xAC44 and becomes the bytes 44 AC 00 00.
void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<int>(v & 0xFFFF));
    Put16(s, static_cast<int>(v >> 16));
}

// A stereo 16-bit WAV of a 1 kHz tone at half scale.
void WriteToneWav(const fs::path& path, double seconds, int rate = 44100) {
    const auto frames = static_cast<uint32_t>(seconds * rate);
    std::string data;
    // Each frame takes four bytes, two channels of 16 bits, so ten seconds at 44100 Hz make
    // 1764000 bytes.
    data.reserve(frames * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const int v = static_cast<int>(std::lround(16384.0 * std::sin(2 * M_PI * 1000.0 * i / rate)));
        Put16(data, v);
        Put16(data, v);
    }
    std::string f = "RIFF";
    // The RIFF size counts everything after its own field: 4 bytes for WAVE, 24 for the format
    // chunk and 8 for the data chunk's header make 36, plus the samples.
    Put32(f, static_cast<uint32_t>(36 + data.size()));
    f += "WAVEfmt ";
    // The format chunk has 16 bytes: PCM as format 1, two channels, the sample rate, bytes per
    // second, 4 bytes per frame and 16 bits per sample.
    Put32(f, 16);
    Put16(f, 1);
    Put16(f, 2);
    Put32(f, static_cast<uint32_t>(rate));
    Put32(f, static_cast<uint32_t>(rate * 4));
    Put16(f, 4);
    Put16(f, 16);
    f += "data";
    Put32(f, static_cast<uint32_t>(data.size()));
    std::ofstream(path, std::ios::binary) << f << data;
}

// Keeps its zero bit rate when no frame is found, so a comparison with a real rate then fails.
struct FrameHeader {
    int kbps = 0;
    bool mono = false;
};

// The first MPEG audio frame header of an MP3 file that carries sound (after
// an ID3v2 tag and the encoder's info frame, which may use another rate).
FrameHeader FirstFrame(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), {});
    size_t i = 0;
    // An ID3v2 tag stores its size in four bytes of seven bits each, not counting its 10-byte
    // header. Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the search starts at byte 267.
    if (b.size() > 10 && b.compare(0, 3, "ID3") == 0)
        i = 10 + ((b[6] & 0x7F) << 21 | (b[7] & 0x7F) << 14 | (b[8] & 0x7F) << 7 | (b[9] & 0x7F));
    for (; i + 4 <= b.size(); ++i) {
        const auto h1 = static_cast<unsigned char>(b[i + 1]);
        // A frame starts with eleven set bits: a whole 0xFF byte and the top three bits of the
        // next one.
        if (static_cast<unsigned char>(b[i]) != 0xFF || (h1 & 0xE0) != 0xE0) continue;
        // The version bits choose the table, since MPEG-1 and the lower sample rates number their
        // bit rates differently. The bytes FF FB 90 are MPEG-1 with index 9, which is 128 kbit/s.
        const bool mpeg1 = (h1 & 0x18) == 0x18;
        const int index = static_cast<unsigned char>(b[i + 2]) >> 4;
        static const int v1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
        static const int v2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
        // Index 0 names no fixed rate and 15 is not valid. The tables have 15 entries, so 15 would
        // also read past their end.
        if (index == 0 || index == 15) continue;
        // In an MPEG-1 stereo frame the info mark starts at byte 36, after the header and 32 bytes
        // of side information, so 48 bytes are enough to see it.
        const std::string head = b.substr(i, 48);
        if (head.find("Info") != std::string::npos || head.find("Xing") != std::string::npos) {
            // Together with the loop's own step this moves past the four header bytes, and the
            // search goes on from there.
            i += 3;
            continue;
        }
        // The top two bits of the fourth byte are the channel mode, where 3 means a single
        // channel.
        return {mpeg1 ? v1[index] : v2[index], (static_cast<unsigned char>(b[i + 3]) >> 6) == 3};
    }
    return {};
}

// The bounds index interleaved samples, not frames, and `to` must be greater than `from` or the
// division fails. Summing in double keeps the squares from overflowing.
double Rms(const std::vector<int16_t>& pcm, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(pcm[i]) * pcm[i];
    return std::sqrt(sum / double(to - from));
}

// Gives each test process its own folder, which also serves as the program folder and is deleted
// with the fixture. The member initialisers run before the constructor's body, so dir and boxes
// are ready when it uses them.
class Mp3Export : public ::testing::Test, public playback_test::PlaybackRig {
protected:
    Mp3Export() {
        LoadLanguageStrings(app, "EN");
        app.core.services.messages = boxes;
        fs::create_directories(dir);
        app.core.paths.ProgramFolder = dir;
    }
    ~Mp3Export() override { fs::remove_all(dir); }
    // A scripted encoder runs on the fake clock, which the UI's waits move.
    void UseScriptedJob(int64_t runMs, int result) {
        app.core.services.clock = clock;
        // The wait gets a plain pointer to the clock, which the fixture's own shared pointer keeps
        // alive.
        wait->clock = clock.get();
        app.core.services.wait = wait;
        // The job holds on to the fixture's clock and log through `this`, so it must not outlive
        // the fixture. The run time and result are copied in.
        app.play.MakeMp3Job = [this, runMs, result] {
            return std::make_unique<test::ScriptedMp3Job>(*clock, runMs, result, jobLog);
        };
    }

    std::shared_ptr<test::RecordingPlaybackWindow>& peers = win;
    std::shared_ptr<test::ScriptedMessageBox> boxes = std::make_shared<test::ScriptedMessageBox>();
    std::shared_ptr<test::FakeMonotonicClock> clock = std::make_shared<test::FakeMonotonicClock>();
    std::shared_ptr<test::RecordingBlockingWait> wait = std::make_shared<test::RecordingBlockingWait>();
    std::vector<std::string> jobLog;
    fs::path dir = fs::temp_directory_path() / ("zv_mp3_export_" + std::to_string(::getpid()));
};

TEST_F(Mp3Export, TenSecondWavBecomesA128kMp3OfTheSameLengthAndLevel) {
    const fs::path a = dir / "a.wav", b = dir / "b.mp3";
    WriteToneWav(a, 10.0);
    const Mp3ExportResult r = RunCdHelper(app, a.string(), b.string(), 6);
    ASSERT_TRUE(r.ok) << r.reason;
    ASSERT_TRUE(fs::exists(b));
    EXPECT_EQ(FirstFrame(b).kbps, 128);
    EXPECT_FALSE(FirstFrame(b).mono);
    EXPECT_THAT(boxes->shown, IsEmpty());

    platform::DecodedPcm src, back;
    ASSERT_EQ(platform::DecodeToPcm(a.string(), {}, src), platform::kLoadOk);
    ASSERT_EQ(platform::DecodeToPcm(b.string(), {}, back), platform::kLoadOk);
    const double seconds = double(back.frames) / platform::kEngineRate;
    EXPECT_NEAR(seconds, 10.0, 0.060);
    // The middle of the tone, away from the encoder's edges.
    const size_t from = platform::kEngineRate * 2 * 2, to = platform::kEngineRate * 8 * 2;
    const double db = 20 * std::log10(Rms(back.pcm, from, to) / Rms(src.pcm, from, to));
    EXPECT_NEAR(db, 0.0, 1.0);
}

void ExpectQualities(App& app, const fs::path& dir, const std::vector<std::tuple<int, int, bool>>& cases) {
    const fs::path a = dir / "a.wav";
    WriteToneWav(a, 1.0);
    for (const auto& [quality, kbps, mono] : cases) {
        const fs::path b = dir / ("q" + std::to_string(quality) + ".mp3");
        // A failed ASSERT leaves this helper but not the calling test, so the remaining qualities
        // are then not tried.
        ASSERT_TRUE(RunCdHelper(app, a.string(), b.string(), quality).ok) << quality;
        EXPECT_EQ(FirstFrame(b).kbps, kbps) << quality;
        EXPECT_EQ(FirstFrame(b).mono, mono) << quality;
    }
}

TEST_F(Mp3Export, QualityPicksBitRateAndChannels) {
    // Outside 1 to 9 counts as 6.
    ExpectQualities(app, dir, {{9, 320, false}, {4, 64, true}, {0, 128, false}, {12, 128, false}});
}

// The encoder keeps the decoder's 48 kHz, where MPEG audio has no 16 kbit/s
// frames, so LAME writes 32 kbit/s; enable once the encoder picks a lower
// sample rate for the lowest qualities.
TEST_F(Mp3Export, LowestQualityIs16kMono) { ExpectQualities(app, dir, {{1, 16, true}}); }

TEST_F(Mp3Export, FailuresShowTheModuleBoxAndLeaveNoTarget) {
    const fs::path a = dir / "a.wav";
    WriteToneWav(a, 0.5);
    // Three ways to fail: a source that does not exist, a target folder that does not exist, and a
    // source that is no sound file.
    const struct {
        std::string source, target;
    } cases[] = {
        {(dir / "missing.wav").string(), (dir / "b.mp3").string()},
        {a.string(), (dir / "no such folder" / "b.mp3").string()},
        {(dir / "garbage.wav").string(), (dir / "b.mp3").string()},
    };
    std::ofstream(dir / "garbage.wav") << "not a sound file at all";
    for (const auto& c : cases) {
        // Emptied for each case, so that the check for exactly one box counts this case's failure
        // alone.
        boxes->shown.clear();
        const Mp3ExportResult r = RunCdHelper(app, c.source, c.target, 6);
        EXPECT_FALSE(r.ok) << c.source;
        EXPECT_FALSE(r.reason.empty());
        ASSERT_EQ(boxes->shown.size(), 1u) << c.source;
        EXPECT_EQ(boxes->shown[0].title, "Error!");
        EXPECT_EQ(boxes->shown[0].icon, MsgIcon::Critical);
        EXPECT_EQ(boxes->shown[0].text, "Error in module " + c.source + "*" + c.target + "*6\n" + r.reason);
        EXPECT_FALSE(fs::exists(c.target)) << c.target;
    }
    // Nothing half-written is left beside the target either.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().extension(), ".mp3") << e.path();
}

// The job would need 301 s against a limit of 300 s. The clock must therefore stop at 300000 ms or
// later but before 301000, which shows that the limit ended the run and not the job itself.
// Quality 6 reaches the job as 128 kbit/s.
TEST_F(Mp3Export, AnEncodingPastThreeHundredSecondsIsCancelled) {
    const fs::path a = dir / "a.wav";
    std::ofstream(a) << "x";
    UseScriptedJob(301000, platform::kMp3Ok);
    const Mp3ExportResult r = RunCdHelper(app, a.string(), (dir / "b.mp3").string(), 6);
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(jobLog, ElementsAre("Start " + a.string() + " 128", "Cancel"));
    EXPECT_FALSE(fs::exists(dir / "b.mp3"));
    EXPECT_GE(clock->now, 300000);
    EXPECT_LT(clock->now, 301000);
    // The wait never asked the UI to stall long.
    for (const auto& w : wait->asked) EXPECT_LE(w.ms, 16);
    ASSERT_EQ(boxes->shown.size(), 1u);
}

// ---- Event 48 ----------------------------------------------------------------------

class RenderFinished : public Mp3Export {
protected:
    // Sets up what a finished render leaves behind: the two temporary files, the export settings
    // and a queued next song. One test calls it a second time to restore the files that the first
    // event removed, which is why the copy may overwrite.
    void SetUp() override {
        wav = TempFilePath(app.core.paths, "temp_exp.wav").string();
        mid = TempFilePath(app.core.paths, "temp_exp.mid").string();
        WriteToneWav(wav, 0.5);
        // The rendered copy of a karaoke song (its lyric events make it one).
        fs::copy_file(std::string(ZV_TESTDATA_DIR) + "/midi/twinkle.kar", mid, fs::copy_options::overwrite_existing);
        app.play.ExportToMp3 = true;
        app.play.ExportTargetFile = (dir / "out.mp3").string();
        app.play.ExportSourceFile = mid;
        app.play.NextSong = {"next", "/m/next.mp3", "MP3", 3};
        app.play.NextIsStop = false;
        app.play.CurrentSong = {"song", "/m/song.kar", "KAR", 9};
    }
    // The audio loader opened the export in a deck.
    bool ExportLoaded() const {
        for (const auto& slot : amp->slots)
            if (slot.path == app.play.ExportTargetFile) return true;
        return false;
    }
    // Sends the end of render for slot 14. Result 0 is success and other values are failures.
    void Fire(int result) { OnPlayerEvent(app, {platform::kEvRenderDone, 14, result}); }
    std::string wav, mid;
};

TEST_F(RenderFinished, KaraokeExportBecomesTheCurrentSongWithItsSync) {
    // Checked again after the event, so a value changed during loading must have been put back by
    // then.
    app.core.opt.Autostart = 1;
    Fire(0);
    EXPECT_TRUE(ExportLoaded());
    EXPECT_EQ(app.media.AudioFilePath, app.play.ExportTargetFile);
    EXPECT_EQ(peers->nextCaption, "STOP");
    EXPECT_TRUE(app.play.NothingFollows());
    EXPECT_EQ(app.play.CurrentSong.ID, 0);
    EXPECT_EQ(app.core.opt.Autostart, 1);
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_FALSE(fs::exists(mid));
    EXPECT_GT(fs::file_size(app.play.ExportTargetFile), 0u);
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].title, "OK");
    EXPECT_EQ(boxes->shown[0].text, "File has been saved correctly");
    EXPECT_THAT(amp->Texts("Close"), ElementsAre("Close(14)", "Close(14)"));
    EXPECT_FALSE(peers->waitShown);
    EXPECT_FALSE(app.play.ExportToMp3);
    EXPECT_FALSE(app.play.InRenderFinished);
}

// A run time of zero lets the job end at once with its error. Both temporary files must go even
// though no MP3 was made.
TEST_F(RenderFinished, FailedEncodingShowsTheErrorAndLoadsNothing) {
    UseScriptedJob(0, platform::kMp3EncoderFailed);
    Fire(0);
    EXPECT_FALSE(ExportLoaded());
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].title, "Error!");
    EXPECT_THAT(boxes->shown[0].text, HasSubstr("Error in module " + wav + "*"));
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_FALSE(fs::exists(mid));
    EXPECT_FALSE(fs::exists(app.play.ExportTargetFile));
}

// Here the render itself fails, so an error box must appear in place of the saved message, and the
// temporary files are still removed.
TEST_F(RenderFinished, FailedRenderIsNeverReportedAsSaved) {
    Fire(3);
    EXPECT_FALSE(ExportLoaded());
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].title, "Error!");
    EXPECT_FALSE(fs::exists(wav));
    EXPECT_FALSE(fs::exists(mid));
}

TEST_F(RenderFinished, BatchModeShowsNothingLoadsNothingAndFreesTheBatch) {
    // With this flag set the result goes to the batch fields instead of a box. The event must
    // clear the flag, and an empty BatchRenderError stands for success.
    app.play.BatchRenderBusy = true;
    Fire(0);
    EXPECT_FALSE(ExportLoaded());
    EXPECT_THAT(boxes->shown, IsEmpty());
    EXPECT_FALSE(app.play.BatchRenderBusy);
    EXPECT_TRUE(app.play.BatchRenderError.empty());
    EXPECT_TRUE(fs::exists(app.play.ExportTargetFile));
    EXPECT_FALSE(fs::exists(mid));

    // A failure in a batch is kept for the batch to report.
    SetUp();
    // Set again because the first event cleared it and SetUp does not touch it.
    app.play.BatchRenderBusy = true;
    Fire(5);
    EXPECT_THAT(boxes->shown, IsEmpty());
    EXPECT_FALSE(app.play.BatchRenderError.empty());
}

TEST_F(RenderFinished, WithoutLyricsTheMp3IsStillMadeButNotLoaded) {
    // Replaces the karaoke copy with four bytes that hold no lyric events. The export and its
    // saved message do not depend on the lyrics, but loading the result does.
    std::ofstream(mid) << "MThd";  // no lyrics to be found
    Fire(0);
    EXPECT_FALSE(ExportLoaded());
    EXPECT_TRUE(fs::exists(app.play.ExportTargetFile));
    EXPECT_FALSE(fs::exists(wav));
    ASSERT_EQ(boxes->shown.size(), 1u);
    EXPECT_EQ(boxes->shown[0].text, "File has been saved correctly");
}

}  // namespace
}  // namespace zv
