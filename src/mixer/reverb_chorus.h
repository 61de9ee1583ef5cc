#pragma once
// The global reverb and chorus faders SoundFrev and SoundFCho. With the
// built-in synthesizer playing they set its two sends; otherwise each sends
// its GS level message to the main port. The main window runs both once at
// start-up, after the outputs are open, with the stored levels.

namespace zv {

struct App;

namespace mixer {

void SoundFrev_Change(App& app, int v);
void SoundFCho_Change(App& app, int v);

}  // namespace mixer
}  // namespace zv
