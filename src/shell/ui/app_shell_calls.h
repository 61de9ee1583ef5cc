#pragma once
// The production IShellCalls: the windows and the desktop as the main
// window's behaviour asks for them. The main window owns it. Also the
// installation of the shell's hooks into the running order and the song lists.

#include "shell/shell_calls.h"

#include <functional>

class QWidget;

namespace zv {

struct App;

namespace shell {

class Mainw;

class AppShellCalls : public IShellCalls {
public:
    explicit AppShellCalls(App& app) : app_(app) {}

    // Set by whoever owns them: the splash, the hand-off listener and the
    // main window (its song grid's layout).
    std::function<void(int, const std::string&)> splash;
    std::function<void()> hookRemoteMessages;
    std::function<void()> unhookRemoteMessages;
    std::function<void()> applyMainLayout;
    std::function<void()> recreateSongGrid;
    QWidget* mainWindow = nullptr;

    void SplashStep(int progress, const std::string& text) override;
    void HookRemoteMessages() override;
    void UnhookRemoteMessages() override;
    void ApplyMainLayout() override;
    void RecreateSongGrid() override;
    void FillCoverCombo() override;
    void InitKeySignatureNames() override;
    void BuildVoiceNameTables() override;
    void UnhookMouseWheel() override;
    void MinimizeMainWindow() override;
    void QuitApplication() override;
    void ShowWaitWindow(const std::string& title, const std::string& subtitle) override;
    void KaraMon() override;
    bool KarMonitorChordBarVisible() override;
    void SetMainPicture(const std::string& songPicture, int margin, int left) override;
    bool OpenUrl(const std::string& url) override;
    std::string FindRemoteHelpProgram() override;
    std::string StartProgram(const std::string& path) override;

private:
    App& app_;
};

// The shell's calls into the running order, the transport and the mix.
void InstallShellHooks(App& app);
// The shell's calls that need the main window: the song lists in its grid.
void InstallShellWindow(App& app, Mainw& w);

}  // namespace shell
}  // namespace zv
