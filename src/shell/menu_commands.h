#pragma once
// The commands of the main pop-up, the File, Tools, Extra and demo-song menus
// that the shell runs itself: lyric and monitor styles, the monitor's font
// sizes, the lyric font from the font dialog, the switches of the File menu,
// the keyboard lock and the panic stop. The wiring registers the commands of
// the layers above the shell (loading, windows, documents).

#include <optional>
#include <string>

namespace zv {

struct App;
struct FontChoice;

class Shell;

// The main window's lyric style an item chooses (Txt5 → 5, Txt6 → 4), or
// nothing for another name.
std::optional<int> LyricStyleOfItem(const std::string& item);

// The choices themselves, each saving the options at once.
void SetLyricDisplayStyle(App& app, Shell& shell, int style);
void SetMonitorStyle(App& app, int style);
void SetMonitorBaseFontSize(App& app, int index);

// What the font dialog gave (nothing: cancelled, the font stays) written to
// the options: the size rounded half to even and kept to 1..255, the
// character set only when the dialog reports one, the colour only on OK.
void ApplyLyricFontChoice(App& app, const std::optional<FontChoice>& chosen);
// The dialog seeded from the options; the options updated and saved. The
// window's own font follows through the caller.
void PopFont_Click(App& app);

// Registers the commands above and the File menu's switches, the lock and
// the panic stop in app.shell.commands.
void RegisterShellMenuCommands(App& app, Shell& shell);

}  // namespace zv
