#pragma once
// The sequencer's side of the song model's call-outs: the playback mutex,
// the seek's chase and the MIDI transposition. Once installed, the song
// model's SeekToTick, TransposeUp/Down and their ...Locked twins move,
// chase and transpose the song the sequencer plays.

namespace zv {

struct App;

// Installs the sequencer's playback lock, seek hooks and transpose hooks on
// app.song. The seek and transpose hooks keep the ones installed before them
// and pass on every step the sequencer does not own (melody and chord
// cursors, labels, audio and video transposition). Installing twice changes
// nothing.
void InstallSequencerSongHooks(App& app);

}  // namespace zv
