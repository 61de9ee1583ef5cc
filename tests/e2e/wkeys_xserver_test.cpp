// Keys as the X server delivers them: the test presses a key through the
// server's test extension, the same way a keyboard's press arrives, so the
// key goes through the server's keymap, the window system's focus and Qt's
// own translation before the main window sees it. Offscreen there is no
// server and these are skipped; their ctest runs them under xvfb-run.

#include "tests/e2e/harness.h"

#include "sequencer/sequencer_state.h"
#include "shell/ui/mainw.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#ifdef ZV_HAVE_XTEST
#include <xcb/xcb.h>
#include <xcb/xtest.h>
#endif

#include <cstdlib>
#include <memory>
#include <string>

namespace zv::e2e {
namespace wkeys_xserver {

#ifdef ZV_HAVE_XTEST

constexpr xcb_keysym_t kXkPause = 0xff13;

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

#endif  // ZV_HAVE_XTEST

}  // namespace wkeys_xserver
}  // namespace zv::e2e
