#pragma once
// Services that reach outside the engine: message boxes, the status line and
// (added by the time services) clocks, timers, blocking waits and key state.
// Production code installs the real ones; tests install fakes from
// tests/support. A service left unset does nothing and answers the default.

#include "platform/time/blocking_wait.h"
#include "platform/time/monotonic_clock.h"
#include "platform/time/timer_service.h"
#include "platform/key_state.h"

#include <memory>
#include <string>

namespace zv {

class IPassedFileOpener;
class IDialogs;

enum class MsgIcon { None, Critical, Exclamation, Information, Question };
enum class MsgButtons { Ok, YesNo, YesNoCancel, OkCancel };
enum class MsgAnswer { Ok, Yes, No, Cancel };

// Modal message boxes. Titles are normally UiText 123 "Error!",
// 126 "Warning!" or 128 "Info".
class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    virtual MsgAnswer Show(const std::string& title, const std::string& text, MsgIcon icon,
                           MsgButtons buttons) = 0;
};

// The main window's transient status message (shown for 3 seconds).
class IStatusMessage {
public:
    virtual ~IStatusMessage() = default;
    virtual void ShowStatusMessage(const std::string& text) = 0;
    // The same in a colour of the options' RGB form (red in the low byte).
    virtual void ShowColouredStatusMessage(const std::string& text, int rgb) = 0;
};

struct Services {
    std::shared_ptr<IMessageBox> messages;
    std::shared_ptr<IStatusMessage> status;
    std::shared_ptr<platform::MonotonicClock> clock;   // time since start, never backwards
    std::shared_ptr<platform::TimerService> timers;    // precise UI-thread timers
    std::shared_ptr<platform::IBlockingWait> wait;     // waits that keep windows painting
    std::shared_ptr<IKeyState> keys;                   // asynchronous key state by virtual-key code
    // Opens a file handed over by a second start (core/handoff.h); set by the
    // running order; while unset a hand-off opens nothing.
    std::shared_ptr<IPassedFileOpener> passedFiles;
    // The common dialogs (core/dialog_service.h); while unset every dialog
    // answers as if cancelled.
    std::shared_ptr<IDialogs> dialogs;
};

// Null-safe front doors: with no service installed a box answers as if the
// performer pressed the default button (Ok, or No for questions).
inline MsgAnswer ShowMessage(Services& s, const std::string& title, const std::string& text,
                             MsgIcon icon, MsgButtons buttons = MsgButtons::Ok) {
    if (!s.messages) return buttons == MsgButtons::Ok ? MsgAnswer::Ok : MsgAnswer::No;
    return s.messages->Show(title, text, icon, buttons);
}

inline void ShowStatus(Services& s, const std::string& text) {
    if (s.status) s.status->ShowStatusMessage(text);
}

// Blocks for ms milliseconds while windows keep painting and no user input is
// delivered; true when Esc ended it early (only with escAborts). With no
// service installed it returns at once.
inline bool BlockingWait(Services& s, int ms, bool escAborts) {
    return s.wait ? s.wait->Wait(ms, escAborts) : false;
}

}  // namespace zv
