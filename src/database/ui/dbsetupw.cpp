/*
 * Shows the performer the view settings in a modal dialog and writes the changes back. The
 * constructor builds the controls and then fills them from the settings and from the window's
 * grid. Fonts and colours picked afterwards go into the working copies samples_ and swatches_,
 * which CmdOk_Click copies into the settings before it saves them and puts them on the window.
 * Column widths take another path: the column boxes change the grid itself, and OK reads the
 * widths back from there. A filling that throws resets the settings, and ShowDbSetup then builds a
 * second dialog.
 */
#include "database/ui/dbsetupw.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/rounding.h"
#include "core/ui/dialogs.h"
#include "database/database_state.h"
#include "database/db_options_file.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>
#include <string>

namespace zv {

namespace {

constexpr int kSwatchWidth = 48;
constexpr int kSwatchHeight = 20;
constexpr int kFieldColumns = 3;  // the column boxes, three to a row

QString Q(const std::string& s) { return QString::fromStdString(s); }

QPushButton* DotsButton(const char* name) {
    auto* b = new QPushButton(QStringLiteral("..."));
    b->setObjectName(QLatin1String(name));
    // A push button in a QDialog is an auto-default button unless told otherwise, so Enter in the
    // name field would click one. The three bottom buttons are set the same way, which leaves
    // Enter without a button to press.
    b->setAutoDefault(false);
    return b;
}

QFrame* Swatch(const char* name) {
    auto* f = new QFrame;
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::Box);
    f->setFixedSize(kSwatchWidth, kSwatchHeight);
    // ShowSwatch colours the frame through its palette's Window role, and a child widget paints
    // that role only when it fills its own background.
    f->setAutoFillBackground(true);
    return f;
}

FontChoice Sample(const std::string& name, double size, bool bold, bool italic) {
    FontChoice f;
    f.name = name;
    f.size = size;
    f.bold = bold;
    f.italic = italic;
    return f;
}

// Turns a font sample into the stored form, whose size is a whole number. A sample of 10.5 points
// is shown as 10.5 in the dialog but stored as 10.
DbFont Stored(const FontChoice& f) {
    DbFont d;
    d.name = f.name;
    d.size = roundHalfEvenTo<int>(f.size);
    d.bold = f.bold;
    d.italic = f.italic;
    return d;
}

}  // namespace

void MouseReleaseCheckBox::mouseReleaseEvent(QMouseEvent* e) {
    QCheckBox::mouseReleaseEvent(e);
    // This runs after every mouse release the box receives, including one outside it that leaves
    // the state as it was. The handlers therefore read isChecked() and don't assume a toggle.
    if (onMouseRelease) onMouseRelease();
}

DBSetupW::DBSetupW(App& app, DbViewOptions& options, IDbViewTargets& window, QWidget* parent)
    : QDialog(parent), app_(app), v_(options), window_(window) {
    setObjectName(QStringLiteral("DBSetupW"));
    setWindowTitle(QStringLiteral("Database setup"));
    setModal(true);
    // Build has to come before Fill, which writes into the controls through the member pointers.
    Build();
    try {
        Fill();
    } catch (const std::exception& e) {
        app_.core.debug.Add("DBSetupW load", e.what());
        // The controls may be half filled at this point and the reset does not refresh them, so
        // the flag tells ShowDbSetup to discard this dialog and make a new one.
        ResetSteps();
        fillFailed_ = true;
    }
}

void DBSetupW::Build() {
    auto* root = new QVBoxLayout(this);

    auto* db = new QGroupBox(QStringLiteral("DATABASE"));
    auto* g = new QGridLayout(db);
    int row = 0;
    g->addWidget(new QLabel(QStringLiteral("Name")), row, 0);
    TextName = new QLineEdit;
    TextName->setObjectName(QStringLiteral("TextName"));
    g->addWidget(TextName, row++, 1, 1, 2);

    g->addWidget(new QLabel(QStringLiteral("Font")), row, 0);
    LabelFont = new QLabel;
    LabelFont->setObjectName(QStringLiteral("LabelFont"));
    g->addWidget(LabelFont, row, 1);
    CmdFont = DotsButton("CmdFont");
    g->addWidget(CmdFont, row++, 2);

    g->addWidget(new QLabel(QStringLiteral("BackGround Color")), row, 0);
    ShapeBackColor = Swatch("ShapeBackColor");
    g->addWidget(ShapeBackColor, row, 1);
    Command4 = DotsButton("Command4");
    g->addWidget(Command4, row++, 2);

    g->addWidget(new QLabel(QStringLiteral("Font Color")), row, 0);
    ShapeForeColor = Swatch("ShapeForeColor");
    g->addWidget(ShapeForeColor, row, 1);
    Command2 = DotsButton("Command2");
    g->addWidget(Command2, row++, 2);

    LabelOrder = new QLabel;
    LabelOrder->setObjectName(QStringLiteral("LabelOrder"));
    g->addWidget(LabelOrder, row, 0);
    ComboOrder = new QComboBox;
    ComboOrder->setObjectName(QStringLiteral("ComboOrder"));
    g->addWidget(ComboOrder, row, 1);
    CheckDec = new MouseReleaseCheckBox;
    CheckDec->setObjectName(QStringLiteral("CheckDec"));
    CheckDec->onMouseRelease = [this] { CheckDec_MouseUp(); };
    g->addWidget(CheckDec, row++, 2);

    LabelFields = new QLabel;
    LabelFields->setObjectName(QStringLiteral("LabelFields"));
    g->addWidget(LabelFields, row++, 0, 1, 3);
    auto* fields = new QGridLayout;
    // Box k stands for grid column k + 1, since column 0 has no box. With three boxes to a row, k
    // = 4 lands in row 1, column 1 of the layout. The lambda takes k by value because it runs long
    // after the loop has ended.
    for (int k = 0; k < static_cast<int>(CheckFields.size()); ++k) {
        auto* box = new MouseReleaseCheckBox;
        box->setObjectName(QStringLiteral("CheckFields(%1)").arg(k));
        box->onMouseRelease = [this, k] { CheckFields_MouseUp(k); };
        CheckFields[static_cast<size_t>(k)] = box;
        fields->addWidget(box, k / kFieldColumns, k % kFieldColumns);
    }
    g->addLayout(fields, row++, 0, 1, 3);
    root->addWidget(db);

    auto* ex = new QGroupBox(QStringLiteral("EXPLORER"));
    auto* e = new QGridLayout(ex);
    row = 0;
    e->addWidget(new QLabel(QStringLiteral("Font")), row, 0);
    ExpFont = new QLabel;
    ExpFont->setObjectName(QStringLiteral("ExpFont"));
    e->addWidget(ExpFont, row, 1);
    Command5 = DotsButton("Command5");
    e->addWidget(Command5, row++, 2);
    e->addWidget(new QLabel(QStringLiteral("BackGround Color")), row, 0);
    ShapeExpBackCol = Swatch("ShapeExpBackCol");
    e->addWidget(ShapeExpBackCol, row, 1);
    Command1 = DotsButton("Command1");
    e->addWidget(Command1, row++, 2);
    e->addWidget(new QLabel(QStringLiteral("Font Color")), row, 0);
    ShapeExpForeCol = Swatch("ShapeExpForeCol");
    e->addWidget(ShapeExpForeCol, row, 1);
    Command3 = DotsButton("Command3");
    e->addWidget(Command3, row++, 2);
    root->addWidget(ex);

    // OK and Cancel carry pictures, not words.
    auto* buttons = new QHBoxLayout;
    CmdReset = new QPushButton(QStringLiteral("Reset"));
    CmdReset->setObjectName(QStringLiteral("CmdReset"));
    CmdOk = new QPushButton;
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    CmdOk->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    CmdAnnulla = new QPushButton;
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    CmdAnnulla->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    for (QPushButton* b : {CmdReset, CmdOk, CmdAnnulla}) b->setAutoDefault(false);
    buttons->addWidget(CmdReset);
    buttons->addStretch(1);
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdAnnulla);
    root->addLayout(buttons);

    connect(CmdFont, &QPushButton::clicked, this, [this] { CmdFont_Click(); });
    connect(Command5, &QPushButton::clicked, this, [this] { Command5_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdAnnulla, &QPushButton::clicked, this, [this] { CmdAnnulla_Click(); });
    connect(CmdReset, &QPushButton::clicked, this, [this] { CmdReset_Click(); });
}

void DBSetupW::Fill() {
    const LanguageState& lang = app_.core.lang;
    LabelOrder->setText(Q(Ui(lang, 353)));
    LabelFields->setText(Q(Ui(lang, 393)));
    CheckDec->setText(Q(Ui(lang, 431)));

    ComboOrder->clear();
    // Column 0 is skipped, so column i has entry i - 1 in the sort list and box i - 1 among the
    // fields. CheckFields_MouseUp and CmdOk_Click add the 1 back.
    for (int i = 1; i < kDbGridColumnCount; ++i) {
        const QString header = Q(window_.GridHeaderText(i));
        ComboOrder->addItem(header);
        MouseReleaseCheckBox* box = CheckFields[static_cast<size_t>(i - 1)];
        box->setText(header);
        // A column counts as shown when it has any width at all. Setting the box from code is no
        // mouse release, so filling the dialog leaves the grid's widths alone.
        box->setChecked(window_.GridColumnWidth(i) * kDbTwipsPerPixel >= 1);
    }

    TextName->setText(Q(v_.CurrentDbName));
    // Entry DbSortColumn - 1; 0 selects nothing, which the list allows.
    const int entry = v_.DbSortColumn - 1;
    // Sort column 0 gives entry -1 and passes, while 18 gives 17, one past the last entry, and
    // throws. Without this check Qt would quietly select nothing, and OK would then store 0 as the
    // sort column.
    if (entry < -1 || entry >= ComboOrder->count())
        throw std::out_of_range("the sort column " + std::to_string(v_.DbSortColumn) + " has no entry");
    ComboOrder->setCurrentIndex(entry);

    for (size_t i = 0; i < swatches_.size(); ++i) {
        // These are copies, so a colour picked later stays out of the settings until OK.
        swatches_[i] = v_.DbColors[i];
        ShowSwatch(static_cast<int>(i));
    }
    // The grid's own font, as the window shows it, not the stored one.
    const FontChoice grid = window_.GridFont();
    samples_[0] = Sample(grid.name, grid.size, grid.bold, grid.italic);
    const DbFont& exp = v_.DbExplorerFont;
    samples_[1] = Sample(exp.name, exp.size, exp.bold, exp.italic);
    ShowSample(0);
    ShowSample(1);
    CheckDec->setChecked(v_.DbSortDescending);
}

void DBSetupW::ShowSample(int sample) {
    const FontChoice& f = samples_[static_cast<size_t>(sample)];
    QLabel* label = sample == 0 ? LabelFont : ExpFont;
    label->setFont(FontFromChoice(f));
    label->setText(Q(f.name) + QLatin1Char(' ') + QString::number(f.size));
}

void DBSetupW::ShowSwatch(int swatch) {
    // The order must match the colour indexes that the click handlers pass to ChooseColor: grid
    // back, grid fore, explorer back, explorer fore.
    QFrame* frames[] = {ShapeBackColor, ShapeForeColor, ShapeExpBackCol, ShapeExpForeCol};
    const ViewColor c = FromWindowsRgb(swatches_[static_cast<size_t>(swatch)]);
    QFrame* f = frames[swatch];
    QPalette p = f->palette();
    p.setColor(QPalette::Window, QColor(c.red, c.green, c.blue));
    f->setPalette(p);
}

// Lets the user pick a font for sample 0 (grid) or 1 (explorer) and shows it on the label. Without
// a dialog service the result is the same as for a cancelled dialog.
void DBSetupW::ChooseFont(int sample) {
    FontChoice& f = samples_[static_cast<size_t>(sample)];
    const FontChoice start = Sample(f.name, f.size, f.bold, f.italic);
    // A cancelled dialog gives back what it started with.
    const std::optional<FontChoice> picked =
        app_.core.services.dialogs ? app_.core.services.dialogs->ChooseFont(start) : std::nullopt;
    const FontChoice chosen = picked.value_or(start);
    // A font without a name is refused and the old sample stays.
    if (chosen.name.empty()) return;
    // The limit applies to the starting font too, so a sample above the maximum is lowered even
    // when the dialog is cancelled.
    const double size = chosen.size > kDbMaxFontSize ? kDbMaxFontSize : chosen.size;
    f = Sample(chosen.name, size, chosen.bold, chosen.italic);
    ShowSample(sample);
}

void DBSetupW::ChooseColor(int swatch) {
    int& c = swatches_[static_cast<size_t>(swatch)];
    const std::optional<int> picked =
        app_.core.services.dialogs ? app_.core.services.dialogs->ChooseColor(c) : std::nullopt;
    if (!picked) return;
    // Only the low 24 bits hold the colour, so 0xFF123456 is kept as 0x123456.
    c = *picked & 0xFFFFFF;
    ShowSwatch(swatch);
}

void DBSetupW::CmdFont_Click() { ChooseFont(0); }
void DBSetupW::Command5_Click() { ChooseFont(1); }
void DBSetupW::Command4_Click() { ChooseColor(kDbGridBack); }
void DBSetupW::Command2_Click() { ChooseColor(kDbGridFore); }
void DBSetupW::Command1_Click() { ChooseColor(kDbExplorerBack); }
void DBSetupW::Command3_Click() { ChooseColor(kDbExplorerFore); }

void DBSetupW::CheckFields_MouseUp(int k) {
    // A hidden column is one of width 0. Its former width is not remembered, so clearing a box and
    // ticking it again gives the standard width.
    const int twips = CheckFields[static_cast<size_t>(k)]->isChecked() ? kDbShownColumnWidth : 0;
    try {
        window_.SetGridColumnWidth(k + 1, TwipsToPixels(twips));
    } catch (const std::exception& e) {
        // The handler runs inside Qt's event delivery, which exceptions must not cross, so a
        // failure is only logged. The box keeps its new state even then.
        app_.core.debug.Add("CheckFields_MouseUp", e.what());
    }
}

// Changes the setting in memory only; the file is not written and the grid is not sorted again
// here.
void DBSetupW::CheckDec_MouseUp() { v_.DbSortDescending = CheckDec->isChecked(); }

// Collects everything into the settings first, because both the save and the apply work from them.
// The widths are read from the grid before the settings are put back on it, so that the column
// boxes' changes are kept.
void DBSetupW::CmdOk_Click() {
    v_.CurrentDbName = TextName->text().toStdString();
    // The reverse of the step in Fill: entry 0 becomes column 1, and no selection (-1) becomes 0.
    v_.DbSortColumn = ComboOrder->currentIndex() + 1;
    v_.DbColors = swatches_;
    v_.DbGridFont = Stored(samples_[0]);
    v_.DbExplorerFont = Stored(samples_[1]);
    // The descending flag is what the box's mouse release set, not the box.
    for (int c = 1; c < kDbGridColumnCount; ++c)
        v_.DbColumnWidths[static_cast<size_t>(c)] = window_.GridColumnWidth(c) * kDbTwipsPerPixel;
    DBSalvaOpzioni(app_, v_);
    ApplyDBOpzioni(app_, v_, window_);
    accept();
}

// Nothing needs undoing for the name, sort column, fonts and colours, which reach the settings
// only through OK.
void DBSetupW::CmdAnnulla_Click() { reject(); }

// Shared by the Reset button and a failed filling. It leaves the dialog's controls as they were
// and does not close it; that is up to the caller.
void DBSetupW::ResetSteps() {
    DBOpzioniDefault(v_);
    DBSalvaOpzioni(app_, v_);
    ApplyDBOpzioni(app_, v_, window_);
}

void DBSetupW::CmdReset_Click() {
    ResetSteps();
    // The controls still show the values from before the reset, and an OK from them would write
    // those back, so the dialog closes.
    accept();
}

void ShowDbSetup(App& app, DbViewOptions& options, IDbViewTargets& window, QWidget* parent) {
    // The second time the settings are the defaults, which always fill.
    for (int attempt = 0; attempt < 2; ++attempt) {
        DBSetupW dialog(app, options, window, parent);
        // Going on to the next round destroys this dialog and builds another from the reset
        // settings. Should that one fail too, the loop ends and nothing is shown.
        if (dialog.FillFailed()) continue;
        dialog.exec();
        return;
    }
}

void ShowDbSetup(App& app, IDbViewTargets& window, QWidget* parent) { ShowDbSetup(app, app.db.view, window, parent); }

}  // namespace zv
