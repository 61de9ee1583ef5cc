// The main window's wheel and keyboard in the running program: a wheel turn
// over the song grid moves it by the window's own rule (whole notches, five
// rows or one column), and a key typed with Meta held reaches no shortcut.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "core/ui/input_helpers.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "shell/ui/song_grid.h"
#include "tests/support/recording_commands.h"
#include "tests/support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <memory>
#include <string>

namespace zv::e2e {
namespace wkeys {

// A wheel event as the mouse gives it over a widget: angle deltas in eighths
// of a degree, 120 a notch, positive away from the performer.
void Turn(QWidget* w, QPoint angleDelta) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), angleDelta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(w, &e);
}

// The song grid showing a folder list of 300 songs, opened as the performer
// does: the Folder button's F11, answered with the folder.
shell::SongGridWidget& ShownGrid(Harness& h, const QTemporaryDir& songs) {
    const std::string folder = songs.path().toStdString();
    for (int i = 0; i < 300; ++i) CopyTestFile("midi/test.mid", folder, "song" + std::to_string(1000 + i) + ".mid");
    auto dialogs = std::make_shared<test::ScriptedDialogs>();
    dialogs->folderAnswers.push_back(folder);
    h.app().core.services.dialogs = dialogs;
    auto choice = h.ChooseInNextMenu("PopF11");
    h.Click("Command8");
    EXPECT_TRUE(choice->enabled) << "the Folder menu's F11 could not be chosen";
    h.RunFor(100);
    return h.mainw().grid();
}

TEST(WheelOverTheSongGrid, SingleColumnMovesFiveRowsPerWholeNotch) {
    HarnessOptions o;
    o.options = [](Settings& s) { s.GridLayout = 0; };
    Harness h(o);
    QTemporaryDir songs;
    shell::SongGridWidget& grid = ShownGrid(h, songs);
    ASSERT_TRUE(grid.isVisible());
    ASSERT_GT(grid.Rows(), 100);
    QWidget* vp = grid.viewport();
    ASSERT_EQ(grid.TopRow(), 0);

    // One notch toward the performer: five rows down (Qt's own step is three).
    Turn(vp, {0, -120});
    EXPECT_EQ(grid.TopRow(), 5);
    // A touchpad's small steps: nothing until a whole notch is reached.
    Turn(vp, {0, -40});
    Turn(vp, {0, -40});
    EXPECT_EQ(grid.TopRow(), 5);
    Turn(vp, {0, -40});
    EXPECT_EQ(grid.TopRow(), 10);
    // A fast turn of three notches, then one back.
    Turn(vp, {0, -360});
    EXPECT_EQ(grid.TopRow(), 25);
    Turn(vp, {0, 120});
    EXPECT_EQ(grid.TopRow(), 20);
    // A sideways wheel moves nothing.
    Turn(vp, {120, 0});
    Turn(vp, {-240, 0});
    EXPECT_EQ(grid.TopRow(), 20);
    EXPECT_EQ(grid.LeftCol(), 0);
}

TEST(WheelOverTheSongGrid, SeveralColumnsMoveOneColumnPerNotch) {
    HarnessOptions o;
    o.options = [](Settings& s) {
        s.GridLayout = 1;
        s.MainGridColumns = 2;
    };
    Harness h(o);
    QTemporaryDir songs;
    shell::SongGridWidget& grid = ShownGrid(h, songs);
    ASSERT_TRUE(grid.isVisible());
    ASSERT_GT(grid.Cols(), 4);
    QWidget* vp = grid.viewport();

    Turn(vp, {0, -120});
    EXPECT_EQ(grid.LeftCol(), 1);
    Turn(vp, {0, -120});
    Turn(vp, {0, 120});
    EXPECT_EQ(grid.LeftCol(), 1);
    EXPECT_EQ(grid.TopRow(), 0);
}

// While a list holds the wheel hook on the main window, a turn anywhere over
// the window reaches its wheel rule (the song grid here: neither the explorer
// nor the catalogue shows); the exit removes the hook.
TEST(WheelOverTheMainWindow, TheHookedWindowScrollsTheGridUntilTheExit) {
    HarnessOptions o;
    o.options = [](Settings& s) { s.GridLayout = 0; };
    Harness h(o);
    QTemporaryDir songs;
    shell::SongGridWidget& grid = ShownGrid(h, songs);
    ASSERT_TRUE(grid.isVisible());

    Turn(&h.mainw(), {0, -120});
    EXPECT_EQ(grid.TopRow(), 0) << "the window took the wheel without the hook";

    HookMouseWheel(&h.mainw());
    Turn(&h.mainw(), {0, -120});
    EXPECT_EQ(grid.TopRow(), 5);
    // Over the grid itself the turn counts once, not once more for the window.
    Turn(grid.viewport(), {0, -120});
    EXPECT_EQ(grid.TopRow(), 10);

    h.mainw().close();
    h.RunFor(50);
    EXPECT_EQ(MouseWheelHookedForm(), nullptr);
}

void Key(QWidget* w, QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
    QKeyEvent e(type, key, mods, text);
    QApplication::sendEvent(w, &e);
}

TEST(KeysWithMeta, ReachNoShortcut) {
    Harness h;
    test::RecordingCommands commands;
    commands.Observe(h.app().shell.commands);
    QWidget* sink = h.Control("Picture1");
    ASSERT_NE(sink, nullptr);

    // P held with Meta: the talk-over key is not pressed.
    Key(sink, QEvent::KeyPress, Qt::Key_P, Qt::MetaModifier, "p");
    h.RunFor(50);
    EXPECT_NE(h.StatusText(), kTalkOverCaption);
    EXPECT_FALSE(h.app().shell.TalkOverActive);
    Key(sink, QEvent::KeyRelease, Qt::Key_P, Qt::MetaModifier, "p");

    // Shortcut keys with Meta, on the key sink and on the window.
    for (QWidget* target : {sink, static_cast<QWidget*>(&h.mainw())}) {
        for (int key : {Qt::Key_F1, Qt::Key_Escape, Qt::Key_Q, Qt::Key_Down, Qt::Key_Space}) {
            Key(target, QEvent::KeyPress, key, Qt::MetaModifier);
            Key(target, QEvent::KeyRelease, key, Qt::MetaModifier);
        }
        Key(target, QEvent::KeyPress, Qt::Key_Meta, Qt::MetaModifier);
    }
    h.RunFor(50);
    EXPECT_TRUE(commands.observed.empty()) << commands.observed.front();
    EXPECT_NE(h.StatusText(), kTalkOverCaption);

    // The same key without Meta is the talk-over key: the path is live.
    Key(sink, QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, "p");
    h.RunFor(50);
    EXPECT_EQ(h.StatusText(), kTalkOverCaption);
    Key(sink, QEvent::KeyRelease, Qt::Key_P, Qt::NoModifier, "p");
    h.RunFor(50);
    EXPECT_EQ(h.StatusText(), "");
}

}  // namespace wkeys
}  // namespace zv::e2e
