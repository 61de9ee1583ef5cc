// The shortcut keys in the running program: keys typed on the main window
// pause and resume the song on the MIDI port, End reserves the stop, the
// metronome key says so, the digits jump to locators, Ctrl+K opens the
// karaoke monitor, Shift+Ctrl+D the debug console, plus transposes the song,
// and the tablet keypad's list buttons press the function keys.

#include "tests/e2e/harness.h"

#include "core/core_state.h"
#include "core/ui/forms.h"
#include "karaoke/karaoke_state.h"
#include "playback/playback_state.h"
#include "playback/playback_window.h"
#include "sequencer/sequencer_state.h"
#include "shell/ui/mainw.h"
#include "song/song_model.h"
#include "songlists/songlists_state.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

namespace zv::e2e {
namespace wkeys_dispatch {

struct Playing {
    QTemporaryDir songs;
    std::string song;
    std::unique_ptr<Harness> h;
    Playing() {
        song = CopyTestFile("midi/twinkle.kar", songs.path().toStdString());
        HarnessOptions o;
        o.args = {song};
        h = std::make_unique<Harness>(o);
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(&h->mainw(), key, mods);
        h->RunFor(20);
    }
    bool NotesFlow(int ms) {
        const size_t before = h->NotesOn().size();
        return h->RunUntil([&] { return h->NotesOn().size() >= before + 2; }, ms);
    }
};

TEST(KeysOnTheMainWindow, SpacePausesAndResumesTheSongOnTheMidiPort) {
    Playing p;
    ASSERT_TRUE(p.NotesFlow(8000)) << "the song does not play";
    p.Press(Qt::Key_Space);
    ASSERT_TRUE(p.h->RunUntil([&] { return p.h->app().seq.peers.IsPaused.load(); }, 2000)) << "Space did not pause";
    p.h->RunFor(200);  // what was due at the pause has left
    const size_t paused = p.h->NotesOn().size();
    p.h->RunFor(1500);
    EXPECT_EQ(p.h->NotesOn().size(), paused) << "notes went on during the pause";
    p.Press(Qt::Key_Space);
    EXPECT_TRUE(p.NotesFlow(5000)) << "Space did not resume";
}

TEST(KeysOnTheMainWindow, EndReservesTheStopAndKeepsTheNextSong) {
    Playing p;
    App& app = p.h->app();
    // Something is reserved to follow.
    app.play.NextSong.File = p.song;
    app.play.NextSong.Title = "Twinkle again";
    app.play.NextIsStop = false;
    app.play.window->SetNextTitleCaption(app.play.NextTitleCaption());
    ASSERT_EQ(p.h->mainw().shell().controls().at("labelTitleNext").caption, "Twinkle again");
    p.Press(Qt::Key_End);
    EXPECT_EQ(p.h->mainw().shell().controls().at("labelTitleNext").caption, "STOP");
    EXPECT_EQ(app.play.NextSong.File, p.song);
    EXPECT_EQ(p.h->mainw().shell().controls().at("LabelInterpreter2").caption, "");
}

TEST(KeysOnTheMainWindow, ShiftCtrlMSwitchesTheMetronomeOn) {
    Playing p;
    p.Press(Qt::Key_M, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(p.h->StatusText(), "Metronome ON");
    EXPECT_EQ(p.h->app().seq.MetronomeOn.load(), -1);
}

TEST(KeysOnTheMainWindow, DigitsJumpToTheirLocators) {
    Playing p;
    App& app = p.h->app();
    ASSERT_TRUE(p.NotesFlow(8000));
    app.song.SongLocators[4].Position = 960;
    // Shift+4 jumps at once (LOCmode on).
    p.Press(Qt::Key_4, Qt::ShiftModifier);
    EXPECT_EQ(app.song.CurrentLocator[0], 4);
    // 4 alone waits for the next bar line.
    app.song.CurrentLocator[0] = 0;
    p.Press(Qt::Key_4);
    EXPECT_TRUE(p.h->RunUntil([&] { return app.song.CurrentLocator[0] == 4; }, 5000)) << "no jump at a bar line";
}

TEST(KeysOnTheMainWindow, PlusTransposesTheSongAndCtrlKOpensTheMonitor) {
    Playing p;
    App& app = p.h->app();
    const int key = app.seq.SongTranspose.load();
    // The keypad's plus and minus (the main keyboard's come from the layout).
    p.Press(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(app.seq.SongTranspose.load(), key + 1);
    p.Press(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(app.seq.SongTranspose.load(), key);
    p.Press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(p.h->RunUntil([&] { return app.kar.monitor.KarMonVisible; }, 2000)) << "Ctrl+K: no monitor";
}

TEST(KeysOnTheMainWindow, ShiftCtrlDOpensTheDebugConsoleThroughTheKeyMap) {
    Playing p;
    p.Press(Qt::Key_D, Qt::ShiftModifier | Qt::ControlModifier);
    auto* dbg = p.h->mainw().findChild<FormDebug*>(QStringLiteral("FormDebug"));
    ASSERT_NE(dbg, nullptr);
    EXPECT_TRUE(dbg->isVisible());
}

TEST(KeysOnTheMainWindow, ShiftPlusMovesTheLyricLineOnlyForLyricsNotFromTextEvents) {
    struct Case {
        const char* file;
        bool moves;
    };
    for (const Case k : {Case{"midi/twinkle.kar", false}, Case{"midi/lindaamiga.mid", true}, Case{"midi/test.mid", false}}) {
        SCOPED_TRACE(k.file);
        QTemporaryDir songs;
        HarnessOptions o;
        o.args = {CopyTestFile(k.file, songs.path().toStdString())};
        Harness h(o);
        h.RunFor(300);
        LyricState& l = h.app().song.lyric;
        if (k.moves) {
            ASSERT_GT(l.SongSyllableCount, 0);
        }
        // No event runs between the reading and the key: the line is the key's alone.
        const int before = l.KarCurLine;
        l.KarRowDirty = {};
        QTest::keyClick(&h.mainw(), Qt::Key_Plus, Qt::ShiftModifier | Qt::KeypadModifier);
        EXPECT_EQ(l.KarCurLine, before + (k.moves ? 1 : 0));
        for (int row = 0; row < 4; ++row) EXPECT_EQ(l.KarRowDirty[row], k.moves) << row;
    }
}

TEST(TabletListButtons, PressTheFunctionKeysWithTheKeypadsToggles) {
    Playing p;
    Harness& h = *p.h;
    App& app = h.app();
    // The lists the running order is asked to show (lists beyond 10 are the
    // song lists' own and show nothing yet).
    std::vector<int> opened;
    auto open = app.shell.hooks.OpenSongList;
    app.shell.hooks.OpenSongList = [&opened, open](int list) {
        opened.push_back(list);
        open(list);
    };
    // The keypad opens from its handle.
    h.Click("ImageTablet");
    ASSERT_TRUE(h.Control("FrameTablet")->isVisible()) << "the tablet keypad did not open";
    // Both toggles: Shift+Ctrl+F10 is list 40.
    h.Click("CheckTSh");
    h.Click("CheckTCtrl");
    h.Click("TSlist(9)");
    EXPECT_EQ(opened, std::vector<int>{40});
    h.Click("CheckTSh");
    h.Click("CheckTCtrl");
    // Locked (the main pop-up's lock): F1 unlocks and opens list 1.
    auto lock = h.ChooseInNextMenu("PopBloccaTasti");
    h.ClickWidget(&h.mainw(), Qt::RightButton);
    ASSERT_TRUE(lock->enabled);
    ASSERT_TRUE(app.core.derived.KeysLocked);
    if (!h.Control("FrameTablet")->isVisible()) h.Click("ImageTablet");
    h.Click("TSlist(0)");
    EXPECT_FALSE(app.core.derived.KeysLocked);
    EXPECT_EQ(h.StatusText(), "Keyboard unlocked");
    EXPECT_EQ(opened, (std::vector<int>{40, 1}));
}

}  // namespace wkeys_dispatch
}  // namespace zv::e2e
