// Keys as the X server delivers them: the test presses a key through the
// server's test extension, the same way a keyboard's press arrives, so the
// key goes through the server's keymap, the window system's focus and Qt's
// own translation before the main window sees it. Offscreen there is no
// server and these are skipped; their ctest runs them under xvfb-run.

#include "tests/e2e/harness.h"

#include "core/ui/forms.h"
#include "sequencer/sequencer_state.h"
#include "shell/ui/mainw.h"
#include "tests/support/contrast.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#ifdef ZV_HAVE_XTEST
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#endif

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>

namespace zv::e2e {
namespace wkeys_xserver {

#ifdef ZV_HAVE_XTEST

constexpr xcb_keysym_t kXkPause = 0xff13, kXkShiftL = 0xffe1, kXkControlL = 0xffe3, kXkD = 0x64;

// The server's own connection of the program (the one its windows live on).
xcb_connection_t* ProgramConnection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The key code the server's keymap gives a key symbol (0 when none).
xcb_keycode_t KeyCodeOf(xcb_connection_t* c, xcb_keysym_t sym) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int first = setup->min_keycode, count = setup->max_keycode - setup->min_keycode + 1;
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> map(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr),
        &std::free);
    if (!map) return 0;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int per = map->keysyms_per_keycode;
    for (int k = 0; k < count; ++k)
        for (int l = 0; l < per; ++l)
            if (syms[k * per + l] == sym) return static_cast<xcb_keycode_t>(first + k);
    return 0;
}

// A press and release of the key, as a keyboard gives them.
void StrikeKey(xcb_connection_t* c, xcb_keycode_t code) {
    xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
}

TEST(KeysFromTheXServer, PauseKeyPausesAndResumesTheSongOnTheMidiPort) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (xvfb-run with QT_QPA_PLATFORM=xcb)";
    xcb_connection_t* c = ProgramConnection();
    ASSERT_NE(c, nullptr);
    const xcb_keycode_t pause = KeyCodeOf(c, kXkPause);
    ASSERT_NE(pause, 0) << "the server's keymap has no Pause key";

    QTemporaryDir songs;
    HarnessOptions o;
    o.args = {CopyTestFile("midi/twinkle.kar", songs.path().toStdString())};
    Harness h(o);
    h.mainw().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h.mainw(), 5000)) << "the main window never got the keyboard";
    auto notesFlow = [&h](int ms) {
        const size_t before = h.NotesOn().size();
        return h.RunUntil([&] { return h.NotesOn().size() >= before + 2; }, ms);
    };
    ASSERT_TRUE(notesFlow(8000)) << "the song does not play";

    StrikeKey(c, pause);
    ASSERT_TRUE(h.RunUntil([&] { return h.app().seq.peers.IsPaused.load(); }, 2000)) << "Pause did not pause";
    h.RunFor(200);  // what was due at the pause has left
    const size_t paused = h.NotesOn().size();
    h.RunFor(1200);
    EXPECT_EQ(h.NotesOn().size(), paused) << "notes went on during the pause";

    StrikeKey(c, pause);
    EXPECT_TRUE(notesFlow(5000)) << "Pause did not resume";
    EXPECT_FALSE(h.app().seq.peers.IsPaused.load());
}

// Held modifiers, then the key struck, then the modifiers let go.
void StrikeChord(xcb_connection_t* c, std::initializer_list<xcb_keycode_t> held, xcb_keycode_t code) {
    for (xcb_keycode_t m : held) xcb_test_fake_input(c, XCB_KEY_PRESS, m, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (xcb_keycode_t m : held) xcb_test_fake_input(c, XCB_KEY_RELEASE, m, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
}

// The console with no window manager on the display (xvfb-run starts none):
// the window itself carries its caption and says what it holds.
TEST(KeysFromTheXServer, ShiftCtrlDShowsTheDebugConsoleWithItsCaptionAndContent) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display (xvfb-run with QT_QPA_PLATFORM=xcb)";
    xcb_connection_t* c = ProgramConnection();
    ASSERT_NE(c, nullptr);
    const xcb_keycode_t shift = KeyCodeOf(c, kXkShiftL), ctrl = KeyCodeOf(c, kXkControlL), d = KeyCodeOf(c, kXkD);
    ASSERT_TRUE(shift && ctrl && d);

    HarnessOptions o;
    o.options = [](Settings& s) { s.WindowMode = 1; };
    o.width = 1280;
    o.height = 800;
    Harness h(o);
    h.mainw().move(0, 0);
    h.mainw().show();
    h.mainw().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h.mainw(), 5000));
    StrikeChord(c, {shift, ctrl}, d);
    FormDebug* dbg = nullptr;
    ASSERT_TRUE(h.RunUntil([&] {
        dbg = h.mainw().findChild<FormDebug*>(QStringLiteral("FormDebug"));
        return dbg && dbg->isVisible();
    }, 3000)) << "Shift+Ctrl+D showed no console";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dbg, 3000));
    h.RunFor(300);
    const QRect frame = dbg->frameGeometry();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QImage shot = screen.copy(frame);
    SaveArtifact(shot, "debug-console-no-window-manager");
    ASSERT_TRUE(QRect(QPoint(0, 0), screen.size()).contains(frame)) << "the console is off the screen";

    // Its caption, drawn by the window itself.
    auto* caption = dbg->findChild<QLabel*>(QStringLiteral("LabelCaption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text(), "Debug");
    const QRect cap(caption->mapTo(dbg, QPoint(0, 0)) + (dbg->geometry().topLeft() - frame.topLeft()), caption->size());
    EXPECT_GE(test::TextContrast(shot, cap), 4.5) << "the caption cannot be read";
    // Its content: with no error recorded it says so.
    auto* list = dbg->errors;
    ASSERT_NE(list, nullptr);
    const QRect body(list->mapTo(dbg, QPoint(0, 0)) + (dbg->geometry().topLeft() - frame.topLeft()),
                     QSize(list->width(), 40));
    EXPECT_GE(test::TextContrast(shot, body), 4.5) << "the console shows nothing";
    // The close mark closes it, as the window manager's would.
    auto* close = dbg->findChild<QLabel*>(QStringLiteral("LabelClose"));
    ASSERT_NE(close, nullptr);
    h.ClickWidget(close);
    EXPECT_TRUE(h.RunUntil([&] { return !dbg->isVisible(); }, 2000));
}

#endif  // ZV_HAVE_XTEST

}  // namespace wkeys_xserver
}  // namespace zv::e2e
