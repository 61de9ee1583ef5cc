#pragma once
// The fade-out: the playing song falls linearly to silence over MixTimeMs,
// then the reserved song loads, or playback stops when nothing follows.
// FadeOutTimer (50 ms) runs FadeStep. UI thread.

namespace zv {

struct App;

inline constexpr int kFadeStepMs = 50;

// Starts the fade (nothing on a text, picture or YouTube item, during a
// crossfade, with a video as the song's second medium, or while a fade runs).
void Fade_now(App& app);
// One step of the fade (the Timer event of FadeOutTimer).
void FadeStep(App& app);
// Ends a running fade at once: timer off, IsFading clear, the deck back at
// AudioVol and the velocity scales back at 1. StopSong calls it.
void StopFade(App& app);
// FadeOutTimer is on or a fade step has run.
bool FadeRunning(const App& app);

// Deck volume for a level (0..100) of a song whose own volume is `base`,
// held to 0..100.
int ScaledDeckVolume(double level, int base);
// The velocity scale of channels 1 to 16, held to 0..1.
void SetAllVelocityScales(App& app, double scale);

}  // namespace zv
