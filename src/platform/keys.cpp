#include "platform/keys.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

namespace zv::platform {

// ---------------------------------------------------------------------------
// KeyStateTable

KeyQuery KeyStateTable::QueryKey(int code) {
    if (code < 0 || code > 255) return {};
    const uint8_t before = keys_[static_cast<size_t>(code)].fetch_and(static_cast<uint8_t>(~kPressed));
    return {(before & kDown) != 0, (before & kPressed) != 0};
}

void KeyStateTable::Press(int code) {
    if (code <= 0 || code > 255) return;
    keys_[static_cast<size_t>(code)].fetch_or(kDown | kPressed);
}

void KeyStateTable::Release(int code) {
    if (code <= 0 || code > 255) return;
    keys_[static_cast<size_t>(code)].fetch_and(static_cast<uint8_t>(~kDown));
}

void KeyStateTable::ReleaseAll() {
    for (auto& k : keys_) k.fetch_and(static_cast<uint8_t>(~kDown));
}

bool KeyStateTable::IsDown(int code) const {
    if (code < 0 || code > 255) return false;
    return (keys_[static_cast<size_t>(code)].load() & kDown) != 0;
}

// ---------------------------------------------------------------------------
// The key-code table

namespace {

// X keyboard key codes of the digit row 1..9, 0 (evdev code + 8), the same
// under X11 and Wayland.
constexpr quint32 kScanDigit1 = 10;
constexpr quint32 kScanDigit0 = 19;

int KeypadOnlyKey(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Asterisk: return vk::Multiply;
        case Qt::Key_Plus: return vk::Add;
        case Qt::Key_Minus: return vk::Subtract;
        case Qt::Key_Period:
        case Qt::Key_Comma: return vk::Decimal;  // the keypad's decimal key, whatever the locale
        case Qt::Key_Slash: return vk::Divide;
        default: return 0;
    }
}

}  // namespace

int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers mods, quint32 nativeScanCode) {
    const bool keypad = mods.testFlag(Qt::KeypadModifier);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return vk::A + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (keypad ? vk::Numpad0 : vk::Digit0) + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return vk::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace: return vk::Back;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return vk::Tab;  // Shift+Tab arrives as Backtab
        case Qt::Key_Return:
        case Qt::Key_Enter: return vk::Return;
        case Qt::Key_Shift: return vk::Shift;
        case Qt::Key_Control: return vk::Control;
        case Qt::Key_Alt: return vk::Alt;
        case Qt::Key_Escape: return vk::Escape;
        case Qt::Key_Space: return vk::Space;
        case Qt::Key_PageUp: return vk::PageUp;
        case Qt::Key_PageDown: return vk::PageDown;
        case Qt::Key_End: return vk::End;
        case Qt::Key_Home: return vk::Home;
        case Qt::Key_Left: return vk::Left;
        case Qt::Key_Up: return vk::Up;
        case Qt::Key_Right: return vk::Right;
        case Qt::Key_Down: return vk::Down;
        case Qt::Key_Insert: return vk::Insert;
        case Qt::Key_Delete: return vk::Delete;
        default: break;
    }
    if (keypad) return KeypadOnlyKey(qtKey);
    if (nativeScanCode >= kScanDigit1 && nativeScanCode <= kScanDigit0)
        return nativeScanCode == kScanDigit0 ? vk::Digit0 : vk::Digit0 + static_cast<int>(nativeScanCode - kScanDigit1) + 1;
    return 0;
}

int ShiftStateFromQt(Qt::KeyboardModifiers mods) {
    int s = 0;
    if (mods.testFlag(Qt::ShiftModifier)) s |= kShiftBit;
    if (mods.testFlag(Qt::ControlModifier)) s |= kCtrlBit;
    if (mods.testFlag(Qt::AltModifier)) s |= kAltBit;
    return s;
}

KeyCode KeyCodeFromEvent(const QKeyEvent& event) {
    KeyCode k;
    k.vk = VirtualKeyFromQt(event.key(), event.modifiers(), event.nativeScanCode());
    k.shift = ShiftStateFromQt(event.modifiers());
    int own = 0;
    if (k.vk == vk::Shift) own = kShiftBit;
    if (k.vk == vk::Control) own = kCtrlBit;
    if (k.vk == vk::Alt) own = kAltBit;
    if (own) {
        if (event.type() != QEvent::KeyRelease) k.shift |= own;
        else k.shift &= ~own;
    }
    return k;
}

// ---------------------------------------------------------------------------
// KeyStateTracker

KeyStateTracker::KeyStateTracker(QObject* parent) : QObject(parent) {}

KeyStateTracker::~KeyStateTracker() { Uninstall(); }

void KeyStateTracker::Install(QCoreApplication* app) {
    Uninstall();
    if (!app) return;
    app->installEventFilter(this);
    installedOn_ = app;
}

void KeyStateTracker::Uninstall() {
    if (installedOn_ && QCoreApplication::instance() == installedOn_) installedOn_->removeEventFilter(this);
    installedOn_ = nullptr;
}

KeyQuery KeyStateTracker::QueryKey(int code) {
    KeyQuery q = table_.QueryKey(code);
    // A modifier held before the program started (Ctrl for safe mode) never
    // sent us a press; the window system still knows it.
    if (!q.down && (code == vk::Shift || code == vk::Control || code == vk::Alt) && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        const int held = ShiftStateFromQt(QGuiApplication::queryKeyboardModifiers());
        const int bit = code == vk::Shift ? kShiftBit : code == vk::Control ? kCtrlBit : kAltBit;
        q.down = (held & bit) != 0;
    }
    return q;
}

bool KeyStateTracker::HandleEvent(const QEvent& event) {
    switch (event.type()) {
        // A key that triggers a shortcut is announced by ShortcutOverride and
        // may never arrive as a KeyPress.
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress: {
            const auto& ke = static_cast<const QKeyEvent&>(event);
            const KeyCode k = KeyCodeFromEvent(ke);
            if (!k.vk) return false;
            table_.Press(k.vk);
            return true;
        }
        case QEvent::KeyRelease: {
            const auto& ke = static_cast<const QKeyEvent&>(event);
            if (ke.isAutoRepeat()) return false;  // the key is still held
            const KeyCode k = KeyCodeFromEvent(ke);
            if (!k.vk) return false;
            table_.Release(k.vk);
            return true;
        }
        case QEvent::ApplicationDeactivate:
            table_.ReleaseAll();
            return false;
        case QEvent::ApplicationStateChange:
            if (static_cast<const QApplicationStateChangeEvent&>(event).applicationState() != Qt::ApplicationActive)
                table_.ReleaseAll();
            return false;
        default:
            return false;
    }
}

bool KeyStateTracker::eventFilter(QObject* watched, QEvent* event) {
    if (event) HandleEvent(*event);
    return QObject::eventFilter(watched, event);  // observe only, never swallow
}

}  // namespace zv::platform
