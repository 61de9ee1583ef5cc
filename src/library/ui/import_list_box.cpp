/*
 * Shows a long list of lines in a modal box whose size is bounded by the screen. The constructor
 * builds the widgets first, then measures the list's text in its own font and fits and centres the
 * box. ShowImportListBox runs the box and disposes of it, while ListLineCount gives callers the
 * number of lines a text holds.
 */
#include "library/ui/import_list_box.h"

#include "core/ui/message_box.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace zv::library {

// Counts breaks, then adds one for an unfinished last line: "a\r\nb" has one break and an open
// "b", which gives 2, while "a\r\n" gives 1.
int ListLineCount(const std::string& text) {
    int n = 0;
    bool open = false;  // a line has begun and not yet ended
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            ++n;
            open = false;
            // Steps over the "\n" of a CR LF pair so that the pair counts once; a lone "\r" still
            // ends a line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            open = true;
        }
    }
    return n + (open ? 1 : 0);
}

namespace {

QStyle::StandardPixmap PixmapFor(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Critical: return QStyle::SP_MessageBoxCritical;
        case MsgIcon::Exclamation: return QStyle::SP_MessageBoxWarning;
        case MsgIcon::Question: return QStyle::SP_MessageBoxQuestion;
        case MsgIcon::Information:
        // The constructor shows no picture for None, so this case only completes the switch and
        // shares the information picture.
        case MsgIcon::None: break;
    }
    return QStyle::SP_MessageBoxInformation;
}

}  // namespace

ImportListBox::ImportListBox(QWidget* parent, const std::string& title, const std::string& countLine,
                             const std::string& list, MsgIcon icon, const QRect& availArea)
    : QDialog(parent) {
    setObjectName("ImportListBox");
    setWindowTitle(QString::fromStdString(title));
    setModal(true);

    auto* top = new QHBoxLayout;
    if (icon != MsgIcon::None) {
        auto* picture = new QLabel(this);
        picture->setObjectName("ListIcon");
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        picture->setPixmap(style()->standardIcon(PixmapFor(icon), nullptr, this).pixmap(side, side));
        picture->setAlignment(Qt::AlignTop);
        top->addWidget(picture);
    }
    count_ = new QLabel(this);
    count_->setObjectName("ListCount");
    count_->setTextFormat(Qt::PlainText);  // paths may hold '<' or '&'
    count_->setText(MessageText(countLine));
    top->addWidget(count_, 1);

    list_ = new QPlainTextEdit(this);
    list_->setObjectName("ListText");
    list_->setReadOnly(true);
    // Wrapping is off so that each path keeps one row; the height worked out below counts on that.
    list_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The breaks at the end are cut, as each would show as an empty row and add to the height.
    QString lines = MessageText(list);
    while (lines.endsWith(QLatin1Char('\n'))) lines.chop(1);
    list_->setPlainText(lines);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setObjectName("ListOk");
    ok_->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(list_, 1);
    layout->addWidget(buttons);

    // As wide as the longest line and as tall as the lines need, but never
    // beyond most of the screen it opens on: the list scrolls instead.
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    // An area passed in goes before the screen's own; the fixed 1024 x 600 serves only when there
    // is neither an area nor a screen.
    const QRect avail = !availArea.isNull() ? availArea
                        : screen         ? screen->availableGeometry()
                                         : QRect(0, 0, 1024, 600);
    const QFontMetrics fm(list_->font());
    int widest = 0;
    for (const QString& l : lines.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(l));
    const int chrome = 80;
    // The extra 80 pixels leave room for what surrounds the text. On an area 1024 wide the box is
    // between 420 and 921 pixels wide, and longer lines scroll sideways.
    const int w = std::clamp(widest + chrome, 420, avail.width() * 9 / 10);
    // The last break was cut above, so the rows are one more than the breaks: "a\nb" holds one
    // break and needs two rows.
    const int rows = std::max(1, static_cast<int>(lines.count(QLatin1Char('\n'))) + 1);
    const int extra = count_->sizeHint().height() + buttons->sizeHint().height() + chrome;
    // On an area 600 high the result lies between 240 and 480 pixels; further rows are reached by
    // scrolling.
    const int h = std::clamp(rows * fm.lineSpacing() + extra, 240, avail.height() * 8 / 10);
    resize(w, h);
    setMaximumSize(avail.size());
    // Half of the space left over goes on each side, added to the area's own origin, which need
    // not be 0 on a second screen.
    move(avail.x() + (avail.width() - w) / 2, avail.y() + (avail.height() - h) / 2);
}

void ShowImportListBox(QWidget* parent, const std::string& title, const std::string& countLine,
                       const std::string& list, MsgIcon icon) {
    // exec() runs its own event loop, in which the parent can be destroyed and take the box with
    // it. The QPointer is then null and the delete below does nothing, where a plain pointer would
    // be deleted twice.
    QPointer<ImportListBox> box = new ImportListBox(parent, title, countLine, list, icon);
    box->exec();
    delete box.data();
}

}  // namespace zv::library
