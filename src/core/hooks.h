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

struct HookLists {
    std::vector<NamedStep> startupSteps;          // splash sequence, after the core's own steps
    std::vector<NamedStep> mainWindowLoadSteps;   // the main window's load handler
    std::vector<NamedStep> displayOptionSteps;    // ApplyDisplayOptions, after the options are read
    std::vector<NamedStep> afterOptionsApplied;   // after every LoadOptions and every apply
    std::vector<NamedStep> shutdownSteps;         // the exit sequence
};

}  // namespace zv
