#include "shell/layout.h"

#include "core/language.h"
#include "core/options.h"
#include "core/rounding.h"
#include "shell/shell_state.h"

#include <algorithm>
#include <cmath>

namespace zv {

std::string ArrayName(const std::string& base, int index) {
    return base + "(" + std::to_string(index) + ")";
}

const std::vector<std::string>& TransportButtonNames() {
    static const std::vector<std::string> names = {"vbkRw", "vbkPlay", "vbkFF", "vbkPause", "vbkSTOP", "vbkNext"};
    return names;
}

const std::vector<std::string>& FramePanels() {
    static const std::vector<std::string> frames = {"FrameStatus", "FrameBottom", "FrameList",
                                                    "FrameMixer",  "FrameYoutube", "FrameTablet"};
    return frames;
}

namespace {

Control At(double l, double t, double w, double h, bool visible = true, std::string parent = {},
           std::string caption = {}) {
    Control c;
    c.left = l;
    c.top = t;
    c.width = w;
    c.height = h;
    c.visible = visible;
    c.parent = std::move(parent);
    c.caption = std::move(caption);
    return c;
}

Control Line(double x1, double y1, double x2, double y2, std::string parent) {
    Control c = At(x1, y1, x2, y2, true, std::move(parent));
    c.line = true;
    return c;
}

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

// The window was designed at 1024 x 600 pixels. Extents the layout does not
// set come from this table; the ones nobody documented were chosen here so
// the panels fit that design size.
Controls DesignControls() {
    Controls c;
    // --- status bar (children in twips) --------------------------------------
    c.add("FrameStatus", At(0, -1, 1024, 53, true, {}, "Status Bar"));
    const std::string st = "FrameStatus";
    c.add("BarPic", At(0, 0, 15360, 795, true, st));
    c.add("Line8", Line(0, 780, 15360, 780, st));
    // The menu-bar labels are wide enough for their longest translation
    // ("Herramientas", "Visualizzazione").
    c.add("Label5", At(120, 60, 780, 300, true, st, " File"));
    c.add("Label7", At(960, 60, 1400, 300, true, st, "Tools"));
    c.add("Label11", At(2420, 60, 1620, 300, true, st, "Visualizzazione"));
    c.add("LabelDatabase", At(4100, 60, 990, 300, true, st, "Database"));
    c.add("LabelExtra", At(5150, 60, 570, 300, true, st, "Extra"));
    c.add("LabelSongs", At(5780, 60, 1290, 300, true, st, "Demo Songs"));
    // The list name and the loaded song end where the key, tempo and time
    // labels begin, so they never lie over them or the window buttons.
    c.add("LbList", At(7130, 60, 1910, 300, true, st));
    c.add("LabelCurrent", At(7090, 400, 1950, 300, true, st));
    c.add("LabelTitle", At(6000, 60, 3000, 300, false, st));
    c.add("LabelInterpreter", At(6000, 400, 1500, 300, false, st));
    c.add("LabelAuthor", At(7500, 400, 1500, 300, false, st));
    c.add("LabelKey1", At(9100, 60, 500, 300, true, st));
    c.add("LabelKey2", At(9100, 400, 500, 300, true, st));
    c.add("LblTempo", At(9700, 60, 700, 300, true, st));
    c.add("LbLtempo2", At(9700, 400, 700, 300, true, st));
    c.add("labelTonalita", At(10450, 60, 700, 300, true, st));
    c.add("labelTime", At(11200, 60, 800, 300, true, st));
    c.add("LabelTimeLine", At(11200, 400, 800, 300, true, st));
    c.add("TotMillsc", At(12050, 400, 780, 300, true, st));
    c.add("LabelCountDown", At(3825, 375, 2760, 405, false, st));
    c.add("SliderTime", At(120, 420, 3600, 330, true, st));
    c.add("LabelWatch", At(12860, 60, 800, 300, false, st));
    c.add("ImageStdNotify", At(13720, 60, 480, 480, true, st));
    c.add("Labelminimize", At(14260, 60, 260, 360, true, st, "-"));
    c.add("LabelMaximize", At(14540, 60, 360, 360, true, st));
    c.add("LabelClose", At(14945, 60, 360, 360, true, st, "x"));
    c.add("LabelRemote", At(12050, 60, 780, 300, false, st, "Remote"));
    c.add("LabelYouTubeShow", At(11200, 400, 800, 300, false, st, "YouTube"));
    // The command buttons follow the position slider on the second row, left
    // of the loaded song's line. The backtrack button, shown while the
    // background-song player is loaded, takes the place of the one that loads it.
    static const char* commands[5] = {"Command8", "CmdYTBSearch", "ButtonSongOnline", "CmdSampler",
                                      "CmdSaveVirtually"};
    for (int i = 0; i < 5; ++i) c.add(commands[i], At(3780 + 350.0 * i, 420, 330, 330, true, st));
    c.add("ButtonBackgr", At(5530, 420, 1500, 330, true, st, "Background"));
    c.add("CmdBacktrack", At(5530, 420, 1500, 330, false, st, "Background ON"));
    c.at("ButtonBackgr").fontSize = c.at("CmdBacktrack").fontSize = 7;
    // --- window-level panels (pixels) ----------------------------------------
    c.add("Logo2", At(904, 53, 120, 40, false));
    c.add("ImageNotify", At(992, 60, 32, 32, false));
    c.add("FrameNotifications", At(792, 53, 232, 164, false, {}, "Notifica"));
    c.add("FrameList", At(0, 53, 281.0 + 2.0 / 3.0, 547, false));
    c.add("MSfilesGrid", At(0, 0, 4225, 7380, true, "FrameList"));
    c.add("CheckLockList", At(60, 7440, 300, 300, true, "FrameList"));
    c.add("SearchCtl", At(281.0 + 2.0 / 3.0, 476, 595, 69, false));
    c.add("PictureLogVid", At(0, 53, 1024, 100, false));
    c.add("Picture1", At(-2000, 0, 20, 20, true));
    c.add("FrameYoutube", At(0, 53, 1024, 492, false));
    c.add("WebBrowser1", At(-30, -30, 15420, 7440, true, "FrameYoutube"));

    // --- bottom frame (children in twips) ------------------------------------
    c.add("FrameBottom", At(0, 545, 1024, 55, true, {}, "Down"));
    const std::string fb = "FrameBottom";
    c.add("Line1", Line(0, 0, 15360, 0, fb));
    for (int i = 0; i < 12; ++i) {
        static const char* caps[12] = {"PRF", "EXP", "RBT", "ZDJ", "CDP", "BKG",
                                       "KMN", "DBS", "EDT", "MDB", "PNO", "CHD"};
        c.add(ArrayName("quickIco", i), At(15510 + 570.0 * i, 240, 570, 555, false, fb, caps[i]));
    }
    // The CD player program does not exist on Linux: its icon keeps its place, disabled.
    c.at(ArrayName("quickIco", 4)).enabled = false;
    // Each song row, left to right: the transport block (three buttons on
    // each row, acting on the loaded song), the row's number, its ten locator
    // buttons, then its labels, the level meters and the tempo and key steps.
    for (std::size_t i = 0; i < TransportButtonNames().size(); ++i)
        c.add(TransportButtonNames()[i], At(60 + 350.0 * (i % 3), i < 3 ? 60 : 420, 330, 330, true, fb));
    c.add("LabelSong1", At(1110, 60, 240, 300, true, fb, "1"));
    c.add("LabelSong2", At(1110, 420, 240, 300, true, fb, "2"));
    // The first locator button of a row; the window adds the other nine to
    // its right, each as wide as this one.
    c.add("CmdLoc1", At(1380, 60, 330, 330, true, fb, "1"));
    c.add("CmdLoc2", At(1380, 420, 330, 330, true, fb, "1"));
    constexpr double afterLocators = 1380 + 330.0 * 10 + 60;  // 4740
    c.add("LabelBars", At(afterLocators, 60, 900, 300, true, fb));
    c.add("LabelSongListName", At(afterLocators + 960, 60, 1800, 300, true, fb));
    c.add("labelTitleNext", At(afterLocators, 420, 2760, 300, true, fb));
    // The kind badges close the two song rows: the loaded song on the first,
    // the reserved one on the second.
    c.add(ArrayName("LabelType", 0), At(7560, 60, 400, 300, true, fb, "-"));
    c.add(ArrayName("LabelType", 1), At(7560, 420, 400, 300, true, fb, "-"));
    c.add("LabelInterpreter2", At(8020, 60, 1500, 300, true, fb));
    c.add("LabelAuthor2", At(8020, 420, 1500, 300, true, fb));
    c.add("LblTempo_2", At(9580, 60, 700, 300, true, fb));
    c.add("LblTempo2_2", At(9580, 420, 700, 300, true, fb));
    c.add("Labeltonalita2", At(10340, 60, 500, 300, true, fb));
    // The audio (1) and MIDI (2) level meters share a column, one per row.
    c.add("ProgressControl1", At(10900, 120, 1140, 180, true, fb));
    c.add("ProgressControl2", At(10900, 480, 1140, 180, true, fb));
    c.add("LabelLevelL", At(10900, 60, 1140, 60, false, fb));
    c.add("LabelLevelR", At(10900, 420, 1140, 60, false, fb));
    // Tempo and key steps, on the row of the song they change: the loaded
    // song on the first row, the reserved one on the second. They lie clear
    // of the quick icons, which start further right.
    c.add("TempoDown", At(12100, 60, 330, 330, true, fb));
    c.add("TempoUp", At(12450, 60, 330, 330, true, fb));
    c.add("ButtonToneM", At(12800, 60, 330, 330, true, fb));
    c.add("ButtonToneP", At(13150, 60, 330, 330, true, fb));
    c.add("TempoDown2", At(12100, 420, 330, 330, true, fb));
    c.add("TempoUp2", At(12450, 420, 330, 330, true, fb));
    c.add("ButtonToneM2", At(12800, 420, 330, 330, true, fb));
    c.add("ButtonToneP2", At(13150, 420, 330, 330, true, fb));
    // Imports the playing web video; shown only with the video frame.
    c.add("CmdImport", At(13540, 60, 330, 330, false, fb));
    // The song list's own controls: the list menu, the search panel, and the
    // type-ahead text, shown over the bar count while the performer types.
    // They close the bar, one on each row right of the mixer button, inside
    // the smallest window's width (15360 twips).
    c.add("openList", At(15010, 60, 330, 330, true, fb, "L"));
    c.add("cmdRicerca", At(15010, 420, 330, 330, true, fb, "S"));
    c.add("TextRS", At(afterLocators, 60, 900, 300, false, fb));

    // --- panels anchored to the bottom or spanning the height (pixels) -------
    c.add("PreAscolto1", At(0, 483, 520, 62, false));
    c.add("ctrRimbeat1", At(490, 249, 534, 296, false));
    c.add("DJControl1", At(0, 334, 1024, 211, false));
    c.add("ctrSottotitoli1", At(0, 352, 488, 193, false));
    c.add("FrameMixer", At(0, 0, 251, 600, false));
    const std::string fm = "FrameMixer";
    c.add("Line2", Line(3750, 0, 3750, 9000, fm));
    // The mixer frame, one table, in pixels turned to twips (the frame is
    // 251 pixels wide, its controls end at 247). It must fit between the
    // status bar (53) and the bottom frame (545 at the smallest window):
    // a header with the MIDI-input light and the mixer keys' hint, the
    // sixteen channel rows 14 pixels apart (LED, channel number,
    // instrument, song volume, output device), the drum groups and the
    // metronome, the reverb and chorus, the master section, the effect
    // lists each above its level fader (a list beside its fader cut the
    // longer preset names), the switches and locks, the cover-set list and
    // the mix row.
    auto px = [](double p) { return p * kTwipsPerPixel; };
    auto mx = [&](double l, double t, double w, double h, bool visible = true, std::string caption = {}) {
        return At(px(l), px(t), px(w), px(h), visible, fm, std::move(caption));
    };
    // The lyric margin's drag indicator lies over the window's first 7
    // pixels: the frame's controls start right of it.
    c.add("ShapeIN", mx(9, 57, 8, 8));
    c.add("LabelUseKey", mx(20, 55, 227, 12, false, "KEYS 1..0,Q..Y for On/Off Channels"));
    c.at("LabelUseKey").fontSize = 7;
    // The mixer's face is dark: the reminder reads in the bars' light colour.
    c.at("LabelUseKey").foreColor = Rgb(230, 232, 238);
    constexpr double rowTop = 68, rowPitch = 14, rowH = 13;
    for (int ch = 1; ch <= 16; ++ch) {
        const double y = rowTop + rowPitch * (ch - 1);
        c.add(ArrayName("ShActiv", ch), mx(9, y + 3, 8, 8));
        c.add(ArrayName("LabelEtCh", ch - 1), mx(17, y, 16, rowH, true, std::to_string(ch)));
        c.add(ArrayName("PCNG", ch), mx(34, y, 122, rowH));
        c.add(ArrayName("ChVol", ch), mx(157, y, 27, rowH, true, "0"));
        c.add(ArrayName("DevOut", ch), mx(185, y, 62, rowH, true, "-"));
    }
    constexpr double drumTop = rowTop + rowPitch * 16 + 2;  // 294
    for (int k = 0; k < 8; ++k) c.add(ArrayName("CheckDrum", k), mx(8 + 23.0 * k, drumTop, 21, 20));
    c.add("ChkMetromomo", mx(193, drumTop, 54, 20, true, "MET"));
    constexpr double revTop = drumTop + 22;  // 316
    c.add("SoundFrev", mx(8, revTop, 118, 16));
    c.add("SoundFCho", mx(129, revTop, 118, 16));
    c.add("SliderMidiVol", mx(8, revTop + 18, 118, 16));
    c.add("SliderAudioVol", mx(129, revTop + 18, 118, 16));
    // The masters' design value: the talk-over key restores the faders' own values.
    c.at("SliderAudioVol").value = 100;
    c.at("SliderMidiVol").value = 100;
    c.at("SoundFrev").value = c.at("SoundFCho").value = 100;
    for (int k = 0; k < 3; ++k) c.add(ArrayName("SliderEq", k), mx(8 + 80.0 * k, revTop + 36, 78, 16));
    c.add("SliderCHGain", mx(8, revTop + 54, 118, 16, false));
    c.at("SliderCHGain").value = 100;
    c.add("SliderVocalRemover", mx(129, revTop + 54, 118, 16));
    // The effect strip: delay (a, c) and reverb (B, d) of the current deck
    // and of the second track, each list with its level fader under it.
    constexpr double efxTop = revTop + 72;  // 388
    const char* lists[4] = {"Comboefxa", "ComboefxB", "Comboefxc", "Comboefxd"};
    const std::string levels[4] = {ArrayName("SliderEFXMaster", 0), ArrayName("SliderEFXMaster", 1),
                                   ArrayName("SliderEFXSecond", 0), ArrayName("SliderEFXSecond", 1)};
    for (int i = 0; i < 4; ++i) {
        const double x = i % 2 == 0 ? 8 : 129, y = efxTop + 37.0 * (i / 2);
        c.add(lists[i], mx(x, y, 118, 20));
        c.add(levels[i], mx(x, y + 21, 118, 15));
    }
    constexpr double switchTop = efxTop + 74;  // 462
    c.add("vbkMic", mx(8, switchTop, 36, 20, true, "MIC"));
    c.add("CheckComp", mx(46, switchTop, 46, 20, true, "COMP"));
    c.add("VbkRec", mx(94, switchTop, 36, 20, true, "REC"));
    c.add("Slider2ndTrk", mx(133, switchTop, 114, 20));
    c.at("Slider2ndTrk").value = 1;
    constexpr double lockTop = switchTop + 22;  // 484
    const char* locks[4] = {"CheckLock", "CheckLockVol", "CheckLockEq", "CheckLockCover"};
    const char* lockCaps[4] = {"DEV", "VOL", "EQ", "COVER"};
    for (int i = 0; i < 4; ++i) c.add(locks[i], mx(8 + 60.0 * i, lockTop, 59, 19, true, lockCaps[i]));
    c.add("ComboCover", mx(8, lockTop + 21, 239, 19));
    c.add("labelmixt", mx(8, lockTop + 41, 118, 19));
    c.add("vbkMix", mx(129, lockTop + 41, 58, 19, true, "MIX"));
    // The button that shifts the frame up and back sits low, where it shows
    // in both places (the status bar covers the frame's top once raised).
    c.add("CmdFrameMixerMove", mx(190, lockTop + 41, 57, 19));
    // The mixer button and the next song's melody button close the bottom
    // frame's first and second row.
    c.add("CheckMixer", At(14080, 60, 900, 330, true, fb, "MIXER"));
    c.add("vbkMic2", At(14080, 420, 900, 330, true, fb, "MIC 2"));
    // Pre-listen of the reserved song, on its row after its key steps: wide
    // enough for its caption beside the button's margins.
    c.add("vbkPrea", At(13540, 420, 510, 330, true, fb, "PRE"));
    // The places of the master-transpose panel and of the channel detail panel.
    c.add("ExtendedIntf1", At(262, 120, 330, 120, false));
    c.add("ImageCDG", At(0, 0, 1024, 600, false));

    // --- tablet keypad (children in twips) -----------------------------------
    c.add("FrameTablet", At(104, 53, 920, 105, false));
    const std::string ft = "FrameTablet";
    static const char* tcaps[9] = {"Esc", "Start", "Space", "M", "    +      F10  ", "    -      F10  ",
                                   "<", ">", "Mix"};
    for (int i = 0; i < 9; ++i)
        c.add(ArrayName("TButton", i), At(60 + 1140.0 * i, 60, 1080, 720, true, ft, tcaps[i]));
    c.add("CheckTSh", At(10380, 60, 1080, 720, true, ft, "Shift"));
    c.add("CheckTCtrl", At(11520, 60, 1080, 720, true, ft, "Ctrl"));
    c.add("closeTbl", At(12960, 60, 720, 720, true, ft, "X"));
    for (int i = 0; i < 10; ++i)
        c.add(ArrayName("TSlist", i),
              At(60 + 1140.0 * i, 840, 1080, 660, true, ft, "F" + std::to_string(i + 1)));
    c.add("ImageTablet", At(1000, 53, 24, 105, true));
    c.add("CommandTablet", At(1000, 53, 24, 105, false));

    // --- centre and overlays (pixels) ----------------------------------------
    c.add("ImageLogo", At(362, 225, 300, 150, true));
    c.add("LabelSave", At(232, 60, 560, 30, false));
    c.add("ImageIndicator", At(1, 53, 6, 60, true));
    c.add("MelodyBarPICALL", At(0, 485, 1024, 60, false));
    c.add("LineMelody", Line(0, 0, 0, 60, "MelodyBarPICALL"));
    c.add("ChordFlex", At(0, 461, 1024, 24, false));
    c.add("MidiSheetCtl1", At(0, 395, 1024, 150, false));
    c.add("EditControl", At(0, 53, 1024, 300, false));
    c.add("MediaExplorer", At(0, 53, 1024, 400, false));
    c.add("ctrCatalogue", At(0, 53, 1024, 492, false));
    c.add("W_DJ", At(0, 53, 1024, 492, false));
    c.add("LeggioRTF", At(262, 53, 500, 492, false));
    c.add("SamplePlayer1", At(262, 120, 500, 300, false));
    c.add("ZavoraDigitalPiano", At(0, 400, 1024, 145, false));
    c.add("ChannelDetailInterface", At(251, 53, 500, 400, false));
    c.add("antvideo", At(0, 0, 1024, 600, false));
    c.add("LyricStage", At(0, 0, 1024, 600, true));
    return c;
}

void ApplyMainCaptions(Controls& c, const LanguageState& lang) {
    auto text = [&lang](int slot) { return Ui(lang, slot); };
    c.at("Label5").caption = text(105);
    c.at("Label7").caption = text(106);
    c.at("Label11").caption = text(108);
    c.at("LabelRemote").caption = text(698);
    c.at("ButtonBackgr").caption = text(711);
    c.at("ButtonBackgr").toolTip = text(710);
    c.at("CmdBacktrack").caption = text(711) + " ON";
    c.at("CmdBacktrack").toolTip = text(710);
    c.at("LabelYouTubeShow").caption = text(720);

    // Tool tips of the buttons that show a picture or a short caption.
    const std::pair<const char*, int> tips[] = {
        {"vbkPlay", 845},          {"vbkPause", 497},        {"vbkSTOP", 846},
        {"vbkNext", 847},          {"vbkFF", 848},           {"vbkRw", 849},
        {"LabelClose", 114},       {"Labelminimize", 113},   {"LabelMaximize", 289},
        {"CmdYTBSearch", 715},     {"ButtonSongOnline", 687}, {"CmdSaveVirtually", 241},
        {"CmdImport", 161},        {"CheckLockList", 647},   {"closeTbl", 114},
        {"CheckComp", 344},        {"vbkMix", 383},          {"TButton(2)", 281},
        {"VbkRec", 873},           {"ChkMetromomo", 874},     {"openList", 1063},
        {"cmdRicerca", 1064},      {"vbkPrea", 1102},
    };
    for (const auto& [name, slot] : tips) c.at(name).toolTip = text(slot);
    for (int row = 1; row <= 2; ++row) {
        // The locator row of the loaded song, then of the reserved one.
        c.at("CmdLoc" + std::to_string(row)).toolTip = text(226);
    }
    // Names that read the same in every interface language.
    c.at("Command8").toolTip = "Folder  F11 / F12";
    c.at("CmdSampler").toolTip = "Sampler";
    for (const char* n : {"TempoDown", "TempoDown2"}) c.at(n).toolTip = "Tempo -";
    for (const char* n : {"TempoUp", "TempoUp2"}) c.at(n).toolTip = "Tempo +";
    for (const char* n : {"ButtonToneM", "ButtonToneM2"}) c.at(n).toolTip = "\u266D -1";
    for (const char* n : {"ButtonToneP", "ButtonToneP2"}) c.at(n).toolTip = "\u266F +1";
    c.at("vbkMic").toolTip = "MIC";
    // The mixer's buttons are named by their captions or their headings.
    for (const char* n : {"vbkMic2", "CheckMixer", "CheckLock", "CheckLockVol", "CheckLockEq", "CheckLockCover"})
        c.at(n).toolTip = c.at(n).caption;
    for (int k = 0; k < 8; ++k) c.at(ArrayName("CheckDrum", k)).toolTip = "Drum Part Off";
    c.at("CmdFrameMixerMove").toolTip = "\u2195";
    // The keypad's keys are named by their captions.
    for (int i = 0; i < 9; ++i) {
        Control& key = c.at(ArrayName("TButton", i));
        if (key.toolTip.empty()) key.toolTip = key.caption;
    }
    for (int i = 0; i < 10; ++i) c.at(ArrayName("TSlist", i)).toolTip = c.at(ArrayName("TSlist", i)).caption;
    for (const char* n : {"CheckTSh", "CheckTCtrl"}) c.at(n).toolTip = c.at(n).caption;
    static const char* quickTips[12] = {"Performance", "Media Explorer",   "Rimbeat",  "Zavora Dj Control",
                                        "CD player",   "BackGround Songs", "Karaoke monitor", "Database",
                                        "Edit Mode",   "Melody Bar",       "Piano / Keyboard", "Chord Bar"};
    for (int i = 0; i < 12; ++i) c.at(ArrayName("quickIco", i)).toolTip = quickTips[i];
}

LayoutSize ClampedSize(double W, double H, double OW) {
    auto ok = [](double v) { return Finite(v) && v > 0 ? v : 0.0; };
    return {ok(W), ok(H), ok(OW)};
}

int ChordBarCellsValid(int cells) { return std::clamp(cells, 3, 8); }
int ChordBarSizeValid(int size) { return std::clamp(size, 10, 48); }

ChordGridFormat FormatChordGrid(const Settings& opt, double OW) {
    ChordGridFormat f;
    const int size = ChordBarSizeValid(opt.Chrdbarsize);
    const int cells = ChordBarCellsValid(opt.ChordBarCells);
    f.height = size + 8 + size / 3;
    f.fontSize = size - 2;
    // The cells are OW / cells twips wide; a grid OW / 15 pixels wide holds
    // them exactly, where OW taken as pixels would be fifteen times too wide.
    f.width = OW / kTwipsPerPixel;
    f.columns = cells;
    f.colWidths.assign(cells, static_cast<double>(roundHalfEvenTo<int64_t>(OW / cells)));
    f.rowHeight = static_cast<double>(roundHalfEvenTo<int64_t>(f.height * kTwipsPerPixel));
    f.cellBack.assign(cells, opt.ChordBarColors[0]);
    f.cellFore.assign(cells, -1);
    f.cellFont.assign(cells, f.fontSize);
    if (opt.ScrollChordBar) {
        f.cellBack[0] = opt.ChordBarColors[3];
        f.cellBack[1] = opt.ChordBarColors[1];
        f.cellFore[1] = opt.ChordBarColors[2];
        f.cellFont[1] = size + 2;
        f.selectionAlways = false;
    } else {
        f.selectionAlways = true;
        f.selectionColor = opt.ChordBarColors[2];
    }
    return f;
}

void PlaceSongListBesideMixer(Controls& c, const Settings& opt) {
    for (const char* n : {"FrameList", "FrameMixer", "SearchCtl", "MSfilesGrid", "FrameStatus"})
        if (!c.has(n)) return;
    const double W = c.at("FrameStatus").width;  // the window's inner width
    Control& list = c.at("FrameList");
    const double side = c.at("FrameMixer").visible ? c.at("FrameMixer").width : 0;
    switch (opt.GridLayout) {
        case 0:
            list.left = side;
            c.at("SearchCtl").left = list.left + list.width;
            break;
        case 1:
            list.left = side;
            list.width = W - side;
            c.at("MSfilesGrid").width = (list.width + 6) * kTwipsPerPixel;
            c.at("SearchCtl").left = side;
            break;
        case 2:
            // The list on the right is clear of the frame; the search panel
            // at the left edge is not.
            c.at("SearchCtl").left = side;
            break;
        default:
            break;
    }
}

void Dim_FINESTRE(Controls& c, const Settings& opt, const LayoutSize& s) {
    const double W = s.W, H = s.H, OW = s.OW;
    Control& status = c.at("FrameStatus");
    status.width = W;
    c.at("BarPic").width = status.width * kTwipsPerPixel;
    c.at("Logo2").left = W - c.at("Logo2").width;
    c.at("ImageNotify").left = W - c.at("ImageNotify").width;
    for (int i = 0; i < 12; ++i) {
        Control& q = c.at(ArrayName("quickIco", i));
        q.visible = OW - 30 > q.left + q.width;
    }
    c.at("FrameNotifications").left = W - c.at("FrameNotifications").width;

    const double statusH = status.height;
    const double bottomH = c.at("FrameBottom").height;
    Control& list = c.at("FrameList");
    Control& search = c.at("SearchCtl");
    Control& grid = c.at("MSfilesGrid");
    const double tx = kTwipsPerPixel, ty = kTwipsPerPixel;
    switch (opt.GridLayout) {
        case 0:
        case 2:
            list.width = opt.SlistWidth / 15.0 + 15;
            list.height = H - statusH;
            list.top = statusH;
            list.left = opt.GridLayout == 0 ? 0 : W - list.width;
            search.top = opt.SearchPanelPosition != 0 ? statusH : H - bottomH - search.height;
            search.left = opt.GridLayout == 0 ? list.width : 0;
            grid.width = list.width * tx;
            grid.height = list.height * ty - bottomH * ty;
            break;
        case 1:
            list.width = W;
            list.top = H - list.height;
            list.left = 0;
            search.top = opt.SearchPanelPosition != 0 ? statusH : H - list.height - search.height;
            search.left = 0;
            grid.width = (list.width + 6) * tx;
            grid.height = (list.height + 6) * ty - bottomH * ty;
            break;
        default:
            break;  // other stored values leave list and search panel where they are
    }
    PlaceSongListBesideMixer(c, opt);

    Control& pic = c.at("PictureLogVid");
    if (opt.PosTxtVid == 1) pic.top = statusH;
    else if (opt.PosTxtVid == 0) pic.top = H - pic.height - bottomH;

    c.at("Picture1").left = -2000;
    Control& yt = c.at("FrameYoutube");
    yt.left = 0;
    yt.width = W;
    yt.top = statusH;
    yt.height = H - statusH - bottomH;
    Control& web = c.at("WebBrowser1");
    web.width = (yt.width + 4) * tx;
    web.height = (yt.height + 4) * ty;
}

void DIM_FIxedKarw(Controls& c, const Settings& opt, const LayoutSize& s, ChordGridFormat& chord) {
    const double W = s.W, H = s.H, OW = s.OW;
    Control& bottom = c.at("FrameBottom");
    bottom.left = 0;
    bottom.width = W;
    bottom.top = H - bottom.height;
    Control& pre = c.at("PreAscolto1");
    pre.top = H - bottom.height - pre.height;
    // The subtitle panel sits on the bottom bar as at the design size, also
    // in a client area a window manager made smaller.
    Control& subtitles = c.at("ctrSottotitoli1");
    subtitles.top = H - bottom.height - subtitles.height;
    // The list and search buttons keep to the bar's right edge when the bar
    // is narrower than the design's 1024 pixels; wider bars keep them where
    // the design has them.
    constexpr double kBarButtonsLeft = 15010, kBarButtonsRightRoom = 20;  // twips
    for (const char* name : {"openList", "cmdRicerca"}) {
        Control& b = c.at(name);
        b.left = std::max(0.0, std::min(kBarButtonsLeft, W * kTwipsPerPixel - b.width - kBarButtonsRightRoom));
    }
    Control& drum = c.at("ctrRimbeat1");
    drum.top = H - bottom.height - drum.height;
    drum.left = W - drum.width;
    Control& dj = c.at("DJControl1");
    dj.top = H - bottom.height - dj.height;
    dj.width = W;
    dj.left = 0;
    Control& mixer = c.at("FrameMixer");
    mixer.height = H;  // the top stays: a raised mixer frame stays raised
    Control& line1 = c.at("Line1");
    line1.width = OW;  // x2
    line1.top = 0;
    line1.height = 0;
    c.at("Line8").width = OW;
    c.at("Line2").height = mixer.height * kTwipsPerPixel;
    Control& cdg = c.at("ImageCDG");
    cdg.height = H;
    cdg.width = W;
    Control& tablet = c.at("FrameTablet");
    Control& handle = c.at("ImageTablet");
    switch (opt.TabletPosMode) {
        case 0:
            tablet.left = W - tablet.width;
            handle.left = W - handle.width;
            handle.visible = true;
            break;
        case 1:
            tablet.left = 0;
            handle.left = 0;
            handle.visible = true;
            break;
        case 2:
            handle.left = 0;
            handle.visible = false;
            break;
        default:
            break;
    }
    Control& cmd = c.at("CommandTablet");
    cmd.left = handle.left;
    cmd.visible = false;
    // Under a window manager the outer width takes the frame's borders too:
    // the bar and its cells stop at the client edge.
    chord = FormatChordGrid(opt, W > 0 ? std::min(OW, W * kTwipsPerPixel) : OW);
    Control& grid = c.at("ChordFlex");
    grid.height = chord.height;
    grid.width = chord.width;
    // The backdrop fills the client area whatever its size: a design-sized
    // stage in a smaller window would put its last rows under the bottom bar.
    Control& stage = c.at("LyricStage");
    stage.left = 0;
    stage.top = 0;
    stage.width = W;
    stage.height = H;
}

void Move_barraAccordi(Controls& c, ChordGridFormat& chord, const Settings& opt,
                       const ShellViewFlags& view, const LayoutSize& s) {
    const double H = s.H;
    // The cells share the client width: the outer one would put the last
    // cell's edge under the window frame.
    const double OW = s.W > 0 ? std::min(s.OW, s.W * kTwipsPerPixel) : s.OW;
    Control& grid = c.at("ChordFlex");
    const Control& melody = c.at("MelodyBarPICALL");
    const Control& sheet = c.at("MidiSheetCtl1");
    double B = 0;
    if (melody.visible && opt.PosMelodybar == 0) B = melody.height;
    else if (opt.PosMelodybar == 0 && sheet.visible) B = sheet.height;
    B = static_cast<double>(roundHalfEvenTo<int64_t>(B));
    const double CH = grid.height;
    const int cells = std::max(1, chord.columns);
    auto widths = [&](double w) {
        chord.colWidths.assign(cells, static_cast<double>(roundHalfEvenTo<int64_t>(w / cells)));
    };
    const Control& list = c.at("FrameList");
    const Control& bottom = c.at("FrameBottom");
    if (view.MediaExplorerVisible) {
        grid.top = H - CH - c.at("MediaExplorer").height;
    } else if (!view.EditViewVisible) {
        if (list.visible) {
            if (opt.GridLayout == 1) {
                grid.top = H - CH - list.height;
            } else if (opt.GridLayout == 0) {
                grid.left = list.left + list.width;
                widths(OW - grid.left * kTwipsPerPixel);
            }
        } else if (c.at("FrameMixer").visible) {
            grid.top = H - CH - bottom.height - B;
            grid.left = 251;
            widths(OW - 251 * kTwipsPerPixel);
        } else {
            grid.top = H - CH - bottom.height - B;
            grid.left = 0;
            widths(OW);
        }
    } else {
        const Control& edit = c.at("EditControl");
        if (list.visible && H - CH - list.height < edit.top) grid.top = H - CH - list.height;
        else grid.top = H - CH - edit.height;
    }
}

void PlaceResizeLabels(Controls& c, const LayoutSize& s) {
    const double W = s.W, H = s.H, OW = s.OW;
    Control& logo = c.at("ImageLogo");
    logo.top = H / 2 - logo.height / 2;
    logo.left = W / 2 - logo.width / 2;
    c.at("LabelClose").left = OW - 415;
    c.at("LabelMaximize").left = OW - 820;
    c.at("Labelminimize").left = OW - 1100;
    c.at("ImageStdNotify").left = OW - 1640;
    c.at("LabelWatch").left = OW - 2500;
    Control& lb = c.at("LbList");
    // The list name and the loaded song stretch up to the key, tempo and
    // time labels, never over them or the window buttons at the right.
    const double end = std::min(OW, c.at("LabelKey1").left - 60);
    if (OW > lb.width) lb.width = std::max(0.0, end - lb.left);
    Control& current = c.at("LabelCurrent");
    current.width = std::max(0.0, end - current.left);
    Control& save = c.at("LabelSave");
    save.left = W / 2 - save.width / 2;
}

void Move_MelodySheet(Controls& c, const Settings& opt, const LayoutSize& s, double sheetHeight) {
    Control& sheet = c.at("MidiSheetCtl1");
    sheet.height = sheetHeight;
    if (opt.PosMelodybar == 0) sheet.top = s.H - sheet.height - c.at("FrameBottom").height;
    else if (opt.PosMelodybar == 1) sheet.top = c.at("FrameStatus").height;
    else return;
    sheet.left = 0;
    sheet.width = s.OW / kTwipsPerPixel;
}

void ApplyHighContrastLayout(Controls& c, const Settings& opt) {
    if (!opt.HighContrast) return;
    constexpr int white = Rgb(255, 255, 255), black = 0;
    for (const char* n : {"LabelTimeLine", "labelTime", "TotMillsc"}) c.at(n).visible = false;
    Control& cd = c.at("LabelCountDown");
    cd.fontSize = 16;
    cd.left = 3825;
    cd.top = 375;
    cd.width = 2760;
    cd.height = 405;
    cd.foreColor = white;
    Control& slider = c.at("SliderTime");
    slider.top = 405;
    slider.height = 345;
    Control& lb = c.at("LbList");
    lb.backColor = black;
    lb.foreColor = white;
    lb.fontSize = 14;
    c.at("LabelCurrent").fontSize = 14;
    c.at("LabelTitle").fontSize = 11;
    for (const char* n : {"LabelInterpreter", "LabelKey1", "LabelKey2", "LblTempo", "LbLtempo2",
                          "labelTonalita", "labelTitleNext", "LabelInterpreter2", "LblTempo_2",
                          "LblTempo2_2", "Labeltonalita2"})
        c.at(n).fontSize = 10;
    for (const char* n : {"LabelTitle", "LabelInterpreter", "LabelAuthor", "LabelKey1", "LabelKey2",
                          "LblTempo", "LbLtempo2", "labelTonalita", "labelTitleNext",
                          "LabelInterpreter2", "LabelAuthor2", "LblTempo_2", "LblTempo2_2",
                          "Labeltonalita2"})
        c.at(n).foreColor = white;
}

void ClampSizes(Controls& c) {
    for (auto& [name, ctl] : c.all()) {
        for (double* v : {&ctl.left, &ctl.top, &ctl.width, &ctl.height})
            if (!Finite(*v)) *v = 0;
        if (ctl.line) continue;
        if (ctl.width < 0) ctl.width = 0;
        if (ctl.height < 0) ctl.height = 0;
    }
}

}  // namespace zv
