/*
 * Shows the modal dialogs for fonts, colours, files, folders, text input and information, and
 * opens files or links through the desktop. QtDialogs translates between the core's plain structs
 * and strings and Qt's types; a cancelled dialog comes back as an empty result or nullopt. Its
 * file dialogs share folder_, title_ and filterIndex_, so what one call leaves there shapes the
 * next. A font choice passes through FontFromChoice, ShowFontDialog and ChoiceFromFont, with its
 * colour carried beside it as an integer.
 */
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
#include <QInputDialog>
#include <QLineEdit>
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

// Red sits in the low byte: 2004735 is 0x1E96FF, which gives red 255, green 150, blue 30. Bits
// above the low 24 are dropped.
QColor FromColour(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// The way back: 255 + 256 * 150 + 65536 * 30 = 2004735. Alpha is not kept.
int ToColour(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

void CentreOn(QWidget* dialog, QWidget* owner) {
    if (!owner) return;
    // Before its first show the dialog has not taken its layout's size, and the centring below
    // needs the real width and height.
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
        // Has to come before the base handler, which closes the dialog on Esc; ShowInfoDialog
        // reads the box afterwards, whatever ended the dialog.
        if (e->key() == Qt::Key_Escape && check) check->setChecked(false);
        QDialog::keyPressEvent(e);
    }
};

}  // namespace

std::string BrowseForFolder(QWidget* owner) {
    // Lets pending events, such as repaints, be handled before the modal dialog opens.
    QCoreApplication::processEvents();
    const QString dir = QFileDialog::getExistingDirectory(owner, QStringLiteral("Browse For Folder"));
    return dir.toStdString();
}

// On cancel the start font comes back and colour stays untouched. That looks the same as picking
// the old font again, so accepted is what tells the two apart.
QFont ShowFontDialog(QWidget* owner, const QFont& start, int& colour, bool centre, bool* accepted) {
    if (accepted) *accepted = false;
    QDialog dlg(owner);
    dlg.setWindowTitle(QStringLiteral("Font"));
    auto* lay = new QVBoxLayout(&dlg);
    // The font dialog itself, embedded so that a colour box can sit beside it.
    auto* fonts = new QFontDialog(start, &dlg);
    // As a plain widget the font dialog can sit in the layout instead of opening its own window.
    // Its buttons are left out because the outer Ok and Cancel decide.
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    lay->addWidget(fonts);
    QColor chosen = FromColour(colour);
    auto* colourButton = new QPushButton(QStringLiteral("Color..."), &dlg);
    auto paintSwatch = [colourButton, &chosen] {
        colourButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(chosen.name()));
    };
    paintSwatch();
    // Capturing by reference works because exec below returns before chosen and paintSwatch go out
    // of scope. An invalid colour means the picker was cancelled, so chosen stays.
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
    if (accepted) *accepted = true;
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
    // Angle brackets in the message are shown as typed instead of being read as markup.
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    lay->addWidget(body);
    if (!linkText.empty()) {
        auto* link = new QPushButton(QString::fromStdString(linkText), &dlg);
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(QStringLiteral("QPushButton { color: #2060d0; text-decoration: underline; }"));
        // The click does not close the dialog, so the box can still be ticked after following the
        // link.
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

// Returns 0 on success, 2 for an empty, invalid or missing local target, and 31 when the desktop
// does not take it; ShellOpen puts the number in its message.
int DesktopOpen(const std::string& target) {
    const QString t = QString::fromStdString(target);
    if (t.isEmpty()) return 2;
    // AssumeLocalFile makes text without a scheme a local path and not a web host, so the
    // existence test below applies to it.
    QUrl url = QUrl::fromUserInput(t, QString(), QUrl::AssumeLocalFile);
    if (!url.isValid()) return 2;
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) return 2;
    return QDesktopServices::openUrl(url) ? 0 : 31;
}

bool ShellOpen(App& app, const std::string& target, const ShellOpener& opener) {
    // An opener that is set replaces the desktop call entirely and must keep the rule that 0 means
    // success.
    const int code = opener ? opener(target) : DesktopOpen(target);
    if (code == 0) return true;
    ShowMessage(app.core.services, Ui(app.core.lang, kUiTextError),
                Ui(app.core.lang, kUiTextCannotOpen) + "\r\n" + "Error!: " + std::to_string(code) + ".",
                MsgIcon::Critical);
    return false;
}

}  // namespace zv

namespace zv {

QStringList QtNameFilters(const std::vector<FileFilter>& filters) {
    QStringList out;
    for (const FileFilter& f : filters) {
        QString patterns = QString::fromStdString(f.patterns);
        // Qt separates patterns with blanks: caption "Songs" with "*.mid;*.kar" becomes "Songs
        // (*.mid *.kar)".
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QString::fromStdString(f.caption) + " (" + patterns + ")";
    }
    return out;
}

std::vector<std::string> QtDialogs::RunFileDialog(const FileDialogRequest& r, bool save, bool several) {
    const QStringList filters = QtNameFilters(r.filters);
    // An empty title or folder falls back to the one the previous dialog left.
    const QString title = r.title.empty() ? title_ : QString::fromStdString(r.title);
    const QString folder = r.folder.empty() ? folder_ : QString::fromStdString(r.folder);
    QFileDialog d(Owner(), title, folder);
    // Qt's own dialog matches the patterns regardless of case.
    d.setOption(QFileDialog::DontUseNativeDialog, true);
    if (save) {
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        // Where the caller asks its own question before replacing a file, Qt's stays silent.
        d.setOption(QFileDialog::DontConfirmOverwrite, !r.overwritePrompt);
    } else {
        d.setFileMode(several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!filters.isEmpty()) d.setNameFilters(filters);
    // The index was left by an earlier dialog, perhaps with a longer list, so it is checked
    // against this one; -1 selects nothing.
    if (filterIndex_ >= 0 && filterIndex_ < filters.size()) d.selectNameFilter(filters[filterIndex_]);
    if (!r.fileName.empty()) d.selectFile(QString::fromStdString(r.fileName));
    const bool chosen = d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty();
    // Folder, title and filter are remembered even after a cancel. A request without filters
    // leaves the old filter index alone.
    folder_ = d.directory().absolutePath();
    title_ = title;
    if (!filters.isEmpty()) filterIndex_ = static_cast<int>(filters.indexOf(d.selectedNameFilter()));
    std::vector<std::string> out;
    if (chosen)
        for (const QString& f : d.selectedFiles()) out.push_back(f.toStdString());
    return out;
}

std::string QtDialogs::OpenFile(const FileDialogRequest& r) {
    const std::vector<std::string> f = RunFileDialog(r, false);
    return f.empty() ? std::string() : f.front();
}

std::string QtDialogs::SaveFile(const FileDialogRequest& r) {
    const std::vector<std::string> f = RunFileDialog(r, true);
    return f.empty() ? std::string() : f.front();
}

std::vector<std::string> QtDialogs::OpenFiles(const FileDialogRequest& r) { return RunFileDialog(r, false, true); }

std::optional<std::string> QtDialogs::InputBox(const std::string& prompt, const std::string& title,
                                               const std::string& start) {
    bool ok = false;
    const QString text = QInputDialog::getText(Owner(), QString::fromStdString(title), QString::fromStdString(prompt),
                                               QLineEdit::Normal, QString::fromStdString(start), &ok);
    // Ok on an empty field gives an empty string, which callers can tell from a cancel.
    if (!ok) return std::nullopt;
    return text.toStdString();
}

std::optional<int> QtDialogs::ChooseColor(int start) {
    const QColor c = QColorDialog::getColor(FromColour(start), Owner());
    if (!c.isValid()) return std::nullopt;
    return ToColour(c);
}

QFont FontFromChoice(const FontChoice& c) {
    QFont f(QString::fromStdString(c.name));
    // Qt does not accept a point size of 0 or less, so the default size stands then.
    if (c.size > 0) f.setPointSizeF(c.size);
    f.setBold(c.bold);
    f.setItalic(c.italic);
    f.setUnderline(c.underline);
    f.setStrikeOut(c.strikeout);
    return f;
}

FontChoice ChoiceFromFont(const QFont& f, int colour) {
    FontChoice c;
    c.name = f.family().toStdString();
    // This is -1 for a font sized in pixels; FontFromChoice then keeps the default size.
    c.size = f.pointSizeF();
    c.bold = f.bold();
    c.italic = f.italic();
    c.underline = f.underline();
    c.strikeout = f.strikeOut();
    c.colour = colour;
    c.charset = -1;  // Qt fonts carry no character set
    return c;
}

std::optional<FontChoice> QtDialogs::ChooseFont(const FontChoice& start) {
    int colour = start.colour;
    bool accepted = false;
    const QFont chosen = ShowFontDialog(Owner(), FontFromChoice(start), colour, true, &accepted);
    if (!accepted) return std::nullopt;
    return ChoiceFromFont(chosen, colour);
}

std::string QtDialogs::BrowseForFolder(const std::string& title) {
    if (folderPicker) return folderPicker(Owner(), title);
    // The zv:: is needed because the member of the same name hides the free function.
    return zv::BrowseForFolder(Owner());
}

}  // namespace zv
