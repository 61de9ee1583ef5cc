#pragma once
// Ordered hook lists that later subsystems register their steps into, so the
// documented order of start-up, display set-up and shut-down holds as the
// subsystems land one by one.

#include <functional>
#include <string>
#include <vector>

namespace zv {

struct App;

struct NamedStep {
    std::string name;                 // shown in the debug window when the step fails
    std::function<void(App&)> run;
};

// The places in the splash sequence where other subsystems' steps run. The
// core's own steps (language, options, pictures, window sizing, show) sit
// between them; see RunStartup in core/startup.h for the whole order.
struct StartupHooks {
    std::vector<NamedStep> drumNoteNames;    // right after the options are read
    std::vector<NamedStep> mixPresets;       // crossfade presets (program folder\mixpres.zimxp)
    std::vector<NamedStep> playedSongsLog;   // names the played-songs log after the start time
    std::vector<NamedStep> bankFile;         // right after the pictures, still at progress 15
    std::vector<NamedStep> songKindReset;    // SongKind 0, before the main window loads
    std::vector<NamedStep> mainBackground;   // after the window is shown and its picture resized
    std::vector<NamedStep> subtitleTicker;   // last: the ticker when it is enabled
};

struct HookLists {
    StartupHooks startup;                         // fixed places in the splash sequence
    std::vector<NamedStep> startupSteps;          // splash sequence, after the core's own steps
                                                  // that precede the main window's load
    std::vector<NamedStep> mainWindowLoadSteps;   // the main window's load handler
    std::vector<NamedStep> displayOptionSteps;    // ApplyDisplayOptions, after the options are read
    std::vector<NamedStep> afterOptionsApplied;   // after every LoadOptions and every apply
    std::vector<NamedStep> shutdownSteps;         // the exit sequence
};

// Runs the steps in order. A step that throws is written to the debug
// console's error list (CoreState::debug) under its name and skipped; the
// steps after it still run, so one failing device or file cannot stop the
// start. Returns the number of steps that failed.
int RunGuardedSteps(App& app, const std::vector<NamedStep>& steps);

// One step by itself, guarded the same way; true when it ran without error.
bool RunGuardedStep(App& app, const NamedStep& step);

}  // namespace zv
