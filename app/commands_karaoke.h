#pragma once

namespace zv {

struct App;
namespace shell {
class Mainw;
}

// The karaoke display's commands in the program's registry (the subtitle
// panel, the clone monitor with its two menu items and Ctrl+J), the panel
// ctrSottotitoli1 with its host, and the ticker's start-up step.
void RegisterKaraokeCommands(App& app, shell::Mainw& w);

}  // namespace zv
