#pragma once
// The main window's side of the video outputs: its video box antvideo (a
// picture view laid into the window's antvideo control) and the controls the
// video songs show, hide and fill. InstallMainwVideo is called once, after the
// main window's load.

#include "media/video/video_outputs.h"

namespace zv {

struct App;

namespace shell {
class Mainw;
}

// Sets app.video.antvideo and app.video.mainSide to the main window's, places
// the box and attaches it to the video object (SetupVideoWindows), and starts
// the picture refresh: every kVideoRefreshMs the open views show the frame of
// their picture time.
void InstallMainwVideo(App& app, shell::Mainw& w);

inline constexpr int kVideoRefreshMs = 20;

}  // namespace zv
