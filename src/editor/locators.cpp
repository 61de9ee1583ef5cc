#include "editor/locators.h"

#include "core/app.h"

#include <atomic>
#include <cstddef>

namespace zv {

namespace {

// The locator's position, or 0 when n names no record.
std::int32_t LocatorPosition(const App& app, int n) {
    if (n < 0 || n >= kLocatorSlots) return 0;
    return app.song.SongLocators[static_cast<std::size_t>(n)].Position.load();
}

}  // namespace

void GotoLocator(App& app, int n, bool keepButtons) {
    if (n < 0 || n >= kLocatorSlots) return;
    ITransportControlsPeers& p = *app.controls.peers;
    const std::int32_t pos = LocatorPosition(app, n);
    if (pos > 0) {
        switch (app.play.SongKind) {
        case kKindMidi:
            app.song.CurrentLocator[0] = static_cast<std::uint8_t>(n);
            p.SeekToTick(pos, true);
            break;
        case kKindAudio:
            app.song.CurrentLocator[0] = static_cast<std::uint8_t>(n);
            p.SeekAudio(pos, false);
            break;
        case kKindVideo:
            app.song.CurrentLocator[0] = static_cast<std::uint8_t>(n);
            p.SeekVideo(pos);
            break;
        default:
            break;
        }
    }
    if (!keepButtons) p.ShowAllLocatorButtons();
}

void RequestLocatorJump(App& app, int n) {
    if (app.play.SongKind == kKindMidi) {
        app.seq.PendingLocator.store(n, std::memory_order_relaxed);
        app.seq.LocatorJumpPending.store(true, std::memory_order_release);
        return;
    }
    GotoLocator(app, n, false);
}

void GotoLocatorFromTick(App& app, int n) {
    if (n < 0 || n >= kLocatorSlots) return;
    ITransportControlsPeers& p = *app.controls.peers;
    const std::int32_t pos = LocatorPosition(app, n);
    // Only a MIDI song has a bar-line jump; the tick runs for nothing else.
    if (pos > 0 && app.play.SongKind == kKindMidi) {
        app.song.CurrentLocator[0] = static_cast<std::uint8_t>(n);
        p.SeekToTickLocked(pos, true);
    }
    std::shared_ptr<ITransportControlsPeers> keep = app.controls.peers;
    p.PostToUi([keep] { keep->ShowAllLocatorButtons(); });
}

void InstallLocatorHooks(App& app) {
    app.seq.hooks.GotoLocator = [&app](int locator) { GotoLocatorFromTick(app, locator); };
}

}  // namespace zv
