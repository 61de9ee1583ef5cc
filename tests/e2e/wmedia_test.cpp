// Media on screen in the running program: the CD+G picture of a MIDI song
// and of an MP3 with a ".cdg" beside it, and the pictures and time of a
// video song dropped on the main window.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "media/cdg/cdg.h"
#include "media/media_state.h"
#include "media/video/video_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/ui/mainw.h"
#include "tests/video/cdg_writer.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <filesystem>
#include <string>

namespace zv::e2e {
namespace wmedia {

// The first tile lies 2 s into the song (300 packets a second).
constexpr int kTilePacket = 600;
constexpr int64_t kTileMs = kTilePacket * 10 / 3;

// A picture that stays black until a red tile at row 5, column 10 and a
// green one 100 ms later.
void WriteCdg(const std::string& path) {
    test::CdgWriter w;
    w.MemoryPreset(0);
    w.LoadColours(0, {0x000, 0xF00, 0x0F0, 0x00F, 0xFFF, 0x888, 0x444, 0xFF0});
    while (w.Count() < kTilePacket) w.Nop();
    w.Solid(1, 5, 10);
    while (w.Count() < kTilePacket + 30) w.Nop();
    w.Solid(2, 6, 11);
    while (w.Count() < kTilePacket + 3000) w.Nop();
    w.Save(path);
}

// Waits for the first tile on ImageCDG; returns the song time at that moment
// (or -1), and checks that the picture is the decoder's frame for the time
// the display decoded up to.
int64_t WaitForTheTile(Harness& h, const std::string& cdg, const std::function<int64_t()>& songMs) {
    auto* label = qobject_cast<QLabel*>(h.Control("ImageCDG"));
    if (!label) return -1;
    // A pixel of the first tile and its colour, from the decoder.
    const QImage before = CdgDecoderFrame(h.app(), cdg, kTileMs - 10);
    const QImage after = CdgDecoderFrame(h.app(), cdg, kTileMs + 20);
    QPoint tile(-1, -1);
    for (int y = 0; y < after.height() && tile.x() < 0; ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y)) {
                tile = QPoint(x, y);
                break;
            }
    if (tile.x() < 0) return -1;
    int64_t seenAt = -1;
    h.RunUntil(
        [&] {
            // The position before the look: the picture was there by then,
            // whatever the look itself costs on a loaded machine.
            const int64_t now = songMs();
            const QImage img = ShownPicture(label);
            if (img.isNull() || !img.rect().contains(tile) || img.pixel(tile) != after.pixel(tile)) return false;
            seenAt = now;
            return true;
        },
        15000);
    if (seenAt < 0) return -1;
    EXPECT_FALSE(label->isHidden());
    const QImage shown = ShownPicture(label);
    const QImage want = CdgDecoderFrame(h.app(), cdg, h.app().video.cdg.CdgClockMs);
    EXPECT_EQ(shown.size(), want.size());
    int differ = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < std::min(shown.height(), want.height()); ++y)
        for (int x = 0; x < std::min(shown.width(), want.width()); ++x)
            if (shown.pixel(x, y) != want.pixel(x, y) && differ++ == 0) first = QPoint(x, y);
    if (differ) {
        SaveArtifact(shown, "wmedia_cdg_shown");
        SaveArtifact(want, "wmedia_cdg_decoder");
    }
    EXPECT_EQ(differ, 0) << "first at " << first.x() << "," << first.y() << " shown "
                         << std::hex << shown.pixel(first) << " decoder " << want.pixel(first)
                         << std::dec << " (decoded to " << h.app().video.cdg.CdgClockMs << " ms)";
    return seenAt;
}

TEST(CdgOnScreen, AMidiSongsCdgPictureIsTheDecodersFrameOnTime) {
    QTemporaryDir songs;
    const std::string folder = songs.path().toStdString();
    const std::string song = CopyTestFile("midi/twinkle.kar", folder, "picture.kar");
    const std::string cdg = folder + "/picture.cdg";
    WriteCdg(cdg);
    HarnessOptions options;
    options.args = {song};
    Harness h(options);
    ASSERT_TRUE(h.app().seq.peers.CdgPresent.load()) << "the .cdg beside the song was not seen";
    const int64_t at = WaitForTheTile(h, cdg, [&] { return static_cast<int64_t>(h.app().seq.SongPos.load()); });
    ASSERT_GE(at, 0) << "the CD+G picture never showed its first tile";
    EXPECT_GE(at, kTileMs - h.app().core.opt.CdgOffset);
    EXPECT_LE(at, kTileMs + 200);
}

TEST(CdgOnScreen, AnMp3sCdgPictureIsTheDecodersFrameOnTime) {
    const std::string tone = std::string(ZV_E2E_MEDIA) + "/tone.mp3";
    if (!std::filesystem::exists(tone)) GTEST_SKIP() << "no MP3 was made at build time (no ffmpeg)";
    QTemporaryDir songs;
    const std::string folder = songs.path().toStdString();
    const std::string song = folder + "/picture.mp3";
    std::filesystem::copy_file(tone, song);
    const std::string cdg = folder + "/picture.cdg";
    WriteCdg(cdg);
    HarnessOptions options;
    options.args = {song};
    Harness h(options);
    ASSERT_TRUE(h.app().seq.peers.CdgPresent.load());
    const int64_t at = WaitForTheTile(h, cdg, [&] {
        App& a = h.app();
        return a.media.Amp3dj ? a.media.Amp3dj->GetPosition(a.media.CurrentDeck) : -1;
    });
    ASSERT_GE(at, 0) << "the CD+G picture never showed its first tile";
    EXPECT_GE(at, kTileMs - h.app().core.opt.CdgOffset);
    EXPECT_LE(at, kTileMs + 200);
}

// The share of pixels that are not black.
double Lit(const QImage& img) {
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    int64_t lit = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            if ((line[x] & 0xFFFFFF) != 0) ++lit;
    }
    return rgb.isNull() ? 0.0 : double(lit) / (double(rgb.width()) * rgb.height());
}

TEST(VideoOnScreen, ADroppedClipShowsItsPicturesAndItsTimeRuns) {
    const std::string made = std::string(ZV_E2E_MEDIA) + "/clip.mp4";
    if (!std::filesystem::exists(made)) GTEST_SKIP() << "no clip was made at build time (no ffmpeg)";
    QTemporaryDir songs;
    const std::string clip = songs.path().toStdString() + "/clip.mp4";
    std::filesystem::copy_file(made, clip);
    Harness h;
    h.Drop({clip});
    QWidget* box = h.Control("antvideo");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(h.RunUntil([&] { return !box->isHidden() && Lit(box->grab().toImage()) > 0.3; }, 10000))
        << "no picture in the video window";
    const QImage first = box->grab().toImage();
    auto* time = qobject_cast<QLabel*>(h.Control("labelTime"));
    ASSERT_NE(time, nullptr);
    ASSERT_TRUE(h.RunUntil([&] { return time->text() == "0:02"; }, 5000)) << "the time stays at " << time->text().toStdString();
    EXPECT_NE(box->grab().toImage(), first) << "the picture does not move";
    EXPECT_GT(h.app().video.pictureMs, 1500);
}

}  // namespace wmedia
}  // namespace zv::e2e
