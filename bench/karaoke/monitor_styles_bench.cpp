// Timings of the monitor styles Classic, Reading (with its preview) and Zoom
// (a wrapped line) on the real surface at 1920 x 1080, 62 pt, DejaVu Sans
// Bold, outline on, fit mode 2, one line of each page 1.3 times too wide:
// a page redraw and a tick without a page change for each. Then the
// ticker's tick (advance, clear, draw) on a 1920-px strip at 28 pt with 120
// characters, and 500 characters at 72 pt, beside a plain drawText of the
// same text on every tick; and the clone's frame (render a 1280 x 720
// window, stretch it to 1920 x 1080, paint). This file starts the
// QApplication the clone's widgets need, so it defines the program's main.

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/display_tick.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/monitor_layout.h"
#include "karaoke/monitor_styles.h"
#include "karaoke/subtitle_state.h"
#include "karaoke/ticker.h"
#include "karaoke/ui/clone_monitor.h"
#include "media/media_state.h"
#include "media/song_kind.h"
#include "platform/surface/qimage_lyric_surface.h"
#include "song/song_load.h"
#include "song/song_model.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace zv;

struct StyleRig {
    App app;
    platform::QImageLyricSurface surface{1920, 1080};
    explicit StyleRig(int style) {
        InstallKaraokeEngine(app);
        app.kar.MonitorSurface = &surface;
        app.kar.monitor.KarMonWidth = 1920;
        app.kar.monitor.KarMonFontSize = 62;
        Settings& o = app.core.opt;
        o.KarFontName = "DejaVu Sans";
        o.Mbld = true;
        o.KarTextEffect = 2;
        o.KarFitMode = 2;
        o.KarMonStyle = style;
        app.media.SongKind = kKindMidi;
        LayoutMonitorLines(app, 7);
        surface.SetFont(MonitorBaseFont(app));
        // One line in four about 1.3 times the monitor's width.
        const std::string wide(static_cast<size_t>(1920 * 1.3 / 45), 'W');
        for (int l = 0; l < 64; ++l)
            app.song.lyric.KarLines[static_cast<size_t>(l)] =
                l % 4 == 1 ? wide + " " + std::to_string(l) : "Twinkle, twinkle, little star " + std::to_string(l);
        ResetLyricProgress(app.song);
    }
};

using Renderer = void (*)(App&);

void PageRedraw(benchmark::State& state, Renderer draw, int style) {
    StyleRig rig(style);
    int32_t line = 0;
    for (auto _ : state) {
        line = (line + 4) % 60;
        rig.app.song.lyric.KarCurLine = line;
        SetKarRowDirty(rig.app.song.lyric, 0, true);
        draw(rig.app);
    }
}

void TickNoPageChange(benchmark::State& state, Renderer draw, int style) {
    StyleRig rig(style);
    rig.app.song.lyric.KarCurLine = 1;
    draw(rig.app);
    rig.app.song.lyric.KarSungText[1] = "WWWWWWW";
    for (auto _ : state) draw(rig.app);
}

BENCHMARK_CAPTURE(PageRedraw, Classic, &DrawMonitorClassic, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PageRedraw, Reading, &DrawMonitorReading, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PageRedraw, ZoomWrapped, &DrawMonitorZoom, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TickNoPageChange, Classic, &DrawMonitorClassic, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TickNoPageChange, Reading, &DrawMonitorReading, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TickNoPageChange, Zoom, &DrawMonitorZoom, 4)->Unit(benchmark::kMicrosecond);

std::string TickerText(int chars) {
    std::string t;
    while (static_cast<int>(t.size()) < chars) t += "Happy hour && more at the bar! ";
    return t.substr(0, static_cast<size_t>(chars));
}

// Arguments: characters, points.
void TickerTickBench(benchmark::State& state) {
    App app;
    platform::QImageLyricSurface strip(1920, 100);
    const int chars = static_cast<int>(state.range(0));
    const double points = static_cast<double>(state.range(1));
    ApplyScrollingBar(app, strip,
                      ScrollingBar{TickerText(chars), true, platform::FontSpec{"Arial", points, 0, true}, 0, 0xFFFFFF, 20});
    strip.Resize(1920, app.kar.monitor.SubtitleBarHeight);
    for (auto _ : state) TickerTick(app, strip, 1920);
}
BENCHMARK(TickerTickBench)->Args({120, 28})->Args({500, 72})->Unit(benchmark::kMicrosecond);

// The reference: a clear and one plain drawText of the same text per tick.
void TickerPlainDrawTextReference(benchmark::State& state) {
    const int chars = static_cast<int>(state.range(0));
    QFont font = platform::ToQFont(platform::FontSpec{"Arial", static_cast<double>(state.range(1)), 0, true});
    const QString text = QString::fromStdString(TickerText(chars));
    const int h = QFontMetrics(font).height();
    QImage target(1920, h, QImage::Format_ARGB32_Premultiplied);
    float pos = 0;
    for (auto _ : state) {
        pos -= 2;
        if (pos < -20000) pos = 1920;
        target.fill(Qt::black);
        QPainter p(&target);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(std::floor(pos), 0, 1920 - std::floor(pos), h), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, text);
    }
}
BENCHMARK(TickerPlainDrawTextReference)->Args({120, 28})->Args({500, 72})->Unit(benchmark::kMicrosecond);

// A stand-in main window: labels and a lyric picture, 1280 x 720.
class BusyWindow : public QWidget {
public:
    BusyWindow() {
        setAttribute(Qt::WA_DontShowOnScreen);
        resize(1280, 720);
        for (int i = 0; i < 40; ++i) {
            auto* l = new QLabel(QString("Label %1 with some text").arg(i), this);
            l->setGeometry((i % 8) * 160, (i / 8) * 30, 150, 24);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(20, 30, 60));
        p.setPen(Qt::white);
        QFont f("DejaVu Sans");
        f.setPixelSize(48);
        p.setFont(f);
        for (int r = 0; r < 4; ++r) p.drawText(100, 300 + r * 90, "Twinkle, twinkle, little star");
    }
};

class NoHost : public CloneMonitorHost {
public:
    void FocusMain() override {}
    QRect YoutubeRect() const override { return {}; }
    QImage YoutubeFrame() override { return {}; }
};

void CloneFrame(benchmark::State& state) {
    App app;
    BusyWindow mainw;
    NoHost host;
    CloneMonitor clone(app, mainw, host);
    clone.setAttribute(Qt::WA_DontShowOnScreen);
    clone.resize(1920, 1080);
    QImage screen(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        clone.FrameTimer_Tick();
        clone.render(&screen);   // the paint: the frame stretched over the client
    }
}
BENCHMARK(CloneFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
