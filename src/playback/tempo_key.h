#pragma once
// The tempo and key buttons of the main window: the loaded song's
// (TempoDown, TempoUp, ButtonToneM, ButtonToneP) and the reserved next
// song's (TempoDown2, TempoUp2, ButtonToneM2, ButtonToneP2), and the two
// resets. The key map and other windows call these by name. UI thread.

namespace zv {

struct App;

void TempoDown_Click(App& app);
void TempoUp_Click(App& app);
void TempoDown2_Click(App& app);
void TempoUp2_Click(App& app);
void ButtonToneM_Click(App& app);
void ButtonToneP_Click(App& app);
void ButtonToneM2_Click(App& app);
void ButtonToneP2_Click(App& app);
// Factors back to 1.0 and the playing-tempo label to "-".
void ResetTempo(App& app);
// The loaded song's key shift back to 0, whatever it was (-12..12).
void ResetTone(App& app);

}  // namespace zv
