/*
 * Carries master fader moves, list choices and switch clicks to the sequencer and the audio
 * players, and keeps the values in the options and the mixer, media and sequencer state. Widgets
 * are reached by name through the view, and each handler copes with a null one. Placing a fader
 * runs no handler, so the gain and band resets place it and then call the change handler
 * themselves. Effect presets and levels are not stored here but read from the view when needed.
 */
#include "mixer/master.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/audio_controls.h"
#include "media/audio_effects.h"
#include "media/media_state.h"
#include "mixer/mixer_state.h"
#include "platform/audio/audio_player.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "songsettings/songsettings_state.h"

#include <algorithm>
#include <cstdint>

namespace zv::mixer {

namespace {

// Passed where a deck number is expected, to the effect calls and to SetPlayerVolume alike.
constexpr int kSecondTrackSlot = 17;

IMasterSectionView* View(App& app) { return app.mixer.masterView.get(); }

std::string EqFader(int band) { return "SliderEq(" + std::to_string(band) + ")"; }

void Focus(App& app) {
    if (IMasterSectionView* v = View(app)) v->FocusPicture1();
}

void ApplyEffect(App& app, int pair, int level) {
    IMasterSectionView* v = View(app);
    if (!v) return;
    const EffectPair& p = EffectPairAt(pair);
    // Shifted by one: an index of -1 becomes preset 0, the first entry preset 1.
    const int kind = v->ListIndex(p.list) + 1;
    const int slot = p.secondTrack ? kSecondTrackSlot : app.media.CurrentDeck;
    const auto preset = static_cast<std::uint8_t>(std::clamp(kind, 0, 255));
    const auto l = static_cast<std::uint8_t>(std::clamp(level, 0, 255));
    // Mind the letters: echoes go to effect slot B and reverbs to slot A, while pair A is an echo
    // and pair B a reverb.
    if (p.echo)
        SetEffectSlotB(app, slot, preset, l, false);
    else
        SetEffectSlotA(app, slot, preset, l, false);
}

// Sets all three copies of the MIDI master, which must agree, before the channel volumes are sent
// out again.
void SetMidiMaster(App& app, int v) {
    app.seq.MidiMasterVolume = v;
    app.core.opt.MidiVol = v;
    app.seq.settings.MidiVol = v;
    SendChannelVolumes(app);
}

}  // namespace

const EffectPair& EffectPairAt(int pair) {
    static const EffectPair pairs[4] = {{"Comboefxa", "SliderEFXMaster(0)", true, false},
                                        {"ComboefxB", "SliderEFXMaster(1)", false, false},
                                        {"Comboefxc", "SliderEFXSecond(0)", true, true},
                                        {"Comboefxd", "SliderEFXSecond(1)", false, true}};
    // A pair outside the range takes the nearest end: 9 gives Comboefxd.
    return pairs[std::clamp(pair, 0, 3)];
}

void SliderMidiVol_Change(App& app, int v) { SetMidiMaster(app, v); }

void SliderAudioVol_Change(App& app, int v) {
    // Deck 0 is left alone while the video background is active; deck 1 and the stored option
    // still follow the fader.
    if (!app.shell.view.VideoBackgroundActive) SetPlayerVolume(app, 0, v);
    SetPlayerVolume(app, 1, v);
    app.core.opt.AudioVol = v;
}

void SliderCHGain_Change(App& app, int v) {
    SetChannelGain(app, app.media.CurrentDeck, v);
    app.mixer.SongAudioGain = v;
}

void SliderCHGain_Reset(App& app) {
    if (IMasterSectionView* v = View(app)) v->SetFaderPosition("SliderCHGain", 100);
    SliderCHGain_Change(app, 100);
}

void SliderVocalRemover_Change(App& app, int v) { SetVocalRemover(app, app.media.CurrentDeck, v); }

void SliderEq_Change(App& app, int band, int v) {
    if (band < 0 || band > 2) return;
    // One fader serves both decks, and its value is kept below even when there is no player.
    if (platform::IAudioPlayer* amp = app.media.Amp3dj.get())
        for (int deck : {0, 1}) amp->SetEqBand(deck, kEqBandHz[band], kEqBandwidth, static_cast<float>(v));
    app.mixer.EqBandValues[static_cast<std::size_t>(band)] = v;
}

void SliderEq_Reset(App& app, int band) {
    if (band < 0 || band > 2) return;
    if (IMasterSectionView* v = View(app)) v->SetFaderPosition(EqFader(band), 0);
    SliderEq_Change(app, band, 0);
}

// Applies a level of 0 as well, unlike EffectList_Click, so pulling the fader right down reaches
// the player.
void EffectLevel_Change(App& app, int pair) {
    if (IMasterSectionView* v = View(app)) ApplyEffect(app, pair, v->FaderValue(EffectPairAt(pair).level));
}

void EffectList_Click(App& app, int pair) {
    if (app.songset.EfxCombosIdle) return;
    if (IMasterSectionView* v = View(app)) {
        const int level = v->FaderValue(EffectPairAt(pair).level);
        // At level 0 the new preset is not sent; the next fader move sends it, because ApplyEffect
        // reads the list again.
        if (level > 0) ApplyEffect(app, pair, level);
    }
    Focus(app);
}

void Slider2ndTrk_Change(App& app) {
    IMasterSectionView* v = View(app);
    if (!v) return;
    const int value = v->FaderValue("Slider2ndTrk");
    if (app.seq.peers.SecondTrackIsAudio) {
        app.media.SecondAudioVolume = value;
        // The fader stands one above the volume: 81 sets 80, and 1 sets 0 and shows the track as
        // off.
        SetPlayerVolume(app, kSecondTrackSlot, value - 1);
        v->ShowSecondTrackOn(value > 1);
    } else if (app.seq.peers.SecondTrackIsMidi) {
        // Takes the same path as SliderMidiVol, so this fader also overwrites the stored MIDI
        // master volume.
        app.media.SecondMidiVolume = value;
        SetMidiMaster(app, value);
    }
    Focus(app);
}

void CheckComp_Click(App& app, int value) {
    if (IMasterSectionView* v = View(app); v && v->Picture1Visible()) v->FocusPicture1();
    // Only 1 switches the limiter on. The option and the sequencer's copy change together.
    app.core.opt.MidiComp = value == 1;
    app.seq.settings.MidiComp = value == 1;
}

// Leaves EqBandValues and the players as they are, unlike SliderEq_Reset.
void ResetEqualizerSliders(App& app) {
    if (IMasterSectionView* v = View(app))
        for (int band = 0; band < 3; ++band) v->SetFaderPosition(EqFader(band), 0);
}

}  // namespace zv::mixer
