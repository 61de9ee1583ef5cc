#pragma once
// The mixer's four lock buttons: CheckLock keeps each channel's output
// device (mdevices.ini, whose presence is the lock), CheckLockVol,
// CheckLockEq and CheckLockCover keep the audio volume, the equaliser and the
// cover set (othlock.ini, rewritten whole by each of the three). The files
// are the core's (core/lock_files.h); a file that cannot be written or
// deleted is said on the status line, and the flag stays changed for this run.

namespace zv {

struct App;
class IMixerLockView;
enum class LockButton;

// The status-line text of a lock file that could not be written or deleted.
inline constexpr int kUiTextLockSaveFailed = 930;

// A lock button's Click with the button's new value (pressed or released).
void LockButton_Click(App& app, IMixerLockView* view, LockButton button, bool pressed);

// After othlock.ini was read: the three buttons, SliderAudioVol (0..100) on
// decks 0 and 1, the equaliser faders (-15..15) with their handler, and the
// stored cover set (0 when outside -1..10) chosen in ComboCover so that its
// Click applies it. Before the MIDI outputs are open (the window's load)
// the program changes would be lost: with `chooseCoverNow` false the list
// only shows the entry, and the caller chooses it (SelectCoverEntry) once
// they are open.
void ShowLoadedLockStates(App& app, IMixerLockView* view, bool chooseCoverNow);

// CheckLock as the port lock stands: pressed while it holds, disabled
// while the channels may not have devices of their own; with the lock the
// strip's device cells show the ports read.
void ShowPortLock(App& app, IMixerLockView* view);
// The sixteen device cells from ChannelPort, as the lock file set them
// (the strip's own refresh leaves them alone while the lock holds).
void ShowLockedChannelDevices(App& app);

}  // namespace zv
