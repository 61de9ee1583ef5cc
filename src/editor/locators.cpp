#include "editor/locators.h"

#include "core/app.h"
#include "media/audio_controls.h"
#include "media/video/video_songs.h"
#include "sequencer/sequencer.h"
#include "song/lyric_engine.h"
#include "sequencer/song_bridge.h"
#include "media/media_state.h"
#include "media/transport_controls_state.h"
#include "sequencer/sequencer_state.h"
#include "song/song_model.h"
#include "media/song_kind.h"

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

void ShowAllLocatorButtons(App& app) {
    if (ITransportControlsWindow* w = app.controls.window.get()) w->ShowAllLocatorButtons();
}

void GotoLocator(App& app, int n, bool keepButtons) {
    if (n < 0 || n >= kLocatorSlots) return;
    const std::int32_t pos = LocatorPosition(app, n);
    if (pos > 0) {
        switch (app.media.SongKind) {
        case kKindMidi:
            app.song.CurrentLocator[0] = static_cast<std::uint8_t>(n);
            SeekToTick(app, pos, true);
            break;
        case kKindAudio:
            app.song.CurrentLocator[0] = static_cast<std::uint8_t>(n);
            SeekAudio(app, pos, 0);
            break;
        case kKindVideo:
            app.song.CurrentLocator[0] = static_cast<std::uint8_t>(n);
            SeekVideo(app, pos);
            break;
        default:
            break;
        }
    }
    if (!keepButtons) ShowAllLocatorButtons(app);
}

void RequestLocatorJump(App& app, int n) {
    if (app.media.SongKind == kKindMidi) {
        app.seq.PendingLocator.store(n, std::memory_order_relaxed);
        app.seq.LocatorJumpPending.store(true, std::memory_order_release);
        return;
    }
    GotoLocator(app, n, false);
}

void GotoLocatorFromTick(App& app, int n) {
    if (n < 0 || n >= kLocatorSlots) return;
    const std::int32_t pos = LocatorPosition(app, n);
    // Only a MIDI song has a bar-line jump; the tick runs for nothing else.
    if (pos > 0 && app.media.SongKind == kKindMidi) {
        app.song.CurrentLocator[0] = static_cast<std::uint8_t>(n);
        // The song model's lyric state is left to the display tick, which
        // resets it on the UI thread.
        SeekToTickLocked(app.seq, app.song, pos, true, /*fromTick=*/true);
    }
    // The window takes the buttons over to its own thread.
    ShowAllLocatorButtons(app);
}

void InstallLocatorHooks(App& app) {
    app.seq.hooks.GotoLocator = [&app](int locator) { GotoLocatorFromTick(app, locator); };
}

}  // namespace zv
