#pragma once
// The one table from Qt key events to the virtual-key codes and Shift states
// that shortcuts, key polling and the main window's key-down forwarding use,
// and the application-wide key-state tracker built on it.
//
// Codes: letters 65-90, digits 48-57, F1-F12 112-123, Backspace 8, Tab 9,
// Enter 13, Shift 16, Ctrl 17, Alt 18, Esc 27, Space 32, Page Up/Down 33/34,
// End 35, Home 36, arrows 37-40 (Left, Up, Right, Down), Insert 45, Delete 46,
// keypad digits 96-105, keypad * 106, + 107, - 109, . 110, / 111. Every other
// key has no code (0). Shift state: Shift 1 + Ctrl 2 + Alt 4; Meta is ignored.

#include "platform/key_state.h"

#include <QObject>
#include <Qt>

class QKeyEvent;
class QCoreApplication;

namespace zv::platform {

namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Alt = 18, Escape = 27,
              Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38,
              Right = 39, Down = 40, Insert = 45, Delete = 46, Digit0 = 48, A = 65, Numpad0 = 96,
              Multiply = 106, Add = 107, Subtract = 109, Decimal = 110, Divide = 111, F1 = 112,
              F12 = 123;
}  // namespace vk

constexpr int kShiftBit = 1, kCtrlBit = 2, kAltBit = 4;

struct KeyCode {
    int vk = 0;     // 0: the key has no code
    int shift = 0;  // Shift 1 + Ctrl 2 + Alt 4
};

// The virtual-key code of a Qt key. Keypad keys are told apart by
// Qt::KeypadModifier. nativeScanCode (an X keyboard key code, 0 when unknown)
// gives the digit row its digit code when Shift turned the key into a symbol
// ("!" for Shift+1), as the key, not the character, is what shortcuts name.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers mods, quint32 nativeScanCode = 0);

// Shift 1 + Ctrl 2 + Alt 4 from Qt's modifiers; Meta and Keypad are ignored.
int ShiftStateFromQt(Qt::KeyboardModifiers mods);

// The code and Shift state of a key press or release. A modifier key counts
// in its own state while pressed (Ctrl pressed alone gives 17 with state 2),
// whatever the window system reported in the event.
KeyCode KeyCodeFromEvent(const QKeyEvent& event);

// Application-wide key state: installed as an event filter on the
// application, it sees every key event of every window and keeps "down" and
// "pressed since the last query" per virtual-key code. When the application
// loses the keyboard, every key counts as released (a key let go in another
// window never reports its release here). Ask it from the UI thread: for
// Shift, Ctrl and Alt it also asks the window system (a modifier held since
// before the start never sent a press).
class KeyStateTracker : public QObject, public IKeyState {
public:
    explicit KeyStateTracker(QObject* parent = nullptr);
    ~KeyStateTracker() override;

    void Install(QCoreApplication* app);
    void Uninstall();

    KeyQuery QueryKey(int vk) override;

    // Feeds one event (what the filter does); returns true when it was a key
    // event that changed or confirmed a key's state.
    bool HandleEvent(const QEvent& event);

    KeyStateTable& table() { return table_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyStateTable table_;
    QCoreApplication* installedOn_ = nullptr;
};

}  // namespace zv::platform
