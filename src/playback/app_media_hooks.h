#pragma once
// The audio and video song code's hooks into the running order: an audio
// song's lyric sheet goes to the reading desks, the loads name the current
// song, and the audio player's events reach their handlers.

namespace zv {

struct App;

// Fills the running order's hooks of app.media.hooks.
void InstallMediaHooks(App& app);

}  // namespace zv
