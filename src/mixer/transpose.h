#pragma once
// The master transposition of the panel ExtendedIntf1: semitones added to
// every song's stored key when it loads, taken off when it is saved. Its one
// home is the sequencer's settings (SeqSettings::MasterTranspose); a change
// reaches the next load or reservation, never the song already loaded.

namespace zv {

struct App;

inline constexpr int kMasterTransposeMin = -6;
inline constexpr int kMasterTransposeMax = 5;
// The panel's close message (a text of the panel, in every language).
inline constexpr const char* kMasterTransposeRemovedText = "MasterTranspose Removed";

int MasterTranspose(const App& app);
// ButtonToneM / ButtonToneP: one semitone down or up, held inside -6..+5;
// the value now in force.
int MasterToneDown(App& app);
int MasterToneUp(App& app);
// CmdClose: back to 0, and the status line says so for three seconds.
void RemoveMasterTranspose(App& app);

}  // namespace zv
