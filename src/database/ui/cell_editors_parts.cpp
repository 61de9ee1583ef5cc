/*
 * Creates the three editing parts for a database window, fills the window's callback slots with
 * calls to them, and finds them again later by object name. The slots hold plain pointers, so they
 * must not run after the window has deleted its children.
 */
#include "database/ui/cell_editors_parts.h"

#include "database/ui/cell_editors.h"
#include "database/ui/database_window.h"
#include "database/ui/frame_mute.h"
#include "database/ui/preview_panel.h"

namespace zv::db {

EditingParts BuildEditingParts(App& app, DataBaseW& window, platform::BoundedPictureLoader::Mode pictures) {
    EditingParts p;
    // The editors come first because the mute frame and the preview panel both take a reference to
    // them.
    p.editors = new CellEditors(app, window);
    p.mute = new MuteFrame(app, window, *p.editors);
    p.preview = new PreviewPanel(app, window, *p.editors, pictures);
    CellEditors* editors = p.editors;
    PreviewPanel* preview = p.preview;
    window.editcell = [editors](bool quick) { editors->editcell(quick); };
    window.hideCellEditors = [editors] { editors->HideCellEditors(); };
    window.removeContents = [editors] { editors->RemoveContents(); };
    window.showSongInPreview = [preview] { preview->ShowSongInPreview(); };
    window.playPreview = [preview] { preview->vbkPlay_Click(); };
    window.stopPreview = [preview] { preview->vbkSTOP_Click(); };
    window.rowsReplaced = [editors] { editors->FollowSongs(); };
    return p;
}

EditingParts EditingPartsOf(DataBaseW& window) {
    EditingParts p;
    // The search stops at direct children, so a like-named object deeper in the window is not
    // taken.
    p.editors = window.findChild<CellEditors*>("CellEditors", Qt::FindDirectChildrenOnly);
    p.mute = window.findChild<MuteFrame*>("MuteFrameEditor", Qt::FindDirectChildrenOnly);
    p.preview = window.findChild<PreviewPanel*>("PreviewPanel", Qt::FindDirectChildrenOnly);
    return p;
}

}  // namespace zv::db
