#include "playback/app_media_hooks.h"

#include "core/app.h"
#include "media/media_state.h"
#include "playback/reading_desk.h"

namespace zv {

void InstallMediaHooks(App& app) {
    app.media.hooks.LoadReadingDeskText = [&app](const std::string& path) { LoadReadingDeskText(app, path); };
}

}  // namespace zv
