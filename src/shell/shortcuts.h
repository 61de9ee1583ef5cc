#pragma once
// The keyboard-shortcut dispatcher: one key press (a virtual-key code and the
// modifier mask 1 Shift, 2 Ctrl, 4 Alt) becomes at most one command. Every
// key passes the same gates in a fixed order (recording, exit, the lock, the
// Esc state, the Ctrl+Alt window keys, the panels that keep the keyboard)
// before the digit keys, the Esc branch or the key map act. The main window,
// its tablet keypad and the menu form feed it; it runs on the UI thread.

#include "shell/layout.h"

#include <map>
#include <string>
#include <vector>

namespace zv {

struct App;
class Shell;
class IMainView;
class IMenuPresenter;
class IPointer;

// What the dispatcher needs of the main window.
class IShortcutHost {
public:
    virtual ~IShortcutHost() = default;
    // The main window's control table (FrameList, LabelSave, FrameMixer, ...).
    virtual Controls& controls() = 0;
    virtual void ShowStatusMessage(const std::string& text) = 0;
    virtual void Focus(const std::string& control) = 0;
    // The control table changed: show it.
    virtual void ControlsChanged() = 0;
    // The exit command (ExitPrg_Click).
    virtual void ExitProgram() = 0;
    // Move_barraAccordi: the chord bar placed again.
    virtual void MoveChordBar() = 0;
    // Pops up one of the menu form's menus at the mouse and runs the chosen item.
    virtual void PopUpMenuAtCursor(const std::string& menu) = 0;
};

// The dispatcher. A call made while another key is being dispatched is
// dropped and written to the debug list.
void HandleShortcutKey(App& app, IShortcutHost& host, int keyCode, int shift);

// Every registry command a key can run (the key map's, the digit keys' and
// the dispatcher's own), for the wiring's check and for tests.
const std::vector<std::string>& ShortcutCommandNames();
// The commands of keys whose owners are not built yet, by owner; until an
// owner registers its command the key does nothing.
const std::map<std::string, std::string>& ShortcutWaitingCommands();
// The key commands neither registered nor waiting for an owner: connections
// forgotten, which the start-up reports.
std::vector<std::string> UnregisteredShortcutCommands(const App& app);

// The Esc stop (armed first when DoubleEscape is on); with normalView the
// Normal view follows the stop.
void EscStop(App& app, bool normalView);

// The shell's own key commands: popAutoLockK (the automatic lock on or off,
// kept in othlock.ini).
void RegisterShortcutCommands(App& app);

// The main window's Shell as the dispatcher's host.
class ShellShortcutHost : public IShortcutHost {
public:
    ShellShortcutHost(Shell& shell, IMainView& view, IMenuPresenter& menus, IPointer& pointer)
        : shell_(shell), view_(view), menus_(menus), pointer_(pointer) {}
    Controls& controls() override;
    void ShowStatusMessage(const std::string& text) override;
    void Focus(const std::string& control) override;
    void ControlsChanged() override;
    void ExitProgram() override;
    void MoveChordBar() override;
    void PopUpMenuAtCursor(const std::string& menu) override;

private:
    Shell& shell_;
    IMainView& view_;
    IMenuPresenter& menus_;
    IPointer& pointer_;
};

}  // namespace zv
