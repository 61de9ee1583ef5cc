#include "playback/app_sequencer_hooks.h"

#include "core/app.h"
#include "media/video/video_songs.h"
#include "playback/fade.h"

#include <memory>

namespace zv {

AppSequencerHooks::AppSequencerHooks(App& app) : LocatorSequencerHooks(app), app_(app) {
    recordCalls_ = false;
}

// A stop cuts a running fade off: its timer ends and the volumes come back.
void AppSequencerHooks::StopFade() { zv::StopFade(app_); }

void AppSequencerHooks::StopVideo() { zv::StopVideo(app_); }

void InstallAppSequencerHooks(App& app) { app.seq.hooks = std::make_shared<AppSequencerHooks>(app); }

}  // namespace zv
