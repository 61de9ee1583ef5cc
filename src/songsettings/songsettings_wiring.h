#pragma once
// Connects the per-song settings store to the steps of lower layers that
// call it: the MIDI load's settings step, the channel set-up's drum edits,
// the start-up's drum-note names and the display options' channel reset.

namespace zv {
struct App;
}

namespace zv::songset {

void InstallSongSettings(App& app);

}  // namespace zv::songset
