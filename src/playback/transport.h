#pragma once
// The transport buttons and the whole-playback controls. Each acts on the
// loaded song through its kind.

namespace zv {

struct App;

void vbkPlay_Click(App& app);
void vbkPause_Click(App& app);
void vbkSTOP_Click(App& app);
void vbkNext_Click(App& app);
void vbkFF_Click(App& app);
void vbkRw_Click(App& app);
// Pauses the loaded song, or resumes it when paused.
void pause_resume(App& app);
// A song deck or the MIDI clock plays.
bool IsAnythingPlaying(App& app);
// Pauses whatever plays; never resumes.
void PauseAllPlayback(App& app);

}  // namespace zv
