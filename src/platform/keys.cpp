#include "platform/keys.h"

#include <QChar>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QtGui/qguiapplication_platform.h>

#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>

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
// Keyboard layouts through xkbcommon

namespace {

struct XkbContextDeleter {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct XkbKeymapDeleter {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
using XkbContextPtr = std::unique_ptr<xkb_context, XkbContextDeleter>;
using XkbKeymapPtr = std::unique_ptr<xkb_keymap, XkbKeymapDeleter>;

char32_t CharAtLevel(xkb_keymap* keymap, xkb_keycode_t key, xkb_layout_index_t group, xkb_level_index_t level) {
    const xkb_keysym_t* syms = nullptr;
    const int n = xkb_keymap_key_get_syms_by_level(keymap, key, group, level, &syms);
    if (n != 1 || !syms) return 0;
    return static_cast<char32_t>(xkb_keysym_to_utf32(syms[0]));  // 0 for dead keys and functions
}

// One compiled keymap; the group comes from the event's native state (X puts
// the active group in bits 13-14 of a key event's state).
class XkbKeyLayout : public IKeyLayout {
public:
    XkbKeyLayout(XkbContextPtr ctx, XkbKeymapPtr keymap) : ctx_(std::move(ctx)), keymap_(std::move(keymap)) {}

    KeyLevels Levels(quint32 keycode, quint32 nativeModifiers) const override {
        xkb_keymap* km = keymap_.get();
        if (!km || keycode < xkb_keymap_min_keycode(km) || keycode > xkb_keymap_max_keycode(km)) return {};
        const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(km, keycode);
        if (groups == 0) return {};
        // A key with fewer groups than the keymap wraps, as the server does.
        const xkb_layout_index_t group = ((nativeModifiers >> 13) & 3u) % groups;
        return {CharAtLevel(km, keycode, group, 0), CharAtLevel(km, keycode, group, 1)};
    }

private:
    XkbContextPtr ctx_;
    XkbKeymapPtr keymap_;
};

XkbContextPtr NewXkbContext() {
    XkbContextPtr ctx(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    // A layout the data lacks is answered by nullptr, not by a page on stderr.
    if (ctx) xkb_context_set_log_level(ctx.get(), XKB_LOG_LEVEL_CRITICAL);
    return ctx;
}

std::unique_ptr<IKeyLayout> LayoutFromX11() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* conn = x11 ? x11->connection() : nullptr;
    if (!conn) return nullptr;
    XkbContextPtr ctx = NewXkbContext();
    if (!ctx) return nullptr;
    if (!xkb_x11_setup_xkb_extension(conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
        return nullptr;
    const int32_t device = xkb_x11_get_core_keyboard_device_id(conn);
    if (device < 0) return nullptr;
    XkbKeymapPtr km(xkb_x11_keymap_new_from_device(ctx.get(), conn, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!km) return nullptr;
    return std::make_unique<XkbKeyLayout>(std::move(ctx), std::move(km));
}

std::unique_ptr<IKeyLayout> LayoutFromEnvironment() {
    XkbContextPtr ctx = NewXkbContext();
    if (!ctx) return nullptr;
    XkbKeymapPtr km(xkb_keymap_new_from_names(ctx.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!km) return nullptr;
    return std::make_unique<XkbKeyLayout>(std::move(ctx), std::move(km));
}

// The display's keyboard layout is a property of the display connection, so
// the program keeps one reader of it.
struct ActiveLayout {
    bool read = false;  // a failed read is not retried at every key
    std::unique_ptr<IKeyLayout> layout;
};
ActiveLayout& ActiveLayoutSlot() {
    static ActiveLayout active;
    return active;
}

}  // namespace

std::unique_ptr<IKeyLayout> KeyLayoutFromNames(const std::string& layout, const std::string& variant) {
    XkbContextPtr ctx = NewXkbContext();
    if (!ctx) return nullptr;
    xkb_rule_names names{};
    names.rules = "evdev";
    names.model = "pc105";
    names.layout = layout.c_str();
    names.variant = variant.c_str();
    XkbKeymapPtr km(xkb_keymap_new_from_names(ctx.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!km) return nullptr;
    return std::make_unique<XkbKeyLayout>(std::move(ctx), std::move(km));
}

const IKeyLayout* ActiveKeyLayout() {
    ActiveLayout& active = ActiveLayoutSlot();
    if (!active.read) {
        active.read = true;
        if (QGuiApplication::platformName() == QLatin1String("xcb")) active.layout = LayoutFromX11();
        if (!active.layout) active.layout = LayoutFromEnvironment();
    }
    return active.layout.get();
}

void ReloadActiveKeyLayout() {
    ActiveLayout& active = ActiveLayoutSlot();
    active.read = false;
    active.layout.reset();
}

// ---------------------------------------------------------------------------
// The key-code table

namespace {

// X keyboard key codes (evdev code + 8) of the keys shortcuts name by
// position: the digit row 1..9, 0, the key beside Enter (US "\"), the
// apostrophe key and the 102nd key of ISO keyboards.
constexpr quint32 kScanDigit1 = 10;
constexpr quint32 kScanDigit0 = 19;
constexpr quint32 kScanOem5 = 51;
constexpr quint32 kScanOem7 = 48;
constexpr quint32 kScanOem102 = 94;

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

// Keys that are the same on every layout.
int NamedKey(int qtKey) {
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
        case Qt::Key_Pause: return vk::Pause;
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
        default: return 0;
    }
}

int PositionKey(quint32 scan) {
    if (scan >= kScanDigit1 && scan < kScanDigit0) return vk::Digit0 + 1 + static_cast<int>(scan - kScanDigit1);
    switch (scan) {
        case kScanDigit0: return vk::Digit0;
        case kScanOem5: return vk::Oem5;
        case kScanOem7: return vk::Oem7;
        case kScanOem102: return vk::Oem102;
        default: return 0;
    }
}

// The letter a US keyboard has at an X key code, 0 for none.
int UsLetterAt(quint32 scan) {
    static constexpr struct {
        quint32 first;
        const char* letters;
    } rows[] = {{24, "QWERTYUIOP"}, {38, "ASDFGHJKL"}, {52, "ZXCVBNM"}};
    for (const auto& r : rows) {
        const quint32 n = static_cast<quint32>(std::strlen(r.letters));
        if (scan >= r.first && scan < r.first + n) return r.letters[scan - r.first];
    }
    return 0;
}

int PunctuationChar(char32_t c) {
    switch (c) {
        case U'+': return vk::OemPlus;
        case U',': return vk::OemComma;
        case U'-': return vk::OemMinus;
        case U'.': return vk::OemPeriod;
        default: return 0;
    }
}

// A letter of a script other than Latin (Cyrillic, Greek, ...).
bool OtherScriptLetter(int qtKey) {
    if (qtKey <= 0x7f || qtKey > 0xffff) return false;
    const QChar ch(static_cast<char16_t>(qtKey));
    const QChar::Script script = ch.script();
    return ch.isLetter() && script != QChar::Script_Latin && script != QChar::Script_Common &&
           script != QChar::Script_Inherited;
}

// A key typed on a US keyboard, from its Qt key alone (the shifted symbols
// name the key they sit on).
int UsKeyFromQt(int qtKey) {
    switch (qtKey) {
        case Qt::Key_ParenRight: return vk::Digit0;
        case Qt::Key_Exclam: return vk::Digit0 + 1;
        case Qt::Key_At: return vk::Digit0 + 2;
        case Qt::Key_NumberSign: return vk::Digit0 + 3;
        case Qt::Key_Dollar: return vk::Digit0 + 4;
        case Qt::Key_Percent: return vk::Digit0 + 5;
        case Qt::Key_AsciiCircum: return vk::Digit0 + 6;
        case Qt::Key_Ampersand: return vk::Digit0 + 7;
        case Qt::Key_Asterisk: return vk::Digit0 + 8;
        case Qt::Key_ParenLeft: return vk::Digit0 + 9;
        case Qt::Key_Equal:
        case Qt::Key_Plus: return vk::OemPlus;
        case Qt::Key_Comma:
        case Qt::Key_Less: return vk::OemComma;
        case Qt::Key_Minus:
        case Qt::Key_Underscore: return vk::OemMinus;
        case Qt::Key_Period:
        case Qt::Key_Greater: return vk::OemPeriod;
        case Qt::Key_Backslash:
        case Qt::Key_Bar: return vk::Oem5;
        case Qt::Key_Apostrophe:
        case Qt::Key_QuoteDbl: return vk::Oem7;
        default: return 0;
    }
}

}  // namespace

int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers mods, quint32 nativeScanCode, const IKeyLayout* layout,
                     quint32 nativeModifiers) {
    const bool keypad = mods.testFlag(Qt::KeypadModifier);
    if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return vk::Numpad0 + (qtKey - Qt::Key_0);
    if (const int named = NamedKey(qtKey)) return named;  // keypad navigation keys too (Num Lock off)
    if (keypad) return KeypadOnlyKey(qtKey);
    const bool letter = qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z;
    const bool digit = qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9;
    if (nativeScanCode == 0) {
        // No physical key known: read it as typed on a US keyboard.
        if (letter) return vk::A + (qtKey - Qt::Key_A);
        if (digit) return vk::Digit0 + (qtKey - Qt::Key_0);
        return UsKeyFromQt(qtKey);
    }
    if (const int at = PositionKey(nativeScanCode)) return at;
    if (letter) return vk::A + (qtKey - Qt::Key_A);
    if (OtherScriptLetter(qtKey)) {
        if (const int us = UsLetterAt(nativeScanCode)) return us;
    }
    if (digit) return vk::Digit0 + (qtKey - Qt::Key_0);
    // Without any keymap (no keyboard data at all) a key types nothing here,
    // and only the keys named by position or by Qt key have codes.
    if (!layout) layout = ActiveKeyLayout();
    if (!layout) return 0;
    const KeyLevels typed = layout->Levels(nativeScanCode, nativeModifiers);
    if (const int c = PunctuationChar(typed.unshifted)) return c;
    return PunctuationChar(typed.shifted);
}

int ShiftStateFromQt(Qt::KeyboardModifiers mods) {
    int s = 0;
    if (mods.testFlag(Qt::ShiftModifier)) s |= kShiftBit;
    if (mods.testFlag(Qt::ControlModifier)) s |= kCtrlBit;
    if (mods.testFlag(Qt::AltModifier)) s |= kAltBit;
    return s;
}

namespace {

KeyCode CodeOf(int qtKey, Qt::KeyboardModifiers mods, quint32 scan, const IKeyLayout* layout, quint32 nativeMods,
               bool release) {
    KeyCode k;
    k.vk = VirtualKeyFromQt(qtKey, mods, scan, layout, nativeMods);
    k.shift = ShiftStateFromQt(mods);
    int own = 0;
    if (k.vk == vk::Shift) own = kShiftBit;
    if (k.vk == vk::Control) own = kCtrlBit;
    if (k.vk == vk::Alt) own = kAltBit;
    if (own) {
        if (!release) k.shift |= own;
        else k.shift &= ~own;
    }
    return k;
}

}  // namespace

KeyCode KeyCodeFromEvent(const QKeyEvent& event, const IKeyLayout* layout) {
    return CodeOf(event.key(), event.modifiers(), event.nativeScanCode(), layout, event.nativeModifiers(),
                  event.type() == QEvent::KeyRelease);
}

KeyCode ForwardedKeyPress(int qtKey, Qt::KeyboardModifiers mods, quint32 nativeScanCode, const IKeyLayout* layout,
                          quint32 nativeModifiers) {
    // Meta chords are the desktop's (window switching, launchers); a key
    // typed with it would otherwise arrive as the bare key.
    if (mods.testFlag(Qt::MetaModifier) || qtKey == Qt::Key_Meta || qtKey == Qt::Key_Super_L ||
        qtKey == Qt::Key_Super_R)
        return {};
    const KeyCode k = CodeOf(qtKey, mods, nativeScanCode, layout, nativeModifiers, false);
    if (!k.vk) return {};
    return k;
}

KeyCode ForwardedKeyPress(const QKeyEvent& event, const IKeyLayout* layout) {
    return ForwardedKeyPress(event.key(), event.modifiers(), event.nativeScanCode(), layout, event.nativeModifiers());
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
        // Keyboard settings are changed in other windows: the layout is read
        // again at the first key after the program had lost the keyboard.
        case QEvent::ApplicationDeactivate:
            table_.ReleaseAll();
            ReloadActiveKeyLayout();
            return false;
        case QEvent::KeyboardLayoutChange:
            ReloadActiveKeyLayout();
            return false;
        case QEvent::ApplicationStateChange:
            if (static_cast<const QApplicationStateChangeEvent&>(event).applicationState() != Qt::ApplicationActive) {
                table_.ReleaseAll();
                ReloadActiveKeyLayout();
            }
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
