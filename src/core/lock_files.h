#pragma once
// The mixer's lock files in the program folder: othlock.ini (the volume,
// equaliser and cover-set locks with their values, and the keyboard
// auto-lock) and mdevices.ini (the MIDI output device of each channel while
// the channel ports are locked). The state lives in
// app.core.derived.lockFiles and app.core.derived.LockChannelPorts; the
// mixer shows it through the lockFiles.after*Loaded steps.

namespace zv {

struct App;

inline constexpr const char* kLockStatesFileName = "othlock.ini";
inline constexpr const char* kChannelDevicesFileName = "mdevices.ini";

// Reads othlock.ini when it exists. A file that cannot be read completely
// (a line that is not a number or flag, fewer than nine lines) is kept as
// othlock.ini.bad, named in the debug list, and the state is left as it
// was. True when the file was read.
bool LoadLockStates(App& app);

// Writes the nine lines. A failure is not reported (the locks still hold for
// this run); false then.
bool SaveLockStates(App& app);

// With AllowMultiMidiOut off: releases the port lock and reads nothing.
// With it on and mdevices.ini present: reads the 16 devices into
// ChannelPort(1..16) and locks the ports. Where a stored name and the
// device now at its position disagree, the channel goes to the device of
// that name and the debug list says which channel moved (an unlisted name
// keeps its position). A file that cannot be read (a device index outside
// 0..31, fewer than 16 lines, a name that is not a text) is kept as
// mdevices.ini.bad and named in the debug list. True when the file was read.
bool LoadChannelDevices(App& app);

// Writes ChannelPort(1..16), one a line, then the 16 devices' names, one a
// line. False on failure, not reported.
bool SaveChannelDevices(App& app);

// Deletes mdevices.ini (the port lock switched off). True when the file is
// gone afterwards (a missing file is fine); false when it could not be
// deleted or there is no program folder.
bool RemoveChannelDevices(App& app);

}  // namespace zv
