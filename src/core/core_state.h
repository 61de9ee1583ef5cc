#pragma once
// State of the application core: the settings model with its derived state,
// the language table, the hook lists that later subsystems register into, and
// the services (dialogs, status line, clocks) that tests replace with fakes.

#include "core/hooks.h"
#include "core/language.h"
#include "core/options.h"
#include "core/services.h"

#include <filesystem>

namespace zv {

// Where the program keeps its files (see the program-folder rule:
// --program-folder, $ZAVORA_HOME, $XDG_DATA_HOME/zavora).
struct Paths {
    std::filesystem::path ProgramFolder;  // options, language, banks, database, ...
    std::filesystem::path ResFolder;      // the installed, read-only defaults (res/)
};

struct CoreState {
    Paths paths;
    Settings opt;          // one member per option, by its documented name
    DerivedState derived;  // values worked out from the options, not stored
    LanguageState lang;    // UiText and the other localised words
    HookLists hooks;       // start-up, display, options-applied, shut-down steps
    Services services;     // message boxes, status line, clocks, key state
};

}  // namespace zv
