#pragma once
// FFmpeg writes its own warnings (damaged packets, guessed timestamps, ...) to
// the terminal. The player keeps them quiet unless someone is debugging.

namespace zv::platform {

// Silent normally; warnings and errors while debugging.
// Process-wide: it applies to every FFmpeg user (sound and pictures).
void SetFfmpegMessages(bool debugging);

// The level now in force, as FFmpeg numbers it (for checks).
int FfmpegMessageLevel();

}  // namespace zv::platform
