#pragma once
// State of the application core: the settings model with its derived state,
// the language table, the hook lists that later subsystems register into, and
// the services (dialogs, status line, clocks) that tests replace with fakes.

#include "core/options.h"
#include "core/language.h"
#include "core/hooks.h"
#include "core/services.h"

namespace zv {

struct CoreState {
    Settings opt;          // one member per option, by its documented name
    DerivedState derived;  // values worked out from the options, not stored
    LanguageState lang;    // UiText and the other localised words
    HookLists hooks;       // start-up, display, options-applied, shut-down steps
    Services services;     // message boxes, status line, clocks, key state
};

}  // namespace zv
