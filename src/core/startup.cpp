/*
 * Brings the application up behind the splash and takes it down at exit, one named step at a time.
 * RunStartup wraps its own work in Step and runs the registered hook lists in between; both end in
 * RunGuardedStep, which turns an exception into a debug entry so that the next step still runs.
 * The order matters: options are loaded before WindowMode and SubtitleShown are read, and the main
 * window is loaded and sized before it is shown. RunShutdown uses the same runner.
 */
#include "core/startup.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/helpers.h"
#include "core/language.h"
#include "core/options.h"
#include "platform/key_state.h"

#include <QDateTime>

#include <exception>
#include <utility>

namespace zv {

// --- guarded step runner ----------------------------------------------------------

bool RunGuardedStep(App& app, const NamedStep& step) {
    // An unset function counts as success, so it is neither logged nor counted as failed.
    if (!step.run) return true;
    try {
        step.run(app);
        return true;
    } catch (const std::exception& e) {
        app.core.debug.Add(step.name, e.what());
    } catch (...) {
        app.core.debug.Add(step.name, "unknown error");
    }
    return false;
}

// Returns how many steps threw; a failure does not cut the list short.
int RunGuardedSteps(App& app, const std::vector<NamedStep>& steps) {
    // A step may register further steps into the list it runs from; run the
    // list as it stood when it started.
    const std::vector<NamedStep> snapshot = steps;
    int failed = 0;
    for (const auto& step : snapshot) {
        if (!RunGuardedStep(app, step)) ++failed;
    }
    return failed;
}

// --- window sizing ----------------------------------------------------------------

WindowGeometry GeometryForWindowMode(int windowMode, const WindowRect& workArea) {
    WindowGeometry g;
    switch (windowMode) {
        case 0:
            g.frameless = true;
            g.maximized = true;
            g.mainWindowMaximized = 1;
            break;
        case 2:
            g.setPosition = true;
            g.setSize = true;
            g.outer = workArea;
            g.mainWindowMaximized = 0;
            break;
        default:  // 1, and any value the options never hold
            // mainWindowMaximized stays -1, so SizeMainWindow keeps the stored flag, and
            // setPosition stays false, so the zeros in outer are not a position.
            g.setSize = true;
            g.outer = {0, 0, kFixedWindowWidth, kFixedWindowHeight};
            break;
    }
    return g;
}

namespace {

void SizeMainWindow(App& app, IStartupUi& ui) {
    const WindowGeometry g = GeometryForWindowMode(app.core.opt.WindowMode, ui.DesktopWorkArea());
    struct NoResizeWhile {
        bool& flag;
        explicit NoResizeWhile(bool& f) : flag(f) { flag = true; }
        ~NoResizeWhile() { flag = false; }
    };
    {
        // The destructor clears the flag even when the geometry call throws; the exception then
        // goes on to the step runner.
        NoResizeWhile guard(app.core.NO_RESIZE_RTN);
        ui.ApplyMainWindowGeometry(g);
    }
    if (g.mainWindowMaximized >= 0) app.core.derived.MainWindowMaximized = g.mainWindowMaximized == 1;
}

void Step(App& app, const char* name, std::function<void(App&)> fn) {
    RunGuardedStep(app, NamedStep{name, std::move(fn)});
}

}  // namespace

// --- the sequence ---------------------------------------------------------------

void RunStartup(App& app, IStartupUi& ui) {
    // A reference, not a copy: each hook list is copied only when its turn comes, so an earlier
    // step can still add to a later list.
    HookLists& hooks = app.core.hooks;

    Step(app, "Language", [](App& a) { LoadLanguageStrings(a, ReadLanguageCode(a.core.paths.ProgramFolder)); });
    // LoadOptions runs the afterOptionsApplied hooks itself.
    Step(app, "Options", [](App& a) { LoadOptions(a, 999); });
    RunGuardedSteps(app, hooks.startup.drumNoteNames);
    RunGuardedSteps(app, hooks.startup.mixPresets);
    Step(app, "Played-songs log name", [](App& a) {
        a.core.derived.SiaeListFile = SiaeListFile(a.core.paths.ProgramFolder, QDateTime::currentDateTime());
    });
    RunGuardedSteps(app, hooks.startup.playedSongsLog);

    Step(app, "Interface pictures", [&ui](App& a) {
        ui.SetSplashStep(kReadingPicturesProgress, kReadingPicturesText);
        ui.LoadInterfacePictures(a);
    });
    RunGuardedSteps(app, hooks.startup.bankFile);
    RunGuardedSteps(app, hooks.startup.songKindReset);
    RunGuardedSteps(app, hooks.startupSteps);

    Step(app, "Main window load", [&ui](App& a) { ui.LoadMainWindow(a); });
    Step(app, "Main window size", [&ui](App& a) { SizeMainWindow(a, ui); });
    Step(app, "Main window show", [&ui](App&) {
        ui.ShowMainWindow();
        ui.CloseSplash();
    });
    Step(app, "Background picture", [&ui](App& a) { ui.FitBackgroundToMainWindow(a); });
    RunGuardedSteps(app, hooks.startup.mainBackground);
    // Tested here and not at the top, because the Options step has to run first.
    if (app.core.opt.SubtitleShown) RunGuardedSteps(app, hooks.startup.subtitleTicker);
}

bool SafeModeRequested(const std::vector<std::string>& args, platform::IKeyState* keys) {
    // {"p"} is enough by itself; {"p", "x"} or {"P"} falls through to the Ctrl test, where null
    // keys means no.
    if (args.size() == 1 && args[0] == "p") return true;
    constexpr int kVkControl = 17;
    return keys != nullptr && keys->QueryKey(kVkControl).down;
}

// --- shut-down ------------------------------------------------------------------

void RunShutdown(App& app, const std::function<void()>& unhookMouseWheel) {
    // Runs outside the step runner, so a throw here leaves no debug entry.
    if (unhookMouseWheel) {
        try {
            unhookMouseWheel();
        } catch (...) {
            // Removing the hook never stops the exit.
        }
    }
    Step(app, "SaveOptions", [](App& a) { SaveOptions(a); });
    RunGuardedSteps(app, app.core.hooks.shutdownSteps);
    // Last, so the registered steps before it can still use the temporary files.
    Step(app, "DeleteTempFiles", [](App& a) { DeleteTempFiles(a.core.paths); });
}

}  // namespace zv
