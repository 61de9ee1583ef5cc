#pragma once
// The one table from Qt key events to the virtual-key codes and Shift states
// that shortcuts, key polling and the main window's key-down forwarding use,
// and the application-wide key-state tracker built on it.
//
// Codes: letters 65-90, digits 48-57, F1-F12 112-123, Backspace 8, Tab 9,
// Enter 13, Shift 16, Ctrl 17, Alt 18, Esc 27, Space 32, Page Up/Down 33/34,
// End 35, Home 36, arrows 37-40 (Left, Up, Right, Down), Insert 45, Delete 46,
// keypad digits 96-105, keypad * 106, + 107, - 109, . 110, / 111, and the
// punctuation keys the shortcuts name: "+" 187, "," 188, "-" 189, "." 190,
// the key beside Enter 220, the apostrophe key 222, the 102nd key 226. Every
// other key has no code (0). Shift state: Shift 1 + Ctrl 2 + Alt 4; Meta,
// AltGr and the group switch add nothing.
//
// Shortcuts name keys by where they sit, as the keyboards performers learnt
// them on did: the digit row, the key beside Enter, the apostrophe key and the
// 102nd key go by their X keyboard key code (the physical key, whatever it
// types), "+", ",", "-" and "." by what the key types on the active layout
// (so the "+" of an Italian keyboard is the "+" key), letters by the letter
// (the US letter at that key on Cyrillic or Greek layouts). Events without a
// key code (synthetic, offscreen) are read as a US keyboard would type them.

#include "platform/key_state.h"

#include <QObject>
#include <Qt>

#include <memory>
#include <string>

class QKeyEvent;
class QCoreApplication;

namespace zv::platform {

namespace vk {
constexpr int Back = 8, Tab = 9, Return = 13, Shift = 16, Control = 17, Alt = 18, Pause = 19, Escape = 27,
              Space = 32, PageUp = 33, PageDown = 34, End = 35, Home = 36, Left = 37, Up = 38,
              Right = 39, Down = 40, Insert = 45, Delete = 46, Digit0 = 48, A = 65, Numpad0 = 96,
              Multiply = 106, Add = 107, Subtract = 109, Decimal = 110, Divide = 111, F1 = 112,
              F12 = 123, OemPlus = 187, OemComma = 188, OemMinus = 189, OemPeriod = 190, Oem5 = 220,
              Oem7 = 222, Oem102 = 226;
}  // namespace vk

constexpr int kShiftBit = 1, kCtrlBit = 2, kAltBit = 4;

struct KeyCode {
    int vk = 0;     // 0: the key has no code
    int shift = 0;  // Shift 1 + Ctrl 2 + Alt 4
};

// The characters a keyboard layout types with one key: its first two levels
// (unshifted, shifted), as Unicode code points; 0 for none or a dead key.
struct KeyLevels {
    char32_t unshifted = 0;
    char32_t shifted = 0;
};

// Which characters the keys of a keyboard layout type. nativeModifiers is the
// event's native state, from which a layout with several groups takes the
// active one.
class IKeyLayout {
public:
    virtual ~IKeyLayout() = default;
    virtual KeyLevels Levels(quint32 keycode, quint32 nativeModifiers) const = 0;
};

// A layout compiled by xkbcommon from its names ("us", "fr", "de", "ru"; "us,ru"
// gives two groups); nullptr when the keyboard data has no such layout.
std::unique_ptr<IKeyLayout> KeyLayoutFromNames(const std::string& layout, const std::string& variant = {});

// The layout of the display's keyboard: read from the X server's keymap under
// xcb (the active group comes with each event), else the default layout of
// the environment (XKB_DEFAULT_LAYOUT, "us"); nullptr when the keyboard data
// is missing. Read at first use; the key-state tracker has it read again when
// the program loses the keyboard (where layouts are changed) and on a
// layout-change event. A switch between the groups of one keymap needs no
// reload: each event carries its group.
const IKeyLayout* ActiveKeyLayout();
void ReloadActiveKeyLayout();

// The virtual-key code of a Qt key. Keypad keys are told apart by
// Qt::KeypadModifier. nativeScanCode is the X keyboard key code (evdev code +
// 8), 0 when unknown; layout gives the characters of that key (nullptr: the
// active layout), nativeModifiers its group.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers mods, quint32 nativeScanCode = 0,
                     const IKeyLayout* layout = nullptr, quint32 nativeModifiers = 0);

// Shift 1 + Ctrl 2 + Alt 4 from Qt's modifiers; Meta, AltGr (the group
// switch) and Keypad are ignored.
int ShiftStateFromQt(Qt::KeyboardModifiers mods);

// The code and Shift state of a key press or release. A modifier key counts
// in its own state while pressed (Ctrl pressed alone gives 17 with state 2),
// whatever the window system reported in the event.
KeyCode KeyCodeFromEvent(const QKeyEvent& event, const IKeyLayout* layout = nullptr);

// What a key press hands to the shortcuts: its code and Shift state, or
// {0, 0} ("not forwarded") for a key without a code and for any key typed
// while Meta is held, which belongs to the desktop. Auto-repeated presses are
// forwarded like new ones.
KeyCode ForwardedKeyPress(int qtKey, Qt::KeyboardModifiers mods, quint32 nativeScanCode,
                          const IKeyLayout* layout = nullptr, quint32 nativeModifiers = 0);
KeyCode ForwardedKeyPress(const QKeyEvent& event, const IKeyLayout* layout = nullptr);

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
