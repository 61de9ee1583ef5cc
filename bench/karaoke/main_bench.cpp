// Main-window lyric timings on the real surface at 1920 x 1080 with DejaVu
// Sans Bold at 36 pt (48 px), outline on, fit mode 2: a tick without a page
// change (overpaint of four slots, chord step), a tick with a page change and
// drawing ahead (one line of the page 1.3 times too wide), the stage's
// composition, and as a reference the same four lines drawn once with plain
// QPainter::drawText on a cleared picture.

#include "core/app.h"
#include "media/song_kind.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/main_layout.h"
#include "karaoke/style1.h"
#include "media/media_state.h"
#include "platform/surface/qimage_lyric_surface.h"
#include "playback/playback_state.h"
#include "song/song_model.h"
#include "tests/support/recording_lyric_host.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace zv;

void EnsureGui() {
    if (QGuiApplication::instance()) return;
    static int argc = 1;
    static char name[] = "bench_karaoke";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication qapp(argc, argv);
}

struct FullHdHost : lyric_test::RecordingHost {
    FullHdHost() {
        width = 1920;
        height = 1080;
    }
};

struct MainRig {
    std::unique_ptr<App> app = std::make_unique<App>();
    FullHdHost host;
    platform::QImageLyricSurface surface{1920, 1080};
    std::string wide;

    MainRig() {
        EnsureGui();
        App& a = *app;
        a.kar.display.Host = &host;
        a.kar.MainSurface = &surface;
        a.core.opt.KarFontName = "DejaVu Sans";
        a.core.opt.Mbld = true;
        a.core.opt.KarTextEffect = 2;
        a.core.opt.KarFitMode = 2;
        a.core.opt.FontSizeMain = 36;
        a.media.SongKind = kKindMidi;
        ApplyCustomLyricFont(a);
        surface.SetFont(MainLyricFont(a));
        while (surface.TextAdvance(wide) < 1.3 * 1920) wide += "twinkle little ";
        for (int l = 0; l < 4096; ++l)
            a.song.lyric.KarLines[static_cast<size_t>(l)] =
                l % 4 == 2 ? wide : "Twinkle, twinkle little star, how I wonder";
    }
    // The App outlives the surface and the host it points at: unhook them first.
    ~MainRig() {
        app->kar.MainSurface = nullptr;
        app->kar.display.Host = nullptr;
    }
    void Page(int line) {
        app->song.lyric.KarCurLine = line;
        SetKarRowDirty(app->song.lyric, 0, true);
        DrawLyricsMode1(*app);
    }
};

void BM_MainTickNoPageChange(benchmark::State& state) {
    MainRig rig;
    rig.Page(2);
    const std::string& line = rig.app->song.lyric.KarLines[2];
    size_t n = 0;
    for (auto _ : state) {
        n = n % line.size() + 1;
        rig.app->song.lyric.KarSungText[0] = rig.app->song.lyric.KarLines[0];
        rig.app->song.lyric.KarSungText[1] = rig.app->song.lyric.KarLines[1];
        rig.app->song.lyric.KarSungText[2] = line.substr(0, n);
        DrawLyricsMode1(*rig.app);
    }
}
BENCHMARK(BM_MainTickNoPageChange)->Unit(benchmark::kMicrosecond);

void BM_MainTickPageChangeWithDrawAhead(benchmark::State& state) {
    MainRig rig;
    int page = 0;
    for (auto _ : state) {
        page = (page + 1) % 1000;
        rig.Page(page * 4 + 3);   // a page draw and drawing ahead in one call
    }
}
BENCHMARK(BM_MainTickPageChangeWithDrawAhead)->Unit(benchmark::kMillisecond);

void BM_StageComposition(benchmark::State& state) {
    MainRig rig;
    rig.Page(3);
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    rig.surface.SetBackgroundColor(0x200000);
    for (auto _ : state) {
        QPainter p(&target);
        rig.surface.Compose(p, QRect(0, 0, 1920, 1080));
    }
}
BENCHMARK(BM_StageComposition)->Unit(benchmark::kMillisecond);

void BM_PlainQPainterFourLines(benchmark::State& state) {
    MainRig rig;
    const QFont font = platform::ToQFont(MainLyricFont(*rig.app));
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QString line = QString::fromStdString(rig.app->song.lyric.KarLines[0]);
    for (auto _ : state) {
        target.fill(Qt::transparent);
        QPainter p(&target);
        p.setFont(font);
        p.setPen(Qt::white);
        for (int k = 0; k < 4; ++k) p.drawText(QPointF(200, 300 + 120 * k), line);
    }
}
BENCHMARK(BM_PlainQPainterFourLines)->Unit(benchmark::kMillisecond);

}  // namespace
