// The key map, case by case as the shortcut list gives it: (key, modifier
// state, list frame, conditions) → the command run with its arguments, or
// nothing; the set of keys that act while the list frame shows; and the
// exact values of the volume, vocal remover, metronome and lyric-line keys.

#include "core/core_state.h"
#include "karaoke/karaoke_state.h"
#include "media/media_state.h"
#include "playback/tempo_key.h"
#include "playback/tempo_key_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/key_map.h"
#include "song/song_model.h"
#include "songlists/songlists_state.h"
#include "tests/shell/shell_fakes.h"
#include "tests/support/recording_key_commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace zv::test {
namespace shortcut_keymap {

// A shell set up so that a key press can be judged by what lands in `log`. The table tests build a
// new rig for each case, because a key can leave flags, messages or mutes behind that would change
// what the next key does.
struct MapRig : ShellRig {
    MapRig() {
        // Slots from kUiTextSlotCount up get "T" plus their own index, so a message shows which
        // slot it was read from. Slot 648 reads "T648", which the Ctrl+S check relies on. The
        // named texts are set after the filler, so the loop can't overwrite them.
        app.core.lang.UiText.resize(900);
        for (int i = kUiTextSlotCount; i < 900; ++i) app.core.lang.UiText[i] = "T" + std::to_string(i);
        app.core.lang.UiText[kUiTextSongVolumeSet] = "Song volume set:";
        app.core.lang.UiText[kUiTextVocalRemoverSet] = "Vocal Remover set:";
        app.core.lang.UiText[kUiTextMetronomeOn] = "Metronome ON";
        app.core.lang.UiText[kUiTextMetronomeOff] = "Metronome OFF";
        app.core.lang.UiText[kUiTextExitLoop] = "EXIT LOOP";
        // The expected strings are what these recorders write: a command's name, with its
        // arguments in brackets if it has any, as in OpenSongList(10). A test that needs a
        // command's real effect has to register its own handler after this constructor has run.
        RecordKeyCommands(app.shell.commands, log);
        // The cases show the quick list unless they open another one.
        app.lists.CurrentSongList = kQuickList;
    }
    // The modifier state is a sum of 1 for Shift, 2 for Ctrl and 4 for Alt, so 3 is Shift+Ctrl and
    // 6 is Ctrl+Alt.
    void Key(int key, int shift = 0) { shell->Form_KeyDown(key, shift); }
    // The caption counts only while the label is visible. Hiding LabelSave is therefore enough to
    // clear an old message, whatever text it still holds.
    std::string Message() { return c("LabelSave").visible ? c("LabelSave").caption : ""; }

    // The named situations of the cases.
    void Set(const std::string& f) {
        // Situations add up, since RunCases calls this once for each name in a case. The state
        // they touch is spread over options, sequencer peers, view flags and controls. A misspelt
        // name fails the test instead of quietly running the case in the default state.
        ShellViewFlags& v = app.shell.view;
        if (f == "editor") app.seq.peers.SongEditorOpen = true;
        else if (f == "prelisten") v.PreListenActive = true;
        else if (f == "spacefn1") app.core.opt.SpaceFN = 1;
        else if (f == "spacefn2") app.core.opt.SpaceFN = 2;
        else if (f == "paused") app.seq.peers.IsPaused = true;
        else if (f == "mixing") app.seq.peers.IsMixing = true;
        else if (f == "searching") v.SearchActive = true;
        else if (f == "locklist") c("CheckLockList").value = 1;
        else if (f == "mixerkeys") app.shell.shortcuts.MixerKeysMode = true;
        else if (f == "manualmix") hooks.manualMix = true;
        else if (f == "piano") v.DigitalPianoVisible = true;
        else if (f == "desk") c("LeggioRTF").visible = true;
        else if (f == "midi") app.media.SongKind = 1;
        else if (f == "drummer") app.seq.peers.DrummerVisible = true;
        else if (f == "pads") v.SamplePadsVisible = true;
        else if (f == "dj") v.DjControlVisible = true;
        else if (f == "search") c("SearchCtl").visible = true;
        else if (f == "ctrls") app.core.derived.CtrlSSavesParameters = true;
        else if (f == "monitor") app.kar.monitor.KarMonVisible = true;
        else if (f == "editview") v.EditViewVisible = true;
        else if (f == "detail") c("ChannelDetailInterface").visible = true;
        else if (f == "list3") app.lists.CurrentSongList = 3;
        else if (f == "sysexlyrics") {
            app.song.lyric.SongSyllableCount = 10;
            app.song.lyric.KarCurLine = 5;
        } else ADD_FAILURE() << "unknown situation " << f;
    }
};

// One key press and the whole log it must leave. An empty `expect` means that no command was
// recorded, not that nothing happened: a row that changes the shell's state directly leaves the
// log empty too, and is checked in a test of its own.
struct Case {
    const char* what;
    int key, shift;
    bool listShown;
    std::vector<std::string> situation;
    CallLog expect;
};

// Compares the complete log, so an extra command, a missing one or a changed order fails the case.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& k : cases) {
        MapRig r;
        r.c("FrameList").visible = k.listShown;
        for (const auto& f : k.situation) r.Set(f);
        // The press comes last, because the map reads the list frame and the situation at the
        // moment the key goes down.
        r.Key(k.key, k.shift);
        // Key and state are printed because cases built in loops share one description. "F1..F10"
        // alone would not tell which of the ten keys failed.
        EXPECT_EQ(r.log, k.expect) << k.what << " (key " << k.key << ", state " << k.shift << ")";
    }
}

// Short names for the listShown column, to keep the tables narrow. Sh is the list frame being
// shown and has nothing to do with the Shift key, which is the number before it.
constexpr bool H = false, Sh = true;  // the list frame hidden, shown

// Pre-listen comes first: while it is active, these keys drive PreAscolto instead of the song, and
// for R it also wins over mixer-keys mode. Many rows carry an odd modifier such as 3 or 4 to show
// that the key ignores it. Rows like Shift+J and Shift+Q expect nothing because those keys need an
// exact state.
TEST(ShortcutKeyMap, TransportAndPreListen) {
    // In mixer-keys mode the top letter row Q, W, E, R, T, Y gives ChVol(11) to ChVol(16) from
    // left to right. W, E and T have their cases in the tests that follow.
    RunCases({
        {"Space in the editor", 32, 0, H, {"editor"}, {"Edit.TEST_KAR"}},
        {"Space with pre-listen", 32, 3, H, {"prelisten"}, {"PreAscolto.PAUSEPLAY"}},
        {"Space, SpaceFN 0", 32, 0, H, {}, {"pause_resume"}},
        {"Ctrl+Space, SpaceFN 0", 32, 2, H, {}, {"pause_resume"}},
        {"Space, SpaceFN 1, stopped", 32, 0, H, {"spacefn1"}, {"pause_resume"}},
        {"Space, SpaceFN 1, paused", 32, 1, H, {"spacefn1", "paused"}, {"vbkPlay"}},
        {"Space, SpaceFN 2", 32, 0, H, {"spacefn2"}, {"OpenSongList(10)"}},
        {"Space, list shown, mixing", 32, 0, Sh, {"mixing"}, {}},
        {"Space, list shown, search typing", 32, 2, Sh, {"searching"}, {}},
        {"Space, list shown: reserve", 32, 4, Sh, {}, {"PrenotaSong(0)"}},
        {"Pause, list hidden", 19, 0, H, {}, {"pause_resume"}},
        {"Shift+Pause, list shown", 19, 1, Sh, {}, {"pause_resume"}},
        {"Enter with pre-listen", 13, 0, H, {"prelisten"}, {"PreAscolto.SETLOC", "PreAscolto.FINISHED"}},
        {"Enter", 13, 1, H, {}, {"vbkNext"}},
        {"Enter, list shown", 13, 0, Sh, {}, {}},
        {"O with pre-listen", 79, 0, H, {"prelisten"}, {"PreAscolto.STOPPLAY"}},
        {"O", 79, 2, H, {}, {"vbkPlay"}},
        {"F with pre-listen", 70, 0, H, {"prelisten"}, {"PreAscolto.FFW"}},
        {"F", 70, 4, H, {}, {"vbkFF"}},
        {"R with pre-listen, even in mixer-keys mode", 82, 0, H, {"prelisten", "mixerkeys"}, {"PreAscolto.FREW"}},
        {"R in mixer-keys mode", 82, 1, H, {"mixerkeys"}, {"ChVol(14)"}},
        {"R", 82, 0, H, {}, {"vbkRw"}},
        {"End", 35, 0, H, {}, {"StopAfterCurrentSong"}},
        {"Ctrl+End", 35, 2, H, {}, {"StopAfterCurrentSong"}},
        {"End, list shown", 35, 0, Sh, {}, {}},
        {"G with pre-listen", 71, 1, H, {"prelisten"},
         {"PreAscolto.PLAY", "PreAscolto.PAUSEPLAY", "PreAscolto.FINISHED"}},
        {"G alone", 71, 0, H, {}, {}},
        {"J with pre-listen", 74, 0, H, {"prelisten"}, {"PreAscolto.SETLOC"}},
        {"J", 74, 0, H, {}, {"vbkPrea"}},
        {"Shift+J", 74, 1, H, {}, {}},
        {"Ctrl+J, list shown", 74, 2, Sh, {}, {"PopCloneMonitor"}},
        {"H with pre-listen", 72, 0, H, {"prelisten"}, {"PreAscolto.PLAY"}},
        {"H: the next mix preset", 72, 0, H, {}, {"SelectMixPreset(-1)"}},
        {"Ctrl+H, list shown", 72, 2, Sh, {}, {"PopPianoKey"}},
        {"Q in mixer-keys mode, list shown", 81, 0, Sh, {"mixerkeys"}, {"ChVol(11)"}},
        {"Q", 81, 0, H, {}, {"Fade_now"}},
        {"Q, list shown", 81, 0, Sh, {}, {}},
        {"Ctrl+Q, list shown", 81, 2, Sh, {}, {"SaveSongParameters"}},
        {"Shift+Q", 81, 1, H, {}, {}},
        {"Y in mixer-keys mode", 89, 3, H, {"mixerkeys"}, {"ChVol(16)"}},
        {"Y", 89, 0, H, {}, {"Mix_now(0)"}},
        {"Shift+Y", 89, 1, H, {}, {"Manual_MIX"}},
        {"Y during a manual mix", 89, 0, H, {"manualmix"}, {"Manual_MIX"}},
        {"Ctrl+Y during a manual mix", 89, 2, H, {"manualmix"}, {"Manual_MIX"}},
        {"Ctrl+Y", 89, 2, H, {}, {}},
    });
}

// Page Up and Page Down ask for the piano first, then the desk, and both answer with the list
// shown as well. The tempo rows come last and need the list hidden. The piano's command names run
// against the keys: Page Up gives COMBI_DOWN and Page Down gives COMBI_UP.
TEST(ShortcutKeyMap, TempoKeyAndVolume) {
    // Plus and minus have two codes each, keypad (107, 109) and main keyboard (187, 189), and both
    // must act alike. The modifier picks the job: none transposes, Ctrl runs the ButtonTone
    // commands, Alt moves the locator, Shift+Ctrl does nothing. Shift alone moves the lyric line
    // and is tested further down, as is M on an audio song.
    RunCases({
        {"Page Up with the piano, list shown", 33, 2, Sh, {"piano", "desk"}, {"ZavoraDigitalPiano.COMBI_DOWN"}},
        {"Page Up with the desk", 33, 0, H, {"desk"}, {"ScrollDeskUp(1)"}},
        {"Page Up", 33, 0, H, {}, {"TempoUp"}},
        {"Ctrl+Page Up", 33, 2, H, {}, {"TempoUp2"}},
        {"Alt+Page Up", 33, 4, H, {}, {}},
        {"Page Up, list shown", 33, 0, Sh, {}, {}},
        {"Page Down with the piano", 34, 0, H, {"piano"}, {"ZavoraDigitalPiano.COMBI_UP"}},
        {"Page Down with the desk, list shown", 34, 1, Sh, {"desk"}, {"ScrollDeskDown(1)"}},
        {"Page Down", 34, 0, H, {}, {"TempoDown"}},
        {"Ctrl+Page Down", 34, 2, H, {}, {"TempoDown2"}},
        {"T in mixer-keys mode", 84, 0, H, {"mixerkeys"}, {"ChVol(15)"}},
        {"T", 84, 0, H, {}, {"ResetTempo"}},
        {"Shift+T", 84, 1, H, {}, {}},
        {"OEM 7", 222, 0, H, {}, {"ResetTone"}},
        {"Shift+OEM 7", 222, 1, H, {}, {}},
        {"keypad plus", 107, 0, H, {}, {"TransposeUp"}},
        {"OEM plus", 187, 0, H, {}, {"TransposeUp"}},
        {"Ctrl+plus", 187, 2, H, {}, {"ButtonToneP2"}},
        {"Alt+plus, list shown", 107, 4, Sh, {}, {"Edit.LocInc_MouseDown(0,0,0,0)"}},
        {"Shift+Ctrl+plus", 187, 3, H, {}, {}},
        {"keypad minus", 109, 0, H, {}, {"TransposeDown"}},
        {"OEM minus", 189, 0, H, {}, {"TransposeDown"}},
        {"Ctrl+minus", 109, 2, H, {}, {"ButtonToneM2"}},
        {"Alt+minus", 189, 4, H, {}, {"Edit.LocDec_MouseDown(0,0,0,0)"}},
        {"Shift+Ctrl+minus", 189, 3, H, {}, {}},
        {"plus, list shown", 187, 0, Sh, {}, {}},
        {"Shift+M", 77, 1, H, {}, {"ToggleSecondAudioTrack"}},
        {"Ctrl+M", 77, 2, H, {}, {"vbkMic2"}},
        {"M on a MIDI song", 77, 0, H, {"midi"}, {"ChVol(4)"}},
        {"Alt+M on a MIDI song", 77, 4, H, {"midi"}, {"ChVol(4)"}},
        {"M, list shown", 77, 0, Sh, {"midi"}, {}},
    });
}

// For F1 to F10 the list number is the key's number plus ten times the state, for states 0 to 3.
// Ctrl+F4 is code 115 with state 2, so it opens list 4 + 20 = 24.
TEST(ShortcutKeyMap, SongLists) {
    std::vector<Case> cases;
    // The list frame alternates between hidden and shown from one modifier to the next. These rows
    // act either way, and the sweep over all codes checks the shown side for each state.
    for (int i = 0; i < 10; ++i) {
        cases.push_back({"F1..F10", 112 + i, 0, H, {}, {"OpenSongList(" + std::to_string(1 + i) + ")"}});
        cases.push_back({"Shift+F1..F10", 112 + i, 1, Sh, {}, {"OpenSongList(" + std::to_string(11 + i) + ")"}});
        cases.push_back({"Ctrl+F1..F10", 112 + i, 2, H, {}, {"OpenSongList(" + std::to_string(21 + i) + ")"}});
        cases.push_back({"Shift+Ctrl+F1..F10", 112 + i, 3, Sh, {}, {"OpenSongList(" + std::to_string(31 + i) + ")"}});
        // Alt+F4 is left out because it is the exit, which the sweep with the list shown covers.
        // The other nine must do nothing with Alt.
        if (i != 3) cases.push_back({"Alt+F1..F10", 112 + i, 4, H, {}, {}});
    }
    // A modifier of any kind sends both F11 and F12 to list 43. Without one they open 41 and 42,
    // as the cases below show.
    for (int s : {1, 2, 3, 4}) {
        cases.push_back({"F11 with a modifier", 122, s, H, {}, {"OpenSongList(43)"}});
        cases.push_back({"F12 with a modifier", 123, s, Sh, {}, {"OpenSongList(43)"}});
    }
    // These rows depend on who claims the key first. The channel detail blocks Backspace and
    // Delete, the drummer wins OEM 5 over the pads, and Delete with the list shown removes an
    // entry only from the quick list. Backspace reopens the current list and, if the list is shown
    // without the search panel, then runs cmdRicerca, in that order.
    const std::vector<Case> more = {
        {"F11", 122, 0, Sh, {}, {"OpenSongList(41)"}},
        {"F12", 123, 0, H, {}, {"OpenSongList(42)"}},
        {"Shift key with Ctrl", 16, 2, H, {}, {"OpenSongList(43)"}},
        {"Backspace with the channel detail", 8, 0, Sh, {"detail"}, {}},
        {"Backspace, list hidden", 8, 0, H, {"list3"}, {"OpenSongList(3)"}},
        {"Backspace, list shown, search hidden", 8, 1, Sh, {"list3"}, {"OpenSongList(3)", "cmdRicerca"}},
        {"Backspace, list shown, search shown", 8, 0, Sh, {"search"}, {"OpenSongList(10)"}},
        {"Insert, list shown", 45, 3, Sh, {}, {"AddToQuickList"}},
        {"Insert, list hidden", 45, 0, H, {}, {}},
        {"Delete in the song editor", 46, 0, H, {"editor"}, {"Edit.DEL_KAR"}},
        {"Delete, quick list shown", 46, 2, Sh, {}, {"RemoveQuickListEntry"}},
        {"Delete, list 3 shown", 46, 0, Sh, {"list3"}, {}},
        {"Delete, quick list shown, channel detail", 46, 0, Sh, {"detail"}, {}},
        {"Delete, list hidden, channel detail", 46, 0, H, {"detail"}, {}},
        {"OEM 5 with the drummer", 220, 0, H, {"drummer", "pads"}, {"ctrRimbeat.METRO_COMMAND(11)"}},
        {"OEM 5 with the pads", 220, 1, H, {"pads"}, {"SamplePlayer.StopALL"}},
        {"OEM 5, list shown", 220, 0, Sh, {"drummer"}, {}},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    RunCases(cases);
}

// Holds the rows that go through a command. A, U and D write the mutes themselves, as does B
// without the DJ panel, so their log would be empty and they are tested by their effect. Ctrl+S
// saves only if CtrlSSavesParameters is set; otherwise it locks the keys.
TEST(ShortcutKeyMap, MixerAndChannels) {
    RunCases({
        {"B with the DJ panel, list shown", 66, 1, Sh, {"dj"}, {"DJControl.Action(0)"}},
        {"Shift+Ctrl+D, list shown: the debug console", 68, 3, Sh, {}, {"FormDebug"}},
        {"N", 78, 1, H, {}, {"SongMutedChannels"}},
        {"V", 86, 0, H, {}, {"PCNG(16)"}},
        {"V, list shown", 86, 0, Sh, {}, {}},
        {"OEM comma", 188, 2, H, {}, {"ToggleDrumMuteGroupA"}},
        {"OEM period", 190, 0, H, {}, {"ToggleDrumMuteGroupB"}},
        {"S: the sample pads", 83, 0, H, {}, {"SamplePlayer.Visible"}},
        {"Ctrl+S saves the song's settings", 83, 2, H, {"ctrls"}, {"SaveSongParameters"}},
        {"Ctrl+S, list shown", 83, 2, Sh, {"ctrls"}, {}},
        {"Shift+S", 83, 1, H, {}, {}},
    });
}

// E gives way to mixer-keys mode only without a modifier, so Shift+E still cycles the melody bar
// there. The desk scrolls with argument 0 from K and L but with 1 from the page keys. In the Edit
// view K does nothing, while L records a locator.
TEST(ShortcutKeyMap, DisplayWindowAndDesk) {
    RunCases({
        {"Shift+C with the monitor, list shown", 67, 1, Sh, {"monitor"}, {"ToggleMonitorChordBar"}},
        {"Shift+C without the monitor", 67, 1, H, {}, {}},
        {"E in mixer-keys mode", 69, 0, H, {"mixerkeys"}, {"ChVol(13)"}},
        {"Shift+E in mixer-keys mode", 69, 1, H, {"mixerkeys"}, {"CycleMelodyBarView"}},
        {"E", 69, 0, H, {}, {"CycleMelodyBarView"}},
        {"W in mixer-keys mode", 87, 0, H, {"mixerkeys"}, {"ChVol(12)"}},
        {"Alt+W", 87, 4, H, {}, {}},
        {"Z", 90, 3, H, {}, {"ToggleBrowserFullScreen"}},
        {"OEM 102", 226, 0, H, {}, {"ToggleStatusBar"}},
        {"Z, list shown", 90, 0, Sh, {}, {}},
        {"K", 75, 0, H, {}, {"ScrollDeskUp(0)"}},
        {"K in the Edit view", 75, 0, H, {"editview"}, {}},
        {"Ctrl+K, list shown: the monitor", 75, 2, Sh, {}, {"KaraMon"}},
        {"L in the Edit view", 76, 1, H, {"editview"}, {"Edit.RecLOCATOR"}},
        {"L", 76, 0, H, {}, {"ScrollDeskDown(0)"}},
    });
}

// Ctrl plus a letter picks a search field by number: A 0, I 2, C 3, T 4, D 5, B 6. It needs the
// search panel visible and exactly Ctrl, so Shift+Ctrl+T does nothing. Whether the list frame is
// shown makes no difference.
TEST(ShortcutKeyMap, SearchFilterKeys) {
    RunCases({
        {"Ctrl+A", 65, 2, Sh, {"search"}, {"SearchCtl.Search(0)"}},
        {"Ctrl+I", 73, 2, H, {"search"}, {"SearchCtl.Search(2)"}},
        {"Ctrl+C", 67, 2, Sh, {"search"}, {"SearchCtl.Search(3)"}},
        {"Ctrl+T", 84, 2, H, {"search"}, {"SearchCtl.Search(4)"}},
        {"Ctrl+D", 68, 2, Sh, {"search"}, {"SearchCtl.Search(5)"}},
        {"Ctrl+B, list shown", 66, 2, Sh, {"search"}, {"SearchCtl.Search(6)"}},
        // The filter comes after B's own row.
        {"Ctrl+B with the DJ panel", 66, 2, H, {"search", "dj"}, {"DJControl.Action(0)", "SearchCtl.Search(6)"}},
        {"Ctrl+T without the search panel", 84, 2, H, {}, {}},
        {"Shift+Ctrl+T", 84, 3, Sh, {"search"}, {}},
    });
}

// Rows that take any modifier act alike in the five states that reach the map.
TEST(ShortcutKeyMap, AnyModifierRowsActInEveryState) {
    // A Case without its modifier, which the loop below fills in.
    struct Row {
        const char* what;
        int key;
        bool listShown;
        std::vector<std::string> situation;
        CallLog expect;
    };
    // Only rows that ignore the modifier belong here. One that needs an exact state, such as T or
    // Q, would fail in the other four.
    const Row rows[] = {
        {"Space", 32, H, {}, {"pause_resume"}},
        {"Space, list shown", 32, Sh, {"locklist"}, {"PrenotaSong(0)"}},
        {"Pause", 19, Sh, {}, {"pause_resume"}},
        {"Enter", 13, H, {}, {"vbkNext"}},
        {"O", 79, H, {}, {"vbkPlay"}},
        {"F", 70, H, {}, {"vbkFF"}},
        {"R", 82, H, {}, {"vbkRw"}},
        {"End", 35, H, {}, {"StopAfterCurrentSong"}},
        {"G with pre-listen", 71, H, {"prelisten"}, {"PreAscolto.PLAY", "PreAscolto.PAUSEPLAY", "PreAscolto.FINISHED"}},
        {"Y in mixer-keys mode", 89, H, {"mixerkeys"}, {"ChVol(16)"}},
        {"Page Up with the piano", 33, Sh, {"piano"}, {"ZavoraDigitalPiano.COMBI_DOWN"}},
        {"Page Down with the desk", 34, H, {"desk"}, {"ScrollDeskDown(1)"}},
        {"B with the DJ panel", 66, H, {"dj"}, {"DJControl.Action(0)"}},
        {"U", 85, H, {}, {}},  // a mute preset: nothing through the registry
        {"N", 78, H, {}, {"SongMutedChannels"}},
        {"V", 86, H, {}, {"PCNG(16)"}},
        {"comma", 188, H, {}, {"ToggleDrumMuteGroupA"}},
        {"period", 190, H, {}, {"ToggleDrumMuteGroupB"}},
        {"E", 69, H, {}, {"CycleMelodyBarView"}},
        {"Z", 90, H, {}, {"ToggleBrowserFullScreen"}},
        {"OEM 102", 226, H, {}, {"ToggleStatusBar"}},
        {"L in the Edit view", 76, H, {"editview"}, {"Edit.RecLOCATOR"}},
        {"L", 76, H, {}, {"ScrollDeskDown(0)"}},
        {"OEM 5 with the drummer", 220, H, {"drummer"}, {"ctrRimbeat.METRO_COMMAND(11)"}},
        {"Insert, list shown", 45, Sh, {}, {"AddToQuickList"}},
        {"Delete, quick list shown", 46, Sh, {}, {"RemoveQuickListEntry"}},
        {"Delete in the song editor", 46, Sh, {"editor"}, {"Edit.DEL_KAR"}},
        {"Backspace", 8, H, {"list3"}, {"OpenSongList(3)"}},
    };
    // Each row becomes five cases with states 0 to 4. Ctrl+Alt, state 6, is not among them: it has
    // its own set of letters in the sweep below.
    std::vector<Case> cases;
    for (const Row& r : rows)
        for (int s : {0, 1, 2, 3, 4}) cases.push_back({r.what, r.key, s, r.listShown, r.situation, r.expect});
    RunCases(cases);
}

// Rows whose action is the shell's own: checked by what they change.
TEST(ShortcutKeyMap, RowsActingOnTheMixerAndTheWindow) {
    {
        MapRig r;
        // In ChMute, 0 is open and -1 is muted, with channels counted from 1. All sixteen start
        // muted, because from open channels the check would pass even if A did nothing.
        for (int ch = 1; ch <= 16; ++ch) r.app.seq.ChMute[ch] = -1;
        r.Key(vk::A);
        for (int ch = 1; ch <= 16; ++ch) EXPECT_EQ(r.app.seq.ChMute[ch], 0) << ch;
        r.Key(vk::A, 1);  // Shift+A is no row
        r.Key(vk::B, 2);  // any modifier: every channel but 2 (and the drums) muted
        EXPECT_NE(r.app.seq.ChMute[1], 0);
        EXPECT_EQ(r.app.seq.ChMute[2], 0);
        // A preset replaces the one before it instead of adding to it. U opens channel 4 and mutes
        // channel 2, which B had left open; D then mutes 4 again and leaves 10 open.
        r.Key(vk::U, 4);
        EXPECT_NE(r.app.seq.ChMute[2], 0);
        EXPECT_EQ(r.app.seq.ChMute[4], 0);
        r.Key(vk::D);
        EXPECT_NE(r.app.seq.ChMute[4], 0);
        EXPECT_EQ(r.app.seq.ChMute[10], 0);
        // Channel 4 is still muted from D, so an A that got through would open it and fail the
        // check.
        r.c("FrameList").visible = true;
        r.Key(vk::A);  // list shown: nothing
        EXPECT_NE(r.app.seq.ChMute[4], 0);
    }
    {
        MapRig r;
        // The starting state is read, not assumed, since C only flips it. If Ctrl+C flipped the
        // bar too, it would be back at this value and the second check would fail.
        const bool chordBar = r.c("ChordFlex").visible;
        r.Key(vk::C);
        EXPECT_NE(r.c("ChordFlex").visible, chordBar);
        r.Key(vk::C, 2);  // Ctrl+C without the search panel: nothing
        EXPECT_NE(r.c("ChordFlex").visible, chordBar);
    }
    {
        MapRig r;
        // CtrlSSavesParameters is not set in this rig, which is what makes Ctrl+S lock the keys
        // instead of saving.
        r.Key(vk::S, 2);  // Ctrl+S after a failed options load locks
        EXPECT_TRUE(r.app.core.derived.KeysLocked);
        EXPECT_EQ(r.Message(), "T648");
        // The next key press lifts the lock. That is why the sweep below clears KeysLocked before
        // each press: a lock left over would change what the following key does.
        r.Key(vk::Up);
        EXPECT_FALSE(r.app.core.derived.KeysLocked);
    }
    {
        MapRig r;
        r.pointer.x = 700;  // screen pixels, far from the window's origin
        r.pointer.y = 415;
        // OEM 5 reaches the menu only because neither the drummer nor the pads are open; with
        // either of them it runs a command instead.
        r.Key(vk::Oem5);  // the folder lists pop up at the mouse
        // An assertion that stops here, because the checks below read popped[0], which does not
        // exist if no menu opened.
        ASSERT_EQ(r.menus.popped.size(), 1u);
        EXPECT_EQ(r.menus.popped[0].menu, "popFolder");
        // The cursor is on the screen: passed as a window point, the menu
        // would open off by the window's position.
        EXPECT_TRUE(r.menus.popped[0].onScreen);
        EXPECT_EQ(r.menus.popped[0].x, 700);
        EXPECT_EQ(r.menus.popped[0].y, 415);
    }
}

// Builds the expected (key, state) pairs from the rules, presses every code from 0 to 255 in six
// states, and compares both sets. It describes the rig with its panels closed: with the search
// panel, piano, desk or mixer-keys mode on, more keys act, as the cases above show. A new row that
// works with the list shown must be added to `expected`.
TEST(ShortcutKeyMap, WithTheListShownOnlyThesePairsAct) {
    std::set<std::pair<int, int>> expected;
    for (int s : {0, 1, 2, 3, 4}) {
        for (int k : {vk::Escape, vk::Space, vk::Insert, vk::Delete, vk::Back, vk::Pause, vk::F11, vk::F12})
            expected.insert({k, s});
        // F1 to F10 open lists in states 0 to 3. With Alt they do nothing, except for F4.
        for (int k = vk::F1; k <= vk::F10; ++k)
            if (s != 4) expected.insert({k, s});
    }
    expected.insert({vk::F4, 4});  // Alt+F4: the exit
    for (int k : {vk::Q, vk::J, vk::H, vk::K}) expected.insert({k, 2});
    // The Shift key itself, pressed while Ctrl is down, opens list 43.
    expected.insert({vk::Shift, 2});
    expected.insert({vk::D, 3});
    for (int k : {vk::NumPlus, vk::OemPlus, vk::NumMinus, vk::OemMinus}) expected.insert({k, 4});
    // Ctrl+Alt, state 6, acts for these eight letters and no other key.
    for (int k : {vk::B, vk::D, vk::E, vk::J, vk::M, vk::P, vk::S, vk::Y}) expected.insert({k, 6});

    std::set<std::pair<int, int>> acted;
    MapRig r;  // put back after every key: nothing that acts with the list shown lasts
    for (int key = 0; key < 256; ++key) {
        for (int s : {0, 1, 2, 3, 4, 6}) {
            // The state a press can disturb is put back first. A hidden frame, an old message or
            // an armed Escape would otherwise be counted for the next key.
            r.c("FrameList").visible = true;
            r.c("LabelSave").visible = false;
            r.log.clear();
            r.menus.popped.clear();
            r.app.core.derived.KeysLocked = false;
            r.app.shell.shortcuts.EscArmed = false;
            // The view's change counter is compared with its value before the press, so it needs
            // no reset.
            const int changes = r.view.changes;
            r.Key(key, s);
            // Any one of six signs counts as acting: a command, a message, a view change, a menu,
            // the key lock or an armed Escape. The log alone would miss keys that the shell
            // handles itself. A key with some other kind of effect needs its sign added here.
            if (!r.log.empty() || !r.Message().empty() || r.view.changes != changes || !r.menus.popped.empty() ||
                r.app.core.derived.KeysLocked || r.app.shell.shortcuts.EscArmed)
                acted.insert({key, s});
        }
    }
    // Both differences are gathered before reporting, so one run names the keys that act wrongly
    // as well as those that fail to act.
    std::vector<std::pair<int, int>> extra, missing;
    for (auto p : acted)
        if (!expected.count(p)) extra.push_back(p);
    for (auto p : expected)
        if (!acted.count(p)) missing.push_back(p);
    for (auto [k, s] : extra) ADD_FAILURE() << "acts but should not: " << k << "/" << s;
    for (auto [k, s] : missing) ADD_FAILURE() << "does not act: " << k << "/" << s;
}

// Shift with a page key moves the volume by 2 and keeps it within 0 to 100: 50 becomes 52, 99
// would be 101 and stops at 100, 1 would be -1 and stops at 0.
TEST(ShortcutKeyMap, VolumeStepsClampAndSay) {
    struct Case {
        bool midi;
        int start, shift, key;
        int after;
    };
    const Case cases[] = {
        {true, 1, 1, vk::PageDown, 0}, {true, 0, 1, vk::PageDown, 0}, {true, 99, 1, vk::PageUp, 100},
        {false, 99, 1, vk::PageUp, 100}, {false, 1, 1, vk::PageDown, 0}, {false, 50, 1, vk::PageUp, 52},
    };
    for (const Case& k : cases) {
        MapRig r;
        // Kind 1 is a MIDI song and 2 an audio song. The kind decides which volume the keys
        // change, so the start value has to go into the matching field.
        r.app.media.SongKind = k.midi ? 1 : 2;
        if (k.midi) r.app.seq.MidiMasterVolume = k.start;
        else r.app.core.opt.AudioVol = k.start;
        r.Key(k.key, k.shift);
        const int now = k.midi ? int(r.app.seq.MidiMasterVolume) : r.app.core.opt.AudioVol;
        EXPECT_EQ(now, k.after) << k.midi << " " << k.start;
        EXPECT_EQ(r.c(k.midi ? "SliderMidiVol" : "SliderAudioVol").value, k.after);
        // A MIDI volume is held twice, in MidiMasterVolume and in the sequencer settings, and the
        // key must write both.
        if (k.midi) {
            EXPECT_EQ(int(r.app.seq.settings.MidiVol), k.after);
        }
        // The message gives the value after clamping and appears even if nothing moved: from 0
        // downwards it still says 0%.
        EXPECT_EQ(r.Message(), "Song volume set: " + std::to_string(k.after) + "%");
    }
}

TEST(ShortcutKeyMap, MOnAnAudioSongSwitchesTheVocalRemover) {
    // M switches between the two ends and never steps. Levels up to 50 go to 100 and those above
    // go to 0, so 50 and 51 pin down the border.
    for (auto [start, after] : {std::pair{50, 100}, {51, 0}, {0, 100}, {100, 0}}) {
        MapRig r;
        r.app.media.SongKind = 2;
        r.app.media.VocalRemoverLevel = start;
        r.Key(vk::M);
        EXPECT_EQ(r.app.media.VocalRemoverLevel, after) << start;
        EXPECT_EQ(r.Message(), "Vocal Remover set: " + std::to_string(after) + "%");
    }
}

TEST(ShortcutKeyMap, ShiftCtrlMSwitchesTheMetronome) {
    MapRig r;
    r.Key(vk::M, 3);
    // On is -1 in the flag but 1 in the check box, while off is 0 in both. Code that tests
    // MetronomeOn against 1 would miss the on state.
    EXPECT_EQ(r.app.seq.MetronomeOn.load(), -1);
    EXPECT_EQ(r.c("ChkMetromomo").value, 1);
    EXPECT_EQ(r.Message(), "Metronome ON");
    r.Key(vk::M, 3);
    EXPECT_EQ(r.app.seq.MetronomeOn.load(), 0);
    EXPECT_EQ(r.c("ChkMetromomo").value, 0);
    EXPECT_EQ(r.Message(), "Metronome OFF");
}

// With no editor open and the list hidden, Delete raises a request flag and shows a message. No
// command is recorded, so the case tables can't see this.
TEST(ShortcutKeyMap, DeleteWithTheListHiddenLeavesTheLoop) {
    MapRig r;
    r.Key(vk::Delete);
    EXPECT_TRUE(r.app.song.LeaveLoopRequested.load());
    EXPECT_EQ(r.Message(), "EXIT LOOP");
}

TEST(ShortcutKeyMap, ShiftPlusMinusMoveOnlyLyricsNotFromTextEvents) {
    struct Case {
        const char* what;
        bool textEvents;
        int syllables, line, key;
        int after;
    };
    const Case cases[] = {
        {"plus", false, 10, 5, vk::OemPlus, 6},
        {"keypad plus", false, 10, 5, vk::NumPlus, 6},
        {"minus", false, 10, 5, vk::NumMinus, 4},
        {"text-event lyrics", true, 10, 5, vk::OemPlus, 5},
        {"no syllables", false, 0, 5, vk::OemPlus, 5},
        {"plus at line 2000", false, 10, 2000, vk::OemPlus, 2000},
        {"plus at line 1999", false, 10, 1999, vk::OemPlus, 2000},
        {"minus at line 1", false, 10, 1, vk::OemMinus, 1},
        {"minus at line 2", false, 10, 2, vk::OemMinus, 1},
    };
    for (const Case& k : cases) {
        MapRig r;
        // A nonzero entry at index 1 marks lyrics from text events, which these keys must leave
        // alone. A song without syllables is refused as well.
        r.app.song.LyricEventKinds[1] = k.textEvents ? 1 : 0;
        r.app.song.lyric.SongSyllableCount = k.syllables;
        r.app.song.lyric.KarCurLine = k.line;
        r.Key(k.key, 1);
        EXPECT_EQ(r.app.song.lyric.KarCurLine, k.after) << k.what;
        // The four rows are marked for redrawing only if the line really changed. A press at
        // either limit, or one that is refused, must leave them unmarked.
        const bool moved = k.after != k.line;
        for (int row = 0; row < 4; ++row) EXPECT_EQ(r.app.song.lyric.KarRowDirty[row], moved) << k.what << row;
    }
}

TEST(ShortcutKeyMap, CtrlPlusStopsTheNextSongsKeyAtTwelve) {
    // A start of 12 stays at the limit, 11 reaches it, and -12 shows that the step is one semitone
    // upwards at the low end too.
    for (auto [start, after] : {std::pair{12, 12}, {11, 12}, {-12, -11}}) {
        MapRig r;
        // Puts the real handler in place of the recorder, since the result is a number and not a
        // log entry. It must come after the rig is built, because the constructor registers the
        // recorders. Capturing `r` by reference works because the rig outlives the key press.
        r.app.shell.commands.RegisterPlain("ButtonToneP2", [&r] { ButtonToneP2_Click(r.app); });
        r.app.controls.NextSongTranspose = start;
        r.Key(vk::OemPlus, 2);
        EXPECT_EQ(r.app.controls.NextSongTranspose, after) << start;
    }
}

}  // namespace shortcut_keymap
}  // namespace zv::test
