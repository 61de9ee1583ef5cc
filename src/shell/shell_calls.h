#pragma once
// Everything the main window's load, exit, timers and commands ask of other
// parts of the program. Each call is a virtual that does nothing by default,
// so a part that is not built yet simply has no effect; production installs
// AppShellCalls (ui/app_shell_calls.h), which forwards to the parts that exist, and
// tests install a recorder that keeps one ordered log of every call.

#include <string>

namespace zv {

// Calls without arguments or answer, by the names the rest of the program
// knows them by. Listed once here so the recorder in the tests and any
// forwarding class can be generated from the same list.
#define ZV_SHELL_VOID_CALLS(X)                                                                   \
    /* start-up */                                                                              \
    X(HookRemoteMessages) X(RealTimeProcessingOff) X(DBOpzioniDefault) X(DBSalvaOpzioni)        \
    X(ApplyMainFonts) X(ApplyMainLayout) X(RecreateSongGrid) X(ResetChannelParameters)         \
    X(cambiaDB) X(MIDIFile_ResetFlag) X(ClearLyricLines) X(LoadHandleMidi) X(InitAudioPlayers)  \
    X(FillCoverCombo) X(FillEffectCombos) X(InitKeySignatureNames) X(ListMidiOutDevices)         \
    X(BuildVoiceNameTables) X(LoadFavoriteFolders) X(SetupVideoWindows) X(LoadChannelDevices)    \
    X(LoadLockStates) X(StartSiaeLog) X(LoadDefaultBacktrackList) X(FillMoreSongsMenu)           \
    X(ShowMonitorMelodyBar) X(OpenMidiOutputs) X(CheckThreadTimer) X(ShowYoutubeStartPage)       \
    X(LOAD_DFSBank) X(CheckNotifications)                                                        \
    /* exit */                                                                                  \
    X(UnhookMouseWheel) X(StopClock) X(SilenceAll) X(CloseMidiDevices) X(UnloadBacktrackW)       \
    X(ShutdownAudio) X(FlushSiaeLog) X(MIDIFile_Clear) X(RunShutdownHooks) X(DeleteTempFiles)    \
    X(UnhookRemoteMessages) X(QuitApplication)                                                   \
    /* layout */                                                                                \
    X(RedrawLyrics) X(ResetLyricLines) X(ApplyCustomLyricFont) X(LayoutMainPanels)               \
    X(DrawMelodyBar) X(PopExplorer) X(PopEditView)                                               \
    /* key polling and hand-off */                                                              \
    X(SearchCtl_Search) X(MediaExplorer_Search) X(Catalogue_Control_restore)                     \
    X(Catalogue_Control_search) X(StopSong) X(SaveSynchronization) X(LoadNextInList)             \
    X(CommitSliderSeek) X(loadFromList)                                                          \
    /* commands */                                                                              \
    X(PopFile) X(popCatalogue) X(PopPerformanceView) X(ShowFormYoutube) X(SaveSongParameters)    \
    X(LoadBacktrackW) X(ShowBacktrackW) X(popRimbeat) X(PopZVCDP) X(KaraMon) X(ApriDB)           \
    X(CycleMelodyBarView) X(PopPianoKey) X(ApplyLyricFontSize) X(ClearSongsForOptions)           \
    X(ShowOpzioniW) X(ToggleBrowserFullScreen) X(PopDim600) X(PopDimMax) X(PopDimWin)            \
    X(MinimizeMainWindow)

class IShellCalls {
public:
    virtual ~IShellCalls() = default;

#define ZV_SHELL_DECLARE_VOID(name) \
    virtual void name() {}
    ZV_SHELL_VOID_CALLS(ZV_SHELL_DECLARE_VOID)
#undef ZV_SHELL_DECLARE_VOID

    // Runs a next-song load that arrived while the sequencer held TickLock;
    // called on every key tick, so it is not part of the recorded call logs.
    virtual void RunDeferredLoadNext() {}

    // --- calls with arguments ------------------------------------------------
    // The splash's progress bar (kept when progress < 0) and step text.
    virtual void SplashStep(int /*progress*/, const std::string& /*text*/) {}
    virtual void SetDefaultOptions() {}
    // Writes the options file; false when it failed (it showed its own box).
    virtual bool SaveOptions() { return true; }
    virtual void SelectMixPreset(int /*index*/) {}
    virtual void SetDisplayTickInterval(int /*ms*/) {}
    virtual void SoundFrevDone(int /*level*/) {}
    virtual void SoundFChoDone(int /*level*/) {}
    virtual void BindDatabase(const std::string& /*path*/) {}
    virtual void LayoutVideoWindow(int /*mode*/) {}
    virtual void MarkLyricRowDirty(int /*row*/) {}
    virtual void UnloadWindow(const std::string& /*name*/) {}
    virtual void LoadAudio(const std::string& /*path*/) {}
    virtual void LoadSong(const std::string& /*path*/, bool /*secondTrack*/, bool /*reserve*/) {}
    virtual void PlayYoutubeSong(const std::string& /*ref*/, const std::string& /*title*/,
                                 const std::string& /*path*/) {}
    virtual void METRO_COMMAND(int /*command*/) {}
    virtual void HandleShortcutKey(int /*keyCode*/, int /*shift*/) {}
    virtual void OpenSongList(int /*list*/) {}
    virtual void AudioMasterVolumeChanged(int /*percent*/) {}
    virtual void MidiMasterVolumeChanged(int /*percent*/) {}
    virtual void Mix_now(bool /*fast*/) {}
    // An item of a BrowseW menu was chosen (the menu form's handlers).
    virtual void MenuItemChosen(const std::string& /*item*/) {}
    virtual void ShowWaitWindow(const std::string& /*title*/, const std::string& /*subtitle*/) {}
    // Main picture: the song's own picture file (empty: the karaoke
    // background) with its top/bottom margin and left offset in pixels.
    virtual void SetMainPicture(const std::string& /*songPicture*/, int /*margin*/, int /*left*/) {}

    // --- questions -------------------------------------------------------------
    virtual std::string percDATABASE() { return {}; }
    virtual bool FileExists(const std::string& /*path*/) { return true; }
    // True when the update check asks the program to quit (to install).
    virtual bool CheckForUpdates(bool /*silent*/) { return false; }
    virtual std::string SongListName0() { return {}; }
    virtual std::string ReadYtbVideoRef(const std::string& /*path*/) { return {}; }
    // Nothing reserved after the current song (the next-song label says STOP).
    virtual bool NothingFollows() { return true; }
    virtual bool Catalogue_IS_HIDDEN() { return false; }
    virtual bool IsAnythingPlaying() { return false; }
    virtual int MidiSheetHeight() { return 0; }
    virtual bool KarMonitorVisible() { return false; }
    virtual bool KarMonitorChordBarVisible() { return false; }
    // Opens an address with the desktop; false when that failed.
    virtual bool OpenUrl(const std::string& /*url*/) { return false; }
    // The remote-help program on PATH ("" when it is not installed).
    virtual std::string FindRemoteHelpProgram() { return {}; }
    // Starts a program with no arguments and no shell; "" on success, else
    // the reason it failed.
    virtual std::string StartProgram(const std::string& /*path*/) { return "not started"; }
};

}  // namespace zv
