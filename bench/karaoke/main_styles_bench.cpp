// The other main-window lyric styles and the lyrics over video on the real
// surface at 1920 x 1080 with DejaVu Sans Bold at 36 pt, outline on, fit mode
// 2, one line per page 1.3 times too wide. Each case times every call and
// reports p95 and max (counters p95_ms, max_ms) beside the mean; the plain
// QPainter reference draws the same lines on a cleared picture.
//
// Targets: style 0 or 6 redraw p95 <= 6 ms; styles 2/3 page <= 10 ms; style 5
// page <= 10 ms; a tick without a page change <= 2 ms (style 3 <= 3 ms), max
// <= 5 ms; over video, both strips redrawn <= 6 ms, overpaint only <= 1.5 ms.

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/main_layout.h"
#include "karaoke/main_styles.h"
#include "karaoke/over_video.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "platform/surface/qimage_lyric_surface.h"
#include "song/song_model.h"
#include "tests/support/recording_lyric_host.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zv;

void StylesEnsureGui() {
    if (QGuiApplication::instance()) return;
    static int argc = 1;
    static char name[] = "bench_karaoke";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication qapp(argc, argv);
}

// Per-call times of a benchmark loop, reported as p95 and max.
class CallTimes {
public:
    template <class F>
    void Time(F&& f) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        times_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    void Report(benchmark::State& state) {
        if (times_.empty()) return;
        std::sort(times_.begin(), times_.end());
        state.counters["p95_ms"] = times_[static_cast<size_t>(0.95 * (times_.size() - 1))];
        state.counters["max_ms"] = times_.back();
        state.counters["calls"] = static_cast<double>(times_.size());
    }

private:
    std::vector<double> times_;
};

struct StylesRig {
    std::unique_ptr<App> app = std::make_unique<App>();
    lyric_test::RecordingHost host;
    platform::QImageLyricSurface surface{1920, 1080};
    platform::QImageLyricSurface mainStrip{1920, 130};
    platform::QImageLyricSurface monitorStrip{1920, 210};
    std::string wide;

    explicit StylesRig(int style) {
        StylesEnsureGui();
        App& a = *app;
        host.width = 1920;
        host.height = 1080;
        a.kar.display.Host = &host;
        a.kar.MainSurface = &surface;
        a.kar.MainVideoLyricBox = &mainStrip;
        a.kar.MonitorVideoLyricBox = &monitorStrip;
        a.kar.monitor.KarMonFontSize = 62;
        Settings& o = a.core.opt;
        o.KarFontName = "DejaVu Sans";
        o.Mbld = true;
        o.KarTextEffect = 2;
        o.KarFitMode = 2;
        o.FontSizeMain = 36;
        o.LyricDisplayStyle = style;
        a.media.SongKind = kKindMidi;
        a.song.ChordsLoaded = -1;
        ApplyCustomLyricFont(a);
        surface.SetFont(MainLyricFont(a));
        while (surface.TextAdvance(wide) < 1.3 * 1920) wide += "twinkle little ";
        for (int l = 0; l < 4096; ++l) {
            a.song.lyric.KarLines[static_cast<size_t>(l)] = l % 4 == 2 ? wide : "Twinkle, twinkle little star, how I wonder";
            a.kar.chords.ChordLineTexts[static_cast<size_t>(l)] = "C        F        G        C        ";
        }
    }
    ~StylesRig() {
        app->kar.MainSurface = nullptr;
        app->kar.MainVideoLyricBox = nullptr;
        app->kar.MonitorVideoLyricBox = nullptr;
        app->kar.display.Host = nullptr;
    }
    void Draw() {
        switch (app->core.opt.LyricDisplayStyle) {
            case 0: DrawLyricsMode0(*app); break;
            case 2:
            case 3: DrawLyricsMode2(*app); break;
            case 5: DrawLyricsMode5(*app); break;
            default: DrawLyricsMode6(*app); break;
        }
    }
    void Redraw(int line) {
        app->song.lyric.KarCurLine = line;
        SetKarRowDirty(app->song.lyric, 0, true);
        Draw();
    }
};

void BM_StylePage(benchmark::State& state) {
    StylesRig rig(static_cast<int>(state.range(0)));
    CallTimes times;
    int line = 0;
    for (auto _ : state) {
        line = (line + 4) % 4000;
        // The wide line is the current one in the two-line styles.
        times.Time([&] { rig.Redraw(line + 2); });
    }
    times.Report(state);
}
BENCHMARK(BM_StylePage)->Arg(0)->Arg(6)->Arg(2)->Arg(3)->Arg(5)->Iterations(1000)->Unit(benchmark::kMillisecond);

void BM_StyleTickNoPageChange(benchmark::State& state) {
    StylesRig rig(static_cast<int>(state.range(0)));
    rig.Redraw(3);
    auto& l = rig.app->song.lyric;
    for (int i = 0; i < 3; ++i) l.KarSungText[i] = l.KarLines[i];
    for (int i = 0; i < 4; ++i) rig.app->kar.chords.ChordRowTexts[i] = "C        F";
    const std::string& line = l.KarLines[3];
    CallTimes times;
    size_t n = 0;
    for (auto _ : state) {
        n = n % line.size() + 1;
        l.KarSungText[3] = line.substr(0, n);
        times.Time([&] { rig.Draw(); });
    }
    times.Report(state);
}
BENCHMARK(BM_StyleTickNoPageChange)->Arg(0)->Arg(6)->Arg(2)->Arg(3)->Arg(5)->Iterations(1000)->Unit(benchmark::kMillisecond);

void BM_OverVideo(benchmark::State& state) {
    const bool redraw = state.range(0) != 0;
    StylesRig rig(1);
    rig.app->kar.monitor.KarMonVisible = true;
    auto& l = rig.app->song.lyric;
    CallTimes times;
    int line = 0;
    size_t n = 0;
    for (auto _ : state) {
        if (redraw) {
            line = (line + 1) % 4000;
            l.KarCurLine = line;
        }
        n = n % 30 + 1;
        l.KarSungText[static_cast<size_t>(line % 4)] = l.KarLines[static_cast<size_t>(line)].substr(0, n);
        times.Time([&] { DrawLyricsOverVideo(*rig.app); });
    }
    times.Report(state);
}
BENCHMARK(BM_OverVideo)->Arg(1)->Arg(0)->Iterations(1000)->Unit(benchmark::kMillisecond);

// Reference: the two lines of a two-line style drawn with plain QPainter.
void BM_PlainQPainterTwoLines(benchmark::State& state) {
    StylesRig rig(0);
    const QFont font = platform::ToQFont(MainLyricFont(*rig.app));
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QString line = QString::fromStdString(rig.app->song.lyric.KarLines[0]);
    CallTimes times;
    for (auto _ : state) {
        times.Time([&] {
            target.fill(Qt::transparent);
            QPainter p(&target);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QPointF(200, 400), line);
            p.drawText(QPointF(200, 520), line);
        });
    }
    times.Report(state);
}
BENCHMARK(BM_PlainQPainterTwoLines)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace
