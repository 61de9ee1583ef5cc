#include "media/video/video_songs.h"

#include "core/app.h"
#include "media/video/video_engine.h"
#include "sequencer/sequencer.h"

#include <algorithm>

namespace zv {

namespace {

constexpr int kSlot = 0;

void StartSound(IVideoObject& vo) {
    if (vo.GetState(kSlot) == 1) vo.SetPosition(kSlot, 0);
    else vo.Play(kSlot);
}

void Step(App& app, bool forward) {
    bool expected = false;
    if (!app.seq.TickLock.compare_exchange_strong(expected, true)) return;  // a step or seek is running
    if (IVideoObject* vo = app.video.videoObject) {
        auto step = [&] { forward ? vo->StepForward(kSlot) : vo->StepBack(kSlot); };
        if (vo->GetState(kSlot) == 1) {
            vo->Pause(kSlot);
            step();
            vo->Resume(kSlot);
        } else {
            step();
        }
        if (app.core.opt.VideoOnDirectX) SetVideoPosition(app, vo->GetPosition(kSlot), true, true);
    }
    app.seq.TickLock.store(false);
}

}  // namespace

int VideoDelayOf(int optionValue) { return std::clamp(optionValue, -5000, 5000); }

void StartVideoOutputs(App& app, int mode) {
    IVideoObject* vo = app.video.videoObject;
    const bool graphs = app.core.opt.VideoOnDirectX;
    if (mode == -1) {
        if (graphs) PlayVideoGraphs(app, true, true, 0);
        else if (vo) vo->PlayLoop(kSlot, 0, -1, -1);
        return;
    }
    if (mode != 0) return;
    if (!graphs) {
        if (vo) StartSound(*vo);
        return;
    }
    const int delay = VideoDelayOf(app.core.opt.VideoDelayMs);
    if (delay >= 0) {
        PlayVideoGraphs(app, true, true, 0);
        if (delay > 0) BlockingWait(app.core.services, delay, false);
        if (vo) StartSound(*vo);
    } else {
        if (vo) StartSound(*vo);
        BlockingWait(app.core.services, -delay, false);
        PlayVideoGraphs(app, true, true, 0);
    }
}

void VideoForward(App& app) { Step(app, true); }
void VideoRewind(App& app) { Step(app, false); }

void SeekVideo(App& app, std::int64_t ms) {
    TickLockGuard lock(app.seq);
    if (IVideoObject* vo = app.video.videoObject) {
        if (vo->GetState(kSlot) == 1) {
            vo->Pause(kSlot);
            vo->SetPosition(kSlot, ms);
            vo->Resume(kSlot);
        } else {
            vo->SetPosition(kSlot, ms);
        }
    }
    if (app.core.opt.VideoOnDirectX) SetVideoPosition(app, ms, true, true);
}

void StopVideo(App& app) {
    if (app.seq.IsMixing.load()) return;
    if (app.core.opt.VideoOnDirectX) {
        StopVideoGraphs(app, true, true);
        ReleaseVideo(app);
    }
    if (IVideoObject* vo = app.video.videoObject) {
        vo->Stop(kSlot);
        vo->Close(kSlot);
    }
    app.video.peers->HideVideoBox();
    if (app.video.peers->SongKind() == 3) app.video.VideoStateFlags[1] = -1;
}

}  // namespace zv
