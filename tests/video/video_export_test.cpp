/*
 * Tests the export of a video's sound track to WAV or MP3 against real files in a temporary
 * folder. Each test exports a private copy of a clip, then checks the result by probing and
 * decoding it, by its mode or by its bytes. The progress calls go into a recording interface and
 * error messages into a scripted message box, so both the success and the failure path can be
 * followed from outside.
 */
#include "core/app.h"
#include "core/core_state.h"
#include "media/video/video_export.h"
#include "tests/support/fake_services.h"
#include "tests/video/ffmpeg_reference.h"
#include "tests/video/video_clips.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zv {
namespace {

// Keeps the calls in one list, so a test can check their order as well as their texts: the wait
// window is shown first and hidden last.
class RecordingExportUi : public IVideoExportUi {
public:
    std::vector<std::string> log;
    void ShowWaitWindow(const std::string& title, const std::string& subtitle) override {
        log.push_back("show " + title + " | " + subtitle);
    }
    void SetWaitSubtitle(const std::string& subtitle) override { log.push_back("subtitle " + subtitle); }
    void HideWaitWindow() override { log.push_back("hide"); }
};

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, not an error.
std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

class VideoExport : public ::testing::Test {
protected:
    QTemporaryDir dir;
    App app;
    RecordingExportUi ui;
    std::shared_ptr<test::ScriptedMessageBox> boxes = std::make_shared<test::ScriptedMessageBox>();
    QString clip;

    VideoExport() {
        app.core.services.messages = boxes;
        // 1 s of pictures with a stereo tone at 44.1 kHz (made at build time).
        // A copy, since a failed export must leave its source alone.
        clip = dir.filePath("clip.mp4");
        QFile::copy(QString::fromStdString(videotest::MediaFile("export.mp4")), clip);
    }
    std::string Target(const char* name) { return dir.filePath(name).toStdString(); }
};

TEST_F(VideoExport, WavHoldsTheSoundTrack) {
    ASSERT_TRUE(QFile::exists(clip)) << "made at build time when the ffmpeg command is present";
    ASSERT_TRUE(ExportVideo(app, clip.toStdString(), Target("out.wav"), false, ui));
    ASSERT_EQ(ui.log.size(), 3u);
    // Compares from the bar on, which leaves the window's title open.
    EXPECT_EQ(ui.log[0].substr(ui.log[0].find('|')), "| ..initialize Export..");
    EXPECT_TRUE(ui.log[1].ends_with(" 100 %")) << ui.log[1];
    EXPECT_EQ(ui.log[2], "hide");
    EXPECT_TRUE(boxes->shown.empty());
    const auto probe = videotest::ProbeFirstAudio(Target("out.wav"));
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->codec, "pcm_s16le");
    EXPECT_EQ(probe->rate, 44100);
    EXPECT_EQ(probe->channels, 2);
    // A tolerance of 1 ms is about 44 samples at 44.1 kHz, so the WAV must hold practically the
    // whole track.
    EXPECT_NEAR(videotest::DecodedSeconds(Target("out.wav")), videotest::DecodedSeconds(clip.toStdString()), 0.001);
}

TEST_F(VideoExport, Mp3AtQualitySixIs128kbit) {
    ASSERT_TRUE(QFile::exists(clip)) << "made at build time when the ffmpeg command is present";
    app.core.derived.Mp3ExportQuality = 6;
    ASSERT_TRUE(ExportVideo(app, clip.toStdString(), Target("out.mp3"), true, ui));
    EXPECT_TRUE(ui.log[1].ends_with(" 50 %")) << ui.log[1];
    const auto probe = videotest::ProbeFirstAudio(Target("out.mp3"));
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->codec, "mp3");
    // MP3 stores sound in frames of 1152 samples, about 26 ms at 44.1 kHz, so its length cannot
    // match as closely as the WAV's.
    EXPECT_NEAR(videotest::DecodedSeconds(Target("out.mp3")), videotest::DecodedSeconds(clip.toStdString()), 0.05);
    EXPECT_EQ(probe->bitRate, 128000);
    // Nothing left beside the target.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path().toStdString())) files += e.is_regular_file();
    EXPECT_EQ(files, 2);  // the clip and the MP3
}

// An export over an existing file keeps that file's mode, for WAV and MP3.
TEST_F(VideoExport, ExportingOverAFileKeepsItsMode) {
    ASSERT_TRUE(QFile::exists(clip)) << "made at build time when the ffmpeg command is present";
    for (bool toMp3 : {false, true}) {
        SCOPED_TRACE(toMp3 ? "mp3" : "wav");
        const std::string target = Target(toMp3 ? "private.mp3" : "private.wav");
        std::ofstream(target, std::ios::binary) << "older";
        // Owner-only access differs from the mode new files usually get, so a target replaced
        // without taking over the old mode would show up here.
        std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        ASSERT_TRUE(ExportVideo(app, clip.toStdString(), target, toMp3, ui));
        EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // Without this check, an export that left the old file untouched would pass the mode test.
        EXPECT_NE(Slurp(target), "older");
    }
}

// A failing encoder, a missing source, or the source itself as the target:
// false, the message, and the old target byte for byte.
TEST_F(VideoExport, FailuresKeepTheOldTarget) {
    ASSERT_TRUE(QFile::exists(clip)) << "made at build time when the ffmpeg command is present";
    const std::string old = "an older export that must survive";
    const std::string target = Target("old.mp3");
    std::ofstream(target, std::ios::binary) << old;
    // Leaves a partial file at the path it is given and returns a non-zero result. The old target
    // can survive this only if that path is not the target itself.
    const VideoMp3Encoder failing = [](const std::int16_t*, std::int64_t, int, int, int, bool, const std::string& path) {
        std::ofstream(path, std::ios::binary) << "half a file";
        return 2;
    };
    struct Case {
        const char* what;
        std::string source, target;
        bool toMp3;
        VideoMp3Encoder encoder;
    };
    const std::string clipPath = clip.toStdString();
    // The last case spells the source's path differently, so comparing the two strings would not
    // reveal that they name one file.
    const Case cases[] = {
        {"encoder fails", clipPath, target, true, failing},
        {"missing source", Target("nothing.mp4"), target, false, {}},
        {"source as target", clipPath, clipPath, false, {}},
        {"source as target with backslashes", clipPath, QString(clip).replace('/', '\\').toStdString(), true, {}},
    };
    const std::string clipBytes = Slurp(clipPath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->shown.clear();
        ui.log.clear();
        EXPECT_FALSE(ExportVideo(app, c.source, c.target, c.toMp3, ui, c.encoder));
        ASSERT_EQ(boxes->shown.size(), 1u);
        EXPECT_TRUE(boxes->shown[0].text.starts_with("Error extracting video , Err: ")) << boxes->shown[0].text;
        // Some reason must follow the fixed prefix.
        EXPECT_GT(boxes->shown[0].text.size(), std::string("Error extracting video , Err: ").size());
        EXPECT_EQ(ui.log.back(), "hide");
        // Checked in each case, also where the export was aimed at another path.
        EXPECT_EQ(Slurp(target), old);
        EXPECT_EQ(Slurp(clipPath), clipBytes);
    }
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path().toStdString())) files += e.is_regular_file();
    // The two are the clip and old.mp3.
    EXPECT_EQ(files, 2);  // no temporary file left
}

}  // namespace
}  // namespace zv
