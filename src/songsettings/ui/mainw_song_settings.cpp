/*
 * Implements the settings store's view on the main window's control table, where controls are
 * found by name. Captions go to the window alone, while numeric values are also kept in a map
 * here. Reads ask the control first and fall back to that map, so a value set before its control
 * exists is not lost. Once the window is gone, captions are dropped and values still reach the
 * map.
 */
#include "songsettings/ui/mainw_song_settings.h"

#include "core/app.h"
#include "mixer/master.h"
#include "mixer/strip.h"
#include "playback/ui/mainw_controls_edit.h"
#include "shell/layout.h"
#include "shell/shell.h"
#include "shell/ui/mainw.h"
#include "songsettings/song_settings_view.h"
#include "songsettings/songsettings_state.h"

#include <QPointer>

#include <array>
#include <map>
#include <memory>
#include <string>

namespace zv {

namespace {

// Indexed by effect slot 0 to 3, in the same order as the lists below, so slot 2 pairs
// "SliderEFXSecond(0)" with "Comboefxc".
const char* const kEffectLevels[4] = {"SliderEFXMaster(0)", "SliderEFXMaster(1)", "SliderEFXSecond(0)",
                                      "SliderEFXSecond(1)"};
const char* const kEffectLists[4] = {"Comboefxa", "ComboefxB", "Comboefxc", "Comboefxd"};

class MainwSongSettingsView : public SongSettingsView {
public:
    explicit MainwSongSettingsView(shell::Mainw& w) : w_(&w) {}

    void ShowKeyShift(int semitones) override { SetCaption("labelTonalita", std::to_string(semitones)); }
    std::string TempoLabel() const override {
        if (!w_) return {};
        Controls& c = w_->shell().controls();
        return c.has("LblTempo") ? c.at("LblTempo").caption : std::string();
    }
    void ShowTargetTempo(const std::string& text) override { SetCaption("LbLtempo2", text); }
    void SetMidiVolumeSlider(int v) override { SetValue("SliderMidiVol", v); }
    void SetAudioVolumeSlider(int v) override { SetValue("SliderAudioVol", v); }
    void SetGainSlider(int v) override { SetValue("SliderCHGain", v); }
    void SetEqSlider(int band, int v) override { SetValue(ArrayName("SliderEq", band), v); }
    // Unlike SetEqSlider, this also passes the band and value to the mixer's change handler,
    // provided the window still exists.
    void RunEqSliderHandler(int band, int v) override {
        SetValue(ArrayName("SliderEq", band), v);
        if (w_) mixer::SliderEq_Change(w_->shell().app(), band, v);
    }
    void SetEffectLevel(int slot, int level) override { SetValue(kEffectLevels[Slot(slot)], level); }
    void SetEffectListIndex(int slot, int index) override { SetValue(kEffectLists[Slot(slot)], index); }
    int EffectLevel(int slot) const override { return Value(kEffectLevels[Slot(slot)]); }
    int EffectListIndex(int slot) const override { return Value(kEffectLists[Slot(slot)]); }
    void ShowChannel4Muted(bool muted) override {
        if (w_) mixer::ShowMuteState(w_->shell().app(), 4, muted);
    }
    void SetMicButton(const std::string& name, int value) override { SetValue(name, value); }
    void ShowNextSongRow(const NextSongRow& row) override {
        SetCaption("LabelInterpreter2", row.interpreter);
        SetCaption("LabelAuthor2", row.author);
        SetCaption("LabelKey2", row.key);
        SetCaption("Labeltonalita2", row.transpose);
        SetCaption("LblTempo_2", row.fileTempo);
        SetCaption("LblTempo2_2", row.playTempo);
    }

private:
    // Clamps the slot so that it can index the four-name arrays: -1 becomes 0 and 7 becomes 3.
    static int Slot(int s) { return s < 0 ? 0 : (s > 3 ? 3 : s); }

    template <class F>
    void Edit(F fn) {
        if (w_) EditControls(*w_, fn);
    }
    void SetCaption(const std::string& name, const std::string& text) {
        Edit([&](Controls& c) {
            if (c.has(name)) c.at(name).caption = text;
        });
    }
    // The value is kept before the window is tried, so it is stored even when the window or the
    // control is absent.
    void SetValue(const std::string& name, int v) {
        kept_[name] = v;
        Edit([&](Controls& c) {
            if (c.has(name)) c.at(name).value = v;
        });
    }
    // With no such control, SetEffectLevel(2, 40) followed by EffectLevel(2) gives 40 from the
    // map; a name never set gives 0.
    int Value(const std::string& name) const {
        if (w_) {
            Controls& c = w_->shell().controls();
            if (c.has(name)) return c.at(name).value;
        }
        auto it = kept_.find(name);
        return it == kept_.end() ? 0 : it->second;
    }

    // Turns null by itself when the window is destroyed, which is why each use tests it first.
    QPointer<shell::Mainw> w_;
    std::map<std::string, int> kept_;
};

}  // namespace

void InstallMainwSongSettings(App& app, shell::Mainw& w) { app.songset.view = std::make_shared<MainwSongSettingsView>(w); }

}  // namespace zv
