#pragma once
// The lyric display's state: main-window geometry, the display tick's
// memory, and the karaoke monitor's layout.

#include "karaoke/chord_lyrics_state.h"
#include "karaoke/display_tick_state.h"
#include "karaoke/lyric_display_state.h"
#include "karaoke/monitor_state.h"
#include "karaoke/subtitle_state.h"
#include "karaoke/over_video_state.h"
#include "platform/surface/lyric_surface.h"

#include <array>
#include <functional>
#include <memory>

namespace zv {

struct App;
class IPlaybackDisplay;

// A renderer draws the current lyric state onto its surface; the display tick
// calls the one registered for the style in force.
using LyricRenderer = std::function<void(App&)>;

struct LyricRendererTables {
    std::array<LyricRenderer, 7> main{};      // by LyricDisplayStyle 0..6
    std::array<LyricRenderer, 6> monitor{};   // by KarMonStyle 1..5 (index 0 unused)
    LyricRenderer overVideo;                  // DrawLyricsOverVideo
};

struct KaraokeState {
    // The surfaces the UI made (not owned; null until the windows exist).
    platform::ILyricSurface* MainSurface = nullptr;
    platform::ILyricSurface* MonitorSurface = nullptr;
    // The lyric strips PictureLogVid over a background video (null while
    // they do not exist).
    platform::ILyricSurface* MainVideoLyricBox = nullptr;
    platform::ILyricSurface* MonitorVideoLyricBox = nullptr;
    LyricRendererTables renderers;

    LyricDisplayState display;
    DisplayTickState tick;
    MonitorState monitor;
    SubtitleState subtitle;
    ChordLyricsState chords;
    OverVideoState overVideo;
    // The main window and monitor as a stop leaves them (null: no windows).
    std::shared_ptr<IPlaybackDisplay> idleDisplay;
};

}  // namespace zv
