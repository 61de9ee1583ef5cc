#pragma once
// The settings model: one variable per option of the options file zvopt.ini,
// by its documented name and with its default, and the state worked out
// from the options (not stored). The file layout, ranges and labels live in
// one table (options_table.cpp); LoadOptions/SaveOptions/SetDefaultOptions
// are generated from it.
//
// Colours are 32-bit RGB numbers with red in the low byte (see Rgb()).
// Indexed options are std::array members indexed from 0, as the options
// dialog and the other subsystems index them.

#include "core/hook_check.h"
#include "core/hooks.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct App;

// Red + 256 x green + 65536 x blue, the way every colour option is stored.
constexpr int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

struct Settings {
    int ClockResolution = 100;   // ms; every load sets 5 for ClockKind 2, else 100
    int ClockPeriod = 10;        // sequencer tick, ms
    int ClockKind = 1;           // 0 UI timer, 1-2 multimedia timer, 3 timer queue, 4 thread timer
    int StartDelayMs = 0;
    int Autostart = 1;           // 1: playback starts as soon as a song is loaded
    bool AutoNext = true;
    bool StopAtSongEnd = false;
    bool NextRandom = false;
    int DefaultPort = 0;
    bool AllowMultiMidiOut = false;
    int MetronomeDevice = 0;
    int NoteOffMode = 1;
    int StartAtFirstNote = 1;
    bool EndAtLastNote = true;
    bool BallBnc = false;
    bool MidiComp = false;
    int MidiCompMin = 50;
    int MidiCompMax = 100;
    bool AudioSilenceSkip = true;  // the audio page's "Cut initial silence" (CutInitialSilence)
    bool AudioFastLoad = false;
    bool PreloadAudio = true;
    bool AsyncPreload = false;
    bool NoDistTempoMp3 = true;
    bool AudioComp = false;
    double AudioCGain = 4.0;
    double AudioCThold = -30.0;
    double CompressorRatio = 3.0;
    bool AudioEnhancerOn = false;
    double AudioEnhancerFreq = 93.0;
    double AudioEnhancerGain = 4.0;
    double AudioEnhancerAmpl = 12.0;
    int AudioMasterVolume = 100;
    int AudioMasterVolume2 = 100;
    int AudioTuning = 0;
    int AudioDevice = 0;
    int SecondAudioDevice = -1;  // -1: not used
    int SecondTrackAudioDevice = 0;
    int ZseDevice = 0;
    bool UseAsioDriver = false;
    int FastForwardMs = 3000;
    int AudioBufferMs = 40;
    int Smoothin = 50;
    int Smoothout = 10;
    bool ShowChannelGain = true;
    int AudioVol = 80;
    int MidiVol = 100;
    bool SendSYSEX = true;
    std::string SysExlist = "";
    bool SysexDtail = false;
    int SysexMode = 0;
    int ResetMode = 0;
    int MidiStartWaitMs = 0;
    bool ResetGsBeforeSong = true;
    int SysExSleep = 5;
    bool MidiOptimize = true;
    bool OnlySelectedControllers = false;
    int LightLoad = 0;
    bool IgnoreResetSysEx = false;
    bool PCfrom1 = true;
    bool XlightDrm = false;
    int DrumEffectMode = 1;
    int IgnoreChannelOnLoad = 0;
    int KeySens = 0;
    int MidiInDevice = -1;
    int CountInBars = 0;
    bool MetronomeMetricCheck = false;
    int MetronomeBellNote = 34;
    int MetronomeClickNote = 33;
    int MetronomeBellVelocity = 110;
    int MetronomeClickVelocity = 110;
    int MetronomeShift = 0;
    int MetronomeMethod = 0;
    bool LOCmode = true;
    bool UseZseSynth = false;    // stored, but off after every load: the synthesizer never starts
    bool SynthAlsoPorts = false;
    std::string SoundFontPath = "";
    int ZsePolyphony = 64;
    int ZseOutputGain = 100;
    bool ZseCustomEffects = false;
    bool ZseComp = false;
    double ZseCGain = 4.0;
    double ZseCThold = -30.0;
    double ZseCRatio = 3.0;
    bool ZseEnhancerOn = false;
    double ZseEnhancerFreq = 93.0;
    double ZseEnhancerGain = 4.0;
    double ZseEnhancerAmpl = 12.0;
    std::array<int, 9> ZseEffectParams{0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool UseVstHost = false;
    std::string VstiPath = "";
    int SynthFineTuning = 0;
    int SynthReverbLevel = 100;
    int SynthChorusLevel = 100;
    bool MidiLedsOff = false;
    bool VuMetersOff = false;
    int BaseMidiVol = 75;
    int TunerSustain = 20;
    int TunerDynamics = 110;
    int TunerTranspose = 0;
    int TunerPatch = 24;
    bool MelodyBarScroll = true;
    bool Locmelody = false;
    int PosMelodybar = 0;
    int MelodyBarMode = 0;
    int MelodyBarMON = 0;
    bool MelodyChrd = false;
    bool ShowMelodyBarAtStart = false;
    bool ShowChordGridAtStart = false;
    int AutoMix = 0;
    int MixTimeMs = 3000;
    std::array<int, 5> MixCurveIn{100, 75, 50, 25, 0};
    std::array<int, 5> MixCurveOut{0, 25, 50, 75, 100};
    int MixPresetIndex = 0;
    bool Frameskip = true;
    int TalkOverVolume = 25;
    bool DoubleBuffer = false;
    bool AutoCheckUpdates = true;
    int DigitKeysMode = 0;
    int SpaceFN = 0;
    int SearchPanelPosition = 0;
    bool DoubleEscape = false;
    bool ShowClock = false;
    bool HighContrast = false;
    bool FlashCountdown = true;
    bool AutoHideTablet = false;
    int TabletPosMode = 0;
    int Fps = 1;
    int WindowMode = 0;
    int ChrdNotate = 0;          // -1 English, 0 as in the file, 1 Italian
    bool ChrdNoBss = false;
    bool ChrdTransposition = true;
    bool ChordTextEvents = false;
    int ChrdCol = Rgb(236, 45, 20);
    int ChrdColBk = Rgb(210, 210, 255);
    int Chrdbarsize = 12;
    bool ScrollChordBar = true;
    int ChordBarCells = 4;
    std::array<int, 4> ChordBarColors{Rgb(223, 223, 223), Rgb(255, 255, 255), Rgb(0, 0, 0), Rgb(100, 100, 100)};
    bool TextOnKarMonitor = true;
    int TxtForeColor = 0;
    std::string TxtFontName = "arial";
    int TxtFontSize = 16;
    bool TxtFontBold = false;
    bool TxtFontItalic = false;
    int TxtBackColor = 16777215;
    int RtfBackColor = 16777215;
    bool TxtCustomColors = false;
    bool RtfCustomColors = false;
    int Theme = 21;
    bool UseBackgroundPicture = true;
    std::array<int, 2> KarTextColor{Rgb(255, 255, 255), Rgb(255, 255, 128)};
    std::array<int, 2> KarSungColor{Rgb(255, 0, 0), Rgb(254, 96, 1)};
    int KarShadowColor = Rgb(0, 64, 128);
    int KarNextLineColor = Rgb(199, 180, 180);
    double KarNextLineScale = 0.6;
    int BackgroundColor = 0;
    std::string KarFontName = "Tahoma";
    int FontSizeMain = 36;
    bool Mbld = true;
    bool Mitlc = false;
    bool MainFontStrikethru = false;
    bool MainFontUnderline = false;
    int FontCharset = 1;
    int LyricDisplayStyle = 1;
    int KarFitMode = 2;
    int KarTextEffect = 2;
    int KarMonStyle = 2;
    int KarMonBaseFontSize = 36;
    std::string ImageKar = "";   // "" after a load when the file is missing
    std::string BannerPicturePath = "";
    bool FixedKarMonitor = false;
    bool ShowMonitorLogo = true;
    bool ShowNextSongOnMonitor = true;
    int MediaImgMode = 0;
    int ImageCrop = 1;
    int OFFSETKAR = 0;
    bool DUvidCodingFirst = false;
    bool ForceWaveKar = true;
    bool CdgCustomBack = false;
    bool CdgBorder = false;
    // Levels 1..15 of the CD+G colour components; the options dialog's
    // "Bias-Color" sliders (CdgBackRed/Green/Blue) edit these.
    int CdgRedLevel = 10;
    int CdgGreenLevel = 10;
    int CdgBlueLevel = 10;
    int CdgOffset = 0;
    int VideoDelayMs = 0;
    bool OnlyExtVideo = false;
    bool NoSecondVideo = false;
    bool RatioVideo = false;
    bool AssLoopVid = false;
    int PosTxtVid = 1;
    int VideoASSt = 0;
    bool VideoOnDirectX = true;
    std::string ListOrder = "ID";
    int RowsSlist = 5;
    int MainGridColumns = 5;
    int CellSizeY = 10;
    int MaxCellChars = 32;
    int GridLayout = 1;          // 0 left, 1 below (several columns), 2 right; other values kept
    int SlistWidth = 4000;       // twips
    bool ShowInfoLine = false;
    int GridInfoMode = 0;
    int TypeSearchMode = 0;
    int GridStyle = 1;
    int TextStyle = 0;
    int ListBG = 16777215;
    int ListHLIG = Rgb(255, 255, 160);
    int MidiSongColor = 0;
    int AudioSongColor = Rgb(180, 0, 0);
    int CdgSongColor = Rgb(0, 0, 180);
    int VideoSongColor = Rgb(0, 160, 0);
    int TextSongColor = Rgb(140, 140, 40);
    int ImageSongColor = Rgb(255, 128, 64);
    int MgvSongColor = Rgb(128, 0, 64);
    int AgvSongColor = Rgb(255, 0, 128);
    int ExecColor = Rgb(205, 205, 205);
    int StreamSongColor = Rgb(0, 128, 128);
    std::string SongListFont = "Tahoma";
    bool SongListBold = false;
    bool SongListOnMonitor = false;
    bool ColorPlaying = false;
    bool PreloadSongLists = false;
    bool KeepSongListVisible = false;
    bool ShowKaraokeIcon = true;
    int MonitorListColumns = 5;
    std::string FolderListPath1 = "";  // the program folder when empty (F11 list)
    std::string FolderListPath2 = "";  // the program folder when empty (F12 list)
    std::string GroupNameF = "SongList F1..F9";
    std::string GroupNameShiftF = "Shift + F1..F10";
    std::string GroupNameCtrlF = "Ctrl + F1..F10";
    std::string GroupNameShiftCtrlF = "Shift + Ctrl F1..F10";
    std::string MediaExplorerPattern = "*.mid;*.kar;*.mp3;*.wav;";
    bool SiaeDoNotInsert = false;
    int SiaeSaveMode = 0;
    bool SubtitleShown = true;
    std::string SubtitleText;
    int SubtitleBackColor = 0;
    int SubtitleForeColor = 16777215;
    int SubtitleSpeed = 20;
    std::string SubtitleFontName = "Arial";
    int SubtitleFontSize = 28;
    bool SubtitleFontBold = true;
    bool SubtitleFontItalic = false;
    bool SubtitleFontUnderline = false;
    bool SubtitleFontStrikethru = false;
    std::array<bool, 16> PianoViewChannels{true, true, true, true, true, true, true, true, true, false, true, true, true, true, true, true};
    std::array<int, 1> EditScoreTrack{4};  // channel 1..16 of the editor's score strip
    std::array<int, 2> ScoreSheetTracks{4, 4};
    bool MetricsInBars = false;
    int SheetChordFontSize1 = 9;
    int SheetLyricFontSize1 = 10;
    double SheetScale1 = 1.0;
    int SheetMeasures1 = 4;
    int SheetChordFontSize2 = 9;
    int SheetLyricFontSize2 = 10;
    double SheetScale2 = 1.0;
    int SheetMeasures2 = 4;
    bool BacktrackRandom = false;
    int BacktrackFontSize = 10;
    int BacktrackVolume = 50;
    bool BacktrackSkipSilence = false;
    int BacktrackFadeIn = 500;
    int BacktrackFadeOut = 500;
    bool DjNoWaveformScroll = false;
    bool SampleComp = false;
    bool SampleMono = false;
    int ImportTargetList = 1;
    bool ImportNameAsTitle = false;
    bool ImportQuickCheck = true;
    bool ImportSkipExisting = false;
    bool ImportCopyTo = false;
    bool ImportMoveFiles = false;
    // Handed to the reader of old 4.x databases when it opens one; never
    // logged or shown.
    std::string LegacyDbPassword = "582914";
    // The import window's "Write Singer from folder name" and its copy folder
    // (LabelCopyPath), stored at the end of every import.
    bool ImportSingerFromFolder = false;
    std::string ImportCopyFolder;
};

// The lock-state file othlock.ini and the channel device map mdevices.ini:
// what they hold, and the steps that show it on the mixer once read.
struct LockFiles {
    // othlock.ini, nine lines in this order.
    bool LockVolume = false;
    bool LockEq = false;
    bool LockCover = false;
    int CoverSet = 0;                       // chosen cover sound set
    int AudioVolumeSlider = 100;            // value of SliderAudioVol
    std::array<int, 3> EqSliders{0, 0, 0};  // values of SliderEq(0..2)
    bool AutoLockKeys = false;              // lock the keyboard after idle ticks

    // mdevices.ini: MIDI output device of channels 1..16 (index 0 unused),
    // by position in the device list, and each device's name beside it
    // ("" when the file had none) with the position it was last seen at.
    std::array<int, 17> ChannelPort{};
    std::array<std::string, 17> ChannelPortName{};
    std::array<int, 17> ChannelPortNameAt{};
    // The MIDI output devices' names by position as the system lists them
    // now; installed by the sequencer, which owns the list.
    std::function<std::vector<std::string>()> DeviceNames;
    void Check(HookCheck& c) const { c("LockFiles::DeviceNames", DeviceNames); }

    // Run after a successful read, so the mixer can show what was read.
    std::vector<NamedStep> afterLockStatesLoaded;
    std::vector<NamedStep> afterChannelDevicesLoaded;
};

// Values worked out from the options or set at run time, never stored in
// zvopt.ini.
struct DerivedState {
    // Song-grid arithmetic of ApplyMainLayout.
    int GridRowsPerColumn = 5;
    int GridColumnCount = 1;
    int GridRowHeight = 0;

    bool MainWindowMaximized = false;
    bool ModalDialogOpen = false;
    bool UseAttrFileCheck = false;     // FileExists asks by attributes while set
    std::string SiaeListFile;          // this run's played-songs log file
    bool AsioEnabled = false;          // nothing sets these three switches
    bool MidiInEnabled = false;
    bool SynthEnabled = false;
    bool DxDebugMode = false;
    int DxDebugValue1 = 0;
    int DxDebugValue2 = 0;
    bool KeysLocked = false;
    int Mp3ExportQuality = 6;          // not stored: 6 at every start

    // Set by every options load.
    bool CtrlSSavesParameters = false;  // true after a load that ends with a complete set
    bool WriteSyltTag = true;
    int LyricSizeStep = 1;
    int ChannelLabelBackColor = 0;      // the menu-text colour
    int ChannelLabelHighlight = Rgb(66, 100, 113);
    std::array<int, 2> MenuLabelColors{Rgb(0, 23, 40), 0};
    std::array<int, 4> ImageCropMargins{0, 53, 65, 75};

    // Restart flags of the options dialog: 0 devices/engines, 1 language.
    std::array<bool, 2> SettingsChanged{false, false};

    // Channels keep their own MIDI output across the channel reset (the
    // mixer's CheckLock; stands for the presence of mdevices.ini).
    bool LockChannelPorts = false;
    LockFiles lockFiles;
};

// ---- The options file ------------------------------------------------------

// zvopt.ini has exactly this many positional lines, each `value,"label"`.
inline constexpr int kOptionLineCount = 311;
inline constexpr const char* kOptionsFileName = "zvopt.ini";

enum class OptionType { Bool, Int, Double, Text };

// What a stored number outside its row's range turns into.
enum class OutOfRange { Default, Clamp, Keep };

template <class T>
struct OptionField {
    T& (*ref)(Settings&) = nullptr;
    const T& (*cref)(const Settings&) = nullptr;
};

// One line of the options file. Exactly one field matches `type`.
struct OptionRow {
    int line = 0;  // 1-based position in the file
    std::string_view label;
    OptionType type = OptionType::Int;
    OptionField<bool> b;
    OptionField<int> i;
    OptionField<double> d;
    OptionField<std::string> s;
    bool defBool = false;
    std::int64_t defInt = 0;
    double defDouble = 0;
    std::string_view defText;
    double min = 0, max = 0;  // numbers only
    OutOfRange action = OutOfRange::Keep;
};

// The rows in line order, one per line 1..kOptionLineCount.
std::span<const OptionRow> OptionTable();

// Every option to its row's default (memory only).
void SetDefaultOptions(Settings& s);

// The whole file as written: UTF-8, CR LF after every line.
std::string FormatOptionsFile(const Settings& s);

struct OptionsParseResult {
    int linesRead = 0;  // lines whose value was taken (possibly clamped or defaulted by range)
    int badLines = 0;   // lines present but unreadable, or with another label: default taken
    int missingLines = 0;  // lines the file does not have: default taken
    bool Unreadable() const { return linesRead == 0; }
};

// Reads the file's lines into `s` by position. Every line is checked on its
// own: a line that is malformed, has the wrong label or a value of the wrong
// kind gets its default and the others still load; numbers outside their
// range are handled by the row's action.
OptionsParseResult ParseOptionsFile(std::string_view bytes, Settings& s);

// ---- Operations on the running program -------------------------------------

// SetDefaultOptions on app.core.opt, with the folder lists at the program
// folder.
void SetDefaultOptions(App& app);

// Reads zvopt.ini from the program folder. The level is kept for the
// callers: 999 reads every entry and 700 the entries of the older layout;
// with one layout of our own both read the same lines. A missing file gives
// the defaults (written at once); a file that cannot be read at all is kept
// as zvopt.ini.bad, the defaults are written and an information box says so;
// a file with some lines missing or unreadable loads the rest, is copied to
// zvopt.ini.bad, written back whole and named in the debug list.
// Afterwards the forced values are set, CtrlSSavesParameters is True and the
// afterOptionsApplied hooks run. False when the defaults had to be taken.
bool LoadOptions(App& app, int level = 999);

// Writes zvopt.ini atomically; a failure leaves the old file and shows an
// error box. False on failure.
bool SaveOptions(App& app);

// The values every load sets whatever the file holds.
void ApplyForcedOptionValues(App& app);

// Reads the options again, then runs the registered display steps in order,
// then the channel devices and lock states, then the afterOptionsApplied
// hooks. It leaves SettingsChanged as it is.
void ApplyDisplayOptions(App& app);

// ---- Song-grid arithmetic --------------------------------------------------

struct GridGeometry {
    int gridWidthTwips = 0;
    int gridHeightTwips = 0;
    int scrollBarWidthPx = 17;
    int twipsPerPixelY = 15;
};

struct GridLayoutResult {
    int rowsPerColumn = 0;
    int columnCount = 0;
    int rowHeight = 0;
    int slistWidth = 0;        // the multi-column layout only; otherwise SlistWidth stays
    bool multiColumn = false;  // horizontal scroll bar; otherwise a vertical one
    bool wordWrap = false;
};

// Pure: the grid's rows per column, column bound and row height from the
// options and the grid's size.
GridLayoutResult ComputeGridLayout(const Settings& s, const GridGeometry& g);

// Sets GridRowsPerColumn, GridColumnCount, GridRowHeight (and SlistWidth in
// the multi-column layout) from ComputeGridLayout.
GridLayoutResult ApplyMainLayout(App& app, const GridGeometry& g);

// New interface texts (message boxes of the options file).
inline constexpr int kUiTextOptionsFileReset = 770;   // unreadable file replaced by defaults
inline constexpr int kUiTextOptionsSaveFailed = 771;  // the options could not be saved

}  // namespace zv
