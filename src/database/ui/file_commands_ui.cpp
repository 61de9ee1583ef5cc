/*
 * Creates the database window's file buttons and the menu of the open button, and ties each to a
 * method of FileCommands. The open button only pops up its menu, whose two entries run the
 * commands, while the other four buttons call theirs directly. The parent owns the widgets, and
 * the caller gets guarded pointers to them.
 */
#include "database/ui/file_commands_ui.h"

#include "core/language.h"
#include "database/file_commands.h"

#include <QMenu>
#include <QPushButton>
#include <QStyle>

namespace zv {

namespace {

// The open text serves twice, as the button's tip and as a menu caption.
constexpr int kUiOpenDatabase = 68;
constexpr int kUiAddDatabase = 69;
constexpr int kUiSaveDatabase = 70;
constexpr int kUiNewDatabase = 71;
constexpr int kUiBackUp = 324;
constexpr int kUiRestore = 325;

QString Text(const LanguageState& lang, int slot) { return QString::fromStdString(Ui(lang, slot)); }

// A small button that shows what it does by its picture; its name is the tip.
QPushButton* Button(QWidget* parent, const char* name, const QString& tip, QStyle::StandardPixmap picture) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setIcon(b->style()->standardIcon(picture));
    return b;
}

}  // namespace

FileCommandButtons BuildFileCommandButtons(QWidget* parent, FileCommands& commands, const LanguageState& lang) {
    FileCommandButtons b;
    FileCommands* c = &commands;
    // The menu reads its captions through this pointer at each opening, so the language state must
    // outlive the menu. The tips are read once, here, and don't follow a later change of language.
    const LanguageState* l = &lang;
    b.CmdApriDatabase = Button(parent, "CmdApriDatabase", Text(lang, kUiOpenDatabase), QStyle::SP_DialogOpenButton);
    b.CommandSAVECOPY = Button(parent, "CommandSAVECOPY", Text(lang, kUiSaveDatabase), QStyle::SP_DialogSaveButton);
    b.CMD_SVUOTA = Button(parent, "CMD_SVUOTA", Text(lang, kUiNewDatabase), QStyle::SP_FileIcon);
    b.CmdBackUp = Button(parent, "CmdBackUp", Text(lang, kUiBackUp), QStyle::SP_DriveHDIcon);
    b.CmdRestore = Button(parent, "CmdRestore", Text(lang, kUiRestore), QStyle::SP_BrowserReload);

    QMenu* menu = new QMenu(parent);
    menu->setObjectName("PopOpenDB");
    // Both entries start without a caption; the aboutToShow handler fills them in before the menu
    // is seen.
    QAction* open = menu->addAction(QString());
    open->setObjectName("PopDBopen");
    QAction* add = menu->addAction(QString());
    add->setObjectName("PopDBadd");
    // The captions follow the language each time the menu opens.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [open, add, l] {
        open->setText(Text(*l, kUiOpenDatabase));
        add->setText(Text(*l, kUiAddDatabase));
    });
    QObject::connect(open, &QAction::triggered, menu, [c] { c->cambiaDB(); });
    QObject::connect(add, &QAction::triggered, menu, [c] { c->PopDBadd_Click(); });
    b.PopOpenDB = menu;

    // A plain pointer is captured because b is a local that is gone when the click comes.
    QPushButton* opener = b.CmdApriDatabase;
    // The point (0, height) is the button's lower left corner, so the menu opens right below it.
    // With the menu as context, the connection ends when the menu is destroyed.
    QObject::connect(opener, &QPushButton::clicked, menu,
                     [menu, opener] { menu->popup(opener->mapToGlobal(QPoint(0, opener->height()))); });
    QObject::connect(b.CommandSAVECOPY.data(), &QPushButton::clicked, parent, [c] { c->CommandSAVECOPY_Click(); });
    QObject::connect(b.CMD_SVUOTA.data(), &QPushButton::clicked, parent, [c] { c->CMD_SVUOTA_Click(); });
    QObject::connect(b.CmdBackUp.data(), &QPushButton::clicked, parent, [c] { c->BackUpDB(); });
    QObject::connect(b.CmdRestore.data(), &QPushButton::clicked, parent, [c] { c->CmdRestore_Click(); });
    // Each QPointer turns null once the parent has deleted its widget.
    return b;
}

}  // namespace zv
