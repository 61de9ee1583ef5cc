#pragma once
// The sequencer and the loaded song together: the seek of a MIDI song with
// its lyric rows and audio second track, and the song model's call-outs the
// sequencer answers (the playback mutex, its steps of a MIDI load).

#include <cstdint>

namespace zv {

struct App;

// The general seek of the loaded MIDI song to a song time in ms: the chase
// of the channel state (SeekToTick of the sequencer), the audio second track
// moved to the target and, outside the tick, the lyric rows started again.
// The ...Locked twin is for callers that hold the playback mutex; with
// fromTick (the tick's own jumps) it leaves the lyric rows to the display
// tick. A failing step ends the seek quietly.
void SeekToTick(App& app, std::int32_t target, bool skipOtherControllers);
void SeekToTickLocked(App& app, std::int32_t target, bool skipOtherControllers, bool fromTick);

// Installs the sequencer's playback mutex and its steps of a MIDI song's
// load on app.song. Installing twice changes nothing.
void InstallSequencerSongHooks(App& app);

}  // namespace zv
