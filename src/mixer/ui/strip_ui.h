#pragma once
// The mixer strip on the main window's widgets: the view the strip's engine
// code draws through, and the connection of the strip's cells and buttons to
// their handlers.

namespace zv {

struct App;

namespace shell {
class Mainw;
}

namespace mixer {

// Sets app.mixer.stripView on the window's FrameMixer and connects the
// channel cells, the drum-group, metronome, melody and mixer buttons.
void ConnectMixerStrip(App& app, shell::Mainw& window);

}  // namespace mixer
}  // namespace zv
