#pragma once
// The crossfade from the playing song into the reserved one along the active
// preset's curves: MIDI songs move through the sixteen velocity scales, audio
// songs through their deck's volume. MixingTimer (100 ms) runs MixStep; a
// manual mix steps by command instead. After the end step a one-shot wait on
// the monotonic clock (2 s after MIDI to MIDI, 3 s otherwise) keeps IsMixing
// set while the new song settles, then "Mixed!" shows. UI thread.

#include <string>

namespace zv {

struct App;

inline constexpr int kMixStepMs = 100;
inline constexpr int kSettleMidiMs = 2000;
inline constexpr int kSettleOtherMs = 3000;

// The fixed texts of the crossfade and the fade-out.
inline constexpr const char* kMixingText = "Mixing ... ";
inline constexpr const char* kMixedText = "Mixed!";
inline constexpr const char* kFadingText = "Fading out... ";
inline constexpr const char* kFadedText = "Faded!";
inline constexpr const char* kGrooveExitText = "EXIT Groove --> Next";

// The pairing of two song kinds, 0 when they cannot crossfade.
int MixModeOf(int songKind, int nextKind);

// Starts the crossfade; with manual false MixingTimer steps it.
void Mix_now(App& app, bool manual);
// One step (the Timer event of MixingTimer, and each manual step).
void MixStep(App& app);
// One manual step, starting the crossfade first when none runs.
void Manual_MIX(App& app);
// The display tick's automatic start near the end of a song.
void CheckAutoMix(App& app);
// The progress in whole per cent (0..100) for a remaining and a total time.
int MixProgress(double remainingMs, int totalMs);

// The main window's mix button and preset label.
void vbkMix_Click(App& app);
// Button 1 (left) chooses the next preset, 2 (right) opens the editor.
void labelmixt_MouseDown(App& app, int button);

}  // namespace zv
