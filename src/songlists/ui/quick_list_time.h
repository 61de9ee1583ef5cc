#pragma once
// The total playing time of the quick list, or of whatever list the grid
// shows, in the waiting window. The files are taken when the computation
// starts and measured on a worker, so the performer goes on working; each
// song's step shows in the window, and closing the window ends the
// computation with no further update.

namespace zv {

struct App;

// Nothing opens for an empty quick list.
void ComputeQuickListTime(App& app);
// Nothing opens for a grid without cells.
void ComputeGridListTime(App& app);

}  // namespace zv
