#pragma once
// The stage the monitor style tests share: the karaoke engine installed on a
// recording monitor surface with recording views, a MIDI song, and one set of
// distinct colours, so every drawn text can be told apart by its colour.

#include "core/app.h"
#include "core/core_state.h"
#include "karaoke/display_tick.h"
#include "karaoke/karaoke_state.h"
#include "media/media_state.h"
#include "tests/support/recording_main_view.h"

#include <cstdint>

namespace zv::monitor_stage {

inline constexpr uint32_t kToSing = 0xFFFFFF;
inline constexpr uint32_t kToSing2 = 0x00FFFF;
inline constexpr uint32_t kNext = 0x808080;
inline constexpr uint32_t kSung = 0x0000FF;
inline constexpr uint32_t kSung2 = 0xFFFF00;
inline constexpr uint32_t kShadow = 0x102030;

// The monitor at the given width and font size; text effect `effect`, fit
// mode 0, the next line at 0.6.
inline void StageMonitor(App& app, platform::ILyricSurface& surface, main_view_test::RecordingMainView& main,
                         main_view_test::RecordingMonitorView& monitor, int width, int fontSize, int effect) {
    InstallKaraokeEngine(app);
    app.kar.MonitorSurface = &surface;
    app.kar.tick.view = &main;
    app.kar.monitor.view = &monitor;
    app.kar.monitor.KarMonWidth = width;
    app.kar.monitor.KarMonFontSize = fontSize;
    app.media.SongKind = 1;
    Settings& o = app.core.opt;
    o.KarTextEffect = effect;
    o.KarFitMode = 0;
    o.KarNextLineScale = 0.6;
    o.KarTextColor = {static_cast<int>(kToSing), static_cast<int>(kToSing2)};
    o.KarNextLineColor = static_cast<int>(kNext);
    o.KarSungColor = {static_cast<int>(kSung), static_cast<int>(kSung2)};
    o.KarShadowColor = static_cast<int>(kShadow);
}

}  // namespace zv::monitor_stage
