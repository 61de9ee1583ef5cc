#pragma once
// Playing files from disk outside the song lists: the open dialog, files
// dropped on the main window, and the import button that hands the loaded
// song's file to the database import.

#include <string>
#include <vector>

namespace zv {

struct App;

// The open dialog's filter: 19 "description|patterns|" entries.
std::string OpenDialogFilter(App& app);

// The open dialog. A recognised file becomes the current song outside the
// database with nothing reserved after it; an unrecognised one changes
// nothing and says which extensions are accepted. Nothing while a crossfade
// runs (the dialog does not open).
void CmdLOADFILE_Click(App& app);

// A drop on the main window (or on the pictures that pass theirs on): the
// local files it carries, in order; other data carries none. One file loads
// like the open dialog (with the drop's own extension list); any other number
// goes to the quick list.
void DropFiles(App& app, const std::vector<std::string>& files);

// The import button: the loaded song's file (or YouTube item) to the
// library import, with ExternalImportPending set while its window is open.
void CmdImport_Click(App& app);

}  // namespace zv
