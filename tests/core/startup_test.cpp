/*
 * Runs the start and shut-down sequences on a real App in a temporary program folder and checks
 * the order of their steps, how failures are contained, and the window state they leave. Hooks and
 * a recording UI write into one shared log vector, so a single comparison covers both kinds of
 * step. Tests that depend on stored options save them first and then spoil the value in memory,
 * which makes the start prove that it read the file. Errors thrown by guarded steps end up in the
 * app's debug log, so its entries are checked alongside the step log. Smaller tests cover the step
 * runner, the bounded error log, the geometry for each window mode and the safe-mode request.
 */
#include "zv_paths.h"
#include "core/app.h"
#include "core/helpers.h"
#include "core/options.h"
#include "core/startup.h"
#include "platform/key_state.h"
#include "tests/support/recording_startup_ui.h"
#include "core/core_state.h"

#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

using testing::ElementsAre;
using zv::test::LogStep;
using zv::test::RecordingStartupUi;

namespace zv {
namespace {

// An App with its own program folder and the shipped defaults.
struct TestApp {
    // Declared before the app so that it is destroyed after it: the folder is still there while
    // the App is torn down.
    QTemporaryDir dir;
    App app;
    TestApp() {
        // Options are written below the program folder, so each test gets its own file. The
        // resources are read from the source tree.
        app.core.paths.ProgramFolder = dir.path().toStdString();
        app.core.paths.ResFolder = std::filesystem::path(ZV_SOURCE_DIR) / "res";
    }
    // What the options file of the previous run held.
    void StoreWindowMode(int mode) {
        // Saves the mode and then overwrites it in memory. The assertion leaves just this helper
        // when saving fails, so the calling test would still go on to its start.
        app.core.opt.WindowMode = mode;
        ASSERT_TRUE(SaveOptions(app));
        app.core.opt.WindowMode = -99;  // the start must read it back
    }
};

// Every hook place gets a recording step; the log of one start must read in
// the documented order, core steps and hooks interleaved.
TEST(Startup, OneStartRunsEveryStepInTheDocumentedOrder) {
    TestApp t;
    App& app = t.app;
    std::vector<std::string> log;
    auto& h = app.core.hooks;
    // The options load announces itself through its after-load hook; by then
    // the language must be there (the options' messages use it).
    h.afterOptionsApplied.push_back({"after options", [&log](App& a) {
                                         // The logged text depends on whether string 123 can be
                                         // looked up, so a language loaded too late changes the
                                         // log and fails the order check instead of passing
                                         // unnoticed.
                                         log.push_back(Ui(a.core.lang, 123).empty() ? "options, no language"
                                                                                    : "options");
                                     }});
    h.startup.playedSongsLog.push_back({"log name", [&log](App& a) {
                                            // The file name is derived during the start. Finding
                                            // it empty here would mean that this hook ran before
                                            // the name was worked out.
                                            log.push_back(a.core.derived.SiaeListFile.empty()
                                                              ? "played-songs log unnamed"
                                                              : "played-songs log name");
                                        }});
    h.startup.drumNoteNames.push_back(LogStep(log, "drum-note names"));
    h.startup.mixPresets.push_back(LogStep(log, "crossfade presets"));
    h.startup.bankFile.push_back(LogStep(log, "bank file"));
    h.startup.songKindReset.push_back(LogStep(log, "SongKind 0"));
    h.mainWindowLoadSteps.push_back(LogStep(log, "load: hook and safe mode"));
    h.mainWindowLoadSteps.push_back(LogStep(log, "load: captions"));
    h.startup.mainBackground.push_back(LogStep(log, "main background"));
    h.startup.subtitleTicker.push_back(LogStep(log, "subtitle ticker"));
    RecordingStartupUi ui(log);

    RunStartup(app, ui);

    // The splash, pictures, main window load, size, show and background fitted entries come from
    // the UI object, the others from the hooks registered above. The two load steps must keep
    // their registration order and fall between the main window load and the size change.
    EXPECT_THAT(log, ElementsAre("options", "drum-note names", "crossfade presets", "played-songs log name",
                                 "splash 15 Reading images and media data", "pictures", "bank file",
                                 "SongKind 0", "main window load", "load: hook and safe mode",
                                 "load: captions", "size", "show", "splash closed", "background fitted",
                                 "main background", "subtitle ticker"));
    // A step that throws does not stop the start, so the order check alone could miss one. An
    // empty error log shows that none was reported.
    EXPECT_TRUE(app.core.debug.Entries().empty());
}

TEST(Startup, AFailingStepIsLoggedAndTheStartGoesOn) {
    TestApp t;
    App& app = t.app;
    std::vector<std::string> log;
    app.core.hooks.startup.bankFile.push_back(
        {"LoadBankFile", [](App&) { throw std::runtime_error("bank.zbk unreadable"); }});
    // An int has no message to read, unlike a std::exception. The runner must catch it all the
    // same, and it is logged as "unknown error".
    app.core.hooks.mainWindowLoadSteps.push_back({"InitAudioPlayers", [](App&) { throw 42; }});
    app.core.hooks.startup.subtitleTicker.push_back(LogStep(log, "subtitle ticker"));
    RecordingStartupUi ui(log);

    RunStartup(app, ui);

    // Entries are kept in the order of failure: the bank file hook runs before the main window
    // load steps. Each entry carries the step's registered name in its where field.
    ASSERT_EQ(app.core.debug.Entries().size(), 2u);
    EXPECT_EQ(app.core.debug.Entries()[0].where, "LoadBankFile");
    EXPECT_EQ(app.core.debug.Entries()[0].message, "bank.zbk unreadable");
    EXPECT_EQ(app.core.debug.Entries()[1].where, "InitAudioPlayers");
    EXPECT_EQ(app.core.debug.Entries()[1].message, "unknown error");
    EXPECT_THAT(log, testing::Contains("show"));
    // The ticker is the last step of a start, so finding it at the end shows that both failures
    // were passed over.
    EXPECT_EQ(log.back(), "subtitle ticker");
}

TEST(Startup, SubtitleTickerOnlyWhenShown) {
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        TestApp t;
        t.app.core.opt.SubtitleShown = shown;
        ASSERT_TRUE(SaveOptions(t.app));
        // Memory and file now disagree. With shown true the file says true and memory false, so
        // one ticker entry can come only from the loaded value.
        t.app.core.opt.SubtitleShown = !shown;  // the start reads the file
        std::vector<std::string> log;
        t.app.core.hooks.startup.subtitleTicker.push_back(LogStep(log, "SHOW_SUBTITLE"));
        RecordingStartupUi ui(log);
        RunStartup(t.app, ui);
        EXPECT_EQ(std::count(log.begin(), log.end(), "SHOW_SUBTITLE"), shown ? 1 : 0);
    }
}

TEST(GuardedStepRunner, SkipsFailedStepsAndCountsThem) {
    App app;
    std::vector<std::string> log;
    std::vector<NamedStep> steps = {
        LogStep(log, "a"),
        {"b", [](App&) { throw std::logic_error("b broke"); }},
        {"empty", nullptr},
        LogStep(log, "c"),
    };
    // The result counts the steps that threw, here just "b". A step with no function is skipped
    // without being counted or logged as an error.
    EXPECT_EQ(RunGuardedSteps(app, steps), 1);
    EXPECT_THAT(log, ElementsAre("a", "c"));
    EXPECT_EQ(app.core.debug.Entries().size(), 1u);
}

// A step that registers another step into the list being run must not
// invalidate the run; the new step runs next time.
TEST(GuardedStepRunner, AStepMayRegisterIntoTheListItRunsFrom) {
    App app;
    std::vector<std::string> log;
    auto& list = app.core.hooks.shutdownSteps;
    list.push_back({"registers", [&log](App& a) {
                        log.push_back("registers");
                        // Fifty additions force the vector to reallocate while its first step is
                        // running. A run that kept iterators or references into the live list
                        // would be left with dangling ones, so the steps must be taken from
                        // something that stays put.
                        for (int i = 0; i < 50; ++i) a.core.hooks.shutdownSteps.push_back(LogStep(log, "late"));
                    }});
    list.push_back(LogStep(log, "second"));
    RunGuardedSteps(app, list);
    EXPECT_THAT(log, ElementsAre("registers", "second"));
    // The two original steps plus the 50 late ones. The late steps are registered but did not run
    // in this pass.
    EXPECT_EQ(list.size(), 52u);
}

TEST(DebugLog, KeepsOnlyTheLatestErrors) {
    DebugLog d;
    // The messages run from 0 to kCapacity + 4, which is five more than fit. The oldest five, 0 to
    // 4, must be dropped, leaving "5" at the front.
    for (size_t i = 0; i < DebugLog::kCapacity + 5; ++i) d.Add("step", std::to_string(i));
    ASSERT_EQ(d.Entries().size(), DebugLog::kCapacity);
    EXPECT_EQ(d.Entries().front().message, "5");
    EXPECT_EQ(d.Entries().back().message, std::to_string(DebugLog::kCapacity + 4));
}

// --- window sizing ------------------------------------------------------------------

struct ModeCase {
    int mode;
    WindowGeometry expected;
};

TEST(WindowSizing, GeometryForEachWindowMode) {
    // The origin is deliberately not 0,0, so a geometry that took just the size of the work area,
    // or mixed up position and size, would not match.
    const WindowRect work{64, 28, 1856, 1052};  // panels on the left and at the top
    WindowGeometry maximised;
    maximised.frameless = true;
    maximised.maximized = true;
    maximised.mainWindowMaximized = 1;
    // Sets neither a position nor mainWindowMaximized. The default left there means that the flag
    // is not to be changed, which the startup test below relies on for mode 1.
    WindowGeometry fixed;
    fixed.setSize = true;
    fixed.outer = {0, 0, 1024, 600};
    WindowGeometry workArea;
    workArea.setPosition = true;
    workArea.setSize = true;
    workArea.outer = work;
    workArea.mainWindowMaximized = 0;
    // Modes 3, -1 and 255 have no geometry of their own and fall back to the fixed size of mode 1,
    // so a damaged options file still gives a usable window.
    const ModeCase cases[] = {{0, maximised}, {1, fixed}, {2, workArea}, {3, fixed}, {-1, fixed}, {255, fixed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(GeometryForWindowMode(c.mode, work), c.expected);
    }
}

TEST(WindowSizing, StartupSetsMainWindowMaximizedAndHoldsResizeDuringTheChange) {
    struct Case {
        int mode;
        bool before, after;
    };
    // Mode 0 turns the flag on and mode 2 turns it off, each from the opposite value. Mode 1 must
    // leave it alone, so it is tried from both values.
    const Case cases[] = {{0, false, true}, {2, true, false}, {1, true, true}, {1, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        TestApp t;
        App& app = t.app;
        std::vector<std::string> log;
        RecordingStartupUi ui(log);
        ui.app = &app;
        // Has to come before RunStartup, which loads the mode from the options file. Setting
        // opt.WindowMode alone would be overwritten by that load.
        t.StoreWindowMode(c.mode);
        app.core.derived.MainWindowMaximized = c.before;
        RunStartup(app, ui);
        EXPECT_EQ(app.core.derived.MainWindowMaximized, c.after);
        // The flag must be on while the geometry is being applied and off again once the start is
        // over, so both moments are checked.
        EXPECT_TRUE(ui.noResizeDuringApply);
        EXPECT_FALSE(app.core.NO_RESIZE_RTN);
    }
}

TEST(WindowSizing, AFailedSizeChangeStillClearsTheNoResizeFlag) {
    TestApp t;
    App& app = t.app;
    std::vector<std::string> log;
    struct ThrowingUi : RecordingStartupUi {
        using RecordingStartupUi::RecordingStartupUi;
        // Stands in for a size change that fails halfway. The no-resize flag is already set by
        // then, so clearing it must not depend on this call returning normally, and the window
        // must still be shown afterwards.
        void ApplyMainWindowGeometry(const WindowGeometry&) override { throw std::runtime_error("no screen"); }
    } ui(log);
    RunStartup(app, ui);
    EXPECT_FALSE(app.core.NO_RESIZE_RTN);
    EXPECT_THAT(log, testing::Contains("show"));
}

// --- safe mode ------------------------------------------------------------------------

TEST(SafeMode, ArgumentExactlyPOrCtrlHeld) {
    struct Case {
        std::vector<std::string> args;
        bool ctrl;
        bool expected;
    };
    // The argument list must be exactly one "p": case, added spaces and further arguments all make
    // it something else. Ctrl is enough by itself, whatever the arguments are.
    const Case cases[] = {
        {{"p"}, false, true},
        {{"P"}, false, false},
        {{"p", "x.kar"}, false, false},
        {{"p x.kar"}, false, false},
        {{" p"}, false, false},
        {{}, false, false},
        {{}, true, true},
        {{"/music/My Song.kar"}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + (c.ctrl ? " ctrl" : ""));
        platform::KeyStateTable keys;
        // 17 is the code the key table uses for Ctrl.
        if (c.ctrl) keys.Press(17);
        EXPECT_EQ(SafeModeRequested(c.args, &keys), c.expected);
    }
    // With no key table Ctrl counts as not held, and the arguments alone decide.
    EXPECT_FALSE(SafeModeRequested({}, nullptr));
}

// --- shut-down ------------------------------------------------------------------------

// The temporary folder follows $XDG_RUNTIME_DIR; point it into the test's
// program folder so a real running copy's files are never touched.
class WithoutRuntimeDir {
public:
    WithoutRuntimeDir() {
        // The value is copied before unsetenv, since the pointer from getenv may not outlive the
        // change. had_ keeps a variable that was set but empty apart from one that was not set.
        if (const char* v = std::getenv("XDG_RUNTIME_DIR")) saved_ = v, had_ = true;
        unsetenv("XDG_RUNTIME_DIR");
    }
    // The environment belongs to the whole process, so the old value is put back for later tests.
    // A variable that was not set before stays unset.
    ~WithoutRuntimeDir() {
        if (had_) setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    }

private:
    std::string saved_;
    bool had_ = false;
};

TEST(Shutdown, UnhookSaveStepsThenTempFilesEvenAfterAFailure) {
    // Must come before TempFilePath is called, because that path depends on the variable. Being
    // declared first, it is also restored last.
    WithoutRuntimeDir env;
    TestApp t;
    App& app = t.app;
    const std::filesystem::path temp = TempFilePath(app.core.paths, "temp_exp.wav");
    ASSERT_FALSE(temp.empty());
    std::ofstream(temp) << "x";
    std::vector<std::string> log;
    const auto optionsFile = app.core.paths.ProgramFolder / "zvopt.ini";
    // Fails first on purpose: the next step and the removal of the temporary file must still
    // happen.
    app.core.hooks.shutdownSteps.push_back({"StopClock", [](App&) { throw std::runtime_error("x"); }});
    // Looks at the disk from inside a shut-down step, which fixes the order on both sides: the
    // options are already saved, and the temporary file has not been removed yet.
    app.core.hooks.shutdownSteps.push_back({"CloseMidiDevices", [&](App&) {
                                                log.push_back(std::filesystem::exists(optionsFile)
                                                                  ? "outputs closed after save"
                                                                  : "outputs closed before save");
                                                log.push_back(std::filesystem::exists(temp) ? "temp still there"
                                                                                            : "temp gone");
                                            }});
    // The callback runs ahead of the registered steps, so its entry must be first in the log.
    RunShutdown(app, [&log] { log.push_back("unhook wheel"); });
    EXPECT_THAT(log, ElementsAre("unhook wheel", "outputs closed after save", "temp still there"));
    EXPECT_FALSE(std::filesystem::exists(temp));
    // The one entry belongs to StopClock, so saving the options and removing the file reported no
    // error of their own.
    EXPECT_EQ(app.core.debug.Entries().size(), 1u);
}

}  // namespace
}  // namespace zv
