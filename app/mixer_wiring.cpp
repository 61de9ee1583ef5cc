#include "app/mixer_wiring.h"

#include "core/app.h"
#include "karaoke/karaoke_state.h"
#include "media/media_state.h"
#include "core/core_state.h"
#include "mixer/locks.h"
#include "mixer/master.h"
#include "mixer/mixer_state.h"
#include "mixer/strip.h"
#include "mixer/ui/master_ui.h"
#include "mixer/ui/strip_ui.h"
#include "sequencer/sequencer_state.h"
#include "shell/command_registry.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"

#include <string>

namespace zv {

void WireMixerEngines(App& app) {
    app.kar.tick.hooks.DRAW_MIDI_LED_INFO = [](App& a) { mixer::DRAW_MIDI_LED_INFO(a); };
    App* a = &app;
    app.seq.hooks.ShowChannelDevices = [a] { mixer::ShowChannelDevices(*a); };
    app.media.hooks.ResetEqualizerSliders = [a] { mixer::ResetEqualizerSliders(*a); };
    // The effect lists' handlers, which the start-up's list filling runs once.
    for (int pair = 0; pair < 4; ++pair)
        app.shell.commands.RegisterPlain(std::string(mixer::EffectPairAt(pair).list) + "_Click",
                                         [a, pair] { mixer::EffectList_Click(*a, pair); });
}

namespace {

int FirstInt(const CommandArgs& a) { return a.ints.empty() ? 0 : a.ints.front(); }

}  // namespace

void WireMixerWindow(App& app, shell::Mainw& w) {
    // The channel keys and the next song's melody key.
    App* a = &app;
    app.shell.commands.Register("ChVol", [a](const CommandArgs& x) { mixer::ChVol_Click(*a, FirstInt(x)); });
    app.shell.commands.Register("PCNG", [a](const CommandArgs& x) { mixer::PCNG_Click(*a, FirstInt(x)); });
    app.shell.commands.RegisterPlain("vbkMic2", [a] { mixer::vbkMic2_Click(*a); });
    // The channel pop-up's "On - Off": the instrument cell's click on the
    // channel the pop-up was raised for.
    app.shell.commands.RegisterPlain("PopOnOff", [a] { mixer::PCNG_Click(*a, a->mixer.SelectedChannel); });
    mixer::ConnectMixerStrip(app, w);     // channel cells, drum groups, metronome, melody and mixer buttons
    mixer::ConnectMasterSection(app, w);  // master faders, equaliser, effects, reverb and chorus, limiter
    mixer::ShowChannelDevices(app);       // the device cells as the start-up left the ports
    // The port lock's devices were read during the load, before the strip
    // existed to show them, and ShowChannelDevices leaves locked cells alone.
    if (app.core.opt.AllowMultiMidiOut && app.core.derived.LockChannelPorts) ShowLockedChannelDevices(app);
}

}  // namespace zv
