#pragma once
// Jumps to the song's locators during playback: at once, or for a playing
// MIDI song at the sequencer's next bar line.

namespace zv {

struct App;

// The ten CmdLoc1 buttons of the main window made visible; any thread (the
// window takes the work to its own).
void ShowAllLocatorButtons(App& app);

// Moves playback to locator n (0..11) by the loaded song's kind and records
// it as the current locator; a locator at 0 (or below) moves nothing. Unless
// keepButtons, the ten locator buttons are then all shown. UI thread.
void GotoLocator(App& app, int n, bool keepButtons);

// MIDI song: notes the jump for the next bar line (PendingLocator first, then
// LocatorJumpPending with release order, so the tick reads the locator the
// flag announces). Other kinds jump at once. UI thread.
void RequestLocatorJump(App& app, int n);

// The bar-line jump as the sequencer tick performs it: the tick holds the
// playback mutex, so only the locked seek runs here, and the buttons are
// shown through the UI thread.
void GotoLocatorFromTick(App& app, int n);

// The sequencer's bar-line jump reaches GotoLocatorFromTick.
void InstallLocatorHooks(App& app);

}  // namespace zv
