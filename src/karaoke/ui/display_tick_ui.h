#pragma once
// Puts the display tick and the karaoke monitor onto the main window: the
// main window's controls as the tick's view, TimerLed started, and the
// monitor window made (hidden) with the main window as its host.

namespace zv {

struct App;
class KarMonitor;
namespace shell {
class Mainw;
}

// Once per main window, after its controls exist.
void InstallDisplayTick(shell::Mainw& w, App& app);
// Makes the monitor window (hidden); it lives as long as the main window.
KarMonitor& InstallKarMonitor(shell::Mainw& w, App& app);
// The monitor toggle of the menus KaraMon and KarMon2 (makes the monitor on
// first use).
void ToggleKarMonitor(shell::Mainw& w, App& app);
// Whether the monitor's chord bar ChordFlex is shown (false while the monitor
// has not been made).
bool KarMonitorChordBarVisible(shell::Mainw& w);

}  // namespace zv
