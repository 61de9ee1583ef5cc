#pragma once
// The loaded song's key, one semitone at a time (the main window's key
// buttons): a MIDI song through the sequencer's transposition, an audio or
// video song through the decks' pitch, shown in the key label.

namespace zv {

struct App;

// The loaded song a semitone up or down, never beyond 12 or below -12. A MIDI
// song releases its sounding notes first (under TickLock) and an audio second
// track is retuned with it; a video is paused around the pitch change. The
// new value shows in `labelTonalita`. Without a MIDI, audio or video song
// nothing changes.
void TransposeUp(App& app);
void TransposeDown(App& app);

}  // namespace zv
