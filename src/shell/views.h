#pragma once
// The four working views of the main window (Performance, Edit Mode, Media
// Explorer, Songs on-line) and the View menu's own toggles. The current view
// is the check mark among the view items with EditViewVisible and
// MediaExplorerVisible; the panels of Edit Mode, Media Explorer and Songs
// on-line dock to the bottom of the client area.

#include <functional>
#include <string>

namespace zv {

class Shell;
class IMainView;
class Controls;
struct LayoutSize;

// The view items that share one check mark, popVisDJ (hidden) included.
inline constexpr const char* kViewItems[5] = {"PopPerformanceView", "PopEditView", "PopExplorer", "popCatalogue",
                                             "popVisDJ"};

// Status message slots of the four views.
inline constexpr int kPerformanceViewSlot = 238;
inline constexpr int kEditViewSlot = 239;
inline constexpr int kExplorerViewSlot = 240;
inline constexpr int kCatalogueViewSlot = 687;
// The catalogue panel's height when it is restored, pixels.
inline constexpr double kCatalogueHeight = 320;

// Left 0, bottom edge on the client area's bottom, the client's width; the
// panel keeps its height and becomes visible. The client area is what the
// window's frame leaves, in every window mode.
void DockToClientBottom(Controls& c, const std::string& panel, const LayoutSize& client);

void PopPerformanceView(Shell& shell, IMainView& view);
void PopEditView(Shell& shell, IMainView& view);
void PopExplorer(Shell& shell, IMainView& view);
// Songs on-line: the catalogue panel restored at the bottom; the editor,
// the explorer and the DJ decks are hidden too, as the other views hide them.
void PopCatalogue(Shell& shell, IMainView& view);

// The main window's chord bar shown or hidden.
void PopChdBar(Shell& shell, IMainView& view);

// Registers the commands above (and PopVisDB, which runs ApriDB) in the
// shell's command registry.
// beforeEach (may be empty) runs first in every command: the window reads
// its widgets' state back into the control table there.
void RegisterViewCommands(Shell& shell, IMainView& view, std::function<void()> beforeEach);

}  // namespace zv
