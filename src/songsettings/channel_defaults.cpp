/*
 * Provides the default channel and drum settings, the drum note labels, and the conversion between
 * bit masks and flag arrays. Functions ending in Locked write the sequencer's state without taking
 * the playback lock, so their caller must hold it; ApplyDrumEditMap() and ResetChannelParameters()
 * do so. A full reset has two halves: ResetChannelParametersLocked() under the lock, then
 * FinishChannelReset() for the labels, the mix time, the MIDI volume and the view.
 */
#include "songsettings/channel_defaults.h"

#include "core/app.h"
#include "core/core_state.h"
#include "playback/mix_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "songsettings/song_settings_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace zv::songset {

namespace {

constexpr std::array<std::uint8_t, 12> kDefaultDrumNotes{35, 36, 37, 38, 39, 40, 42, 46, 49, 51, 54, 57};

// Sound names of notes 12..115 ("" for none); a leading '*' marks the extra
// kick, hi-hat and snare sounds.
const char* DrumSoundName(int n) {
    static const char* const kExtraLow[] = {"KickOpen",   "KickPop 1",   "KickGate",    "KickSynth 1",
                                            "KickSynth 2", "KickElect 1", "KickPop 2",   "KickElect 2",
                                            "KickDance 1", "KickDance 2", "KickDance 3"};
    static const char* const kHiHat[] = {"HHEnh.Close", "HHEnh.Pedal", "HHEnh.Open"};
    static const char* const kPerc[] = {
        "High Q",          "Slap",           "Scratch Push",    "Scratch Pull",   "Sticks",
        "Square Click",    "Metronome Click", "Metronome Bell", "Kick Drum 2",    "Kick Drum 1",
        "Side Stick",      "Snare Drum 1",   "Hand Clap H",     "Snare Drum 2",   "Low Tom 2",
        "Closed Hi-Hat",   "Low Tom 1",      "Pedal Hi-Hat",    "Mid Tom 2",      "Open Hi-Hat",
        "Mid Tom 1 R",     "High Tom 2",     "Crash Cymbal",    "High Tom 1",     "Ride Cymbal",
        "Chinese Cymbal",  "Ride Bell",      "Tambourine",      "Splash Cymbal",  "Cowbell",
        "Crash Cymbal 2",  "Vibra-Slap",     "Ride Cymbal 2",   "High Bongo",     "Low Bongo",
        "Mute Hi Conga",   "Open Hi Conga",  "Low Conga",       "High Timbale",   "Low Timbale",
        "High Agogo",      "Low Agogo",      "Cabasa",          "Maracas",        "Short Hi Whistle",
        "Long Lo Whistle", "Short Guiro",    "Long Guiro",      "Claves",         "High Woodblock",
        "Low Woodblock",   "Mute Cuica",     "Open Cuica",      "Mute Triangle",  "Open Triangle",
        "Shaker",          "Jingle Bell",    "Belltree",        "Castanets",      "Mute Surdo",
        "Open Surdo"};
    static const char* const kSnares[] = {"SnarePop 1",   "SnareFusion",  "SnarePop 2",   "SnareRock",
                                          "SnarePop 3",   "SnareJazz 1",  "SnareJazz 2",  "SnareJazz 3",
                                          "SnareBrush 1", "SnareBrush 2", "Snare808",     "SnareElect",
                                          "SnareHipHop",  "El.Rimshot",   "SnareStd",     "SnareHouse",
                                          "SnareRim",     "SnareBrush St.", "SnareBrushRim St.",
                                          "SnareBrushLong St."};
    // Each table starts at the first note of its range, so the bounds here must match the table
    // lengths. Notes 23 and 88 to 95 lie between the ranges and have no name.
    if (n >= 12 && n <= 22) return kExtraLow[n - 12];
    if (n >= 24 && n <= 26) return kHiHat[n - 24];
    if (n >= 27 && n <= 87) return kPerc[n - 27];
    if (n >= 96 && n <= 115) return kSnares[n - 96];
    return "";
}

}  // namespace

// Builds a label such as "(B 1) Kick Drum 2" for note 35: 35 % 12 = 11 gives B, and 35 / 12 - 1 =
// 1 is the octave. The note must not be negative, because it indexes the letter table.
std::string DrumNoteLabel(int n) {
    static const char* const kLetters[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    std::string label = std::string("(") + kLetters[n % 12] + " " + std::to_string(n / 12 - 1) + ")";
    const std::string name = DrumSoundName(n);
    if (!name.empty()) {
        // The star is added here, not stored in the name tables. Note 23 falls in the first range
        // but has no name, so it gets no star.
        const bool extra = (n >= 12 && n <= 26) || (n >= 96 && n <= 115);
        label += extra ? "* " : " ";
        label += name;
    }
    // Brings the label to exactly 24 characters, padding a short one with spaces and cutting a
    // longer one.
    label.resize(24, ' ');
    return label;
}

// Every note plays as itself at level 100, which removes any replacement made by
// ApplyDrumEditMapLocked().
void ResetDrumMapsLocked(SequencerState& s) {
    for (int n = 0; n < 128; ++n) {
        s.DrumNoteMap[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(n);
        s.DrumNoteLevel[static_cast<std::size_t>(n)] = 100;
    }
}

void BuildDrumNoteNames(SongSettingsState& st) {
    for (int n = 0; n < 128; ++n) st.DrumNoteNames[static_cast<std::size_t>(n)] = DrumNoteLabel(n);
}

// Unlike the overload that takes only the settings state, this one also puts the drum maps back to
// their defaults, so any drum edits in force have to be applied again afterwards. The labels are
// built before the lock is taken, which keeps the locked part short.
void BuildDrumNoteNames(App& app) {
    BuildDrumNoteNames(app.songset);
    PlaybackLock hold(app.seq);
    ResetDrumMapsLocked(app.seq);
}

// Takes no lock itself; ResetChannelParametersLocked() calls it with the playback lock already
// needed for the other tables.
void ResetDrumNoteParams(SequencerState& s) {
    for (std::size_t n = 0; n < 128; ++n) {
        s.KitNoteMap[n] = static_cast<std::uint8_t>(n);
        s.KitNoteLevel[n] = 100;
        s.KitNotePitch[n] = 64;
        s.KitNoteReverb[n] = 0;
        s.KitNoteChorus[n] = 0;
        s.KitNoteCutoff[n] = 64;
        s.KitNoteResonance[n] = 64;
    }
}

// Entries count from 1 and edits[0] is left untouched. Each default replaces a note with itself at
// level 100: edits[1] becomes 35 to 35, so applying the defaults swaps no sound.
void SetDefaultDrumEdit(std::array<DrumEditEntry, 13>& edits) {
    for (std::size_t i = 1; i <= 12; ++i) edits[i] = {kDefaultDrumNotes[i - 1], kDefaultDrumNotes[i - 1], 100};
}

// Takes bits off from the highest down, and bit n sets flags[n + 1]. A mask of 5 sets flags[3],
// leaving 1, then flags[1], leaving 0. The caller's mask is used up on the way, so pass a copy if
// the value is still needed. It must lie between 0 and 65535, the range FlagsToMask() produces;
// flags[0] is not written.
void MaskToFlags(std::int32_t& mask, std::array<bool, 17>& flags) {
    for (int n = 15; n >= 0; --n) {
        const std::int32_t bit = std::int32_t{1} << n;
        if (mask >= bit) {
            flags[static_cast<std::size_t>(n + 1)] = true;
            mask -= bit;
        } else {
            flags[static_cast<std::size_t>(n + 1)] = false;
        }
    }
}

// The reverse of MaskToFlags(): flags 1 and 3 give 1 + 4 = 5. flags[0] is ignored.
std::int32_t FlagsToMask(const std::array<bool, 17>& flags) {
    std::int32_t m = 0;
    for (int ch = 1; ch <= 16; ++ch)
        if (flags[static_cast<std::size_t>(ch)]) m += std::int32_t{1} << (ch - 1);
    return m;
}

// Applies entries 1 to 8 on top of the maps as they stand, without resetting them first, so a note
// that no entry names keeps its earlier mapping. If two entries name the same note, the later one
// wins.
void ApplyDrumEditMapLocked(SequencerState& s, const std::array<DrumEditEntry, 13>& edits) {
    for (std::size_t i = 1; i <= 8; ++i) {
        const DrumEditEntry& e = edits[i];
        // The maps hold 128 notes, so an entry with a note or a replacement above 127 is skipped
        // whole.
        if (e.Note > 127 || e.Replacement > 127) continue;
        s.DrumNoteMap[e.Note] = e.Replacement;
        // The level is held between 1 and 200, so a stored 0 becomes 1 and does not silence the
        // note.
        s.DrumNoteLevel[e.Note] = static_cast<std::uint8_t>(std::clamp<int>(e.Level, 1, 200));
    }
}

void ApplyDrumEditMap(App& app) {
    PlaybackLock hold(app.seq);
    ApplyDrumEditMapLocked(app.seq, app.songset.DrumEdits);
}

void ResetChannelParametersLocked(App& app) {
    SequencerState& s = app.seq;
    // Channel tables, unmute, drum and kit maps, master volume 100, key = master.
    SetChannelDefaults(s, s.peers.IsMixing);
    // With LockChannelPorts set, the ports chosen for the channels survive the reset.
    if (!app.core.derived.LockChannelPorts)
        for (int ch = 1; ch <= 16; ++ch) s.ChannelPort[ch] = s.settings.DefaultPort.load();
    ResetDrumMapsLocked(s);
    ResetDrumNoteParams(s);
    s.TickFactor = 1.0;
}

void ResetChannelParameters(App& app, SongSettingsView* view) {
    {
        // The inner braces release the lock before FinishChannelReset(), so the label building and
        // the calls to the view do not hold up playback.
        PlaybackLock hold(app.seq);
        ResetChannelParametersLocked(app);
    }
    FinishChannelReset(app, view);
}

void FinishChannelReset(App& app, SongSettingsView* view) {
    app.mix.MixRemainingMs = app.core.opt.MixTimeMs;
    // The overload for the settings state is used on purpose: the maps were already reset under
    // the lock, and only the labels are left to build.
    BuildDrumNoteNames(app.songset);
    // The MIDI volume in force follows the master fader back to 100; the
    // stored option stays the performer's own (the options file keeps it).
    app.seq.settings.MidiVol = 100;
    // Without a view the state is still fully reset; only the display calls below are left out.
    if (!view) return;
    view->SetMicButton("vbkMic", 0);
    view->ShowKeyShift(app.seq.SongTranspose.load());
    // LbLtempo2 = LblTempo × TickFactor (1.0), halves to even.
    const std::string tempo = view->TempoLabel();
    char* end = nullptr;
    const double t = std::strtod(tempo.c_str(), &end);
    // If strtod() found no number at the start of the label, end still points at its first
    // character, and the label's text is shown unchanged. A label of 121.5 shows 122.
    view->ShowTargetTempo(end != tempo.c_str() ? std::to_string(RoundHalfEven(t * 1.0)) : tempo);
    view->SetMidiVolumeSlider(100);
}

}  // namespace zv::songset
