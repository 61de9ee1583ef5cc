#pragma once
// The crossfade's controls on the main window: the mix button vbkMix and the
// preset label labelmixt (left click: next preset; right click: the mixing
// editor), and the crossfade's view of the window (LabelSave, the countdown's
// colour, the preset caption, the display tick, the melody bar).

namespace zv {

struct App;
namespace shell {
class Mainw;
}

// Called once after the main window's load. Until the window is destroyed
// the crossfade shows itself on it; afterwards its messages go to the status
// line.
void InstallMixControls(App& app, shell::Mainw& mainw);

}  // namespace zv
