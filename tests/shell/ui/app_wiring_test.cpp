// The main window wired to the real program: termination signals and the
// close path, the exit heard on a recording MIDI port, the song grid's
// layout steps, the cover combo and the deferred next-song load.

#include "core/app.h"
#include "core/options.h"
#include "platform/midi/midi_recorder.h"
#include "sequencer/sequencer.h"
#include "shell/ui/app_shell_calls.h"
#include "shell/ui/mainw.h"
#include "shell/ui/signals.h"
#include "songlists/song_grid.h"
#include "shell/ui/song_grid.h"
#include "tests/shell/shell_fakes.h"
#include "core/core_state.h"
#include "playback/playback_state.h"
#include "sequencer/sequencer_state.h"
#include "shell/shell_state.h"
#include "songlists/songlists_state.h"
#include "songsettings/songsettings_wiring.h"

#include "songlists/song_grid.h"
#include "songlists/ui/song_grid_view.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QTemporaryDir>

#include <csignal>
#include <pthread.h>
#include <thread>

namespace zv::shell {
namespace app_wiring_test {

using zv::test::CallLog;

// Lets the event loop read the self-pipe: a bounded number of passes, no
// waiting.
void RunPendingEvents(const std::function<bool()>& done) {
    // The condition is tested before each pass, so the loop stops as soon as it holds. Running out
    // of passes is not reported here; the caller's own checks then fail.
    for (int i = 0; i < 200 && !done(); ++i) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

TEST(CloseSignals, EachSignalRunsTheClosePathOnTheUiThread) {
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        int closes = 0;
        std::thread::id where;
        // Built anew for each signal and destroyed at the end of the pass, so the handlers are
        // given back before the next one takes them.
        CloseSignalWatcher watcher([&] {
            ++closes;
            where = std::this_thread::get_id();
        });
        ASSERT_TRUE(watcher.active());
        // Delivered on another thread: the handler only writes the pipe.
        std::thread([sig] { pthread_kill(pthread_self(), sig); }).join();
        // The join guarantees that the signal has been handled by now, yet the callback has not
        // run: it waits for this thread's event loop to read the pipe.
        EXPECT_EQ(closes, 0);
        RunPendingEvents([&] { return closes > 0; });
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(where, std::this_thread::get_id());
    }
}

TEST(CloseSignals, OneWatcherOwnsTheHandlersAndGivesThemBack) {
    struct sigaction before = {};
    ::sigaction(SIGHUP, nullptr, &before);
    {
        CloseSignalWatcher first([] {});
        // The second watcher finds the handlers taken and stays inactive. It is also destroyed
        // first, and its end must not disturb what the first one restores.
        CloseSignalWatcher second([] {});
        EXPECT_TRUE(first.active());
        EXPECT_FALSE(second.active());
        struct sigaction during = {};
        ::sigaction(SIGHUP, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after = {};
    ::sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    // A new watcher can take them again.
    CloseSignalWatcher again([] {});
    EXPECT_TRUE(again.active());
}

// Main window over recording calls and hooks. The order of the members matters: calls and hooks
// hold the log, the timers use the clock, and the window gets pointers to several members, so it
// comes last and is destroyed first.
struct MainwRig {
    QTemporaryDir dir;  // the program folder: the exit writes the options there
    App app;
    CallLog log;
    zv::test::RecordingShellCalls calls{log};
    zv::test::RecordingShellHooks hooks{log};
    zv::test::RecordingMenuPresenter menus;
    zv::test::FakePointer pointer;
    zv::test::FakeMonotonicClock clock;
    std::shared_ptr<zv::test::ManualTimerService> timers = std::make_shared<zv::test::ManualTimerService>(clock);
    std::shared_ptr<zv::test::ScriptedMessageBox> boxes = std::make_shared<zv::test::ScriptedMessageBox>();
    std::unique_ptr<Mainw> w;
    // Folder, hooks and services are set before the window is built, so that its constructor
    // already finds them in the application.
    MainwRig() {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        hooks.Install(app);
        app.core.services.timers = timers;
        app.core.services.messages = boxes;
        w = std::make_unique<Mainw>(app, &calls, &menus, &pointer);
    }
};

TEST(CloseSignals, TwoSignalsShutTheMainWindowDownOnceWithoutTheQuestion) {
    MainwRig r;
    ASSERT_TRUE(WatchCloseSignals(*r.w)->active());
    ::raise(SIGTERM);
    ::raise(SIGTERM);
    RunPendingEvents([&] { return r.w->shell().ExitStarted(); });
    // One more pass gives a second signal still waiting in the pipe the chance to start the exit
    // again, which the count below would show.
    QCoreApplication::processEvents();
    EXPECT_TRUE(r.w->shell().ExitStarted());
    // A signal closes without asking, so no message box may have been recorded.
    EXPECT_TRUE(r.boxes->shown.empty());
    EXPECT_EQ(std::count(r.log.begin(), r.log.end(), "QuitApplication"), 1);
    EXPECT_EQ(r.log.back(), "QuitApplication");
}

// The real calls of the program on a Shell, with a recording MIDI port as
// the only output.
struct RealCallsRig {
    QTemporaryDir dir;
    platform::MidiRecorder rec;  // before the app: the port records its close into it
    App app;
    zv::test::RecordingView view;
    zv::test::FakeGrid grid;
    zv::test::RecordingMenuPresenter menus;
    zv::test::FakePointer pointer;
    zv::test::FakeMonotonicClock clock;
    std::shared_ptr<zv::test::ManualTimerService> timers = std::make_shared<zv::test::ManualTimerService>(clock);
    std::shared_ptr<zv::test::ScriptedMessageBox> boxes = std::make_shared<zv::test::ScriptedMessageBox>();
    // Declared before the shell, which keeps a reference to these calls and must therefore be
    // destroyed first.
    std::unique_ptr<AppShellCalls> calls;
    std::unique_ptr<Shell> shell;
    // Builds the parts in order of dependence: real hooks and fake services, then the sequencer
    // with the recorder as its device 0, which is opened after being installed, and last the calls
    // and the shell that uses them.
    RealCallsRig() {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        InstallShellHooks(app);
        app.core.services.timers = timers;
        app.core.services.messages = boxes;
        RefreshSequencerSettings(app);
        std::vector<std::unique_ptr<platform::MidiOutDevice>> devs;
        devs.push_back(std::make_unique<platform::RecordingMidiOut>(rec, 0, "Recorder"));
        InstallMidiOutDevices(app.seq, std::move(devs));
        app.seq.outs.open(0);
        calls = std::make_unique<AppShellCalls>(app);
        shell = std::make_unique<Shell>(app, *calls, view, grid, menus, pointer);
    }
};

TEST(ExitOnARealPort, TheSoundingNoteIsReleasedBeforeThePortCloses) {
    for (bool byCommand : {true, false}) {
        SCOPED_TRACE(byCommand ? "exit command" : "window closed");
        RealCallsRig r;
        ASSERT_TRUE(SendNoteMarked(r.app.seq, 0x90, 60, 100, 0, 60 + 32, true));
        // Drops the note-on from the record, so that what follows comes from the exit alone.
        r.rec.clear();
        if (byCommand) {
            // The exit command asks first and gets this scripted Yes; closing the window needs no
            // answer.
            r.boxes->answers = {MsgAnswer::Yes};
            r.shell->ExitPrg_Click();
        } else {
            r.shell->CloseRequested();
        }
        // Positions in the recorded stream, with -1 for not found: the first release of the note
        // and the last close of device 0.
        int release = -1, close = -1;
        const auto& e = r.rec.entries();
        for (std::size_t i = 0; i < e.size(); ++i) {
            if (e[i].kind == platform::MidiRecorder::Kind::Short) {
                const auto b = r.rec.bytesOf(e[i]);
                // 90 3C 00 is a note-on for note 60 with velocity 0, which MIDI treats as a
                // note-off.
                if (platform::MidiRecorder::Hex(b.data(), b.size()) == "90 3C 00" && release < 0)
                    release = static_cast<int>(i);
            }
            if (e[i].kind == platform::MidiRecorder::Kind::Close && e[i].dev == 0) close = static_cast<int>(i);
        }
        ASSERT_GE(release, 0);
        ASSERT_GE(close, 0);
        // A release sent after the close could not reach the instrument, and the note would hang.
        EXPECT_LT(release, close);
        EXPECT_EQ(r.app.seq.outs.soundingCount(), 0);
        // The options were written where the program keeps them.
        EXPECT_TRUE(QFile::exists(r.dir.filePath("zvopt.ini")));
    }
}

TEST(RealCalls, TheDeferredNextSongLoadWaitsForTickLock) {
    RealCallsRig r;
    // The deferred load is picked up by this timer's tick, so the timer has to run before time is
    // advanced.
    r.shell->StartTimerKey();
    r.app.seq.TickLock = true;
    // With the tick locked, the hook only sets the flag and leaves the load for later.
    r.app.shell.hooks.LoadNextInList();
    EXPECT_TRUE(r.app.play.LoadNextDeferred);
    // Three whole periods pass under the lock without the flag being dropped; after the unlock a
    // single period is enough.
    r.timers->Advance(kTimerKeyMs * 3);
    EXPECT_TRUE(r.app.play.LoadNextDeferred);
    r.app.seq.TickLock = false;
    r.timers->Advance(kTimerKeyMs);
    EXPECT_FALSE(r.app.play.LoadNextDeferred);
}

// Main window with the program's own calls and hooks, since only the application is passed to it.
// Time is still manual.
struct RealMainwRig {
    QTemporaryDir dir;
    App app;
    zv::test::FakeMonotonicClock clock;
    std::shared_ptr<zv::test::ManualTimerService> timers = std::make_shared<zv::test::ManualTimerService>(clock);
    std::unique_ptr<Mainw> w;
    RealMainwRig() {
        app.core.paths.ProgramFolder = dir.path().toStdString();
        InstallShellHooks(app);
        app.core.services.timers = timers;
        app.core.lang.UiText.assign(kUiTextSlotCount, "");
        // Each text slot gets its own value, T0, T1 and so on, so a test can tell from a caption
        // which slot it came from.
        for (int i = 0; i < kUiTextSlotCount; ++i) app.core.lang.UiText[i] = "T" + std::to_string(i);
        w = std::make_unique<Mainw>(app);
    }
};

TEST(RealCalls, TheLayoutStepsShapeTheSongGrid) {
    struct Case {
        int gridLayout;
        int rowsSlist;
    };
    // Two multi-column layouts with different row counts, then the single-column one.
    for (Case k : {Case{1, 5}, Case{1, 8}, Case{0, 5}}) {
        SCOPED_TRACE(std::to_string(k.gridLayout) + "/" + std::to_string(k.rowsSlist));
        RealMainwRig r;
        r.app.core.opt.GridLayout = k.gridLayout;
        r.app.core.opt.RowsSlist = k.rowsSlist;
        ASSERT_NE(r.w->appCalls(), nullptr);
        // The layout step comes first because recreating the grid takes its rows and columns from
        // the derived values.
        r.w->appCalls()->ApplyMainLayout();
        r.w->appCalls()->RecreateSongGrid();
        const auto& d = r.app.core.derived;
        SongGridWidget& g = r.w->grid();
        EXPECT_EQ(g.Rows(), d.GridRowsPerColumn);
        EXPECT_EQ(g.Cols(), d.GridColumnCount);
        // Row heights are kept in twips, 15 to a pixel at 96 dpi, so 450 gives 30 px; the lower
        // bound of 1 keeps a tiny height from becoming zero.
        EXPECT_EQ(g.verticalHeader()->defaultSectionSize(), std::max(1, d.GridRowHeight / 15));
        if (k.gridLayout == 1) {
            EXPECT_EQ(d.GridRowsPerColumn, k.rowsSlist);
        } else {
            EXPECT_EQ(g.Cols(), 1);
        }
    }
}

TEST(RealCalls, TheCoverComboGetsTheElevenNamesInOrder) {
    RealMainwRig r;
    auto* combo = qobject_cast<QComboBox*>(r.w->control("ComboCover"));
    ASSERT_NE(combo, nullptr);
    // This leftover entry must be gone afterwards: the exact count of 11 shows that the combo is
    // emptied before it is filled.
    combo->addItem("old");
    r.app.core.lang.CoverSetNames = {"Piano", "Rock", ""};  // a short table: slots fill the rest
    r.w->appCalls()->FillCoverCombo();
    ASSERT_EQ(combo->count(), 11);
    EXPECT_EQ(combo->itemText(0), "Piano");
    EXPECT_EQ(combo->itemText(1), "Rock");
    // Entry 2 is present but empty and entry 10 lies past the end of the table; both fall back to
    // the text slot for their position.
    EXPECT_EQ(combo->itemText(2), QString::fromStdString("T" + std::to_string(kCoverSetSlots[2])));
    EXPECT_EQ(combo->itemText(10), QString::fromStdString("T" + std::to_string(kCoverSetSlots[10])));
}

}  // namespace app_wiring_test
}  // namespace zv::shell

namespace zv::shell {
namespace app_wiring_test {

TEST(ShellWiring, EveryShellHookIsInstalled) {
    RealMainwRig r;
    InstallShellWindow(r.app, *r.w);
    songset::InstallSongSettings(r.app);  // the channel reset of load step 12 is the settings store's
    HookCheck c;
    r.app.shell.hooks.Check(c);
    // The message after the check is evaluated only on failure, so front() is never called on an
    // empty list.
    EXPECT_TRUE(c.Empty().empty()) << c.Empty().front();
    // Without the wiring every hook is reported by name.
    App bare;
    HookCheck none;
    bare.shell.hooks.Check(none);
    // The number of hooks that Check reports; it has to change when a hook is added or removed.
    EXPECT_EQ(none.Empty().size(), 13u);
    EXPECT_EQ(none.Empty().front(), "ShellHooks.LoadNextInList");
}

TEST(ShellWiring, AnArrowOnTheKeySinkShowsTheListFrameAgain) {
    RealMainwRig r;
    InstallShellWindow(r.app, *r.w);
    InstallSongListWindow(r.app, *r.w);
    // Grid dimensions are set by hand because this test does not run the layout step; they must be
    // in place before the grid is recreated.
    r.app.core.derived.GridRowsPerColumn = 5;
    r.app.core.derived.GridColumnCount = 24002;
    r.w->RecreateSongGrid();
    ASSERT_TRUE(AddToQuickList(r.app.lists, "/songs/One.kar"));
    ASSERT_TRUE(AddToQuickList(r.app.lists, "/songs/Two.mp3"));
    OpenSongList(r.app, kQuickList);
    Controls& c = r.w->shell().controls();
    // Hidden after the list is opened, so that only the key press can bring the frame back.
    c.at("FrameList").visible = false;
    r.w->shell().Picture1_KeyDown(keys::Down, 0);
    EXPECT_TRUE(c.at("FrameList").visible);
    // Cells show the file name without its folder or extension.
    EXPECT_EQ(r.w->grid().CellText(0, 0), "One");
    EXPECT_EQ(r.w->grid().CellText(0, 1), "Two");
    EXPECT_EQ(r.app.lists.CurrentSongList, kQuickList);
}

}  // namespace app_wiring_test
}  // namespace zv::shell
