#pragma once
// Services that reach outside the engine: message boxes, the status line and
// (added by the time services) clocks, timers, blocking waits and key state.
// Production code installs the real ones; tests install fakes from
// tests/support. A service left unset does nothing and answers the default.

#include <memory>
#include <string>

namespace zv {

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
};

struct Services {
    std::shared_ptr<IMessageBox> messages;
    std::shared_ptr<IStatusMessage> status;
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

}  // namespace zv
