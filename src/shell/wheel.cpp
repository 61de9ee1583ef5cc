#include "shell/wheel.h"

#include "core/app.h"
#include "core/core_state.h"
#include "shell/command_registry.h"
#include "shell/layout.h"
#include "shell/shell.h"
#include "shell/shell_state.h"

namespace zv {

int WheelNotches::Add(int angleDeltaY) {
    // Summed in 64 bits: a flood of huge deltas must not overflow the rest.
    const long long sum = static_cast<long long>(rest_) + angleDeltaY;
    const long long notches = sum / kWheelNotch;  // toward zero: a part-turn either way waits
    rest_ = static_cast<int>(sum - notches * kWheelNotch);
    return static_cast<int>(notches);
}

namespace {

constexpr int kSingleColumnLines = 5;

}  // namespace

void MouseWheel(App& app, const Controls& controls, IGrid& grid, int /*keys*/, int rotation, int /*x*/, int /*y*/) {
    const ShellViewFlags& view = app.shell.view;
    // The explorer's and the catalogue's lists take the wheel while they
    // show; the catalogue's scrolling comes with it.
    if (view.MediaExplorerVisible) {
        app.shell.commands.Run("MediaExplorerCtl.SCROLL_FLEX", {rotation});
        return;
    }
    if (view.CatalogueVisible) return;
    if (!controls.at("FrameList").visible || !controls.at("MSfilesGrid").visible) return;
    if (rotation == 0) return;
    const bool up = rotation > 0;
    switch (app.core.opt.GridLayout) {
        case 0:
        case 2:
            for (int i = 0; i < kSingleColumnLines; ++i) up ? grid.LineUp() : grid.LineDown();
            break;
        case 1: up ? grid.LineLeft() : grid.LineRight(); break;
        default: break;  // a layout value the grid does not know scrolls nothing
    }
}

}  // namespace zv
