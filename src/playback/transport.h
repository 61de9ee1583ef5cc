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

// The running order's stop: a running fade, every kind of playback, and the
// reading desks hidden.
void StopPlayback(App& app);

// The audio player's slots as the transport sees them: 0 idle (opening counts
// as idle), 1 playing, 2 paused; idle without an audio engine.
int DeckState(App& app, int slot);
// Plays a slot; a paused one goes on from where it stood.
void DeckPlay(App& app, int slot);
void DeckPause(App& app, int slot);
void DeckClose(App& app, int slot);
// The melody part (MIDI channel 4 by convention) is muted.
bool MelodyChannelMuted(const App& app);

}  // namespace zv
