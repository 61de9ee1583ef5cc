#include "mixer/reverb_chorus.h"

#include "core/app.h"
#include "core/core_state.h"
#include "mixer/gs_messages.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"

namespace zv::mixer {

namespace {

// The synthesizer always gets both levels, reverb first; the ports get the
// one message of the fader that moved, and none while the synthesizer plays
// (with or without the ports).
void Apply(App& app, GsEffect moved, int v) {
    SequencerState& s = app.seq;
    const Settings& o = app.core.opt;
    if (s.settings.UseZseSynth) {
        if (s.synth) s.synth->Zse_Set_RevSend(o.SynthReverbLevel, o.SynthChorusLevel);
        return;
    }
    SendSysExHex(s, s.settings.DefaultPort, GsLevelMessage(moved, v));
}

}  // namespace

void SoundFrev_Change(App& app, int v) {
    app.core.opt.SynthReverbLevel = v;
    Apply(app, GsEffect::Reverb, v);
}

void SoundFCho_Change(App& app, int v) {
    app.core.opt.SynthChorusLevel = v;
    Apply(app, GsEffect::Chorus, v);
}

}  // namespace zv::mixer
