/*
 * Builds the search frame and the two picture buttons, and hands everything the user does to the
 * grid controller. The typed text and the chosen field are copied into the controller as they
 * change, so its Click methods find them current and take no arguments. Enter and Escape in the
 * text box are shortcuts to find next and OK. No search logic or result is kept here.
 */
#include "database/ui/frame_search.h"

#include "core/language.h"
#include "database/grid_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QRadioButton>

namespace zv::db {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

}  // namespace

FrameSearch::FrameSearch(DbGridController& grid, const LanguageState& lang, QWidget* parent)
    : QFrame(parent), grid_(grid) {
    setObjectName("FrameSearch");
    // Hidden explicitly, so showing the parent window does not bring the frame up with it.
    setVisible(false);
    // It opens over the preview: its own surface keeps the preview's
    // fields from showing through.
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    // Two rows, so every caption shows whole in the frame's narrow place:
    // the text with find next and OK, then the field buttons and the filter.
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(2, 1, 2, 1);
    rows->setSpacing(1);
    auto* first = new QHBoxLayout;
    auto* second = new QHBoxLayout;
    first->setSpacing(3);
    second->setSpacing(2);
    rows->addLayout(first);
    rows->addLayout(second);
    text_ = new QLineEdit(this);
    text_->setObjectName("titoloRic");
    text_->installEventFilter(this);
    static constexpr std::array<const char*, 4> captions{"Title", "Artist.", "Auth.", "File"};
    // The index is cast straight to SearchField, so the captions must stand in the order of that
    // enum's values.
    for (size_t i = 0; i < options_.size(); ++i) {
        auto* o = new QRadioButton(QString::fromLatin1(captions[i]), this);
        o->setObjectName(QStringLiteral("OptionSearch_%1").arg(i));
        // toggled fires for the button switched off as well as for the one switched on; only the
        // latter may set the field.
        connect(o, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) grid_.OptionSearch = static_cast<SearchField>(i);
        });
        options_[i] = o;
        o->setFixedHeight(20);
        second->addWidget(o);
    }
    // Done after the connects, so this first check also sets the controller's OptionSearch to the
    // field with value 0.
    options_[0]->setChecked(true);
    findNext_ = MakeButton("CmdFindNext", Q(Ui(lang, 985)), this);
    filter_ = MakeButton("CmdSearchFilter", Q(Ui(lang, 422)), this);
    filter_->setToolTip(Q(Ui(lang, 422) + " (CTRL + F3)"));
    ok_ = MakeButton("CMDokSrch", Q(Ui(lang, 103)), this);
    for (QWidget* w : std::initializer_list<QWidget*>{text_, findNext_, filter_, ok_}) w->setFixedHeight(20);
    first->addWidget(text_, 1);
    first->addWidget(findNext_);
    first->addWidget(ok_);
    second->addStretch(1);
    second->addWidget(filter_);
    // textChanged also fires when code sets the text, so the controller's copy follows that too.
    connect(text_, &QLineEdit::textChanged, this, [this](const QString& t) { grid_.titoloRic = t.toStdString(); });
    connect(findNext_, &QPushButton::clicked, this, [this] { grid_.CmdFindNext_Click(); });
    connect(filter_, &QPushButton::clicked, this, [this] { grid_.CmdSearchFilter_Click(); });
    connect(ok_, &QPushButton::clicked, this, [this] { grid_.CMDokSrch_Click(); });
}

void FrameSearch::FocusText() {
    text_->setFocus();
    text_->selectAll();
}

// Enter (main or keypad) and Escape are consumed, so they do not travel on to the parent; other
// events take the normal path.
bool FrameSearch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            grid_.CmdFindNext_Click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            grid_.CMDokSrch_Click();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// The parent owns both buttons and the struct only points at them. The handlers hold the
// controller by reference, so it must outlive the buttons; each connection ends with its own
// button.
SearchButtons MakeSearchButtons(DbGridController& grid, const LanguageState& lang, QWidget* parent) {
    SearchButtons b{MakeButton("CmdFind", {}, parent), MakeButton("CmdDuplicati", {}, parent)};
    b.CmdFind->setToolTip(Q(Ui(lang, 77)));
    b.CmdDuplicati->setToolTip(Q(Ui(lang, 423)));
    // Each shows what it does by its picture; the tip names it.
    b.CmdFind->setIcon(b.CmdFind->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b.CmdDuplicati->setIcon(b.CmdDuplicati->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    QObject::connect(b.CmdFind, &QPushButton::clicked, b.CmdFind, [&grid] { grid.CmdFind_Click(); });
    QObject::connect(b.CmdDuplicati, &QPushButton::clicked, b.CmdDuplicati, [&grid] { grid.CmdDuplicati_Click(); });
    return b;
}

}  // namespace zv::db
