#pragma once
// The media explorer's state that other parts reach: the stop request of its
// listing and its upward hooks. App owns it inside the song lists' state
// (app.lists.explorer).

#include <atomic>
#include <functional>
#include <string>

namespace zv {

class HookCheck;

// Upward calls of the explorer into parts above the song lists.
struct ExplorerHooks {
    // The library import's one-file dialog for the path (the Import button).
    std::function<void(const std::string& path)> ShowImportDialog;
    void Check(HookCheck& check) const;
};

// The explorer's state, one copy for the program (app.lists.explorer).
struct ExplorerState {
    // A request to stop the running listing: the stop button, the view
    // commands and the database window set it; every listing clears it as it
    // starts; the walk tests it before every directory entry.
    std::atomic<bool> StopScan{false};
    ExplorerHooks hooks;
};

}  // namespace zv
