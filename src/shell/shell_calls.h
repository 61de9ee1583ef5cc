#pragma once
// What the main window's load, exit, timers and commands ask of the windows
// and of the desktop. Engine calls go straight to their functions and calls
// into the running order through ShellHooks; this is only what needs a
// widget, a window of another part or the desktop. The main window owns the
// production one (ui/app_shell_calls.h); tests use RecordingShellCalls
// (tests/support/recording_shell_calls.h).

#include <string>

namespace zv {

class IShellCalls {
public:
    virtual ~IShellCalls() = default;

    // --- start-up and exit -------------------------------------------------
    // The splash's progress bar (kept when progress < 0) and step text.
    virtual void SplashStep(int progress, const std::string& text) = 0;
    // The hand-off listener for songs sent by a second start of the program.
    virtual void HookRemoteMessages() = 0;
    virtual void UnhookRemoteMessages() = 0;
    // Start-up steps 7 and 11 on the song grid widget.
    virtual void ApplyMainLayout() = 0;
    virtual void RecreateSongGrid() = 0;
    // The main window's cover-set list.
    virtual void FillCoverCombo() = 0;
    // The mixer's key-signature names (step 25) and the instrument and
    // drum-kit name tables (step 30).
    virtual void InitKeySignatureNames() = 0;
    virtual void BuildVoiceNameTables() = 0;
    virtual void UnhookMouseWheel() = 0;
    virtual void MinimizeMainWindow() = 0;
    // Ends the event loop (queued, so an exit during start-up ends it too).
    virtual void QuitApplication() = 0;
    // The program's wait window with a title and a subtitle.
    virtual void ShowWaitWindow(const std::string& title, const std::string& subtitle) = 0;

    // --- other windows ---------------------------------------------------------
    // The karaoke monitor: shows or hides it (made on first use).
    virtual void KaraMon() = 0;
    virtual bool KarMonitorChordBarVisible() = 0;
    // Main picture: the song's own picture file (empty: the karaoke
    // background) with its top/bottom margin and left offset in pixels.
    virtual void SetMainPicture(const std::string& songPicture, int margin, int left) = 0;

    // --- the desktop -------------------------------------------------------------
    // Opens an address with the desktop; false when that failed.
    virtual bool OpenUrl(const std::string& url) = 0;
    // The remote-help program on PATH ("" when it is not installed).
    virtual std::string FindRemoteHelpProgram() = 0;
    // Starts a program with no arguments and no shell; "" on success, else
    // the reason it failed.
    virtual std::string StartProgram(const std::string& path) = 0;
};

}  // namespace zv
