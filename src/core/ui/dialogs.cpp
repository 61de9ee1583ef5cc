#include "core/ui/dialogs.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/ui/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>

namespace zv {

namespace {

constexpr int kUiTextError = 123;
constexpr int kUiTextCannotOpen = 132;

QColor FromColour(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
int ToColour(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

void CentreOn(QWidget* dialog, QWidget* owner) {
    if (!owner) return;
    dialog->adjustSize();
    const QRect o = owner->frameGeometry();
    dialog->move(o.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

// Esc closes the information dialog with its box unticked.
class InfoDialog : public QDialog {
public:
    using QDialog::QDialog;
    QCheckBox* check = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape && check) check->setChecked(false);
        QDialog::keyPressEvent(e);
    }
};

}  // namespace

std::string BrowseForFolder(QWidget* owner) {
    QCoreApplication::processEvents();
    const QString dir = QFileDialog::getExistingDirectory(owner, QStringLiteral("Browse For Folder"));
    return dir.toStdString();
}

QFont ShowFontDialog(QWidget* owner, const QFont& start, int& colour, bool centre) {
    QDialog dlg(owner);
    dlg.setWindowTitle(QStringLiteral("Font"));
    auto* lay = new QVBoxLayout(&dlg);
    // The font dialog itself, embedded so that a colour box can sit beside it.
    auto* fonts = new QFontDialog(start, &dlg);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    lay->addWidget(fonts);
    QColor chosen = FromColour(colour);
    auto* colourButton = new QPushButton(QStringLiteral("Color..."), &dlg);
    auto paintSwatch = [colourButton, &chosen] {
        colourButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(chosen.name()));
    };
    paintSwatch();
    QObject::connect(colourButton, &QPushButton::clicked, &dlg, [&] {
        const QColor c = QColorDialog::getColor(chosen, &dlg);
        if (c.isValid()) {
            chosen = c;
            paintSwatch();
        }
    });
    lay->addWidget(colourButton, 0, Qt::AlignLeft);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    lay->addWidget(buttons);
    if (centre) CentreOn(&dlg, owner);
    if (dlg.exec() != QDialog::Accepted) return start;
    colour = ToColour(chosen);
    return fonts->currentFont();
}

bool ShowInfoDialog(App& app, QWidget* owner, const std::string& caption, const std::string& text,
                    const std::string& linkText, const std::string& linkAddress,
                    const std::string& checkCaption) {
    InfoDialog dlg(owner);
    dlg.setWindowTitle(QString::fromStdString(caption));
    auto* lay = new QVBoxLayout(&dlg);
    auto* body = new QLabel(MessageText(text), &dlg);
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    lay->addWidget(body);
    if (!linkText.empty()) {
        auto* link = new QPushButton(QString::fromStdString(linkText), &dlg);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("QPushButton { color: #2060d0; text-decoration: underline; }"));
        QObject::connect(link, &QPushButton::clicked, &dlg,
                         [&app, linkAddress] { ShellOpen(app, linkAddress); });
        lay->addWidget(link, 0, Qt::AlignLeft);
    }
    dlg.check = new QCheckBox(QString::fromStdString(checkCaption), &dlg);
    lay->addWidget(dlg.check);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    lay->addWidget(buttons);
    dlg.exec();
    return dlg.check->isChecked();
}

int DesktopOpen(const std::string& target) {
    const QString t = QString::fromStdString(target);
    if (t.isEmpty()) return 2;
    QUrl url = QUrl::fromUserInput(t, QString(), QUrl::AssumeLocalFile);
    if (!url.isValid()) return 2;
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return 2;
    return QDesktopServices::openUrl(url) ? 0 : 31;
}

bool ShellOpen(App& app, const std::string& target, const ShellOpener& opener) {
    const int code = opener ? opener(target) : DesktopOpen(target);
    if (code == 0) return true;
    ShowMessage(app.core.services, Ui(app.core.lang, kUiTextError),
                Ui(app.core.lang, kUiTextCannotOpen) + "\r\n" + "Error!: " + std::to_string(code) + ".",
                MsgIcon::Critical);
    return false;
}

}  // namespace zv
