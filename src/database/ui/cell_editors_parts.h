#pragma once
// Builds the editing parts into a database window: the in-grid editors, the
// mute frame and the preview panel, each a child of the window, and gives
// the window's editing steps to them (editcell, HideCellEditors,
// ShowSongInPreview, RemoveContents, the grid's Enter and Esc). The running
// program does it at every load; the tests do it on the windows they make.

#include "platform/surface/picture_loader.h"

namespace zv {
struct App;
}

namespace zv::db {

class CellEditors;
class DataBaseW;
class MuteFrame;
class PreviewPanel;

struct EditingParts {
    CellEditors* editors = nullptr;
    MuteFrame* mute = nullptr;
    PreviewPanel* preview = nullptr;
};

EditingParts BuildEditingParts(App& app, DataBaseW& window,
                               platform::BoundedPictureLoader::Mode pictures =
                                   platform::BoundedPictureLoader::Mode::Worker);

// The parts of a window that has them (all nullptr otherwise).
EditingParts EditingPartsOf(DataBaseW& window);

}  // namespace zv::db
