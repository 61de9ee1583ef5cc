#pragma once
// Common dialogs: folder picker, font dialog with colour, the information
// dialog with a "don't show again" box, and opening a document or web page
// with the desktop's default program.

#include <QFont>

#include <functional>
#include <string>

class QWidget;

namespace zv {

struct App;

// Lets pending window events run, then shows the folder picker titled
// "Browse For Folder"; the chosen folder's path, "" when cancelled.
std::string BrowseForFolder(QWidget* owner);

// The font dialog with a colour box, seeded from start and colour (a 32-bit
// colour, red in the low byte). OK: a new font with the chosen name, size,
// bold, italic, underline and strikethrough, and the chosen colour written
// back. Cancel: start itself, colour unchanged. centre: centred on owner.
QFont ShowFontDialog(QWidget* owner, const QFont& start, int& colour, bool centre);

// The modal information dialog: caption, text, a link (linkText opening
// linkAddress through ShellOpen) and an unticked check box. True when the box
// is ticked as the dialog closes; Enter or OK keep its state, Esc unticks it.
bool ShowInfoDialog(App& app, QWidget* owner, const std::string& caption, const std::string& text,
                    const std::string& linkText, const std::string& linkAddress,
                    const std::string& checkCaption);

// How a path or address is opened: 0 on success, else an error number
// (2: the file does not exist, 31: no program opens it). Tests replace it.
using ShellOpener = std::function<int(const std::string& target)>;
int DesktopOpen(const std::string& target);

// Opens the path or web address with the desktop's default program; the
// target is passed as one URL, never through a shell. On failure the critical
// box "Error!" shows UiText 132, a line break and "Error!: <code>.".
bool ShellOpen(App& app, const std::string& target, const ShellOpener& opener = DesktopOpen);

}  // namespace zv
