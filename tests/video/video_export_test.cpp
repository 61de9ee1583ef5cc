#include "core/app.h"
#include "core/core_state.h"
#include "media/video/video_export.h"
#include "tests/support/fake_services.h"

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zv {
namespace {

class RecordingExportUi : public IVideoExportUi {
public:
    std::vector<std::string> log;
    void ShowWaitWindow(const std::string& title, const std::string& subtitle) override {
        log.push_back("show " + title + " | " + subtitle);
    }
    void SetWaitSubtitle(const std::string& subtitle) override { log.push_back("subtitle " + subtitle); }
    void HideWaitWindow() override { log.push_back("hide"); }
};

std::string Slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// ffprobe's view of a file: "codec rate channels duration bit_rate".
QString Probe(const QString& path) {
    QProcess p;
    p.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                        "stream=codec_name,sample_rate,channels,duration,bit_rate", "-of", "csv=p=0", path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Seconds of sound the ffmpeg command decodes from the file's first audio stream.
double DecodedSeconds(const QString& path) {
    QProcess p;
    p.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-i", path, "-map", "0:a:0", "-f", "s16le", "-ac", "1", "-ar",
                       "44100", "-"});
    p.waitForFinished(60000);
    return static_cast<double>(p.readAllStandardOutput().size()) / 2.0 / 44100.0;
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
        clip = dir.filePath("clip.mp4");
        QProcess p;
        p.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=blue:s=64x48:r=25:d=1",
                           "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1", "-ac", "2",
                           "-c:v", "mpeg4", "-c:a", "aac", "-shortest", clip});
        p.waitForFinished(60000);
    }
    std::string Target(const char* name) { return dir.filePath(name).toStdString(); }
};

TEST_F(VideoExport, WavHoldsTheSoundTrack) {
    ASSERT_TRUE(QFile::exists(clip)) << "the ffmpeg command is needed for this test";
    ASSERT_TRUE(ExportVideo(app, clip.toStdString(), Target("out.wav"), false, ui));
    ASSERT_EQ(ui.log.size(), 3u);
    EXPECT_EQ(ui.log[0].substr(ui.log[0].find('|')), "| ..initialize Export..");
    EXPECT_TRUE(ui.log[1].ends_with(" 100 %")) << ui.log[1];
    EXPECT_EQ(ui.log[2], "hide");
    EXPECT_TRUE(boxes->shown.empty());
    const QStringList probe = Probe(dir.filePath("out.wav")).split(',');
    ASSERT_EQ(probe.size(), 5) << probe.join(',').toStdString();
    EXPECT_EQ(probe[0], "pcm_s16le");
    EXPECT_EQ(probe[1], "44100");
    EXPECT_EQ(probe[2], "2");
    EXPECT_NEAR(DecodedSeconds(dir.filePath("out.wav")), DecodedSeconds(clip), 0.001);
}

TEST_F(VideoExport, Mp3AtQualitySixIs128kbit) {
    ASSERT_TRUE(QFile::exists(clip)) << "the ffmpeg command is needed for this test";
    app.core.derived.Mp3ExportQuality = 6;
    ASSERT_TRUE(ExportVideo(app, clip.toStdString(), Target("out.mp3"), true, ui));
    EXPECT_TRUE(ui.log[1].ends_with(" 50 %")) << ui.log[1];
    const QStringList probe = Probe(dir.filePath("out.mp3")).split(',');
    ASSERT_EQ(probe.size(), 5) << probe.join(',').toStdString();
    EXPECT_EQ(probe[0], "mp3");
    EXPECT_NEAR(DecodedSeconds(dir.filePath("out.mp3")), DecodedSeconds(clip), 0.05);
    EXPECT_EQ(probe[4], "128000");
    // Nothing left beside the target.
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path().toStdString())) files += e.is_regular_file();
    EXPECT_EQ(files, 2);  // the clip and the MP3
}

// An export over an existing file keeps that file's mode, for WAV and MP3.
TEST_F(VideoExport, ExportingOverAFileKeepsItsMode) {
    ASSERT_TRUE(QFile::exists(clip)) << "the ffmpeg command is needed for this test";
    for (bool toMp3 : {false, true}) {
        SCOPED_TRACE(toMp3 ? "mp3" : "wav");
        const std::string target = Target(toMp3 ? "private.mp3" : "private.wav");
        std::ofstream(target, std::ios::binary) << "older";
        std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        ASSERT_TRUE(ExportVideo(app, clip.toStdString(), target, toMp3, ui));
        EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        EXPECT_NE(Slurp(target), "older");
    }
}

// A failing encoder, a missing source, or the source itself as the target:
// false, the message, and the old target byte for byte.
TEST_F(VideoExport, FailuresKeepTheOldTarget) {
    ASSERT_TRUE(QFile::exists(clip)) << "the ffmpeg command is needed for this test";
    const std::string old = "an older export that must survive";
    const std::string target = Target("old.mp3");
    std::ofstream(target, std::ios::binary) << old;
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
        EXPECT_GT(boxes->shown[0].text.size(), std::string("Error extracting video , Err: ").size());
        EXPECT_EQ(ui.log.back(), "hide");
        EXPECT_EQ(Slurp(target), old);
        EXPECT_EQ(Slurp(clipPath), clipBytes);
    }
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path().toStdString())) files += e.is_regular_file();
    EXPECT_EQ(files, 2);  // no temporary file left
}

}  // namespace
}  // namespace zv
