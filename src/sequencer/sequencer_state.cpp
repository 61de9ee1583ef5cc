#include "sequencer/sequencer.h"
#include "sequencer/song_bridge.h"

#include "core/app.h"
#include "core/core_state.h"
#include "sequencer/sequencer_state.h"

#include <algorithm>

namespace zv {

SequencerState::SequencerState() { InitChannelState(*this); }

SequencerState::~SequencerState() {
    // The thread clock must end before the state its tick reads goes away.
    if (threadClock) threadClock->stop();
    if (uiClock) uiClock->stop();
}

// A sequence lock without fences: each value is stored with release and
// loaded with acquire, so a reader that sees any value of a write in progress
// also sees the odd count stored before it, and the count check catches it.
void PlaybackSnapshot::publish(const Values& v) {
    constexpr auto rel = std::memory_order_release;
    const std::uint32_t s = seq_.load(std::memory_order_relaxed);
    seq_.store(s + 1, std::memory_order_relaxed);
    pos_.store(v.SongPos, rel);
    cursor_.store(v.EvCursor, rel);
    bar_.store(v.BarCounter, rel);
    beat_.store(v.BeatInBar, rel);
    bpm_.store(v.CurrentBpm, rel);
    serial_.store(v.SeekSerial, rel);
    seq_.store(s + 2, rel);
}

PlaybackSnapshot::Values PlaybackSnapshot::read() const {
    constexpr auto acq = std::memory_order_acquire;
    Values v;
    for (;;) {
        const std::uint32_t a = seq_.load(acq);
        if (a & 1u) continue;
        v.SongPos = pos_.load(acq);
        v.EvCursor = cursor_.load(acq);
        v.BarCounter = bar_.load(acq);
        v.BeatInBar = beat_.load(acq);
        v.CurrentBpm = bpm_.load(acq);
        v.SeekSerial = serial_.load(acq);
        if (seq_.load(std::memory_order_relaxed) == a) return v;
    }
}

void SetChannelDefaults(SequencerState& s, bool mixing) {
    const int base = s.settings.BaseMidiVol;
    for (int ch = 1; ch <= 16; ++ch) {
        s.ChUserVolume[ch] = base;
        s.ChPan[ch] = 64;
        s.ChCutoff[ch] = 64;
        s.ChTimbre[ch] = 64;
        s.ChAttack[ch] = 64;
        s.ChRelease[ch] = 64;
        s.ChDecay[ch] = 64;
        s.ChModDepth[ch] = 64;
        s.ChModRate[ch] = 64;
        s.ChReverb[ch] = 0;
        s.ChChorus[ch] = 0;
        s.ChVelOffset[ch] = 64;
        s.ChTranspose[ch] = 0;
        s.ChVolume[ch] = 127;
        s.ChPanByUser[ch] = 0;
        s.ChReverbByUser[ch] = 0;
        s.ChChorusByUser[ch] = 0;
        s.ChProgramByUser[ch] = 0;
        s.ChPortByUser[ch] = 0;
        s.ChNoTranspose[ch] = 0;
        s.ChVelScale[ch] = mixing ? 0.0 : 1.0;
    }
    UnmuteAllChannelsLocked(s);
    for (int n = 0; n < 128; ++n) {
        s.DrumNoteMap[n] = static_cast<std::uint8_t>(n);
        s.DrumNoteLevel[n] = 100;
        s.KitNoteMap[n] = static_cast<std::uint8_t>(n);
        s.KitNoteLevel[n] = 100;
        s.KitNotePitch[n] = 64;
        s.KitNoteCutoff[n] = 64;
        s.KitNoteResonance[n] = 64;
        s.KitNoteReverb[n] = 0;
        s.KitNoteChorus[n] = 0;
    }
    // The reset takes the master value from the slider after putting the
    // slider back to 100, so the two always agree at 100.
    s.MidiMasterVolume = 100;
    s.SongTranspose = s.settings.MasterTranspose.load();
}

void InitChannelState(SequencerState& s) {
    SetChannelDefaults(s, false);
    for (auto& g : s.DrumGroupOn) g = 1;
    for (int ch = 1; ch <= 16; ++ch) {
        s.ChActive[ch] = 0;
        s.ChProgram[ch] = 254;
    }
}

int ChannelVolumeValue(const SequencerState& s, int ch, int v) {
    if (ch < 1 || ch > 16) return 0;
    long x = RoundHalfEven(s.ChUserVolume[ch] / 100.0 * v * s.MidiMasterVolume / 100.0);
    if (x > 127) x = 127;
    if (x < 0) x = 0;
    return static_cast<int>(x);
}

void RefreshSequencerSettings(App& app) {
    const Settings& o = app.core.opt;
    SeqSettings& t = app.seq.settings;
    auto clampi = [](int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); };
    t.ClockKind = (o.ClockKind < 0 || o.ClockKind > 4) ? 1 : o.ClockKind;
    t.ClockPeriod = clampi(o.ClockPeriod, 5, 100);
    t.ClockResolution = o.ClockKind == 2 ? 5 : 100;
    t.MidiOptimize = o.MidiOptimize;
    t.NoteOffMode = (o.NoteOffMode == 0 || o.NoteOffMode == 1) ? o.NoteOffMode : 1;
    t.MidiComp = o.MidiComp;
    t.MidiCompMin = clampi(o.MidiCompMin, 1, 127);
    t.MidiCompMax = clampi(o.MidiCompMax, 1, 127);
    t.OnlySelectedControllers = o.OnlySelectedControllers;
    t.LightLoad = o.LightLoad;
    t.IgnoreResetSysEx = o.IgnoreResetSysEx;
    t.XlightDrm = o.XlightDrm;
    t.DrumEffectMode = o.DrumEffectMode;
    t.UseZseSynth = o.UseZseSynth;
    t.SynthAlsoPorts = o.SynthAlsoPorts;
    t.AllowMultiMidiOut = o.AllowMultiMidiOut;
    t.DefaultPort = (o.DefaultPort < 0 || o.DefaultPort > 31) ? 0 : o.DefaultPort;
    t.MetronomeDevice = (o.MetronomeDevice < 0 || o.MetronomeDevice > 31) ? 0 : o.MetronomeDevice;
    t.ResetMode = o.ResetMode;
    t.ResetGsBeforeSong = o.ResetGsBeforeSong;
    t.SendSYSEX = o.SendSYSEX;
    t.SysexMode = o.SysexMode;
    t.SysExSleep = clampi(o.SysExSleep, 0, 500);
    t.MidiStartWaitMs = clampi(o.MidiStartWaitMs, 0, 500);
    t.StartDelayMs = clampi(o.StartDelayMs, 0, 9999);
    t.MetronomeShift = clampi(o.MetronomeShift, -1000, 1000);
    t.CountInBars = clampi(o.CountInBars, 0, 16);
    t.MetronomeMetricCheck = o.MetronomeMetricCheck;
    t.MetronomeMethod = o.MetronomeMethod;
    t.MetronomeBellNote = o.MetronomeBellNote;
    t.MetronomeClickNote = o.MetronomeClickNote;
    t.MetronomeBellVelocity = o.MetronomeBellVelocity;
    t.MetronomeClickVelocity = o.MetronomeClickVelocity;
    t.BaseMidiVol = o.BaseMidiVol;
    t.MidiVol = o.MidiVol;
    // MasterTranspose is no option: the mixer's master key writes it here.
    t.SynthFineTuning = o.SynthFineTuning;
}

void ApplyChannelPorts(App& app) {
    const DerivedState& d = app.core.derived;
    SequencerState& s = app.seq;
    for (int ch = 1; ch <= 16; ++ch)
        s.ChannelPort[ch] = d.LockChannelPorts ? d.lockFiles.ChannelPort[static_cast<std::size_t>(ch)]
                                               : s.settings.DefaultPort.load();
}

void ResetChannelParameters(App& app) {
    SequencerState& s = app.seq;
    SetChannelDefaults(s, s.peers.IsMixing);
    s.TickFactor = 1.0;
    ApplyChannelPorts(app);
    if (s.window) s.window->SetMicFlag("vbkMic", 0);
    // The master fader shows the 100 per cent the defaults gave the volume.
    if (s.window) s.window->ShowMasterVolume(100);
    // The key label follows the key the reset brought back, or it would go
    // on showing the last song's shift.
    if (s.window) s.window->ShowKeyShift(s.SongTranspose.load());
}

void ResetMidiSongParameters(App& app) {
    SequencerState& s = app.seq;
    // Nothing of the last song's second track, programs or channels stays.
    s.peers.SecondTrackIsAudio = false;
    s.peers.SecondTrackIsMidi = false;
    for (int ch = 1; ch <= 16; ++ch) s.ChProgram[ch] = 254;
    ResetChannelParameters(app);
}

void ShowDeviceMenuCaptions(SequencerState& s) {
    if (!s.deviceMenu) return;
    // Every item: those beyond the devices present get an empty name, which
    // hides them, so a shorter list never leaves an old device offered.
    for (int n = 1; n <= 32; ++n)
        s.deviceMenu->ShowDeviceMenuCaption(n, s.MidiOutDevices[static_cast<std::size_t>(n)].Name);
}

void RegisterSequencerHooks(App& app) {
    app.core.hooks.afterOptionsApplied.push_back({"sequencer settings", [](App& a) { RefreshSequencerSettings(a); }});
    // The main port, the base volume and the port lock of the options just
    // read reach the channels.
    app.core.hooks.afterOptionsApplied.push_back({"channel parameters", [](App& a) { ResetChannelParameters(a); }});
    app.core.derived.lockFiles.afterChannelDevicesLoaded.push_back(
        {"sequencer channel ports", [](App& a) { ApplyChannelPorts(a); }});
    // The channel device file names each device beside its position.
    SequencerState* s = &app.seq;
    app.core.derived.lockFiles.DeviceNames = [s] {
        std::vector<std::string> names;
        for (int d = 0; d < s->outs.count(); ++d) names.push_back(s->outs.deviceName(d));
        return names;
    };
    // The song model's table rewrites hold the sequencer's mutex from here on.
    InstallSequencerSongHooks(app);
}

}  // namespace zv
