#pragma once
// The production IShellCalls: forwards each call to the part of the program
// that implements it. Calls whose owners are built later stay the base
// class's no-ops; they are listed in shell_calls.h with everything else.

#include "shell/shell_calls.h"

#include <functional>

class QWidget;

namespace zv {

struct App;

namespace shell {

class AppShellCalls : public IShellCalls {
public:
    explicit AppShellCalls(App& app) : app_(app) {}

    // Set by whoever owns them: the splash, the hand-off listener, the main
    // window (minimise) and the song grid's layout.
    std::function<void(int, const std::string&)> splash;
    std::function<void()> hookRemoteMessages;
    std::function<void()> unhookRemoteMessages;
    std::function<void()> applyMainLayout;
    std::function<void()> recreateSongGrid;
    QWidget* mainWindow = nullptr;

    void SplashStep(int progress, const std::string& text) override;
    void HookRemoteMessages() override;
    void UnhookRemoteMessages() override;
    void SetDefaultOptions() override;
    bool SaveOptions() override;
    void ApplyMainLayout() override;
    void RecreateSongGrid() override;
    void RealTimeProcessingOff() override;
    void ShowWaitWindow(const std::string& title, const std::string& subtitle) override;
    void MIDIFile_ResetFlag() override;
    void MIDIFile_Clear() override;
    void LoadHandleMidi() override;
    void InitAudioPlayers() override;
    void ShutdownAudio() override;
    void FillCoverCombo() override;
    void SelectMixPreset(int index) override;
    void LayoutVideoWindow(int mode) override;
    void MarkLyricRowDirty(int row) override;
    void LoadNextInList() override;
    void RunDeferredLoadNext() override;
    void loadFromList() override;
    void CommitSliderSeek() override;
    void Mix_now(bool manual) override;
    bool NothingFollows() override;
    bool IsAnythingPlaying() override;
    void LoadChannelDevices() override;
    void LoadLockStates() override;
    void ClearLyricLines() override;
    void ListMidiOutDevices() override;
    void OpenMidiOutputs() override;
    void CheckThreadTimer() override;
    void StopClock() override;
    void SilenceAll() override;
    void CloseMidiDevices() override;
    void RunShutdownHooks() override;
    void DeleteTempFiles() override;
    void QuitApplication() override;
    void StopSong() override;
    void ClearSongsForOptions() override;
    void MinimizeMainWindow() override;
    bool FileExists(const std::string& path) override;
    bool OpenUrl(const std::string& url) override;
    // A song named on the command line opens as a song outside the database.
    void LoadAudio(const std::string& path) override;
    void LoadSong(const std::string& path, bool secondTrack, bool reserve) override;
    std::string FindRemoteHelpProgram() override;
    std::string StartProgram(const std::string& path) override;
    void SetupVideoWindows() override;
    void SetDisplayTickInterval(int ms) override;
    void KaraMon() override;
    bool KarMonitorVisible() override;
    bool KarMonitorChordBarVisible() override;
    void RedrawLyrics() override;
    void ResetLyricLines() override;
    void ApplyCustomLyricFont() override;
    void LayoutMainPanels() override;
    void ApplyLyricFontSize() override;

private:
    App& app_;
};

}  // namespace shell
}  // namespace zv
