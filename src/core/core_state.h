#pragma once
// State of the application core: the settings model with its derived state,
// the language table, the hook lists that later subsystems register into, and
// the services (dialogs, status line, clocks) that tests replace with fakes.

#include "core/debug_log.h"
#include "core/hooks.h"
#include "core/language.h"
#include "core/options.h"
#include "core/pictures.h"
#include "core/services.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zv {

// Where the program keeps its files (see the program-folder rule:
// --program-folder, $ZAVORA_HOME, $XDG_DATA_HOME/zavora).
struct Paths {
    std::filesystem::path ProgramFolder;  // options, language, banks, database, ...
    std::filesystem::path ResFolder;      // the installed, read-only defaults (res/)
};

struct CoreState {
    Paths paths;
    // The command line after the program name, without --program-folder: the
    // safe-mode check and the first activation's file read it.
    std::vector<std::string> args;
    Settings opt;          // one member per option, by its documented name
    DerivedState derived;  // values worked out from the options, not stored
    LanguageState lang;    // UiText and the other localised words
    HookLists hooks;       // start-up, display, options-applied, shut-down steps
    Services services;     // message boxes, status line, clocks, key state
    DebugLog debug;        // last run-time errors, shown by the debug console
    PictureStore pictures; // interface pictures, loaded once at start-up
    // While set, the main window's resize handler does no layout: start-up and
    // the window-size commands set it around a change of border, state and size.
    bool NO_RESIZE_RTN = false;
};

}  // namespace zv
