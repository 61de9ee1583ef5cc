#pragma once
// CD+G graphics and video playback state.

#include "media/cdg/cdg_state.h"
#include "media/video/video_object.h"
#include "media/video/video_outputs.h"
#include "platform/time/monotonic_clock.h"
#include "platform/video/video_source.h"

#include <QtCore/QObject>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace zv {

// One view of the opened file: the main one in antvideo, the second one in the
// karaoke monitor's PictureVideo. Both show the same picture time.
struct VideoGraph {
    bool Open = false;
    IVideoOutput* box = nullptr;
    QRect pictureRect;
};

struct VideoState {
    CdgState cdg;  // the CD+G decoder and its canvas picCDG

    VideoGraph MainGraph;
    VideoGraph SecondGraph;
    bool running = false;  // the views move (GetVideoGraphState 2)

    // The opened file: one source feeds both views.
    std::unique_ptr<platform::IVideoSource> source;
    platform::VideoInfo info;
    // Counts opened files; an end event of an older file is ignored.
    std::uint64_t generation = 0;

    // Picture time P. While the clock slot plays, P = its position + offset;
    // otherwise P runs on the monotonic clock (or stands still when
    // pictureFollowsSlotOnly). Only the user-interface thread touches these.
    std::int64_t pictureMs = 0;
    std::int64_t offsetMs = 0;
    std::int64_t lastClockMs = 0;
    bool slotWasPlaying = false;
    bool clockFromSlot0 = true;          // false: a background video without its own sound
    bool pictureFollowsSlotOnly = false; // the video-object path: frozen unless slot 0 plays
    bool keepAspect = false;
    bool smoothScaling = true;

    // [0] -1 while a video song loads; [1] -1 when it must be loaded again
    // before its next play.
    std::array<int, 2> VideoStateFlags{0, 0};

    // Services, set at start-up (tests put fakes here).
    IVideoObject* videoObject = nullptr;  // the audio player's video object
    std::unique_ptr<IVideoObject> ownedVideoObject;  // what InstallVideoEngine made
    std::unique_ptr<ISoundSlot> ownedSlot0;
    IVideoOutput* antvideo = nullptr;
    IVideoOutput* PictureVideo = nullptr;
    IVideoMainSide* mainSide = nullptr;
    IVideoMonitorSide* monitorSide = nullptr;
    ISoundSlot* slot0 = nullptr;
    const platform::MonotonicClock* clock = nullptr;
    platform::VideoSourceFactory makeSource;
    // Lives on the user-interface thread: end events are queued to it.
    std::unique_ptr<QObject> eventContext = std::make_unique<QObject>();
};

}  // namespace zv
