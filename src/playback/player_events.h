#pragma once
// The main window's handlers of the audio player's events: the end of a song
// on a deck, pads and backtracks, finished opens, levels, deck tempo and
// waveform analysis, render progress and the pre-listen cue.

#include "platform/audio/audio_player.h"

namespace zv {

struct App;

// Dispatches one event (raised on the UI thread) to its handler.
void OnPlayerEvent(App& app, const platform::AudioEvent& ev);

}  // namespace zv
