#pragma once
// The refresh intervals of the lyric display and of the clone monitor: one
// table, read by the display tick's rate, the clone's frame timer and the
// lyric picture tool.

namespace zv {

// The display tick's interval in ms for Fps 0..3; 0 for any other value
// (leave the interval as it is).
int LedTimerInterval(int fps);

// The clone's interval in ms for its next frames: 40 while a video or a
// YouTube item is loaded (SongKind 3 or 5), else LedTimerInterval(fps); 0
// leaves the current interval.
int CloneFrameInterval(int fps, int songKind);

// The clone's first frame comes this long after it opens.
inline constexpr int kCloneFirstFrameMs = 50;

}  // namespace zv
