// Lyrics over a background video in the running program: a library karaoke
// song whose media cell names a clip is reserved and loaded; the clip plays
// behind the song, and the lyric strip over it sings the song on the main
// window and on the opened audience monitor alike.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "core/options.h"
#include "database/database_state.h"
#include "database/song_db.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/ui/kar_monitor.h"
#include "platform/db/connection.h"
#include "playback/running_order.h"
#include "shell/shell_state.h"
#include "shell/ui/browsew.h"
#include "shell/ui/mainw.h"
#include "sequencer/sequencer_state.h"

#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QAction>
#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace zv::e2e {
namespace wkar_video {

// The share of pixels two same-sized pictures have alike.
double SameShare(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return 0.0;
    int64_t same = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            if (la[x] == lb[x]) ++same;
    }
    return double(same) / (double(a.width()) * a.height());
}

TEST(LyricsOverVideo, ALibrarySongWithAClipIsSungInTheStripOnBothScreens) {
    const std::string made = std::string(ZV_E2E_MEDIA) + "/clip.mp4";
    if (!std::filesystem::exists(made)) GTEST_SKIP() << "no clip was made at build time (no ffmpeg)";
    QTemporaryDir songs;
    const std::string folder = songs.path().toStdString();
    const std::string song = CopyTestFile("midi/twinkle.kar", folder);
    const std::string clip = folder + "/twinkle.mp4";
    std::filesystem::copy_file(made, clip);

    HarnessOptions o;
    o.options = [](Settings& s) {
        s.VideoASSt = 0;      // the strip on both screens
        s.KarMonStyle = 2;
    };
    Harness h(o);
    App& app = h.app();
    const std::string library = folder + "/library.zv6pro";
    ASSERT_TRUE(CreateEmptyLibrary(library, DefaultSongListNames(app.core.lang)));
    ASSERT_TRUE(app.db.songDb.bind(library));
    SQLite::Database& db = app.db.songDb.ui().db();
    SQLite::Statement add(db, "INSERT INTO Songs (Songlist, Title, File, Type, Media) VALUES (1, 'Twinkle', ?1, 'KAR', ?2)");
    add.bind(1, song);
    add.bind(2, clip);
    add.exec();
    const std::int64_t id = db.getLastInsertRowid();

    // The audience monitor is opened from its menu item before the song.
    h.ChooseMenuItem("PopKarMon");
    auto* monitor = h.mainw().findChild<KarMonitor*>("KarMonitor");
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(h.RunUntil([&] { return monitor->isVisible(); }, 2000));

    app.play.ExplorerSong = {"Twinkle", song, "KAR", id};
    PrenotaSong(app, true);
    LoadNextInList(app);
    ASSERT_EQ(app.play.CurrentSong.ID, id);
    ASSERT_TRUE(app.shell.view.VideoBackgroundActive) << "the stored clip did not become the background";
    if (!app.seq.ClockRunning.load()) h.Click("vbkPlay");

    QWidget* mainStrip = h.Control("PictureLogVid");
    QWidget* monitorStrip = monitor->element("PictureLogVid");
    ASSERT_NE(mainStrip, nullptr);
    ASSERT_NE(monitorStrip, nullptr);
    const QRgb sung = FromOptionColour(app.core.opt.KarSungColor[0]);
    const QRgb unsung = FromOptionColour(app.core.opt.KarTextColor[0]);
    // The strip must sing and be what the screen shows at its place: a strip
    // drawn but covered by the video does not count (the clip's colour bars
    // hold both lyric colours, so colours alone would not tell).
    QImage onMain, onMonitor;
    const auto sings = [&](QWidget* strip, QImage& seen) {
        if (!strip->isVisible()) return false;
        seen = strip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (CountColour(seen, sung) == 0 || CountColour(seen, unsung) == 0) return false;
        QWidget* screen = strip->window();
        const QRect place(strip->mapTo(screen, QPoint(0, 0)), strip->size());
        const QImage shown = screen->grab().toImage().copy(place).convertToFormat(QImage::Format_RGB32);
        return SameShare(shown, seen) > 0.9;   // other panels may float over an edge
    };
    EXPECT_TRUE(h.RunUntil([&] { return sings(mainStrip, onMain); }, 15000))
        << "the main window's strip never sang (visible " << mainStrip->isVisible() << ")";
    EXPECT_TRUE(h.RunUntil([&] { return sings(monitorStrip, onMonitor); }, 5000))
        << "the monitor's strip never sang (visible " << monitorStrip->isVisible() << ")";
    SaveArtifact(onMain, "wkar_video_main_strip");
    SaveArtifact(h.Grab(), "wkar_video_main");
    SaveArtifact(monitor->grab().toImage(), "wkar_video_monitor");

    // The clip itself plays behind the strip.
    QWidget* box = h.Control("antvideo");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isHidden());
    EXPECT_TRUE(app.core.debug.Entries().empty()) << app.core.debug.Entries().front().where;
}

}  // namespace wkar_video
}  // namespace zv::e2e
