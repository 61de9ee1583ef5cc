/*
 * Keeps one decoded video and up to two views of it on a single picture time, pictureMs. VideoTick
 * works that time out, from slot 0's position plus offsetMs while the slot plays and otherwise, on
 * the graphs path, from the advance of the clock, and sends the matching frame to the open views.
 * Opening first releases what was open; starting or moving the pictures ticks at once, so the new
 * frame does not wait for the timer. The state sits in app.video, where a generation number rises
 * with each opening and release.
 */
#include "media/video/video_engine.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/rounding.h"
#include "media/video/video_state.h"

#include <QtCore/QMetaObject>

#include <algorithm>

namespace zv {

namespace {

bool AnyOpen(const VideoState& v) { return v.MainGraph.Open || v.SecondGraph.Open; }

// Only state 1 counts as playing. A missing slot, or clockFromSlot0 switched off, counts as not
// playing.
bool SlotPlaying(VideoState& v) { return v.clockFromSlot0 && v.slot0 && v.slot0->GetState() == 1; }

// Without a clock the time stands at 0, so the difference of two readings is 0 too.
std::int64_t Now(const VideoState& v) { return v.clock ? v.clock->NowMs() : 0; }

// Makes P = ms now; while the clock slot plays the offset takes the value that
// keeps P there.
void SetPictureTime(VideoState& v, std::int64_t ms) {
    v.pictureMs = ms;
    v.lastClockMs = Now(v);
    v.slotWasPlaying = SlotPlaying(v);
    // With ms = 5000 and the slot at 4800 the offset becomes 200, and the next tick gets 4800 +
    // 200 = 5000 back.
    if (v.slotWasPlaying) v.offsetMs = ms - v.slot0->GetPosition();
    else v.offsetMs = 0;
    // pictureMs may be negative; only the time given to the source is held at 0.
    if (v.source) v.source->Seek(std::max<std::int64_t>(ms, 0));
}

// Both views receive the same frame, so the source is asked for the larger of their fitted sizes,
// compared by area: 640 x 360 and 1920 x 1080 give 1920 x 1080.
void UpdateOutputSize(VideoState& v) {
    if (!v.source) return;
    QSize size;
    for (const VideoGraph* g : {&v.MainGraph, &v.SecondGraph}) {
        if (!g->Open) continue;
        const QSize s = platform::FitPicture(g->pictureRect, QSize(v.info.width, v.info.height), v.keepAspect).size();
        if (s.width() * s.height() > size.width() * size.height()) size = s;
    }
    // When no open view has an area, the source keeps the size it had.
    if (!size.isEmpty()) v.source->SetOutputSize(size, v.smoothScaling);
}

// pictureRect keeps the rectangle as asked for, and the box gets the fitted one. A later change of
// keepAspect can then fit again from the full rectangle.
void PlacePicture(VideoState& v, VideoGraph& g, const QRect& rect) {
    g.pictureRect = rect;
    if (g.box) g.box->SetPictureRect(platform::FitPicture(rect, QSize(v.info.width, v.info.height), v.keepAspect));
    UpdateOutputSize(v);
}

QRect MainBand(const QSize& inner) {
    return QRect(0, VideoBandTop(inner.height()), inner.width(), VideoBandHeight(inner.height()));
}

}  // namespace

int VideoBandTop(int height) { return roundHalfEvenTo<int>(height * 0.12); }
int VideoBandHeight(int height) { return roundHalfEvenTo<int>(height * 0.76); }

namespace {

// Opens path for the given views (the callers have applied their conditions).
bool OpenViews(App& app, const std::string& path, IVideoOutput* mainBox, IVideoOutput* secondBox, bool wantMain,
               bool wantSecond) {
    VideoState& v = app.video;
    if (!v.makeSource) return false;
    v.source = v.makeSource();
    if (!v.source) return false;
    v.info = v.source->Open(path);
    if (!v.info.opened || !v.info.hasVideo) {
        ReleaseVideo(app);
        return false;
    }
    ++v.generation;
    // The handler carries this copy, the number of its own opening, and not the value v.generation
    // has when the event runs.
    const std::uint64_t generation = v.generation;
    QObject* context = v.eventContext.get();
    // The end of the pictures may be seen on the decoder's thread: it is only
    // ever queued to the user-interface thread.
    v.source->SetEndHandler([&app, context, generation] {
        QMetaObject::invokeMethod(context, [&app, generation] { HandleVideoGraphEvent(app, generation); },
                                  Qt::QueuedConnection);
    });
    if (wantMain) {
        // Open is set before PlacePicture, because UpdateOutputSize passes over views that are not
        // open. A view without a box still counts as open but gets no frames.
        v.MainGraph.Open = true;
        v.MainGraph.box = mainBox;
        PlacePicture(v, v.MainGraph, mainBox ? MainBand(mainBox->InnerSize()) : QRect());
        if (mainBox) mainBox->ShowFrame({});
    }
    if (wantSecond) {
        v.SecondGraph.Open = true;
        v.SecondGraph.box = secondBox;
        PlacePicture(v, v.SecondGraph, secondBox ? QRect(QPoint(0, 0), secondBox->InnerSize()) : QRect());
        if (secondBox) secondBox->ShowFrame({});
    }
    // The views start out stopped at 0. PlayVideoGraphs or RunVideoGraphs sets them going;
    // OpenVideoObjectViews sets running itself.
    v.running = false;
    v.pictureMs = 0;
    v.offsetMs = 0;
    v.slotWasPlaying = false;
    v.lastClockMs = Now(v);
    return true;
}

}  // namespace

bool OpenVideo(App& app, const std::string& path, IVideoOutput* mainBox, IVideoOutput* secondBox, bool main,
               bool second) {
    VideoState& v = app.video;
    ReleaseVideo(app);
    const auto& opt = app.core.opt;
    const bool wantMain = main && !opt.OnlyExtVideo;
    const bool monitorShown = v.monitorSide && v.monitorSide->KarMonVisible();
    const bool wantSecond = second && monitorShown && !opt.NoSecondVideo;
    // Having no view to show is not a failure, so false stays reserved for a file that could not
    // be opened for pictures.
    if (!wantMain && !wantSecond) return true;
    v.pictureFollowsSlotOnly = false;
    v.clockFromSlot0 = true;
    return OpenViews(app, path, mainBox, secondBox, wantMain, wantSecond);
}

bool OpenVideoObjectViews(App& app, const std::string& path, IVideoOutput* output0, IVideoOutput* output1) {
    VideoState& v = app.video;
    ReleaseVideo(app);
    // The former file is already released here, so a call without outputs also ends its pictures.
    if (!output0 && !output1) return false;
    v.pictureFollowsSlotOnly = true;
    v.clockFromSlot0 = true;
    if (!OpenViews(app, path, output0, output1, output0 != nullptr, output1 != nullptr)) return false;
    // The video object's own rectangles: the whole box until SetWindowRect.
    if (output0) PlacePicture(v, v.MainGraph, QRect(QPoint(0, 0), output0->InnerSize()));
    v.running = true;  // the pictures follow the slot from here on
    return true;
}

void SetVideoPictureRect(App& app, int output, const QRect& rect) {
    VideoState& v = app.video;
    // Any number but 0 selects the second view here; the next line turns away those other than 0
    // and 1 before g is used.
    VideoGraph& g = output == 0 ? v.MainGraph : v.SecondGraph;
    if (output < 0 || output > 1 || !g.Open) return;
    PlacePicture(v, g, rect);
}

void SetVideoKeepAspect(App& app, bool keep) {
    VideoState& v = app.video;
    // Set first because PlacePicture reads it when it fits the stored rectangles again.
    v.keepAspect = keep;
    for (VideoGraph* g : {&v.MainGraph, &v.SecondGraph})
        if (g->Open) PlacePicture(v, *g, g->pictureRect);
}

void SetVideoSmoothScaling(App& app, bool smooth) {
    VideoState& v = app.video;
    v.smoothScaling = smooth;
    UpdateOutputSize(v);
}

void FollowSoundPosition(App& app, std::int64_t soundMs) {
    VideoState& v = app.video;
    if (!AnyOpen(v)) return;
    // The offset is kept and the picture moves, the reverse of SetPictureTime: soundMs 10000 with
    // an offset of -300 shows 9700.
    v.pictureMs = soundMs + v.offsetMs;
    v.lastClockMs = Now(v);
    // Noted before the tick, which would otherwise take a playing slot for a fresh start and, on
    // the graphs path, work out the offset anew.
    v.slotWasPlaying = SlotPlaying(v);
    if (v.source) v.source->Seek(std::max<std::int64_t>(v.pictureMs, 0));
    VideoTick(app);
}

void PlayVideoGraphs(App& app, bool main, bool second, std::int64_t ms) {
    VideoState& v = app.video;
    // One selected open view is enough. Time and running flag are shared, so the other open view
    // moves along even when it was not selected.
    if (!((main && v.MainGraph.Open) || (second && v.SecondGraph.Open))) return;
    v.running = true;
    SetPictureTime(v, ms);
    VideoTick(app);
}

void RunVideoGraphs(App& app, bool main, bool second) {
    VideoState& v = app.video;
    if (!((main && v.MainGraph.Open) || (second && v.SecondGraph.Open))) return;
    // Views already running are left alone, so the time since their last tick is still counted.
    if (!v.running) {
        v.running = true;
        // Restarting the measure here keeps the time spent stopped out of pictureMs.
        v.lastClockMs = Now(v);
        v.slotWasPlaying = false;  // the offset is worked out again when the slot plays
    }
}

void StopVideoGraphs(App& app, bool main, bool second) {
    VideoState& v = app.video;
    if (!((main && v.MainGraph.Open) || (second && v.SecondGraph.Open))) return;
    VideoTick(app);  // the pictures stop where they are
    v.running = false;
}

void SetVideoPosition(App& app, std::int64_t ms, bool main, bool second) {
    VideoState& v = app.video;
    // Any open view follows, the monitor's alone included.
    if (!((main && v.MainGraph.Open) || (second && v.SecondGraph.Open))) return;
    SetPictureTime(v, ms);
    VideoTick(app);
}

int GetVideoGraphState(const App& app) {
    const VideoState& v = app.video;
    return AnyOpen(v) && v.running ? 2 : 0;
}

void ReleaseVideo(App& app) {
    VideoState& v = app.video;
    if (v.source) {
        // The handler is taken away before Close, so shutting the source down cannot call it.
        v.source->SetEndHandler({});
        v.source->Close();
        v.source.reset();
    }
    // The boxes and rectangles are forgotten, while keepAspect and smoothScaling stay set for the
    // next file.
    v.MainGraph = {};
    v.SecondGraph = {};
    v.running = false;
    v.info = {};
    ++v.generation;  // events still queued for the old file are ignored
}

void LayoutVideoWindow(App& app, int mode) {
    VideoState& v = app.video;
    if (mode == 1) {
        // The box is resized first, since the band below is worked out from the inner size of the
        // view's box.
        if (v.antvideo && v.mainSide) v.antvideo->SetBoxGeometry(QRect(QPoint(0, 0), v.mainSide->InnerSize()));
        if (v.MainGraph.Open && v.MainGraph.box) PlacePicture(v, v.MainGraph, MainBand(v.MainGraph.box->InnerSize()));
    } else if (mode == 2) {
        if (v.SecondGraph.Open && v.SecondGraph.box)
            PlacePicture(v, v.SecondGraph, QRect(QPoint(0, 0), v.SecondGraph.box->InnerSize()));
    }
}

void HandleVideoGraphEvent(App& app, std::uint64_t generation) {
    VideoState& v = app.video;
    if (generation != v.generation || !AnyOpen(v)) return;
    // With the slot playing at 60000 the offset becomes -60000, so the pictures run from 0 again
    // while the sound goes on.
    SetPictureTime(v, 0);
    VideoTick(app);
}

void SetVideoDelay(App& app, std::int64_t d) {
    VideoState& v = app.video;
    v.offsetMs = d;
    if (SlotPlaying(v)) {
        v.pictureMs = v.slot0->GetPosition() + d;
        // Marks the start of the sound as already seen, so that the next tick keeps d.
        v.slotWasPlaying = true;
    }
}

void VideoTick(App& app) {
    VideoState& v = app.video;
    if (!v.source || !AnyOpen(v)) return;
    const std::int64_t now = Now(v);
    if (v.running) {
        const bool playing = SlotPlaying(v);
        if (playing) {
            // Suppose the clock has carried the pictures to 2000 when the sound starts at s = 0.
            // The offset becomes 2000 and the picture stays at 2000; at s = 500 it is 2500.
            const std::int64_t s = v.slot0->GetPosition();
            // On the graphs path P stays continuous when the sound starts (a
            // delayed start); the video object keeps its set delay instead.
            if (!v.slotWasPlaying && !v.pictureFollowsSlotOnly) v.offsetMs = v.pictureMs - s;
            v.pictureMs = s + v.offsetMs;
        } else if (!v.pictureFollowsSlotOnly) {
            // A tick 40 ms after the last one adds 40. With pictureFollowsSlotOnly neither branch
            // runs, and the picture stands still.
            v.pictureMs += now - v.lastClockMs;
        }
        v.slotWasPlaying = playing;
    }
    // Also updated while stopped, so that a pause is not added later.
    v.lastClockMs = now;
    const QImage frame = v.source->FrameAt(std::max<std::int64_t>(v.pictureMs, 0));
    // Without a frame the boxes keep the picture they have.
    if (frame.isNull()) return;
    for (VideoGraph* g : {&v.MainGraph, &v.SecondGraph})
        if (g->Open && g->box) g->box->ShowFrame(frame);
}

}  // namespace zv
