/*
 * Shows a modal message box and turns the button that ended it into a MsgAnswer. Show maps the
 * icon and button set to their Qt counterparts, blocks in exec until the box closes, then maps the
 * clicked button back. MessageText cleans up line ends first.
 */
#include "core/ui/message_box.h"

#include <QMessageBox>
#include <QPushButton>

namespace zv {

QString MessageText(const std::string& text) {
    QString s = QString::fromStdString(text);
    // The pair must go before the lone CR: in the other order "a\r\nb" would become "a\n\nb", with
    // an empty line between.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QtMessageBox::QtMessageBox(std::function<QWidget*()> owner) : owner_(std::move(owner)) {}

MsgAnswer QtMessageBox::Show(const std::string& title, const std::string& text, MsgIcon icon,
                             MsgButtons buttons) {
    // The owner is asked for at each call, so boxes shown before the main window exists simply
    // have no parent.
    QMessageBox box(owner_ ? owner_() : nullptr);
    box.setWindowTitle(QString::fromStdString(title));
    // Plain text: file names and song titles may hold '<' or '&'.
    box.setTextFormat(Qt::PlainText);
    box.setText(MessageText(text));
    switch (icon) {
        case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
        case MsgIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    // Keep this in step with the escape button set in each case below, so that both ways of
    // dismissing a box give the same answer: No for YesNo, Cancel where there is one.
    MsgAnswer closed = MsgAnswer::Ok;  // what closing the box with Esc or the title bar means
    switch (buttons) {
        case MsgButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            box.setDefaultButton(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Ok);
            break;
        case MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::No);
            closed = MsgAnswer::No;
            break;
        case MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Yes);
            box.setEscapeButton(QMessageBox::Cancel);
            closed = MsgAnswer::Cancel;
            break;
        case MsgButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setDefaultButton(QMessageBox::Ok);
            box.setEscapeButton(QMessageBox::Cancel);
            closed = MsgAnswer::Cancel;
            break;
    }
    box.exec();
    // With no clicked button, standardButton gives NoButton and the default branch returns the
    // dismissal answer.
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Ok: return MsgAnswer::Ok;
        case QMessageBox::Yes: return MsgAnswer::Yes;
        case QMessageBox::No: return MsgAnswer::No;
        case QMessageBox::Cancel: return MsgAnswer::Cancel;
        default: return closed;
    }
}

}  // namespace zv
