/*
 * Binds three media hooks to the running order; CurrentSong hands out a reference to the live
 * entry, so what a caller writes there changes the current song itself.
 */
#include "playback/app_media_hooks.h"

#include "core/app.h"
#include "media/media_state.h"
#include "playback/player_events.h"
#include "playback/playback_state.h"
#include "playback/reading_desk.h"

namespace zv {

void InstallMediaHooks(App& app) {
    app.media.hooks.LoadReadingDeskText = [&app](const std::string& path) { LoadReadingDeskText(app, path); };
    app.media.hooks.CurrentSong = [&app]() -> SongEntry& { return app.play.CurrentSong; };
    app.media.hooks.PlayerEvent = [&app](const platform::AudioEvent& ev) { OnPlayerEvent(app, ev); };
}

}  // namespace zv
