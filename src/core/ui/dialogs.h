#pragma once
// Common dialogs: folder picker, font dialog with colour, the information
// dialog with a "don't show again" box, and opening a document or web page
// with the desktop's default program.

#include "core/dialog_service.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>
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
// accepted (may be null) tells OK from Cancel.
QFont ShowFontDialog(QWidget* owner, const QFont& start, int& colour, bool centre, bool* accepted = nullptr);

// The modal information dialog: caption, text, a link (linkText opening
// linkAddress through ShellOpen) and an unticked check box. True when the box
// is ticked as the dialog closes; Enter or OK keep its state, Esc unticks it.
bool ShowInfoDialog(App& app, QWidget* owner, const std::string& caption, const std::string& text,
                    const std::string& linkText, const std::string& linkAddress,
                    const std::string& checkCaption);

// The filters of a request as Qt name filters: "caption (p1 p2)", the
// patterns of one filter joined by ";" in the request.
QStringList QtNameFilters(const std::vector<FileFilter>& filters);

// The program's common dialogs on Qt (the dialog service of App). The open
// dialog remembers its folder, title and chosen filter between uses, for a
// request that does not name them.
class QtDialogs : public IDialogs {
public:
    // owner: the window the dialogs belong to (may return null).
    explicit QtDialogs(std::function<QWidget*()> owner) : owner_(std::move(owner)) {}
    std::string OpenFile(const FileDialogRequest& request) override;
    std::string SaveFile(const FileDialogRequest& request) override;
    std::vector<std::string> OpenFiles(const FileDialogRequest& request) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& start) override;
    std::optional<int> ChooseColor(int start) override;
    std::optional<FontChoice> ChooseFont(const FontChoice& start) override;
    std::string BrowseForFolder(const std::string& title) override;

    // The folder picker; tests replace it (the seam of BrowseForFolder).
    std::function<std::string(QWidget* owner, const std::string& title)> folderPicker;

private:
    QWidget* Owner() const { return owner_ ? owner_() : nullptr; }
    std::vector<std::string> RunFileDialog(const FileDialogRequest& request, bool save, bool several = false);

    std::function<QWidget*()> owner_;
    QString folder_;
    QString title_;
    int filterIndex_ = 0;
};

// A font choice as a QFont (name, size, styles) and back; the colour and
// the character set are not part of a QFont.
QFont FontFromChoice(const FontChoice& c);
FontChoice ChoiceFromFont(const QFont& f, int colour);

// How a path or address is opened: 0 on success, else an error number
// (2: the file does not exist, 31: no program opens it). Tests replace it.
using ShellOpener = std::function<int(const std::string& target)>;
int DesktopOpen(const std::string& target);

// Opens the path or web address with the desktop's default program; the
// target is passed as one URL, never through a shell. On failure the critical
// box "Error!" shows UiText 132, a line break and "Error!: <code>.".
bool ShellOpen(App& app, const std::string& target, const ShellOpener& opener = DesktopOpen);

}  // namespace zv
