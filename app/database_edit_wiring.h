#pragma once
// The database window's editing parts in the running program: at each load
// of the window the in-grid editors, the mute frame and the preview panel
// are built into it and take its editing steps (editcell, HideCellEditors,
// ShowSongInPreview, RemoveContents, the grid's Enter and Esc); the pop-up
// items Edit, Clear and Mute channels reach them.

namespace zv {

struct App;
namespace shell {
class Mainw;
}

void WireDatabaseEditing(App& app, shell::Mainw& w);

}  // namespace zv
