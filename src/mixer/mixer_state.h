#pragma once
// The mixer's own values. The per-song settings load and save read and write
// some of them; the strip, the master section and the channel detail panel
// keep the rest. The master transposition is not here: it lives in the
// sequencer's settings (SeqSettings::MasterTranspose).

#include "mixer/channel_panel_state.h"
#include "synth/sound_names.h"

#include <array>
#include <memory>
#include <string>

namespace zv {

namespace mixer {
class IChannelDetailPanel;
class IMasterSectionView;
class IMixerStripView;
}  // namespace mixer

struct MixerState {
    // The three equaliser bands of the audio players (200 Hz, 1500 Hz,
    // 10000 Hz), -15..15.
    std::array<int, 3> EqBandValues{0, 0, 0};
    // The song's gain in per cent, 1..199 (100 = unchanged).
    int SongAudioGain = 100;
    // The next-song melody button: channel 4 muted when the reserved song loads.
    bool NextSongMelodyOff = false;

    // The channel the strip, the panel and the channel menu act on, 1..16.
    int SelectedChannel = 1;
    // Set while the song load shows the cover set in ComboCover, so the
    // list's handler does not apply it a second time.
    bool SettingCoverCombo = false;
    // Key names of 4 characters by key-signature byte (sharps, or 256 minus
    // the flats) and mode (0 major, 1 minor, 2 never filled).
    std::array<std::array<std::string, 3>, 256> KeySignatureNames{};
    // The first program of the sound family whose menu is open (0, 8, ..., 216).
    int SoundFamilyOffset = 0;
    // True while the panel's sound editor page is in front: the main window's
    // key handling leaves the keyboard to the panel.
    bool SoundEditorOpen = false;
    // True while one of the panel's number boxes (program, bank MSB, LSB) has
    // the focus, so typed digits do not reach the shortcut keys.
    bool ChannelTextHasFocus = false;
    // The channel detail panel is shown.
    bool ChannelDetailVisible = false;

    ChannelPanelState panel;
    SoundNameTables SoundNames;

    // The strip's widgets and the channel detail panel, once the main window
    // has made them (UI thread only).
    std::shared_ptr<mixer::IMixerStripView> stripView;
    std::shared_ptr<mixer::IMasterSectionView> masterView;
    std::shared_ptr<mixer::IChannelDetailPanel> detailPanel;
};

}  // namespace zv
