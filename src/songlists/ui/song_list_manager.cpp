/*
 * Builds a dialog of four groups of ten song list rows and moves their contents to and from a
 * ManagerForm. The constructor makes the controls, then Show() fills them from the stored lists,
 * and Form() reads them back when a button needs the current edits. The reset buttons change that
 * form and show it again, while Save hands it to SaveManagerForm(). ModalDialogOpen is set on
 * construction and cleared by done() or the destructor.
 */
#include "songlists/ui/song_list_manager.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/options.h"
#include "songlists/songlists_state.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

namespace {

// Positions in the language table, read through Ui(): the first is the text of sort order 0, the
// second the title of the save error message.
constexpr int kSlotAsInOptions = 355;
constexpr int kSlotErrorTitle = 123;

// Indexed by group: group g covers lists g * 10 to g * 10 + 9, so the SHIFT+ header stands above
// lists 10 to 19.
const char* const kGroupHeaders[4] = {"NORMAL SONG LIST", "SHIFT+  SONG LIST", "CONTROL+  SONG LIST",
                                      "SHIFT+CONTROL+  SONG LIST"};

}  // namespace

SongListManager::SongListManager(App& app, QWidget* parent) : QDialog(parent), app_(app) {
    setObjectName("SongListManager");
    setWindowTitle("SongListManager");
    app_.core.derived.ModalDialogOpen = true;

    auto* outer = new QVBoxLayout(this);
    // The forty rows outgrow a small screen: they scroll, and Save and
    // Cancel stay in sight below them.
    auto* area = new QScrollArea(this);
    area->setObjectName("SongListManagerRows");
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* rows = new QWidget(area);
    auto* groups = new QGridLayout(rows);
    groups->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area, 1);
    for (int g = 0; g < 4; ++g) {
        auto* box = new QGridLayout();
        box->addWidget(new QLabel(kGroupHeaders[g], rows), 0, 0, 1, 5);
        GROUP[static_cast<size_t>(g)] = new QLineEdit("No song", rows);
        // Group names are numbered from 1 in the object names, while the reset buttons and the
        // rows are numbered from 0. Code that finds a control by its object name has to keep to
        // this.
        GROUP[static_cast<size_t>(g)]->setObjectName(QString("GROUP(%1)").arg(g + 1));
        box->addWidget(GROUP[static_cast<size_t>(g)], 1, 0, 1, 5);
        box->addWidget(new QLabel("NAME", rows), 2, 1);
        box->addWidget(new QLabel("Stop - Melody - Order", rows), 2, 2, 1, 3);
        auto makeReset = [rows](const char* name, int g) {
            auto* b = new QPushButton("x", rows);
            b->setObjectName(QString("%1(%2)").arg(name).arg(g));
            b->setToolTip("Deselect All");
            return b;
        };
        resetStop[static_cast<size_t>(g)] = makeReset("resetStop", g);
        ResetMelody[static_cast<size_t>(g)] = makeReset("ResetMelody", g);
        ResetOrder[static_cast<size_t>(g)] = makeReset("ResetOrder", g);
        box->addWidget(resetStop[static_cast<size_t>(g)], 3, 2);
        box->addWidget(ResetMelody[static_cast<size_t>(g)], 3, 3);
        box->addWidget(ResetOrder[static_cast<size_t>(g)], 3, 4);
        connect(resetStop[static_cast<size_t>(g)], &QPushButton::clicked, this, [this, g] { resetStop_Click(g); });
        connect(ResetMelody[static_cast<size_t>(g)], &QPushButton::clicked, this, [this, g] { ResetMelody_Click(g); });
        connect(ResetOrder[static_cast<size_t>(g)], &QPushButton::clicked, this, [this, g] { ResetOrder_Click(g); });
        for (int i = 0; i < 10; ++i) {
            // Rows are numbered through all groups: F3 in the SHIFT+ group has g = 1 and i = 2, so
            // it is list 12.
            const size_t r = static_cast<size_t>(g * 10 + i);
            box->addWidget(new QLabel(QString("F%1").arg(i + 1), rows), 4 + i, 0);
            NameSongList[r] = new QLineEdit("No song", rows);
            NameSongList[r]->setObjectName(QString("NameSongList(%1)").arg(r));
            CheckStop[r] = new QCheckBox(rows);
            CheckStop[r]->setObjectName(QString("CheckStop(%1)").arg(r));
            CheckMelody[r] = new QCheckBox(rows);
            CheckMelody[r]->setObjectName(QString("CheckMelody(%1)").arg(r));
            ComboListOrder[r] = new QComboBox(rows);
            ComboListOrder[r]->setObjectName(QString("ComboListOrder(%1)").arg(r));
            ComboListOrder[r]->setEditable(false);
            // Items are added in the order of their values, so the box's index is the stored sort
            // order itself. Show() and Form() rely on this and convert nothing; an item inserted
            // or sorted differently would change the meaning of saved orders.
            for (int k = 0; k < kListOrderItems; ++k)
                ComboListOrder[r]->addItem(k == 0 ? QString::fromStdString(Ui(app_.core.lang, kSlotAsInOptions))
                                                  : QString(ListOrderItems()[static_cast<size_t>(k)]));
            box->addWidget(NameSongList[r], 4 + i, 1);
            box->addWidget(CheckStop[r], 4 + i, 2);
            box->addWidget(CheckMelody[r], 4 + i, 3);
            box->addWidget(ComboListOrder[r], 4 + i, 4);
        }
        // Two groups to a row: groups 0 and 1 stand on top, 2 and 3 below them.
        groups->addLayout(box, g / 2, g % 2);
    }
    // The scroll area takes ownership of the rows here. FitToScreen() reads them back through
    // area.widget(), so this has to come before it.
    area->setWidget(rows);
    auto* buttons = new QHBoxLayout();
    cmdOK = new QPushButton("Save", this);
    cmdOK->setObjectName("cmdOK");
    CMDAnnulla = new QPushButton("Cancel", this);
    CMDAnnulla->setObjectName("CMDAnnulla");
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(CMDAnnulla);
    outer->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(CMDAnnulla, &QPushButton::clicked, this, [this] { CMDAnnulla_Click(); });

    // Show() comes first because it widens the name boxes to fit their text, and FitToScreen()
    // measures the rows with those widths.
    Show(LoadManagerForm(app_.lists, app_.core.opt));
    FitToScreen(*area);
}

// Asks for the rows' full size plus what the dialog needs around them, then cuts that to the
// screen. If the rows want 900 x 1100, the scroll bar 16 and the surroundings 20 x 50, the wish is
// 936 x 1150; in a room of 1920 x 992 the window becomes 936 x 992 and the rows scroll. Without a
// screen the size is left to Qt.
void SongListManager::FitToScreen(QScrollArea& area) {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen) return;
    // The room left by a window manager's title bar and borders.
    constexpr int kFrameRoom = 48;
    const QRect room = screen->availableGeometry().adjusted(0, 0, 0, -kFrameRoom);
    const QSize rows = area.widget()->sizeHint();
    // The vertical bar's width is always added, so that when the height is cut the bar does not
    // cover part of the rows' width and force sideways scrolling.
    const int bar = area.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // What the layout needs beyond the scroll area: its margins, the spacing and the button row.
    const QSize chrome = sizeHint() - area.sizeHint();
    const QSize want(rows.width() + bar + chrome.width(), rows.height() + chrome.height());
    const QSize size = want.boundedTo(room.size());
    resize(size);
    QRect at(QPoint(0, 0), size);
    at.moveCenter(room.center());
    move(at.topLeft());
}

// Covers a window destroyed without passing through done(), for example along with its parent;
// otherwise the flag would stay set.
SongListManager::~SongListManager() { app_.core.derived.ModalDialogOpen = false; }

void SongListManager::Show(const ManagerForm& f) {
    for (size_t r = 0; r < static_cast<size_t>(kManagedLists); ++r) {
        NameSongList[r]->setText(QString::fromStdString(f.rows[r].name));
        CheckStop[r]->setChecked(f.rows[r].stop);
        CheckMelody[r]->setChecked(f.rows[r].melody);
        ComboListOrder[r]->setCurrentIndex(f.rows[r].order);
    }
    for (size_t g = 0; g < 4; ++g) GROUP[g]->setText(QString::fromStdString(f.groups[g]));
    // Each name box is wide enough for the longest name shown, so no list's
    // name reads cut.
    int widest = 0;
    // The width is worked out anew from the texts at each Show(), so it can shrink as well as
    // grow, and all forty boxes get the same minimum.
    for (QLineEdit* e : NameSongList) widest = std::max(widest, e->fontMetrics().horizontalAdvance(e->text()));
    for (QLineEdit* e : NameSongList) {
        const QMargins m = e->textMargins() + e->contentsMargins();
        // The line edit's own frame and inner margin take a few pixels on each side.
        e->setMinimumWidth(widest + m.left() + m.right() + 12);
    }
}

ManagerForm SongListManager::Form() const {
    ManagerForm f;
    for (size_t r = 0; r < static_cast<size_t>(kManagedLists); ++r) {
        f.rows[r].name = NameSongList[r]->text().toStdString();
        f.rows[r].stop = CheckStop[r]->isChecked();
        f.rows[r].melody = CheckMelody[r]->isChecked();
        f.rows[r].order = ComboListOrder[r]->currentIndex();
    }
    for (size_t g = 0; g < 4; ++g) f.groups[g] = GROUP[g]->text().toStdString();
    return f;
}

void SongListManager::cmdOK_Click() {
    // An empty string means the save succeeded; anything else is the text shown to the performer.
    const std::string failure = SaveManagerForm(app_, Form());
    if (!failure.empty()) {
        // The edits stay, so the performer can try again or cancel.
        ShowMessage(app_.core.services, Ui(app_.core.lang, kSlotErrorTitle), failure, MsgIcon::Critical);
        return;
    }
    // The signal goes out before accept(), so its listeners run after the save but while the
    // window is still open and ModalDialogOpen is still set.
    Q_EMIT SongListNamesChanged();
    accept();
}

void SongListManager::CMDAnnulla_Click() { reject(); }

// Save, Cancel, Escape and the title bar's close button all end here, since QDialog routes
// accept() and reject() through done(). The flag is cleared before the base call, so code that
// runs on the dialog's finished signal already finds it false.
void SongListManager::done(int result) {
    app_.core.derived.ModalDialogOpen = false;
    QDialog::done(result);
}

// Works on a form read from the controls, not on the stored lists, so unsaved edits elsewhere in
// the window survive the reset. Nothing is stored until Save. The group counts from 0, and the two
// handlers below work the same way with their own column.
void SongListManager::resetStop_Click(int group) {
    ManagerForm f = Form();
    ResetGroupColumn(f, group, GroupColumn::Stop);
    Show(f);
}

void SongListManager::ResetMelody_Click(int group) {
    ManagerForm f = Form();
    ResetGroupColumn(f, group, GroupColumn::Melody);
    Show(f);
}

void SongListManager::ResetOrder_Click(int group) {
    ManagerForm f = Form();
    ResetGroupColumn(f, group, GroupColumn::Order);
    Show(f);
}

SongListManager* OpenSongListManager(App& app, QWidget* parent, bool modal,
                                     const std::function<void()>& namesChanged) {
    if (modal) {
        SongListManager w(app, parent);
        if (namesChanged) QObject::connect(&w, &SongListManager::SongListNamesChanged, namesChanged);
        // exec() returns only once the dialog is closed, so it can live on the stack, and its
        // connection to namesChanged ends with it.
        w.exec();
        return nullptr;
    }
    auto* w = new SongListManager(app, parent);
    // The window is deleted when it closes, so the returned pointer must not be used after that.
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (namesChanged) QObject::connect(w, &SongListManager::SongListNamesChanged, namesChanged);
    w->show();
    return w;
}

}  // namespace zv
