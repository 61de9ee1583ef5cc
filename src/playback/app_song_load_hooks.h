#pragma once
// The running order's and the display's steps of a MIDI song load: the song
// kind, the groove and pause flags, the stop of the playing song, the
// display tick's lamp, CD+G, the title, the locator buttons and the autostart.

namespace zv {

struct App;

// Fills the song model's load hooks that the running order owns; the
// sequencer's own steps are filled by RegisterSequencerHooks.
void InstallSongLoadHooks(App& app);

}  // namespace zv
