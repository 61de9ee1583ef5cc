#include "platform/keys.h"
#include "qt_app.h"

#include <QInputDevice>
#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace zv::platform;

namespace {

struct TableCase {
    const char* what;
    int qtKey;
    Qt::KeyboardModifiers mods;
    quint32 scanCode;
    int expected;
};

const Qt::KeyboardModifiers kNone = Qt::NoModifier;

// Key events made here carry a keyboard of their own: without a GUI
// application Qt would make (and never free) a default one.
QKeyEvent Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods, bool autoRepeat = false) {
    static const QInputDevice keyboard(QStringLiteral("test keyboard"), 1, QInputDevice::DeviceType::Keyboard);
    return QKeyEvent(type, key, mods, 0, 0, 0, QString(), autoRepeat, 1, &keyboard);
}
const Qt::KeyboardModifiers kPad = Qt::KeypadModifier;

}  // namespace

TEST(KeyCodeTable, QtKeysToVirtualKeys) {
    const TableCase cases[] = {
        {"letter A", Qt::Key_A, kNone, 0, 65},
        {"letter Z with Shift", Qt::Key_Z, Qt::ShiftModifier, 0, 90},
        {"digit 0", Qt::Key_0, kNone, 0, 48},
        {"digit 9", Qt::Key_9, kNone, 0, 57},
        {"keypad 0", Qt::Key_0, kPad, 0, 96},
        {"keypad 9", Qt::Key_9, kPad, 0, 105},
        {"F1", Qt::Key_F1, kNone, 0, 112},
        {"F12", Qt::Key_F12, kNone, 0, 123},
        {"F13 has no code", Qt::Key_F13, kNone, 0, 0},
        {"Backspace", Qt::Key_Backspace, kNone, 0, 8},
        {"Tab", Qt::Key_Tab, kNone, 0, 9},
        {"Shift+Tab arrives as Backtab", Qt::Key_Backtab, Qt::ShiftModifier, 0, 9},
        {"Return", Qt::Key_Return, kNone, 0, 13},
        {"keypad Enter", Qt::Key_Enter, kPad, 0, 13},
        {"Shift", Qt::Key_Shift, kNone, 0, 16},
        {"Ctrl", Qt::Key_Control, kNone, 0, 17},
        {"Alt", Qt::Key_Alt, kNone, 0, 18},
        {"Pause", Qt::Key_Pause, kNone, 0, 19},
        {"Meta has no code", Qt::Key_Meta, kNone, 0, 0},
        {"Esc", Qt::Key_Escape, kNone, 0, 27},
        {"Space", Qt::Key_Space, kNone, 0, 32},
        {"Page Up", Qt::Key_PageUp, kNone, 0, 33},
        {"Page Down", Qt::Key_PageDown, kNone, 0, 34},
        {"End", Qt::Key_End, kNone, 0, 35},
        {"Home", Qt::Key_Home, kNone, 0, 36},
        {"Left", Qt::Key_Left, kNone, 0, 37},
        {"Up", Qt::Key_Up, kNone, 0, 38},
        {"Right", Qt::Key_Right, kNone, 0, 39},
        {"Down", Qt::Key_Down, kNone, 0, 40},
        {"keypad arrow without Num Lock", Qt::Key_Down, kPad, 0, 40},
        {"Insert", Qt::Key_Insert, kNone, 0, 45},
        {"Delete", Qt::Key_Delete, kNone, 0, 46},
        {"keypad *", Qt::Key_Asterisk, kPad, 0, 106},
        {"keypad +", Qt::Key_Plus, kPad, 0, 107},
        {"keypad -", Qt::Key_Minus, kPad, 0, 109},
        {"keypad .", Qt::Key_Period, kPad, 0, 110},
        {"keypad decimal comma", Qt::Key_Comma, kPad, 0, 110},
        {"keypad /", Qt::Key_Slash, kPad, 0, 111},
        {"main-row + without a key code is the US + key", Qt::Key_Plus, kNone, 0, 187},
        {"main-row - without a key code is the US - key", Qt::Key_Minus, kNone, 0, 189},
        {"main-row / has no code", Qt::Key_Slash, kNone, 0, 0},
        {"Shift+1 arrives as !: the key is still 1", Qt::Key_Exclam, Qt::ShiftModifier, 10, 49},
        {"Shift+9 arrives as (: the key is still 9", Qt::Key_ParenLeft, Qt::ShiftModifier, 18, 57},
        {"Shift+0 arrives as ): the key is still 0", Qt::Key_ParenRight, Qt::ShiftModifier, 19, 48},
        {"! without a key code is Shift+1 of a US keyboard", Qt::Key_Exclam, Qt::ShiftModifier, 0, 49},
        {"a letter key is never taken for a digit", Qt::Key_Q, kNone, 24, 81},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyFromQt(c.qtKey, c.mods, c.scanCode), c.expected) << c.what;
}

TEST(KeyCodeTable, ShiftStates) {
    struct {
        Qt::KeyboardModifiers mods;
        int expected;
    } cases[] = {
        {Qt::NoModifier, 0},
        {Qt::ShiftModifier, 1},
        {Qt::ControlModifier, 2},
        {Qt::ShiftModifier | Qt::ControlModifier, 3},
        {Qt::AltModifier, 4},
        {Qt::ControlModifier | Qt::AltModifier, 6},
        {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, 7},
        {Qt::MetaModifier, 0},
        {Qt::MetaModifier | Qt::ShiftModifier, 1},
        {Qt::KeypadModifier, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ShiftStateFromQt(c.mods), c.expected) << c.mods.toInt();
}

// The window system may or may not count a modifier in its own press or
// release event; the forwarding rule (Ctrl alone arrives as 17 with state 2)
// needs one answer.
TEST(KeyCodeTable, AModifierCountsInItsOwnStateWhileHeld) {
    const QKeyEvent ctrlDownBare = Key(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(KeyCodeFromEvent(ctrlDownBare).vk, 17);
    EXPECT_EQ(KeyCodeFromEvent(ctrlDownBare).shift, 2);

    const QKeyEvent shiftDownWithCtrl = Key(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_EQ(KeyCodeFromEvent(shiftDownWithCtrl).shift, 3);

    const QKeyEvent ctrlUp = Key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(KeyCodeFromEvent(ctrlUp).shift, 0);

    const QKeyEvent f5WithShiftCtrl = Key(QEvent::KeyPress, Qt::Key_F5, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(KeyCodeFromEvent(f5WithShiftCtrl).vk, 116);
    EXPECT_EQ(KeyCodeFromEvent(f5WithShiftCtrl).shift, 3);
}

TEST(KeyStateTable, DownAndTouchedSinceLastQuery) {
    KeyStateTable keys;
    EXPECT_FALSE(keys.KeyTouched(27));

    keys.Press(27);
    KeyQuery q = keys.QueryKey(27);
    EXPECT_TRUE(q.down);
    EXPECT_TRUE(q.pressedSince);
    q = keys.QueryKey(27);  // the mark was taken by the first query
    EXPECT_TRUE(q.down);
    EXPECT_FALSE(q.pressedSince);

    keys.Release(27);
    EXPECT_FALSE(keys.KeyTouched(27));

    // A tap between two polls is still seen once by "touched", never by "down".
    keys.Press(65);
    keys.Release(65);
    EXPECT_FALSE(keys.IsDown(65));
    EXPECT_TRUE(keys.KeyTouched(65));
    EXPECT_FALSE(keys.KeyTouched(65));

    // A "down" query takes the mark too, as both questions share one state.
    keys.Press(66);
    keys.Release(66);
    EXPECT_FALSE(keys.KeyDown(66));
    EXPECT_FALSE(keys.KeyTouched(66));
}

TEST(KeyStateTable, CodesOutsideTheTableAreNeverDown) {
    KeyStateTable keys;
    for (int code : {-1, 0, 256, 100000}) {
        keys.Press(code);
        EXPECT_FALSE(keys.KeyTouched(code)) << code;
    }
}

TEST(KeyStateTracker, FollowsKeyEventsSeenByTheApplication) {
    auto* app = zv::platform_test::EnsureCoreApp();
    KeyStateTracker tracker;
    tracker.Install(app);
    QObject someWindow;

    QKeyEvent escDown = Key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&someWindow, &escDown);
    EXPECT_TRUE(tracker.KeyDown(27));

    // Auto-repeat sends releases while the key is held.
    QKeyEvent repeatUp = Key(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier, true);
    QCoreApplication::sendEvent(&someWindow, &repeatUp);
    EXPECT_TRUE(tracker.KeyDown(27));

    QKeyEvent escUp = Key(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&someWindow, &escUp);
    EXPECT_FALSE(tracker.KeyDown(27));

    QKeyEvent pad5 = Key(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier);
    QCoreApplication::sendEvent(&someWindow, &pad5);
    EXPECT_TRUE(tracker.KeyDown(101));
    EXPECT_FALSE(tracker.KeyTouched(53));

    // A key taken by a menu shortcut is only announced, never pressed.
    QKeyEvent ctrlS = Key(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::sendEvent(&someWindow, &ctrlS);
    EXPECT_TRUE(tracker.KeyTouched(83));

    // Keys that reach no shortcut are still keys held: Ctrl let go while Meta
    // is down must not stay down (a stuck Ctrl would turn every later key
    // into a Ctrl chord for the pollers).
    QKeyEvent ctrlDown = Key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QCoreApplication::sendEvent(&someWindow, &ctrlDown);
    QKeyEvent ctrlUpWithMeta = Key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier | Qt::MetaModifier);
    QCoreApplication::sendEvent(&someWindow, &ctrlUpWithMeta);
    EXPECT_FALSE(tracker.KeyDown(17));

    // A synthetic key is read as typed on a US keyboard: "+" is the plus key.
    QKeyEvent plus = Key(QEvent::KeyPress, Qt::Key_Plus, Qt::ShiftModifier);
    QCoreApplication::sendEvent(&someWindow, &plus);
    EXPECT_TRUE(tracker.KeyDown(187));

    // Keys without a code leave the table alone.
    QKeyEvent meta = Key(QEvent::KeyPress, Qt::Key_Meta, Qt::MetaModifier);
    EXPECT_FALSE(tracker.HandleEvent(meta));

    tracker.Uninstall();
    QKeyEvent aDown = Key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(&someWindow, &aDown);
    EXPECT_FALSE(tracker.KeyTouched(65));
}

// A key let go while another program has the keyboard never reports its
// release here; it must not stay "down" (a stuck Esc would abort every wait).
TEST(KeyStateTracker, LosingTheKeyboardReleasesEveryKey) {
    KeyStateTracker tracker;
    const QKeyEvent escDown = Key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    const QKeyEvent ctrlDown = Key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    tracker.HandleEvent(escDown);
    tracker.HandleEvent(ctrlDown);

    const QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    tracker.HandleEvent(inactive);
    EXPECT_FALSE(tracker.table().IsDown(27));
    EXPECT_FALSE(tracker.table().IsDown(17));
    // The presses are still reported once to "touched" pollers.
    EXPECT_TRUE(tracker.KeyTouched(27));
}

TEST(KeyState, ServicesWithoutATrackerReportNoKey) {
    std::shared_ptr<zv::IKeyState> none;
    EXPECT_FALSE(zv::KeyDown(none, 17));
    EXPECT_FALSE(zv::KeyTouched(none, 27));
    auto table = std::make_shared<KeyStateTable>();
    table->Press(17);
    std::shared_ptr<zv::IKeyState> keys = table;
    EXPECT_TRUE(zv::KeyDown(keys, 17));
}
