#pragma once
// Video songs and background videos: starting, stepping, seeking and stopping
// the pictures together with the sound of slot 0.

#include <cstdint>

namespace zv {

struct App;

// The start step of ShowVideoOutputs. mode -1: looped, without a separate
// sound start; 0: pictures and sound, in the order and with the wait that
// VideoDelayMs gives (the wait keeps windows painting and holds input back).
void StartVideoOutputs(App& app, int mode);
// One step of slot 0 (FastForwardMs); dropped while TickLock is held.
void VideoForward(App& app);
void VideoRewind(App& app);
// Always runs; TickLock is set for its duration and restored afterwards.
void SeekVideo(App& app, std::int64_t ms);
// Nothing during a crossfade; otherwise pictures and sound stop and close.
void StopVideo(App& app);

// VideoDelayMs as used: clamped to -5000..5000.
int VideoDelayOf(int optionValue);

}  // namespace zv
