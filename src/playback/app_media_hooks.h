#pragma once
// The audio song code's hook into the running order: its lyric sheet goes
// to the reading desks.

namespace zv {

struct App;

// Fills every hook of app.media.hooks.
void InstallMediaHooks(App& app);

}  // namespace zv
