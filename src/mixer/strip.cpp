/*
 * Turns clicks on the sixteen channel rows and their buttons into changes of the sequencer's
 * tables, and paints the rows from those tables. A channel handler checks the channel number,
 * writes a table or SelectedChannel, then paints through the strip view. The display tick paints
 * names, volumes and mute colours again, so changes made elsewhere show as well.
 * ChannelDetailVisible decides what some clicks mean: with the detail panel open they select its
 * channel, with it closed they mute or open a menu. The view pointer may be null, so painting is
 * skipped without it while the state changes still happen.
 */
#include "mixer/strip.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "karaoke/main_layout.h"
#include "mixer/mixer_state.h"
#include "sequencer/sequencer.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "synth/sound_names.h"

#include <algorithm>
#include <cstdint>

namespace zv::mixer {

namespace {

// Channels count from 1 and index the sequencer tables directly, so 0 or 17 must be turned away
// before any table is read.
bool ValidChannel(int ch) { return ch >= 1 && ch <= 16; }

IMixerStripView* View(App& app) { return app.mixer.stripView.get(); }

// Strips blanks only; tabs stay. A text of nothing but blanks gives an empty string, so past that
// test a last non-blank is sure to exist.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(' ');
    return s.substr(first, last - first + 1);
}

// Returns a reference, so the empty name for a program outside the table is a static that outlives
// the call.
const std::string& NameAt(const SoundNameTables::Table& t, int program) {
    static const std::string none;
    return program >= 0 && program < kSoundNameCount ? t[static_cast<std::size_t>(program)] : none;
}

void ShowMute(IMixerStripView& v, int ch, bool muted) {
    const std::uint32_t c = muted ? kMutedText : kAudibleText;
    v.SetCellForeColor(StripCell::Name, ch, c);
    v.SetCellForeColor(StripCell::Volume, ch, c);
}

// Steps 1 and 2 of the mute toggle, under the playback mutex so no note of
// the tick lands between the mute and the release of what sounds.
bool ToggleMute(App& app, int ch) {
    SequencerState& s = app.seq;
    bool muted;
    {
        // The lock ends with this block, before the view is called, so no painting happens while
        // the playback mutex is held.
        PlaybackLock hold(s);
        // A stored 0 becomes -1 and any other value becomes 0, so two clicks bring an audible
        // channel back to 0.
        muted = s.ChMute[ch] == 0;
        s.ChMute[ch] = static_cast<std::int16_t>(muted ? -1 : 0);
        if (muted) ChannelNotesOff(s, ch);
    }
    if (IMixerStripView* v = View(app)) ShowMute(*v, ch, muted);
    return muted;
}

void RefreshPanel(App& app) {
    if (app.mixer.detailPanel) app.mixer.detailPanel->UserControl_Show();
}

// The channel menus open at the instrument cell's right edge, 2 pixels above it.
void PopUpAtCell(App& app, int ch, const std::string& menu, const std::string& defaultItem) {
    IMixerStripView* v = View(app);
    if (!v) return;
    const CellBox box = v->CellRect(StripCell::Name, ch);
    v->PopUpMenu(menu, box.left + box.width, box.top - 2, defaultItem);
}

}  // namespace

std::string FindExtraVoiceName(int, int, int) {
    // No extra-voice bank is loaded by this program yet, so every lookup
    // misses and reads as the empty voice.
    return "*_empty";
}

std::string ChannelCaption(const SequencerState& s, const SoundNameTables& names, int ch, bool bankInfo,
                           bool pcFrom1) {
    if (!ValidChannel(ch)) return {};
    const int p = s.ChProgram[ch];
    const int m = s.ChBankMsb[ch], l = s.ChBankLsb[ch];
    std::string name;
    // A bank of 0/0 on channel 10 names a drum kit, any other bank there an extra voice. On the
    // other channels a program above 127 is looked up in InstrumentNames even with a bank set:
    // program 130 with bank 1/0 reads entry 130.
    if (ch == 10)
        name = m + l == 0 ? NameAt(names.DrumKitNames, p) : FindExtraVoiceName(p, m, l);
    else
        name = m + l != 0 && p <= 127 ? FindExtraVoiceName(p, m, l) : NameAt(names.InstrumentNames, p);
    if (!bankInfo) return name;
    // Program 0 with bank 8/0 and pcFrom1 gives "(1,8,0)" before the name; without pcFrom1 it
    // gives "(0,8,0)".
    return "(" + std::to_string(pcFrom1 ? p + 1 : p) + "," + std::to_string(m) + "," + std::to_string(l) + ")" + name;
}

DeviceLabel UserPortLabel(const SequencerState& s, int port, const std::string& notConnected) {
    // Ports count from 0 and devices from 1, so port 0 reads device entry 1. With two devices and
    // a table of three entries, ports 0 and 1 are found and port 2 gives the caption "3: ?".
    const int n = port + 1;
    if (n >= 1 && n <= s.MidiOutCount && n < static_cast<int>(s.MidiOutDevices.size())) {
        const std::string& name = s.MidiOutDevices[static_cast<std::size_t>(n)].Name;
        // The caption is cut to 7 bytes after trimming; the tooltip keeps the whole name as
        // stored.
        return {Trim(name).substr(0, 7), "Midi out device " + name};
    }
    // A port chosen before its device went away keeps its number, so the
    // device works again when it is plugged back in.
    const std::string number = std::to_string(n) + ": ";
    return {number + "?", "Midi out device " + number + notConnected};
}

void ChVol_Click(App& app, int ch) {
    if (!ValidChannel(ch)) return;
    const bool muted = ToggleMute(app, ch);
    // The vbkMic button mirrors channel 4's mute. SetButtonValue does not run the button's
    // handler, so this cannot lead back here through vbkMic_Click.
    if (ch == 4)
        if (IMixerStripView* v = View(app)) v->SetButtonValue("vbkMic", muted ? 1 : 0);
    app.mixer.SelectedChannel = ch;
    if (app.mixer.ChannelDetailVisible) RefreshPanel(app);
}

void ChVol_MouseDown(App& app, int ch) {
    if (IMixerStripView* v = View(app); v && ValidChannel(ch)) v->SetCellBackColor(StripCell::Volume, ch, kVolumePressed);
}

void ChVol_MouseMove(App& app, int ch, int x, int y, int width, int height) {
    // The outermost pixel counts as outside: in a cell 40 wide, x from 1 to 39 keeps the pressed
    // colour.
    if (x < 1 || x > width - 1 || y < 1 || y > height - 1)
        if (IMixerStripView* v = View(app); v && ValidChannel(ch)) v->SetCellBackColor(StripCell::Volume, ch, kVolumeBack);
}

void ChVol_MouseUp(App& app, int ch) {
    if (IMixerStripView* v = View(app); v && ValidChannel(ch)) v->SetCellBackColor(StripCell::Volume, ch, kVolumeBack);
}

void PCNG_Click(App& app, int ch) {
    if (!ValidChannel(ch)) return;
    // With the panel open the click only selects the channel; with it closed it toggles the mute
    // as well.
    if (!app.mixer.ChannelDetailVisible) ToggleMute(app, ch);
    app.mixer.SelectedChannel = ch;
    RefreshPanel(app);
}

// The channel argument is not used. The first page is chosen before the panel is hidden and shown
// again, which makes it go through its showing steps once more.
void PCNG_DblClick(App& app, int) {
    if (!app.mixer.detailPanel) return;
    app.mixer.detailPanel->UserControl_FirstPage();
    app.mixer.detailPanel->SetVisible(false);
    app.mixer.detailPanel->SetVisible(true);
}

void PCNG_MouseDown(App& app, int ch) {
    IMixerStripView* v = View(app);
    if (!v || !ValidChannel(ch)) return;
    v->SetCellBackColor(StripCell::Name, ch, kNameHighlight);
    if (!app.mixer.ChannelDetailVisible) {
        // Set before the menu opens, because PopUpMenu runs the chosen command before it returns.
        app.mixer.SelectedChannel = ch;
        v->SetMenuItemCaption("PopDettagli", std::to_string(ch) + " " + Ui(app.core.lang, 118));
        PopUpAtCell(app, ch, "PopVoiceList", "PopDettagli");
    }
    // With the menu opened above, this runs only after it has closed, so the highlight lasts as
    // long as the menu.
    v->RestoreCellBackColor(StripCell::Name, ch);
}

void DevOut_Click(App& app, int ch) {
    if (!ValidChannel(ch) || !app.mixer.ChannelDetailVisible) return;
    app.mixer.SelectedChannel = ch;
    RefreshPanel(app);
}

void DevOut_MouseDown(App& app, int ch) {
    // No menu opens while the detail panel is showing or while the built-in synth plays the
    // channels.
    if (!ValidChannel(ch) || app.mixer.ChannelDetailVisible || app.seq.settings.UseZseSynth) return;
    app.mixer.SelectedChannel = ch;
    PopUpAtCell(app, ch, app.seq.settings.AllowMultiMidiOut ? "popDevice" : "popDeviceAllow", "");
}

void ShowMuteState(App& app, int ch, bool muted) {
    if (IMixerStripView* v = View(app); v && ValidChannel(ch)) ShowMute(*v, ch, muted);
}

void DrawChannelName(App& app, int ch) {
    IMixerStripView* v = View(app);
    if (!v || !ValidChannel(ch)) return;
    v->SetCellText(StripCell::Name, ch,
                   ChannelCaption(app.seq, app.mixer.SoundNames, ch, app.shell.menus.ShowSoundBankInfo,
                                  app.core.opt.PCfrom1));
}

void DRAW_MIDI_LED_INFO(App& app) {
    IMixerStripView* v = View(app);
    if (!v) return;
    SequencerState& s = app.seq;
    const bool ledsOff = app.core.opt.MidiLedsOff;
    for (int ch = 1; ch <= 16; ++ch) {
        v->SetLed(ch, s.ChActive[ch] == -1 && !ledsOff ? kLedLit : kLedIdle);
        DrawChannelName(app, ch);
        v->SetCellText(StripCell::Volume, ch, std::to_string(static_cast<int>(s.ChVolume[ch])));
        // Mutes made by the sequencer's own steps (unmute-all, mute lists,
        // solo presets, song loads) show within one tick as well.
        ShowMute(*v, ch, s.ChMute[ch] != 0);
    }
    v->SetInputIndicator(kInputIndicator);
    // Each tick with a pending jump flips the button once, which makes it blink. Locators 1 to 10
    // map to buttons 0 to 9, and other numbers flip nothing.
    if (!ledsOff && s.LocatorJumpPending.load()) {
        const int locator = s.PendingLocator.load();
        if (locator >= 1 && locator <= 10) v->FlipLocatorButton(locator - 1);
    }
}

void ShowChannelDevices(App& app) {
    IMixerStripView* v = View(app);
    if (!v) return;
    SequencerState& s = app.seq;
    if (s.settings.UseZseSynth) {
        const bool ports = s.settings.SynthAlsoPorts;
        for (int ch = 1; ch <= 16; ++ch) {
            v->SetCellText(StripCell::Device, ch, ports ? "ZSE+MIDI" : "ZSE");
            v->SetCellToolTip(StripCell::Device, ch,
                              ports ? "'Zavora Synth Engine' + Midi Out" : "Midi out device 'Zavora Synth Engine'");
        }
        return;
    }
    // Locked ports leave the cells with the text they already have.
    if (app.core.derived.LockChannelPorts) return;
    const std::string& notConnected = Ui(app.core.lang, kUiTextNotConnected);
    for (int ch = 1; ch <= 16; ++ch) {
        DeviceLabel label{"-", "Midi out device : Default Midi Out Port"};
        if (s.ChPortByUser[ch]) label = UserPortLabel(s, s.ChannelPort[ch], notConnected);
        v->SetCellText(StripCell::Device, ch, label.caption);
        v->SetCellToolTip(StripCell::Device, ch, label.toolTip);
    }
}

void CheckDrum_Click(App& app, int group, int value) {
    if (group < 0 || group > 7) return;
    // The button works in reverse: a value other than 0 stores 0 for the group, and 0 stores 1.
    app.seq.DrumGroupOn[static_cast<std::size_t>(group)] = static_cast<std::uint8_t>(value ? 0 : 1);
    if (IMixerStripView* v = View(app); v && v->WindowVisible()) v->FocusPicture1();
}

void ChkMetromomo_Click(App& app, int value) {
    // Only the value 1 switches the metronome on, stored as -1.
    app.seq.MetronomeOn = value == 1 ? -1 : 0;
    app.seq.MetronomeButtonChecked = value == 1;
    if (IMixerStripView* v = View(app)) v->FocusPicture1();
}

void vbkMic_Click(App& app) {
    ChVol_Click(app, 4);
    if (IMixerStripView* v = View(app)) v->FocusPicture1();
}

void vbkMic2_Click(App& app) {
    MixerState& m = app.mixer;
    m.NextSongMelodyOff = !m.NextSongMelodyOff;
    IMixerStripView* v = View(app);
    if (!v) return;
    v->SetButtonValue("vbkMic2", m.NextSongMelodyOff ? 1 : 0);
    if (v->WindowVisible()) v->FocusPicture1();
}

void CheckMixer_Click(App& app) {
    app.shell.shortcuts.MixerKeysMode = false;
    IMixerStripView* v = View(app);
    if (v) {
        v->HideMixerKeysLabel();
        v->ToggleMixerFrame();
    }
    // Runs after the frame has been flipped, so the layout works with its new state, and runs
    // without a view too.
    LayoutMainPanels(app);
    RefreshBackground(app);
    if (v) v->FocusPicture1();
}

}  // namespace zv::mixer
