#pragma once
// The commands of the menus that live above the shell: loading a file, the
// mixing editor, the karaoke monitor, the audio options, the help and
// shortcut documents and the song stores, and the menus' opening logic with
// the loaded song. The shell's own menu commands are registered with them.

#include "core/ui/dialogs.h"

namespace zv {

struct App;
namespace shell {
class Mainw;
}

// The keyboard-shortcut documents the build makes from the key map: Italian
// for IT, English for every other language. The program opens its own copies
// in the program folder, seeded at start-up.
inline constexpr const char* kShortcutDocumentEn = "shortcuts_en.pdf";
inline constexpr const char* kShortcutDocumentIt = "shortcuts_it.pdf";

void RegisterMenuCommands(App& app, shell::Mainw& w);
// The same, with the way documents and links are opened (tests replace it).
void RegisterMenuCommands(App& app, shell::Mainw& w, ShellOpener opener);

}  // namespace zv
