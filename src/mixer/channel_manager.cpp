/*
 * Carries out the channel panel's actions by changing the sequencer's per-channel tables and
 * sending the matching MIDI messages. A slider move is limited to its range, stored, and sent if
 * the slider has a controller. Slider moves, toggles and RestoreChannel hold the playback lock, so
 * the playback thread does not see a change half done; SliderValueLocked leaves the locking to its
 * caller, which lets RestoreChannel replay the song's events and reset the sliders under a single
 * lock.
 */
#include "mixer/channel_manager.h"
#include "mixer/mixer_state.h"

#include "core/app.h"
#include "core/core_state.h"
#include "mixer/channel_panel_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/channel_menus.h"
#include "song/song_model.h"

#include <algorithm>
#include <array>

namespace zv {

namespace {

// Each row holds the slider, its control name, minimum, maximum and MIDI controller. SliderSpec
// uses the enum value as the index, so the rows must keep the enum's order. A controller of -1
// marks a slider that sends no message of its own.
constexpr std::array<ChannelSliderSpec, kChannelSliderCount> kSliders{{
    {ChannelSlider::Volume, "SliderChVol", 1, 100, 7},
    {ChannelSlider::Pan, "SliderPanch", 0, 127, 10},
    {ChannelSlider::Reverb, "SliderRevCh", 0, 127, 91},
    {ChannelSlider::Chorus, "SliderChoCh", 0, 127, 93},
    {ChannelSlider::Cutoff, "SliderCffCh", 0, 127, 74},
    {ChannelSlider::Timbre, "SliderResCh", 0, 127, 71},
    {ChannelSlider::Attack, "SliderAtkCh", 0, 127, 73},
    {ChannelSlider::Release, "SliderRelCh", 0, 127, 72},
    {ChannelSlider::Decay, "SliderDecCh", 0, 127, 75},
    {ChannelSlider::Mod, "SliderVibCh", 0, 127, 77},
    {ChannelSlider::ModRate, "SliderVibRCh", 0, 127, 76},
    {ChannelSlider::Dyn, "SliderVibDCh", 0, 127, -1},
    {ChannelSlider::Key, "SliderKeyCH", -12, 12, -1},
}};

// The channel tables are indexed from 1, so 0 becomes 1 and 17 becomes 16 instead of reaching a
// wrong entry.
int Ch(int channel) { return std::clamp(channel, 1, 16); }

// The table a slider stores into.
template <class S>
auto* Table(S& s, ChannelSlider sl) {
    // S may be const or not, so one switch serves both reading and writing. The return type is
    // deduced, so the tables listed here must share one type.
    switch (sl) {
    case ChannelSlider::Pan: return &s.ChPan;
    case ChannelSlider::Reverb: return &s.ChReverb;
    case ChannelSlider::Chorus: return &s.ChChorus;
    case ChannelSlider::Cutoff: return &s.ChCutoff;
    case ChannelSlider::Timbre: return &s.ChTimbre;
    case ChannelSlider::Attack: return &s.ChAttack;
    case ChannelSlider::Release: return &s.ChRelease;
    case ChannelSlider::Decay: return &s.ChDecay;
    case ChannelSlider::Mod: return &s.ChModDepth;
    case ChannelSlider::ModRate: return &s.ChModRate;
    case ChannelSlider::Volume: return &s.ChUserVolume;
    case ChannelSlider::Dyn: return &s.ChVelOffset;
    case ChannelSlider::Key: return &s.ChTranspose;
    }
    // Reached only by a value outside the enum; it gives the function a result on that path too.
    return &s.ChTranspose;
}

// Pan, reverb and chorus have a table that records a change by the user. The other sliders give
// null, which the caller has to test.
ChTable<std::int16_t>* UserFlag(SequencerState& s, ChannelSlider sl) {
    switch (sl) {
    case ChannelSlider::Pan: return &s.ChPanByUser;
    case ChannelSlider::Reverb: return &s.ChReverbByUser;
    case ChannelSlider::Chorus: return &s.ChChorusByUser;
    default: return nullptr;
    }
}

// The value event's work; the caller holds the playback mutex.
void SliderValueLocked(App& app, int c, ChannelSlider sl, int value) {
    SequencerState& s = app.seq;
    const ChannelSliderSpec& spec = SliderSpec(sl);
    const int v = std::clamp(value, spec.min, spec.max);
    switch (sl) {
    case ChannelSlider::Volume:
        s.ChUserVolume[c] = v;
        // The message carries what ChannelVolumeValue makes of the channel and its ChVolume entry,
        // not the bare slider position.
        SendMidiShort(s, 0xB0 + c - 1, 7, ChannelVolumeValue(s, c, s.ChVolume[c]));
        return;
    case ChannelSlider::Dyn:
        s.ChVelOffset[c] = v;
        return;
    case ChannelSlider::Key:
        // The notes sounding at the old pitch end before the pitch changes.
        ReleaseChannelNotes(s, c);
        s.ChTranspose[c] = v;
        return;
    default:
        break;
    }
    (*Table(s, sl))[c] = v;
    // Channels count from 1 but the status byte from 0. Pan at 200 on channel 3 is limited to 127
    // and goes out as 0xB2, 10, 127; then ChPanByUser[3] becomes -1.
    SendMidiShort(s, 0xB0 + c - 1, spec.controller, v);
    if (auto* flag = UserFlag(s, sl)) (*flag)[c] = -1;
}

// True for channel 10 alone, and only when DrumEffectMode is not 0 and the ZSE synth is in use.
bool DrumEffectsSkipped(const SequencerState& s, int c) {
    return c == 10 && s.settings.DrumEffectMode != 0 && s.settings.UseZseSynth;
}

}  // namespace

const ChannelSliderSpec& SliderSpec(ChannelSlider s) { return kSliders[static_cast<std::size_t>(s)]; }

int ChannelSliderPosition(const App& app, int channel, ChannelSlider sl) {
    return (*Table(app.seq, sl))[Ch(channel)];
}

void ChannelSliderValue(App& app, int channel, ChannelSlider sl, int value) {
    PlaybackLock hold(app.seq);
    SliderValueLocked(app, Ch(channel), sl, value);
}

// Reverb and chorus have no reset value, so a caller must test the result before using it. The
// default of 64 is the middle of a 0 to 127 slider.
std::optional<int> ChannelSliderResetValue(const App& app, ChannelSlider sl) {
    switch (sl) {
    case ChannelSlider::Volume: return app.core.opt.BaseMidiVol;
    case ChannelSlider::Reverb:
    case ChannelSlider::Chorus: return std::nullopt;
    case ChannelSlider::Key: return 0;
    default: return 64;
    }
}

bool ToggleChannelOn(App& app, int channel) {
    SequencerState& s = app.seq;
    const int c = Ch(channel);
    PlaybackLock hold(s);
    const bool muted = s.ChMute[c] == 0;
    s.ChMute[c] = static_cast<std::int16_t>(muted ? -1 : 0);
    // Notes already sounding are ended on muting; on unmuting there is nothing to end.
    if (muted) ChannelNotesOff(s, c);
    return muted;
}

void ToggleNoTranspose(App& app, int channel) {
    SequencerState& s = app.seq;
    const int c = Ch(channel);
    PlaybackLock hold(s);
    s.ChNoTranspose[c] = static_cast<std::int16_t>(s.ChNoTranspose[c] == 0 ? -1 : 0);
    // Sounding notes were started under the old setting, so they are released when it flips; the
    // lock keeps new ones from starting in between.
    ReleaseChannelNotes(s, c);
}

void SoloButton(App& app, ChannelPanelState& panel, int channel) {
    // While a solo is active, a press on any channel's button ends it and the given channel is
    // ignored.
    if (panel.SoloActive) {
        UnmuteAllChannels(app.seq);
        panel.SoloActive = false;
        return;
    }
    // PopSolo receives no channel, so the selection has to be made before the call.
    app.mixer.SelectedChannel = Ch(channel);
    PopSolo(app);
    panel.SoloActive = true;
}

// Rebuilds the channel as the song would have it at the current position: program, bank, pan,
// reverb and chorus come from replaying its events, the other sliders from their reset values.
void RestoreChannel(App& app, int channel) {
    SequencerState& s = app.seq;
    const SongModel& song = app.song;
    const int c = Ch(channel);
    PlaybackLock hold(s);
    s.ChProgramByUser[c] = 0;
    const double pos = s.SongPos.load();
    // Events are stored from index 1, so the last one is EvCount itself, limited to the last slot.
    // An empty song skips the loop.
    const int last = std::min<int>(song.EvCount, kEvLastSlot);
    // For channel 10 these are 0xC9 and 0xB9.
    const int pcStatus = 0xC0 + c - 1, ccStatus = 0xB0 + c - 1;
    for (int i = 1; i <= last; ++i) {
        // Events at the position count; the first one beyond it does not.
        if (song.EvTime[static_cast<std::size_t>(i)] > pos) break;
        const int st = song.EvStatus[static_cast<std::size_t>(i)];
        const int d1 = song.EvData1[static_cast<std::size_t>(i)];
        const int d2 = song.EvData2[static_cast<std::size_t>(i)];
        if (d1 > 127 || d2 > 127) continue;
        if (st == pcStatus) {
            // The replay keeps the song's order, so a bank select that precedes a program change
            // is also sent before it.
            SendMidiShort(s, st, d1, 0);
            s.ChProgram[c] = d1;
        } else if (st == ccStatus) {
            switch (d1) {
            case 0:
                // A locked bank byte keeps its stored value and the song's own is not sent.
                if (s.ChBankLockMsb[c] != 0) break;
                s.ChBankMsb[c] = static_cast<std::uint8_t>(d2);
                SendMidiShort(s, st, d1, d2);
                break;
            case 32:
                if (s.ChBankLockLsb[c] != 0) break;
                s.ChBankLsb[c] = static_cast<std::uint8_t>(d2);
                SendMidiShort(s, st, d1, d2);
                break;
            case 10:
                s.ChPan[c] = d2;
                SendMidiShort(s, st, d1, d2);
                break;
            case 91:
                s.ChReverb[c] = d2;
                // The table follows the song even when the message is held back for the drum
                // channel.
                if (!DrumEffectsSkipped(s, c)) SendMidiShort(s, st, d1, d2);
                break;
            case 93:
                s.ChChorus[c] = d2;
                if (!DrumEffectsSkipped(s, c)) SendMidiShort(s, st, d1, d2);
                break;
            default:
                break;
            }
        }
    }
    // Pan, reverb and chorus are left out because the replay has just set them. Volume is in the
    // list, since the replay passes over controller 7.
    constexpr ChannelSlider kResetOrder[] = {ChannelSlider::Volume, ChannelSlider::Timbre, ChannelSlider::Cutoff,
                                             ChannelSlider::Attack, ChannelSlider::Release, ChannelSlider::Decay,
                                             ChannelSlider::Mod,    ChannelSlider::ModRate, ChannelSlider::Dyn,
                                             ChannelSlider::Key};
    // The result can be used untested because the two sliders without a reset value are not in the
    // list. The locked form is called as the lock is already held.
    for (ChannelSlider sl : kResetOrder) SliderValueLocked(app, c, sl, *ChannelSliderResetValue(app, sl));
    s.ChNoTranspose[c] = 0;
    ReleaseChannelNotes(s, c);
}

}  // namespace zv
