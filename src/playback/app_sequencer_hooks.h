#pragma once
// The sequencer's hooks into the audio players, CD+G, video, the lyric
// sheet and the fades.

namespace zv {

struct App;

// Fills every hook of app.seq.hooks but the locator jump (InstallLocatorHooks).
void InstallSequencerHooks(App& app);

}  // namespace zv
