#pragma once
// The file-command buttons of the database window: CmdApriDatabase with its
// menu PopOpenDB (PopDBopen, PopDBadd), CommandSAVECOPY, CMD_SVUOTA,
// CmdBackUp and CmdRestore. Built here with their tool tips and Clicks; the
// database window places them in its layout.

#include <QPointer>

class QMenu;
class QPushButton;
class QWidget;

namespace zv {

class FileCommands;
struct LanguageState;

struct FileCommandButtons {
    QPointer<QPushButton> CmdApriDatabase, CommandSAVECOPY, CMD_SVUOTA, CmdBackUp, CmdRestore;
    QPointer<QMenu> PopOpenDB;
};

// The buttons, children of `parent`, each Click running its command on
// `commands` (which must outlive them). PopOpenDB takes its captions from the
// language each time it opens.
FileCommandButtons BuildFileCommandButtons(QWidget* parent, FileCommands& commands, const LanguageState& lang);

}  // namespace zv
