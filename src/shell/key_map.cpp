/*
 * Turns a key press into actions by searching tables of rows. A row names its keys, modifiers,
 * song list state and conditions, and the steps to run when all of them fit. RunKeyMap goes
 * through the main table in three passes, taking at most one row from each, while RunCtrlAltKey
 * searches a second table once. Conditions are looked up by name in one map; steps are looked up
 * in another and go to the shell's command registry when they are not there. All state is read
 * from the KeyContext at the moment of the press, so the tables themselves never change.
 */
#include "shell/key_map.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "karaoke/karaoke_state.h"
#include "karaoke/main_layout.h"
#include "media/audio_controls.h"
#include "media/media_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/digit_keys.h"
#include "shell/shell_state.h"
#include "shell/shortcuts.h"
#include "song/song_model.h"
#include "songlists/songlists_state.h"

#include <algorithm>
#include <functional>
#include <map>

namespace zv {

namespace {

using L = ListState;
using C = std::vector<std::string>;
using S = std::vector<KeyStep>;
// A mods value holds one bit for each shift value, and mods::None is the bit for no modifier.
// Taking it out of Any leaves every press with at least one modifier held, which sends F11 and F12
// to list 43.
constexpr unsigned kAnyOther = mods::Any & ~mods::None;

// F11 and F12 are left out because their rows name the list directly instead of counting from F1.
std::vector<int> FKeys() {
    std::vector<int> k;
    for (int v = vk::F1; v <= vk::F10; ++v) k.push_back(v);
    return k;
}

// Order is part of the meaning, because the first fitting row of a pass wins. Rows with conditions
// therefore stand before the general row of the same key. With the list hidden, R gives
// PreAscolto.FREW during pre-listening, else ChVol 14 in the mixer-keys mode, else vbkRw; moving
// the last one up would cut off the other two.
std::vector<KeyMapRow> BuildKeyMap() {
    // The numeric pad and the main keyboard have different key codes for plus and minus, so each
    // pair shares its rows.
    const std::vector<int> plus{vk::NumPlus, vk::OemPlus}, minus{vk::NumMinus, vk::OemMinus};
    // A row with no steps is not a dead entry: it fits, does nothing and ends the pass. With the
    // list shown, Space during a search or a mix stops at such a row and does not reach
    // ReserveSelectedSong. Alt with F1 to F10 is taken up in the same way.
    return {
        // --- search filter keys tried before the key's own rows ---
        {{vk::A}, mods::Ctrl, L::Any, {"SearchPanelShown"}, {{"SearchCtl.Search", {0}}}, RowPass::FilterFirst},
        {{vk::I}, mods::Ctrl, L::Any, {"SearchPanelShown"}, {{"SearchCtl.Search", {2}}}, RowPass::FilterFirst},
        {{vk::C}, mods::Ctrl, L::Any, {"SearchPanelShown"}, {{"SearchCtl.Search", {3}}}, RowPass::FilterFirst},
        {{vk::T}, mods::Ctrl, L::Any, {"SearchPanelShown"}, {{"SearchCtl.Search", {4}}}, RowPass::FilterFirst},
        {{vk::D}, mods::Ctrl, L::Any, {"SearchPanelShown"}, {{"SearchCtl.Search", {5}}}, RowPass::FilterFirst},
        // ... and after them for B.
        {{vk::B}, mods::Ctrl, L::Any, {"SearchPanelShown"}, {{"SearchCtl.Search", {6}}}, RowPass::FilterLast},

        // --- transport and pre-listen ---
        {{vk::Space}, mods::Any, L::Hidden, {"SongEditorOpen"}, {{"Edit.TEST_KAR", {}}}},
        {{vk::Space}, mods::Any, L::Hidden, {"PreListenActive"}, {{"PreAscolto.PAUSEPLAY", {}}}},
        {{vk::Space}, mods::Any, L::Hidden, {"SpaceFN0"}, {{"pause_resume", {}}}},
        {{vk::Space}, mods::Any, L::Hidden, {"SpaceFN1"}, {{"PlayOrResume", {}}}},
        {{vk::Space}, mods::Any, L::Hidden, {"SpaceFN2"}, {{"OpenCurrentSongList", {}}}},
        {{vk::Space}, mods::Any, L::Shown, {"SearchActiveOrMixing"}, {}},
        {{vk::Space}, mods::Any, L::Shown, {}, {{"ReserveSelectedSong", {}}}},
        {{vk::Pause}, mods::Any, L::Any, {}, {{"pause_resume", {}}}},
        {{vk::Return}, mods::Any, L::Hidden, {"PreListenActive"}, {{"PreAscolto.SETLOC", {}}, {"PreAscolto.FINISHED", {}}}},
        {{vk::Return}, mods::Any, L::Hidden, {}, {{"vbkNext", {}}}},
        {{vk::O}, mods::Any, L::Hidden, {"PreListenActive"}, {{"PreAscolto.STOPPLAY", {}}}},
        {{vk::O}, mods::Any, L::Hidden, {}, {{"vbkPlay", {}}}},
        {{vk::F}, mods::Any, L::Hidden, {"PreListenActive"}, {{"PreAscolto.FFW", {}}}},
        {{vk::F}, mods::Any, L::Hidden, {}, {{"vbkFF", {}}}},
        {{vk::R}, mods::Any, L::Hidden, {"PreListenActive"}, {{"PreAscolto.FREW", {}}}},
        {{vk::R}, mods::Any, L::Hidden, {"MixerKeysMode"}, {{"ChVol", {14}}}},
        {{vk::R}, mods::Any, L::Hidden, {}, {{"vbkRw", {}}}},
        {{vk::End}, mods::Any, L::Hidden, {}, {{"StopAfterCurrentSong", {}}}},
        {{vk::G}, mods::Any, L::Hidden, {"PreListenActive"},
         {{"PreAscolto.PLAY", {}}, {"PreAscolto.PAUSEPLAY", {}}, {"PreAscolto.FINISHED", {}}}},
        {{vk::J}, mods::None, L::Hidden, {"PreListenActive"}, {{"PreAscolto.SETLOC", {}}}},
        {{vk::J}, mods::None, L::Hidden, {}, {{"vbkPrea", {}}}},
        {{vk::J}, mods::Ctrl, L::Any, {}, {{"PopCloneMonitor", {}}}},
        {{vk::H}, mods::None, L::Hidden, {"PreListenActive"}, {{"PreAscolto.PLAY", {}}}},
        {{vk::H}, mods::None, L::Hidden, {}, {{"SelectMixPreset", {-1}}}},
        {{vk::H}, mods::Ctrl, L::Any, {}, {{"PopPianoKey", {}}}},
        {{vk::Q}, mods::None, L::Any, {"MixerKeysMode"}, {{"ChVol", {11}}}},
        {{vk::Q}, mods::None, L::Hidden, {}, {{"Fade_now", {}}}},
        {{vk::Q}, mods::Ctrl, L::Any, {}, {{"SaveSongParameters", {}}}},
        {{vk::Y}, mods::Any, L::Hidden, {"MixerKeysMode"}, {{"ChVol", {16}}}},
        {{vk::Y}, mods::None, L::Hidden, {"!IsManualMix"}, {{"Mix_now", {0}}}},
        {{vk::Y}, mods::Shift, L::Hidden, {}, {{"Manual_MIX", {}}}},
        {{vk::Y}, mods::Any, L::Hidden, {"IsManualMix"}, {{"Manual_MIX", {}}}},

        // --- tempo, key and volume ---
        {{vk::PageUp}, mods::Any, L::Any, {"DigitalPianoVisible"}, {{"ZavoraDigitalPiano.COMBI_DOWN", {}}}},
        {{vk::PageUp}, mods::Any, L::Any, {"ReadingDeskVisible"}, {{"ScrollDeskUp", {1}}}},
        {{vk::PageUp}, mods::None, L::Hidden, {}, {{"TempoUp", {}}}},
        {{vk::PageUp}, mods::Ctrl, L::Hidden, {}, {{"TempoUp2", {}}}},
        {{vk::PageUp}, mods::Shift, L::Hidden, {"SongKindMidi"}, {{"MidiVolumeStep", {2}}}},
        {{vk::PageUp}, mods::Shift, L::Hidden, {}, {{"AudioVolumeStep", {2}}}},
        {{vk::PageDown}, mods::Any, L::Any, {"DigitalPianoVisible"}, {{"ZavoraDigitalPiano.COMBI_UP", {}}}},
        {{vk::PageDown}, mods::Any, L::Any, {"ReadingDeskVisible"}, {{"ScrollDeskDown", {1}}}},
        {{vk::PageDown}, mods::None, L::Hidden, {}, {{"TempoDown", {}}}},
        {{vk::PageDown}, mods::Ctrl, L::Hidden, {}, {{"TempoDown2", {}}}},
        {{vk::PageDown}, mods::Shift, L::Hidden, {"SongKindMidi"}, {{"MidiVolumeStep", {-2}}}},
        {{vk::PageDown}, mods::Shift, L::Hidden, {}, {{"AudioVolumeStep", {-2}}}},
        {{vk::T}, mods::None, L::Hidden, {"MixerKeysMode"}, {{"ChVol", {15}}}},
        {{vk::T}, mods::None, L::Hidden, {}, {{"ResetTempo", {}}}},
        {{vk::Oem7}, mods::None, L::Hidden, {}, {{"ResetTone", {}}}},
        {plus, mods::None, L::Hidden, {}, {{"TransposeUp", {}}}},
        {plus, mods::Shift, L::Hidden, {"LyricLineCanGoDown"}, {{"LyricLineStep", {1}}}},
        // The next song's key stops at +12 (the command keeps its labels then).
        {plus, mods::Ctrl, L::Hidden, {}, {{"ButtonToneP2", {}}}},
        {plus, mods::Alt, L::Any, {}, {{"Edit.LocInc_MouseDown", {0, 0, 0, 0}}}},
        {minus, mods::None, L::Hidden, {}, {{"TransposeDown", {}}}},
        {minus, mods::Shift, L::Hidden, {"LyricLineCanGoUp"}, {{"LyricLineStep", {-1}}}},
        {minus, mods::Ctrl, L::Hidden, {}, {{"ButtonToneM2", {}}}},
        {minus, mods::Alt, L::Any, {}, {{"Edit.LocDec_MouseDown", {0, 0, 0, 0}}}},
        {{vk::M}, mods::Shift, L::Hidden, {}, {{"ToggleSecondAudioTrack", {}}}},
        {{vk::M}, mods::Ctrl, L::Hidden, {}, {{"vbkMic2", {}}}},
        {{vk::M}, mods::ShiftCtrl, L::Hidden, {}, {{"ToggleMetronome", {}}}},
        {{vk::M}, mods::None | mods::Alt, L::Hidden, {"SongKindMidi"}, {{"ChVol", {4}}}},
        {{vk::M}, mods::None | mods::Alt, L::Hidden, {}, {{"VocalRemoverToggle", {}}}},

        // --- song lists ---
        {FKeys(), mods::None, L::Any, {}, {{"OpenSongListByF", {1}}}},
        {FKeys(), mods::Shift, L::Any, {}, {{"OpenSongListByF", {11}}}},
        {FKeys(), mods::Ctrl, L::Any, {}, {{"OpenSongListByF", {21}}}},
        {FKeys(), mods::ShiftCtrl, L::Any, {}, {{"OpenSongListByF", {31}}}},
        {FKeys(), mods::Alt, L::Any, {}, {}},
        {{vk::F11}, mods::None, L::Any, {}, {{"OpenSongList", {41}}}},
        {{vk::F11}, kAnyOther, L::Any, {}, {{"OpenSongList", {43}}}},
        {{vk::F12}, mods::None, L::Any, {}, {{"OpenSongList", {42}}}},
        {{vk::F12}, kAnyOther, L::Any, {}, {{"OpenSongList", {43}}}},
        {{vk::Shift}, mods::Ctrl, L::Any, {}, {{"OpenSongList", {43}}}},
        {{vk::Back}, mods::Any, L::Any, {"ChannelDetailShown"}, {}},
        {{vk::Back}, mods::Any, L::Any, {}, {{"BackspaceSongList", {}}}},
        {{vk::Insert}, mods::Any, L::Shown, {}, {{"AddToQuickList", {}}}},
        {{vk::Delete}, mods::Any, L::Any, {"SongEditorOpen"}, {{"Edit.DEL_KAR", {}}}},
        {{vk::Delete}, mods::Any, L::Shown, {"!ChannelDetailShown", "QuickListShown"}, {{"RemoveQuickListEntry", {}}}},
        {{vk::Delete}, mods::Any, L::Hidden, {"!ChannelDetailShown"}, {{"LeaveLoop", {}}}},
        {{vk::Oem5}, mods::Any, L::Hidden, {"DrummerVisible"}, {{"ctrRimbeat.METRO_COMMAND", {11}}}},
        {{vk::Oem5}, mods::Any, L::Hidden, {"SamplePadsVisible"}, {{"SamplePlayer.StopALL", {}}}},
        {{vk::Oem5}, mods::Any, L::Hidden, {}, {{"PopFolderMenu", {}}}},

        // --- mixer and channels ---
        {{vk::A}, mods::None, L::Hidden, {}, {{"UnmuteAllChannels", {}}}},
        {{vk::B}, mods::Any, L::Any, {"DjControlVisible"}, {{"DJControl.Action", {0}}}},
        {{vk::B}, mods::Any, L::Hidden, {}, {{"SoloChannel2Preset", {}}}},
        {{vk::D}, mods::None, L::Hidden, {}, {{"SoloDrumsPreset", {}}}},
        {{vk::D}, mods::ShiftCtrl, L::Any, {}, {{"FormDebug", {}}}},
        {{vk::U}, mods::Any, L::Hidden, {}, {{"SoloChannel4Preset", {}}}},
        {{vk::N}, mods::Any, L::Hidden, {}, {{"SongMutedChannels", {}}}},
        {{vk::V}, mods::Any, L::Hidden, {}, {{"PCNG", {16}}}},
        {{vk::OemComma}, mods::Any, L::Hidden, {}, {{"ToggleDrumMuteGroupA", {}}}},
        {{vk::OemPeriod}, mods::Any, L::Hidden, {}, {{"ToggleDrumMuteGroupB", {}}}},
        {{vk::I}, mods::None, L::Hidden, {"!SearchPanelShown"}, {{"MixerKeysToggle", {}}}},
        {{vk::X}, mods::Any, L::Hidden, {}, {{"MixerFrameToggle", {}}}},
        {{vk::S}, mods::None, L::Hidden, {}, {{"SamplePlayer.Visible", {}}}},
        {{vk::S}, mods::Ctrl, L::Hidden, {"CtrlSSavesParameters"}, {{"SaveSongParameters", {}}}},
        {{vk::S}, mods::Ctrl, L::Hidden, {}, {{"LockKeys", {}}}},

        // --- display, window and reading desk ---
        {{vk::C}, mods::None, L::Hidden, {}, {{"ToggleChordBar", {}}}},
        {{vk::C}, mods::Shift, L::Any, {"KarMonitorVisible"}, {{"ToggleMonitorChordBar", {}}}},
        {{vk::E}, mods::None, L::Hidden, {"MixerKeysMode"}, {{"ChVol", {13}}}},
        {{vk::E}, mods::Any, L::Hidden, {}, {{"CycleMelodyBarView", {}}}},
        {{vk::W}, mods::None, L::Hidden, {"MixerKeysMode"}, {{"ChVol", {12}}}},
        {{vk::W}, mods::None, L::Hidden, {}, {{"NextLyricFontSize", {}}}},
        {{vk::W}, mods::Shift, L::Hidden, {}, {{"CycleExternalMonitor", {0}}}},
        {{vk::W}, mods::Ctrl, L::Hidden, {}, {{"CycleExternalMonitor", {1}}}},
        {{vk::Z}, mods::Any, L::Hidden, {}, {{"ToggleBrowserFullScreen", {}}}},
        {{vk::Oem102}, mods::Any, L::Hidden, {}, {{"ToggleStatusBar", {}}}},
        {{vk::K}, mods::None, L::Hidden, {"!EditViewVisible"}, {{"ScrollDeskUp", {0}}}},
        {{vk::K}, mods::Ctrl, L::Any, {}, {{"KaraMon", {}}}},
        {{vk::L}, mods::Any, L::Hidden, {"EditViewVisible"}, {{"Edit.RecLOCATOR", {}}}},
        {{vk::L}, mods::Any, L::Hidden, {"!EditViewVisible"}, {{"ScrollDeskDown", {0}}}},
    };
}

// These rows have no conditions and fit whether the list is shown or hidden, so the key and the
// modifiers alone decide. Each step is a name that Actions() does not hold, which means it runs as
// a shell command.
std::vector<KeyMapRow> BuildCtrlAltMap() {
    const auto row = [](int key, const char* command) {
        return KeyMapRow{{key}, mods::CtrlAlt, L::Any, {}, {{command, {}}}};
    };
    return {row(vk::B, "popRimbeat"), row(vk::D, "ApriDB"),           row(vk::E, "PopEditView"),
            row(vk::J, "popWdjCtrl"), row(vk::M, "PopExplorer"),      row(vk::P, "PopPerformanceView"),
            row(vk::S, "popCatalogue"), row(vk::Y, "PopYouTube")};
}

// --- conditions -----------------------------------------------------------------------------

using Condition = std::function<bool(KeyContext&)>;

// A control the host does not have counts as hidden, so rows that ask for it simply do not fit.
// The has() test must come before at().
bool ControlShown(KeyContext& k, const char* name) {
    const Controls& c = k.host.controls();
    return c.has(name) && c.at(name).visible;
}

// Every name used in a row's conditions, without its leading "!", needs an entry here, since an
// unknown name counts as false. The map is built on the first call and kept; its functions capture
// nothing and read the state anew each time they are asked.
const std::map<std::string, Condition>& Conditions() {
    static const std::map<std::string, Condition> m = {
        {"SongEditorOpen", [](KeyContext& k) { return bool(k.app.seq.peers.SongEditorOpen); }},
        {"PreListenActive", [](KeyContext& k) { return k.app.shell.view.PreListenActive; }},
        {"SpaceFN0", [](KeyContext& k) { return k.app.core.opt.SpaceFN == 0; }},
        {"SpaceFN1", [](KeyContext& k) { return k.app.core.opt.SpaceFN == 1; }},
        {"SpaceFN2", [](KeyContext& k) { return k.app.core.opt.SpaceFN == 2; }},
        {"SearchActiveOrMixing",
         [](KeyContext& k) { return k.app.shell.view.SearchActive || bool(k.app.seq.peers.IsMixing); }},
        {"MixerKeysMode", [](KeyContext& k) { return k.app.shell.shortcuts.MixerKeysMode; }},
        {"IsManualMix",
         [](KeyContext& k) { return k.app.shell.hooks.IsManualMix && k.app.shell.hooks.IsManualMix(); }},
        {"DigitalPianoVisible", [](KeyContext& k) { return k.app.shell.view.DigitalPianoVisible; }},
        {"ReadingDeskVisible", [](KeyContext& k) { return ControlShown(k, "LeggioRTF"); }},
        {"SongKindMidi", [](KeyContext& k) { return k.app.media.SongKind == 1; }},
        // Shift+plus/minus move the lyric line only for lyrics that do not
        // come from text events.
        {"LyricLineCanGoDown",
         [](KeyContext& k) {
             const SongModel& s = k.app.song;
             // The test comes before the step, so a line below 2000 may still move by one and 2000
             // is the highest value reached: 1999 becomes 2000, and the next press finds no row.
             return s.LyricEventKinds[1] == 0 && s.lyric.SongSyllableCount > 0 && s.lyric.KarCurLine < 2000;
         }},
        {"LyricLineCanGoUp",
         [](KeyContext& k) {
             const SongModel& s = k.app.song;
             return s.LyricEventKinds[1] == 0 && s.lyric.SongSyllableCount > 0 && s.lyric.KarCurLine > 1;
         }},
        {"ChannelDetailShown", [](KeyContext& k) { return ControlShown(k, "ChannelDetailInterface"); }},
        {"QuickListShown", [](KeyContext& k) { return k.app.lists.CurrentSongList == kQuickList; }},
        {"DrummerVisible", [](KeyContext& k) { return bool(k.app.seq.peers.DrummerVisible); }},
        {"SamplePadsVisible", [](KeyContext& k) { return k.app.shell.view.SamplePadsVisible; }},
        {"DjControlVisible", [](KeyContext& k) { return k.app.shell.view.DjControlVisible; }},
        {"SearchPanelShown", [](KeyContext& k) { return ControlShown(k, "SearchCtl"); }},
        {"CtrlSSavesParameters", [](KeyContext& k) { return k.app.core.derived.CtrlSSavesParameters; }},
        {"KarMonitorVisible", [](KeyContext& k) { return k.app.kar.monitor.KarMonVisible; }},
        {"EditViewVisible", [](KeyContext& k) { return k.app.shell.view.EditViewVisible; }},
    };
    return m;
}

// --- actions ----------------------------------------------------------------------------------

using Action = std::function<void(KeyContext&, const std::vector<int>&)>;

// A missing argument reads as 0, so a row may leave out arguments that would be 0.
int Arg(const std::vector<int>& a, size_t i) { return i < a.size() ? a[i] : 0; }

// Only the integer arguments are filled in; the other member of CommandArgs stays empty.
void RunCommand(KeyContext& k, const std::string& name, std::vector<int> ints = {}) {
    k.app.shell.commands.Run(name, CommandArgs{std::move(ints), {}});
}

// The hook is set from outside the shell, and while it is unset the key does nothing.
void OpenList(KeyContext& k, int list) {
    if (k.app.shell.hooks.OpenSongList) k.app.shell.hooks.OpenSongList(list);
}

void SetControlValue(KeyContext& k, const char* name, int value) {
    Controls& c = k.host.controls();
    if (c.has(name)) c.at(name).value = value;  // the value alone, no handler runs
}

void ShowVolumeMessage(KeyContext& k, int slot, int value) {
    k.host.ShowStatusMessage(Ui(k.app.core.lang, slot) + " " + std::to_string(value) + "%");
}

// A name in this map takes precedence over a shell command of the same name, because RunKeyRow
// looks here first. The entries are for steps that need the key context, a hook or several calls
// in a row; anything else can be named in the table and left to the registry.
const std::map<std::string, Action>& Actions() {
    static const std::map<std::string, Action> m = {
        {"PlayOrResume",
         [](KeyContext& k, const std::vector<int>&) {
             // The paused state picks the command: vbkPlay when paused, pause_resume when playing
             // or stopped.
             RunCommand(k, k.app.seq.peers.IsPaused ? "vbkPlay" : "pause_resume");
         }},
        {"OpenCurrentSongList", [](KeyContext& k, const std::vector<int>&) { OpenList(k, k.app.lists.CurrentSongList); }},
        {"ReserveSelectedSong",
         [](KeyContext& k, const std::vector<int>&) {
             Controls& c = k.host.controls();
             // The list closes before the song is reserved unless CheckLockList is 1, which keeps
             // it open for the next choice. The chord grid is laid out afterwards, when the list's
             // visibility is settled.
             if (c.at("CheckLockList").value != 1) c.at("FrameList").visible = false;
             RunCommand(k, "PrenotaSong", {0});
             LayoutChordGrid(k.app);
             k.host.ControlsChanged();
         }},
        {"OpenSongList", [](KeyContext& k, const std::vector<int>& a) { OpenList(k, Arg(a, 0)); }},
        {"OpenSongListByF", [](KeyContext& k, const std::vector<int>& a) { OpenList(k, Arg(a, 0) + k.key - vk::F1); }},
        {"BackspaceSongList",
         [](KeyContext& k, const std::vector<int>&) {
             OpenList(k, k.app.lists.CurrentSongList);
             // Whether the list is on screen is known only after the hook has run. If it is not,
             // the search is left alone; otherwise the search panel is opened, or given the focus
             // when it is already there.
             if (!ControlShown(k, "FrameList")) return;
             if (!ControlShown(k, "SearchCtl")) RunCommand(k, "cmdRicerca");
             else k.host.Focus("SearchCtl");
         }},
        {"SelectMixPreset",
         [](KeyContext& k, const std::vector<int>& a) {
             if (k.app.shell.hooks.SelectMixPreset) k.app.shell.hooks.SelectMixPreset(Arg(a, 0));
         }},
        {"Mix_now",
         [](KeyContext& k, const std::vector<int>& a) {
             // The argument becomes a bool, so the 0 in the table's row passes false.
             if (k.app.shell.hooks.MixNow) k.app.shell.hooks.MixNow(Arg(a, 0) != 0);
         }},
        {"MidiVolumeStep",
         [](KeyContext& k, const std::vector<int>& a) {
             // The clamp makes the last step shorter: 99 + 2 gives 100 and 1 - 2 gives 0. The
             // message still shows at the limits.
             const int v = std::clamp(int(k.app.seq.MidiMasterVolume) + Arg(a, 0), 0, 100);
             k.app.seq.MidiMasterVolume = v;
             k.app.seq.settings.MidiVol = v;  // its mirror
             // Moving the slider this way runs no handler, so the volumes have to be sent to the
             // channels explicitly on the next line.
             SetControlValue(k, "SliderMidiVol", v);
             SendChannelVolumes(k.app);
             ShowVolumeMessage(k, kUiTextSongVolumeSet, v);
         }},
        {"AudioVolumeStep",
         [](KeyContext& k, const std::vector<int>& a) {
             // The reference makes the change land in the options themselves, so the new level is
             // also the starting point of the next step.
             int& vol = k.app.core.opt.AudioVol;
             vol = std::clamp(vol + Arg(a, 0), 0, 100);
             SetControlValue(k, "SliderAudioVol", vol);
             // Only the current deck is given the new level here.
             SetPlayerVolume(k.app, k.app.media.CurrentDeck, vol);
             ShowVolumeMessage(k, kUiTextSongVolumeSet, vol);
         }},
        {"VocalRemoverToggle",
         [](KeyContext& k, const std::vector<int>&) {
             int& level = k.app.media.VocalRemoverLevel;
             // The key switches between the two ends even when the slider stands between them: 50
             // goes to 100, 51 goes to 0.
             level = level > 50 ? 0 : 100;
             SetControlValue(k, "SliderVocalRemover", level);
             SetVocalRemover(k.app, k.app.media.CurrentDeck, level);
             ShowVolumeMessage(k, kUiTextVocalRemoverSet, level);
         }},
        {"LyricLineStep",
         [](KeyContext& k, const std::vector<int>& a) {
             LyricState& l = k.app.song.lyric;
             // No limit is checked here. The row's conditions LyricLineCanGoDown and
             // LyricLineCanGoUp keep the line within 1 to 2000, so another row using this step
             // needs them too.
             l.KarCurLine += Arg(a, 0);
             // All four rows are marked, because moving the current line can change the text of
             // each one.
             for (int row = 0; row < 4; ++row) SetKarRowDirty(l, row, true);
         }},
        {"ToggleMetronome",
         [](KeyContext& k, const std::vector<int>&) {
             // Any value other than 0 counts as on. The state is stored as -1 or 0, while the
             // check box takes 1 or 0, so the two must not be copied into each other.
             const bool on = k.app.seq.MetronomeOn.load() == 0;
             k.app.seq.MetronomeOn = on ? -1 : 0;
             SetControlValue(k, "ChkMetromomo", on ? 1 : 0);
             k.host.ShowStatusMessage(Ui(k.app.core.lang, on ? kUiTextMetronomeOn : kUiTextMetronomeOff));
         }},
        {"LeaveLoop",
         [](KeyContext& k, const std::vector<int>&) {
             // Only the request is recorded here; the key press itself does not move the song.
             k.app.song.LeaveLoopRequested = true;
             k.host.ShowStatusMessage(Ui(k.app.core.lang, kUiTextExitLoop));
         }},
        {"PopFolderMenu", [](KeyContext& k, const std::vector<int>&) { k.host.PopUpMenuAtCursor("popFolder"); }},
        {"UnmuteAllChannels", [](KeyContext& k, const std::vector<int>&) { UnmuteAllChannels(k.app.seq); }},
        {"SoloChannel2Preset", [](KeyContext& k, const std::vector<int>&) { SoloChannel2Preset(k.app.seq); }},
        {"SoloDrumsPreset", [](KeyContext& k, const std::vector<int>&) { SoloDrumsPreset(k.app.seq); }},
        {"SoloChannel4Preset", [](KeyContext& k, const std::vector<int>&) { SoloChannel4Preset(k.app.seq); }},
        {"MixerKeysToggle", [](KeyContext& k, const std::vector<int>&) { MixerKeysToggle(k); }},
        {"MixerFrameToggle", [](KeyContext& k, const std::vector<int>&) { MixerFrameToggle(k); }},
        {"LockKeys",
         [](KeyContext& k, const std::vector<int>&) {
             // Ctrl+S gets here only while CtrlSSavesParameters is false, since the row that saves
             // the parameters stands before this one in the table.
             k.app.core.derived.KeysLocked = true;
             k.host.ShowStatusMessage(Ui(k.app.core.lang, kUiTextKeysLocked));
         }},
        {"ToggleChordBar",
         [](KeyContext& k, const std::vector<int>&) {
             Control& grid = k.host.controls().at("ChordFlex");
             grid.visible = !grid.visible;
             // The bar is moved after its visibility has flipped, and the host is told of the
             // change last, when both are done.
             k.host.MoveChordBar();
             k.host.ControlsChanged();
         }},
        {"NextLyricFontSize", [](KeyContext& k, const std::vector<int>&) { NextLyricFontSize(k.app); }},
        {"CycleExternalMonitor",
         [](KeyContext& k, const std::vector<int>& a) { CycleExternalMonitor(k.app, Arg(a, 0) != 0); }},
    };
    return m;
}

// The "!" is cut off before the lookup and applied to the result. An unknown name gives false, and
// with "!" in front it gives true, so a misspelt negated condition does not hold its row back.
bool ConditionHolds(const std::string& cond, KeyContext& k) {
    const bool negate = !cond.empty() && cond[0] == '!';
    const std::string name = negate ? cond.substr(1) : cond;
    const auto& m = Conditions();
    const auto it = m.find(name);
    const bool v = it != m.end() && it->second(k);
    return negate ? !v : v;
}

// The search stops after the first row that fits, so a state changed by its steps cannot make a
// later row of the same pass fit as well. With MixerKeysToggle, for example, the flipped mode is
// not seen by the rows below it.
bool RunFirst(const std::vector<KeyMapRow>& rows, RowPass pass, KeyContext& k) {
    for (const KeyMapRow& row : rows) {
        if (row.pass != pass) continue;
        if (!KeyRowMatches(row, k)) continue;
        RunKeyRow(row, k);
        return true;
    }
    return false;
}

}  // namespace

// Built on the first call and kept for the rest of the program, so callers may hold on to the
// reference and its rows.
const std::vector<KeyMapRow>& KeyMap() {
    static const std::vector<KeyMapRow> rows = BuildKeyMap();
    return rows;
}

const std::vector<KeyMapRow>& CtrlAltKeyMap() {
    static const std::vector<KeyMapRow> rows = BuildCtrlAltMap();
    return rows;
}

// The names are taken from the condition map itself, so the list cannot differ from what
// ConditionHolds finds. They come out sorted, as std::map keeps its keys in order, and without the
// "!" that a row may add.
const std::vector<std::string>& KeyConditionNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, fn] : Conditions()) n.push_back(name);
        return n;
    }();
    return names;
}

// Lists only the steps handled here. A step name that is absent from it is not an error in a row;
// it is run as a shell command.
const std::vector<std::string>& KeyActionNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& [name, fn] : Actions()) n.push_back(name);
        return n;
    }();
    return names;
}

// All parts of a row must fit: key, modifiers, list state and conditions. The conditions come
// last, so hooks such as IsManualMix are asked only for rows that already fit otherwise.
bool KeyRowMatches(const KeyMapRow& row, KeyContext& k) {
    if (std::find(row.keys.begin(), row.keys.end(), k.key) == row.keys.end()) return false;
    // The shift value picks one bit of the row's mask: 0 tests bit value 1 and 3 tests bit value
    // 8. The range check has to come first, because shifting by a negative count is undefined.
    if (k.shift < 0 || k.shift > 7 || !(row.mods & (1u << k.shift))) return false;
    if (row.list != ListState::Any) {
        const bool shown = ControlShown(k, "FrameList");
        // Both sides are bools here, since Any was dealt with above: a row for Shown needs the
        // list visible, a row for Hidden needs it not visible.
        if (shown != (row.list == ListState::Shown)) return false;
    }
    // Every condition must hold, and a row without conditions passes. The first one that fails
    // ends the test, so later ones are not evaluated.
    for (const std::string& c : row.conditions)
        if (!ConditionHolds(c, k)) return false;
    return true;
}

// Steps run in the order written, and the row's conditions are not tested again between them.
// Return during pre-listening therefore runs PreAscolto.FINISHED after PreAscolto.SETLOC even if
// the first changed the state the row was chosen by.
void RunKeyRow(const KeyMapRow& row, KeyContext& k) {
    const auto& actions = Actions();
    for (const KeyStep& step : row.steps) {
        const auto it = actions.find(step.name);
        if (it != actions.end()) it->second(k, step.args);
        else RunCommand(k, step.name, step.args);
    }
}

// Returns how many passes found a row, counting rows with no steps, so 0 means the key was not
// taken up. The passes do not exclude each other: Ctrl+B with the search panel shown and the list
// hidden runs a main row for B and then the search filter, which gives 2.
int RunKeyMap(KeyContext& k) {
    const auto& rows = KeyMap();
    int acted = 0;
    // The order of the three calls matters, because each pass tests its conditions against the
    // state the one before has left.
    acted += RunFirst(rows, RowPass::FilterFirst, k);
    acted += RunFirst(rows, RowPass::Main, k);
    acted += RunFirst(rows, RowPass::FilterLast, k);
    return acted;
}

// Searches only the Ctrl+Alt table, and the modifiers are still tested there, so the call gives
// false when k.shift does not hold that combination.
bool RunCtrlAltKey(KeyContext& k) { return RunFirst(CtrlAltKeyMap(), RowPass::Main, k); }

}  // namespace zv
