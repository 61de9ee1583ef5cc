// Display tick and Modern monitor timings: the lyric replay after a seek over
// a full event table, a monitor tick without a page change, a pair refill and
// a whole-area jump redraw on the real surface at 1920 x 1080 (62 pt), and
// the pair's two lines drawn on that surface with texts never drawn before
// (nothing reused from earlier draws), with as a reference the same pair
// drawn glyph by glyph at all ten places with plain QPainter::drawText.

#include "core/app.h"
#include "media/song_kind.h"
#include "core/core_state.h"
#include "karaoke/display_tick.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/lyric_text.h"
#include "karaoke/modern.h"
#include "karaoke/monitor_layout.h"
#include "media/media_state.h"
#include "platform/surface/qimage_lyric_surface.h"
#include "sequencer/sequencer_state.h"
#include "song/song_load.h"
#include "song/song_model.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

using namespace zv;

// 100,000 events: 20,000 syllables in 4,096 lines, the rest note events.
void FillSong(App& app) {
    SongModel& s = app.song;
    const int events = kEvLastSlot;
    int syllable = 0;
    for (int i = 1; i <= events; ++i) {
        s.EvTime[static_cast<size_t>(i)] = i * 3;
        if (i % 5 == 0 && syllable < 20000) {
            s.EvStatus[static_cast<size_t>(i)] = 0xFF;
            s.EvData1[static_cast<size_t>(i)] = 5;
            const bool lineStart = syllable % 5 == 0;
            s.EvText.Set(i, lineStart ? "\rla " : "la ");
            ++syllable;
        } else {
            s.EvStatus[static_cast<size_t>(i)] = 0x90;
        }
    }
    s.EvCount = events;
    for (int l = 0; l < kKarLineSlots; ++l) s.lyric.KarLines[static_cast<size_t>(l)] = "la la la la la";
}

void BM_LyricReplayAfterSeek(benchmark::State& state) {
    auto app = std::make_unique<App>();
    InstallKaraokeEngine(*app);
    app->media.SongKind = kKindMidi;
    FillSong(*app);
    uint32_t serial = 0;
    for (auto _ : state) {
        PlaybackSnapshot::Values v;
        v.SongPos = 1000;
        v.EvCursor = kEvLastSlot;
        v.SeekSerial = ++serial;  // a sequencer seek: reset, then replay everything
        app->seq.snapshot.publish(v);
        DisplayTick(*app);
    }
}
BENCHMARK(BM_LyricReplayAfterSeek)->Unit(benchmark::kMillisecond)->Repetitions(3);

// Text drawing needs a GUI application for its fonts; made once, offscreen.
void EnsureGuiApplication() {
    if (QGuiApplication::instance()) return;
    static int argc = 1;
    static char name[] = "bench_karaoke";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication qapp(argc, argv);
}

struct MonitorRig {
    int ensured = (EnsureGuiApplication(), 0);
    App app;
    platform::QImageLyricSurface surface{1920, 1080};
    MonitorRig() {
        InstallKaraokeEngine(app);
        app.kar.MonitorSurface = &surface;
        app.kar.monitor.KarMonWidth = 1920;
        app.kar.monitor.KarMonFontSize = 62;
        app.core.opt.KarFontName = "DejaVu Sans";
        app.media.SongKind = kKindMidi;
        LayoutMonitorLines(app, 7);
        for (int l = 0; l < 64; ++l)
            app.song.lyric.KarLines[static_cast<size_t>(l)] = "Twinkle, twinkle, little star " + std::to_string(l);
        ResetLyricProgress(app.song);
    }
};

void BM_MonitorTickNoPageChange(benchmark::State& state) {
    MonitorRig rig;
    DrawMonitorModern(rig.app);
    rig.app.song.lyric.KarSungText[0] = "Twinkle, twin";
    for (auto _ : state) DrawMonitorModern(rig.app);
}
BENCHMARK(BM_MonitorTickNoPageChange)->Unit(benchmark::kMicrosecond);

void BM_MonitorPairRefill(benchmark::State& state) {
    MonitorRig rig;
    rig.app.core.opt.KarTextEffect = static_cast<int>(state.range(0));
    int32_t line = 0;
    for (auto _ : state) {
        line = (line + 2) % 60;
        // Starting over at line 0 is a new song: its threshold starts over too,
        // or no refill would be due again.
        if (line == 0) rig.app.kar.monitor.ExtMonNextRedrawLine = 0;
        rig.app.song.lyric.KarCurLine = line;
        rig.app.kar.monitor.ModernPrevLine = line - 2;
        DrawMonitorModern(rig.app);
    }
}
// Argument: the text effect (2 outline, the default; 0 none).
BENCHMARK(BM_MonitorPairRefill)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_MonitorJumpRedraw(benchmark::State& state) {
    MonitorRig rig;
    int32_t line = 0;
    for (auto _ : state) {
        line = (line + 9) % 60;
        rig.app.song.lyric.KarCurLine = line;
        rig.app.kar.monitor.ModernPrevLine = 0;
        SetKarRowDirty(rig.app.song.lyric, 0, true);
        DrawMonitorModern(rig.app);
    }
}
BENCHMARK(BM_MonitorJumpRedraw)->Unit(benchmark::kMillisecond);

// Two fresh lines, each outlined (nine draws in the shadow colour) and then
// filled, as a refill draws them, in the monitor's fitted 62 pt font.
void BM_MonitorPairOfNewOutlinedLines(benchmark::State& state) {
    MonitorRig rig;
    DrawMonitorModern(rig.app);
    const int cell = rig.surface.CellHeight();
    long serial = 0;
    for (auto _ : state) {
        for (int row = 0; row < 2; ++row) {
            const std::string text = "Twinkle, twinkle, little star " + std::to_string(++serial);
            const int y = 200 + row * (cell + 20);
            rig.surface.Erase({0, y - 10, 1920, y + cell + 10});
            DrawOutlinedText(rig.surface, text, 120, y, 0x000000);
            rig.surface.DrawText(120, y, text, 0xFFFFFF);
        }
    }
}
BENCHMARK(BM_MonitorPairOfNewOutlinedLines)->Unit(benchmark::kMillisecond);

void BM_MonitorPairPlainQPainterReference(benchmark::State& state) {
    MonitorRig rig;
    DrawMonitorModern(rig.app);
    const QFont font = platform::ToQFont(rig.surface.Font());
    const double ascent = QFontMetricsF(font).ascent();
    const int cell = rig.surface.CellHeight();
    QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    long serial = 0;
    for (auto _ : state) {
        QPainter p(&target);
        p.setFont(font);
        for (int row = 0; row < 2; ++row) {
            const QString text = QString::fromStdString("Twinkle, twinkle, little star " + std::to_string(++serial));
            const int y = 200 + row * (cell + 20);
            p.setPen(Qt::black);
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j) p.drawText(QPointF(120 + 2 * i, y + 2 * j + ascent), text);
            p.setPen(Qt::white);
            p.drawText(QPointF(120, y + ascent), text);
        }
    }
}
BENCHMARK(BM_MonitorPairPlainQPainterReference)->Unit(benchmark::kMillisecond);

}  // namespace
