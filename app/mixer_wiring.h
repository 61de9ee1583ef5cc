#pragma once
// The mixer's part of the program's wiring: its upward hooks before the
// start-up, and its widgets on the main window once the window is loaded.

namespace zv {

struct App;

namespace shell {
class Mainw;
}

// The display tick's strip refresh, PlaySong's device cells, the audio
// engine's equaliser faders.
void WireMixerEngines(App& app);
// The strip's cells and buttons, the master section, the reverb and chorus.
void WireMixerWindow(App& app, shell::Mainw& w);

}  // namespace zv
