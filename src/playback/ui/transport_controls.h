#pragma once
// Wires the main window's transport buttons (play, pause, stop, next, fast
// forward, rewind), its tempo and key buttons, the position slider
// SliderTime and the two rows of locator buttons (CmdLoc1, CmdLoc2) to their
// handlers, and installs the window's side of these controls
// (ITransportControlsWindow: labels, slider, locator rows).

#include <memory>

namespace zv {

struct App;

namespace shell {
class Mainw;
}

// Call once, after the main window's load. The design table holds the first
// button of each locator row; the other nine of each row are made here as
// siblings named "CmdLoc1(1)" … "CmdLoc1(9)" (and "CmdLoc2(k)") that follow
// the first one's place, size and visibility. Buttons the window does not
// have are skipped.
void ConnectTransportControls(App& app, shell::Mainw& window);

}  // namespace zv
