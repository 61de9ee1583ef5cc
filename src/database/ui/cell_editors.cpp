/*
 * Edits song cells in place: a text box, three combos and a slider frame are laid over the grid
 * cell they belong to, and file pickers fill the path cells. A double click closes what is open
 * and calls editcell, which picks the editor for the current cell; the Open functions bind it to a
 * song ID and column. Keys, focus changes and slider moves come in through eventFilter, and every
 * write made here ends in SaveCellById. Because bindings hold IDs and not rows, FollowSongs can
 * move an open editor after a scroll. A binding must still be set when its value is committed, so
 * it is cleared afterwards or copied first.
 */
#include "database/ui/cell_editors.h"

#include "mixer/key_names.h"
#include "mixer/mixer_state.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/dialog_service.h"
#include "core/language.h"
#include "core/services.h"
#include "database/cell_writer.h"
#include "database/combos.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/editor_choice.h"
#include "database/grid_model.h"
#include "database/number_readers.h"
#include "database/ui/data_grid.h"
#include "database/ui/database_window.h"
#include "songlists/songlists_state.h"
#include "songsettings/songs_cell_codec.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>

namespace zv::db {

namespace {

// A twip is 1/1440 inch, so 15 to the pixel corresponds to 96 dots per inch.
constexpr int kTwipsPerPixel = 15;
// In twips; Px makes them 146 by 46 pixels, enough for the slider frame's controls, which reach to
// 143 by 42.
constexpr int kFrameEditWidth = 2190, kFrameEditHeight = 690;
// The pickers' limits as the file checks have them (the texts of slots
// 124 and 125 name other limits; kept).
constexpr std::int64_t kTextFileLimit = 65535;
// Compared with >, so a file of exactly this size passes, while the text limit is compared with >=
// and refuses a file of exactly 65535 bytes.
constexpr std::int64_t kMediaFileLimit = 4177152;

// Rounds to the nearest pixel for sizes of zero or more: 30 twips give 37 / 15 = 2 pixels, and the
// text box's raise of 2 twips gives 9 / 15 = 0.
int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

// The last three bytes in ASCII capitals, used as the file type: "song.mp3" gives "MP3". A shorter
// string is taken whole, so an empty name gives an empty type.
std::string Upper3(const std::string& s) {
    std::string t = s.size() >= 3 ? s.substr(s.size() - 3) : s;
    for (char& c : t)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return t;
}

// The size of a regular file; nothing for a directory, FIFO, device or a
// name that is not there.
std::optional<std::int64_t> RegularFileSize(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file counts as that file.
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::int64_t>(st.st_size);
}

// Makes the path absolute against the current directory and folds "." and ".." by text alone, so
// links stay unresolved: "/a/b/../c.txt" becomes "/a/c.txt". If that fails, the path is returned
// as given.
std::string FullPath(const std::string& path) {
    std::error_code ec;
    const auto abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

// Both cases of each pattern, so a file named "PIC.JPG" is listed too.
FileFilter BothCases(std::string caption, const std::string& patterns) {
    // "*.mid;*.kar" becomes "*.mid;*.kar;*.MID;*.KAR".
    std::string upper = patterns;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return {std::move(caption), patterns + ";" + upper};
}

// The cast is unchecked, so only focus events may be passed. Switching to another window or
// opening a popup does not count as leaving; otherwise half-typed text would be written each time
// the user looked elsewhere.
bool FocusLeftForThisWindow(QEvent* e) {
    const auto reason = static_cast<QFocusEvent*>(e)->reason();
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

}  // namespace

CellEditors::CellEditors(App& app, DataBaseW& window)
    : QObject(&window), app_(app), w_(window), grid_(window.grid()), model_(window.model()) {
    setObjectName("CellEditors");
    textFlex_ = new QLineEdit(&w_);
    textFlex_->setObjectName("TextFlex");
    listCombo_ = new QComboBox(&w_);
    listCombo_->setObjectName("ListCombo");
    ynCombo_ = new QComboBox(&w_);
    ynCombo_->setObjectName("YNCombo");
    keyCombo_ = new QComboBox(&w_);
    keyCombo_->setObjectName("KeyCombo");
    keyCombo_->setEditable(true);
    keyCombo_->setInsertPolicy(QComboBox::NoInsert);
    // The order of the entries matters: ListChoice takes the list number from the index, and
    // OpenYesNoEditor expects Y at index 0 and N at index 1.
    const DatabaseCombos combos = FillDatabaseCombos(app_.core.lang, app_.lists, KeyComboEntries(app_.mixer.KeySignatureNames));
    for (const auto& e : combos.ListCombo) listCombo_->addItem(QString::fromStdString(e));
    for (const auto& e : combos.YNCombo) ynCombo_->addItem(QString::fromStdString(e));
    for (const auto& e : combos.KeyCombo) keyCombo_->addItem(QString::fromStdString(e));
    for (QWidget* e : {static_cast<QWidget*>(textFlex_), static_cast<QWidget*>(listCombo_),
                       static_cast<QWidget*>(ynCombo_), static_cast<QWidget*>(keyCombo_)}) {
        e->hide();
        e->installEventFilter(this);
    }
    // In an editable combo the key presses go to its inner line edit, so the filter must sit there
    // too; eventFilter maps that line edit back to the combo.
    keyCombo_->lineEdit()->installEventFilter(this);
    // Combos act on activated, so choosing the same entry again also writes.
    connect(listCombo_, &QComboBox::activated, this, [this](int i) { ListChoice(i); });
    connect(ynCombo_, &QComboBox::activated, this, [this](int i) { YesNoChoice(i); });
    // Passes the entry's text rather than its index, so a picked key and a typed one take the same
    // way through KeyChoice.
    connect(keyCombo_, &QComboBox::activated, this,
            [this](int i) { KeyChoice(keyCombo_->itemText(i).toStdString()); });

    // The frame belongs to the window; its label, number, slider and button are created here as
    // its children, with positions in pixels relative to it.
    QFrame* frame = w_.FrameEdit();
    desk_ = new QLabel(frame);
    desk_->setObjectName("GeneralDesk");
    desk_->setGeometry(3, 1, 84, 15);
    numeric_ = new QLabel(frame);
    numeric_->setObjectName("EditNumeric");
    numeric_->setGeometry(90, 1, 52, 15);
    slider_ = new QSlider(Qt::Horizontal, frame);
    slider_->setObjectName("GeneralSlider");
    slider_->setGeometry(3, 18, 100, 24);
    okEdit_ = new QPushButton("OK", frame);
    okEdit_->setObjectName("CmdOKEdit");
    okEdit_->setGeometry(106, 18, 37, 24);
    slider_->installEventFilter(this);
    connect(slider_, &QSlider::valueChanged, this, [this](int v) { GeneralSlider_Change(v); });
    connect(okEdit_, &QPushButton::clicked, this, [this] { CmdOKEdit_Click(); });
    frame->hide();

    // Kept as pointers: while the window is torn down the grid may already
    // be gone when an event still reaches the filter.
    viewport_ = grid_.viewport();
    keyLine_ = keyCombo_->lineEdit();
    viewport_->installEventFilter(this);
    // Editors follow their song through a re-query and their cell through a
    // scroll.
    connect(grid_.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FollowSongs(); });
    connect(grid_.horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { FollowSongs(); });
}

// The widgets made in the constructor are children of the window or of its frame, so Qt frees them
// with their parents.
CellEditors::~CellEditors() = default;

// ---- Placing ------------------------------------------------------------------

QPoint CellEditors::CellTopLeft(int row, int col) const {
    // Grid rows count from 1 and model rows from 0, hence row - 1. visualRect answers in viewport
    // coordinates, while the editors are placed in the window's, so the point has to be mapped.
    const QRect r = grid_.visualRect(model_.index(row - 1, col));
    return grid_.viewport()->mapTo(&w_, r.topLeft());
}

QSize CellEditors::CellSize(int row, int col) const { return grid_.visualRect(model_.index(row - 1, col)).size(); }

// Lays an editor on a cell, raised by the given twips. With cellSize it takes the cell's width,
// and the text box also its height; combos keep the height they ask for. Since this also shows the
// widget, callers must not use it on an editor that should stay hidden.
void CellEditors::PlaceOver(QWidget* editor, int row, int col, int raiseTwips, bool cellSize) {
    const QPoint at = CellTopLeft(row, col) - QPoint(0, Px(raiseTwips));
    editor->move(at);
    if (cellSize) {
        const QSize s = CellSize(row, col);
        editor->resize(s.width(), editor == textFlex_ ? s.height() : editor->sizeHint().height());
    }
    editor->show();
    editor->raise();
}

void CellEditors::EnlargeCurrentCell(int heightTwips, int widthTwips) {
    const int row = grid_.Row(), col = grid_.Col();
    if (row <= 0 || col <= 0) return;
    // Only the first width is remembered. A second enlargement of the same column would otherwise
    // record the widened size as the one to restore.
    if (!widened_.count(col)) widened_[col] = grid_.ColWidth(col);
    grid_.verticalHeader()->resizeSection(row - 1, Px(heightTwips));
    grid_.SetColWidth(col, widthTwips);
    // Kept as an ID because the song may stand in another row by the time RestoreMarkedRowHeight
    // runs.
    enlargedId_ = model_.IdOfRow(row);
}

// Hiding a widget that has the focus sends it a FocusOut. The flag tells eventFilter that this is
// no move by the user, so closing the text box does not commit its text.
void CellEditors::Conceal(QWidget* editor) {
    if (!editor->isVisible()) return;
    concealing_ = true;
    editor->hide();
    concealing_ = false;
}

void CellEditors::FollowSongs() {
    struct Open {
        EditorBinding* binding;
        QWidget* editor;
        int raise;
        bool cellSize;
    };
    // The raises and size flags repeat what the Open functions pass to PlaceOver; if they
    // differed, an editor would jump or change size at the first scroll.
    const Open editors[] = {{&text, textFlex_, 2, true},       {&list, listCombo_, 30, true},
                            {&yesNo, ynCombo_, 30, true},      {&key, keyCombo_, 30, true},
                            {&slider, w_.FrameEdit(), 30, false}, {&mute, w_.FrameMute(), 30, false}};
    for (const Open& o : editors) {
        if (!o.binding->open()) continue;
        const int row = model_.RowOfId(o.binding->id);
        if (row == 0) {
            // The song left the grid: the editor closes without writing.
            Conceal(o.editor);
            *o.binding = {};
            // The mute frame has a close step of its own, which runs after the binding is cleared,
            // and only if a callback is set.
            if (o.binding == &mute && closeMuteFrame) closeMuteFrame();
            continue;
        }
        // A bound editor that is hidden at the moment stays hidden; PlaceOver would show it again.
        if (!o.editor->isVisible()) continue;
        PlaceOver(o.editor, row, o.binding->col, o.raise, o.cellSize);
    }
}

// ---- Choosing the editor ---------------------------------------------------------

void CellEditors::editcell(bool) {
    // Opens the editor that suits the current cell. Headings, columns beyond the 17 of the grid
    // and rows without a song ID open nothing; the choice also depends on the column's width and
    // the row's cells 7 and 9.
    const int row = grid_.Row(), col = grid_.Col();
    if (row <= 0 || col <= 0 || col > 17) return;
    const EditorChoice choice = ChooseEditor(row, col, grid_.ColWidth(col), grid_.TextMatrix(row, 7).toStdString(),
                                             grid_.TextMatrix(row, 9).toStdString());
    const std::int64_t id = model_.IdOfRow(row);
    if (id == 0) return;
    switch (choice.editor) {
    case CellEditor::None:
    case CellEditor::PathReplace:  // the batch tools' path-replace frame is not built yet
        return;
    case CellEditor::Text:
        OpenTextEditor(id, col);
        if (choice.previewAfter) ShowPreview();
        return;
    case CellEditor::Slider:
        // Must be set before the slider opens: OpenSliderEditor passes it to SliderStartValue, and
        // a double click on the slider returns to it.
        w_.state().SliderDefault = choice.slider.defaultValue;
        OpenSliderEditor(id, col, choice.slider.lowest, choice.slider.highest, choice.slider.caption);
        // Done after the frame is placed. The cell grows to the right and downwards, so the corner
        // the frame stands on does not move.
        EnlargeCurrentCell(kFrameEditHeight, kFrameEditWidth);
        return;
    case CellEditor::Mute:
        if (openMuteFrame) openMuteFrame();
        return;
    case CellEditor::List:
        OpenListEditor(id);
        return;
    case CellEditor::YesNo:
        OpenYesNoEditor(id);
        return;
    case CellEditor::Key:
        OpenKeyEditor(id);
        return;
    case CellEditor::MediaPicker:
        PickMediaFile();
        return;
    case CellEditor::TextPicker:
        PickTextFile();
        return;
    }
}

// TextArrow comes through here again for each row, so the same text box is rebound to the new song
// with fresh text, place and selection.
void CellEditors::OpenTextEditor(std::int64_t id, int col) {
    const int row = grid_.Row();
    text = {id, col};
    textFlex_->setFont(grid_.font());
    textFlex_->setText(grid_.TextMatrix(row, col));
    PlaceOver(textFlex_, row, col, 2, true);
    textFlex_->setFocus();
    // Typing replaces the first 999 characters.
    textFlex_->setSelection(0, 999);
}

void CellEditors::OpenListEditor(std::int64_t id) {
    const int row = grid_.Row();
    list = {id, 2};
    const auto n = WholeTextNumber(grid_.TextMatrix(row, 2).toStdString());
    int entry = -1;
    // Whole numbers from 1 to 40 select the entry one below, so "12" selects index 11. List 10
    // cannot be chosen, and it leaves the combo without a selection (-1), as does any other
    // content.
    if (n && *n == static_cast<int>(*n) && *n >= 1 && *n <= 40 && *n != 10) entry = static_cast<int>(*n) - 1;
    PlaceOver(listCombo_, row, 2, 30, true);
    listCombo_->setFocus();
    // Setting the index from code does not emit activated, so opening the combo writes nothing.
    listCombo_->setCurrentIndex(entry);
    listCombo_->setFont(grid_.font());
}

void CellEditors::OpenYesNoEditor(std::int64_t id) {
    const int row = grid_.Row();
    yesNo = {id, 8};
    const QString cell = grid_.TextMatrix(row, 8);
    PlaceOver(ynCombo_, row, 8, 30, true);
    ynCombo_->setFocus();
    ynCombo_->setCurrentIndex(cell == "Y" ? 0 : cell == "N" ? 1 : -1);
    ynCombo_->setFont(grid_.font());
}

void CellEditors::OpenKeyEditor(std::int64_t id) {
    const int row = grid_.Row();
    key = {id, 17};
    PlaceOver(keyCombo_, row, 17, 30, true);
    keyCombo_->setFocus();
    // The index is cleared first, because clearing it also empties the edit text. The cell's text
    // is then put in as it stands, which also shows a key that is not among the entries.
    keyCombo_->setCurrentIndex(-1);
    keyCombo_->setEditText(grid_.TextMatrix(row, 17));
    keyCombo_->setFont(grid_.font());
}

void CellEditors::OpenSliderEditor(std::int64_t id, int col, int lowest, int highest, const std::string& caption) {
    const int row = grid_.Row();
    slider = {id, col};
    desk_->setText(QString::fromStdString(caption));
    PlaceOver(w_.FrameEdit(), row, col, 30, false);
    // With signals on, setRange and setValue would call GeneralSlider_Change and put the limited
    // value into the number label, whose text is what gets saved. For a range of 0 to 127 and a
    // stored 200, the label keeps 200 while the slider stands at 127, so OK without a move still
    // writes 200.
    slider_->blockSignals(true);
    slider_->setRange(lowest, highest);
    const int start = SliderStartValue(grid_.TextMatrix(row, col).toStdString(), w_.state().SliderDefault);
    // A stored value outside the range shows as it is; the slider stands at
    // the nearer end.
    numeric_->setText(QString::number(start));
    slider_->setValue(start);
    slider_->blockSignals(false);
    slider_->setFocus();
}

// ---- Writing -------------------------------------------------------------------

bool CellEditors::SaveCellById(std::int64_t id, int col, const std::string& value) {
    // Writes one cell by song ID, so it works even if the song is no longer in the grid; then only
    // the reload is skipped. A column without a writable counterpart or an ID of 0 returns false
    // with no message, and true means the write succeeded.
    const auto column = GridWriteColumn(col);
    if (!column || id == 0) return false;
    std::optional<DbValue> bound;
    std::string reason;
    // The key column is stored as encoded bytes, not as text. An empty key is encoded as "-", and
    // a key that KeyCut rejects is refused before anything reaches the database.
    if (*column == SongsColumn::Extra1) {
        const auto cut = KeyCut(value);
        if (cut) bound = DbValue(DbBytes{songset::EncodeExtra1(cut->empty() ? std::string("-") : *cut)});
        else reason = "the key has a character that the key cell cannot hold";
    } else {
        bound = CellValueFromText(*column, value, &reason);
    }
    CellWriteResult r;
    // A value refused here takes the same result type as a failed write, so both are reported in
    // one place below.
    if (bound) r = WriteCell(app_, id, *column, *bound);
    else r = {CellWriteOutcome::Refused, reason};
    // The row shows what is stored now, written or not.
    if (const int row = model_.RowOfId(id)) model_.ReloadRow(row);
    // Reported only after the row is reloaded, so the grid already shows the stored value behind
    // the message.
    if (!r.ok()) ShowCellWriteFailure(app_, r);
    ShowPreview();
    return r.ok();
}

// Writes to the cell that is current now, unlike the editors, which write to the song they were
// opened on.
void CellEditors::SaveGridCell(const std::string& value) {
    const int row = grid_.Row();
    if (row <= 0) return;
    SaveCellById(model_.IdOfRow(row), grid_.Col(), value);
}

void CellEditors::ShowPreview() { w_.ShowSongInPreview(); }

// Writes the text box's content to the bound cell and leaves box and binding as they are; closing
// is up to the caller. Columns 9 and 16 hold numbers, so their text is first normalised by
// MakeNumberText, and a number too large is reported and not written.
void CellEditors::CommitText() {
    if (!text.open()) return;
    std::string t = textFlex_->text().toStdString();
    if (text.col == 9 || text.col == 16) {
        const auto made = MakeNumberText(t);
        if (!made) {
            ShowCellWriteFailure(app_, {CellWriteOutcome::Refused, "the number is too large"});
            return;
        }
        t = *made;
    }
    SaveCellById(text.id, text.col, t);
}

void CellEditors::TextArrow(int step) {
    if (!text.open()) return;
    // Taken from the song's ID, since the grid's current row need not be the edited one.
    const int row = model_.RowOfId(text.id);
    const int col = text.col;
    if (step < 0 && row <= 1) return;  // Up on row 1 does nothing
    CommitText();
    // Rows() includes the heading, so with 11 rows the last song is row 10 and Down stays there.
    // The inner max keeps the upper limit at 1 or more in an empty grid, as clamp requires.
    const int next = std::clamp(row + step, 1, std::max(1, grid_.Rows() - 1));
    if (next != grid_.Row()) {
        grid_.SetCurrentCell(next, col);
        w_.MarkCurrentRow();
        ShowPreview();
    } else {
        grid_.SetCurrentCell(next, col);
    }
    // Reopens the editor on the new cell, which moves the binding to that song.
    editcell(false);
}

void CellEditors::ListChoice(int entry) {
    // A negative entry means nothing is selected, as when Enter is pressed on a combo whose cell
    // matched no entry.
    if (!list.open() || entry < 0) return;
    if (entry == 9) {
        // List 10 is the temporary quick list.
        ShowMessage(app_.core.services, Ui(app_.core.lang, 126), Ui(app_.core.lang, 183), MsgIcon::Information);
        Conceal(listCombo_);
        list = {};
        return;
    }
    // Indexes count from 0 and lists from 1: entry 0 writes "1". The combo stays open after a pick
    // with the mouse; Enter closes it in eventFilter.
    SaveCellById(list.id, 2, std::to_string(entry + 1));
}

void CellEditors::YesNoChoice(int entry) {
    if (!yesNo.open() || entry < 0) return;
    SaveCellById(yesNo.id, 8, ynCombo_->itemText(entry).toStdString());
}

// The edit field shows the key as cut, so the user sees what is about to be stored. A key that
// cannot be cut is passed on unchanged, so that SaveCellById refuses it and reports why.
void CellEditors::KeyChoice(const std::string& chosen) {
    if (!key.open()) return;
    const auto cut = KeyCut(chosen);
    if (cut) keyCombo_->setEditText(QString::fromStdString(*cut));
    SaveCellById(key.id, 17, cut ? *cut : chosen);
}

// ---- The slider ---------------------------------------------------------------

void CellEditors::GeneralSlider_Change(int value) {
    // Only the label follows the slider, held within -32768 to 32767; the database is written
    // once, when the change ends, and not at each step.
    const int v = std::clamp(value, static_cast<int>(std::numeric_limits<std::int16_t>::min()),
                             static_cast<int>(std::numeric_limits<std::int16_t>::max()));
    numeric_->setText(QString::number(v));
}

// Puts slider and label on the default without writing. The button release that follows does the
// write if the default differs from the value at the press: from 90 with a default of 64, the
// release sees 64 against 90 and saves. If it was already 64, the frame stays open.
void CellEditors::GeneralSlider_Reset() {
    const int d = w_.state().SliderDefault;
    slider_->blockSignals(true);
    slider_->setValue(d);
    slider_->blockSignals(false);
    numeric_->setText(QString::number(d));
}

void CellEditors::GeneralSlider_EndOfChange() {
    if (!slider.open()) return;
    // Copied because the binding is cleared before the write. A further release that arrives while
    // a failure message is up then finds nothing open and cannot write twice.
    const EditorBinding b = slider;
    // The row stays tall until the editors are next closed.
    Conceal(w_.FrameEdit());
    slider = {};
    SaveCellById(b.id, b.col, numeric_->text().toStdString());
}

// Saves the label even if the slider was not moved, then closes all editors, which also restores
// the row height and column width.
void CellEditors::CmdOKEdit_Click() {
    if (!slider.open()) return;
    const EditorBinding b = slider;
    SaveCellById(b.id, b.col, numeric_->text().toStdString());
    HideCellEditors();
}

// ---- Closing ------------------------------------------------------------------

void CellEditors::HideCellEditors() {
    // Read before anything is hidden, since the lines below destroy both signs that the mute frame
    // was open.
    const bool muteOpen = mute.open() || w_.FrameMute()->isVisible();
    Conceal(textFlex_);
    Conceal(listCombo_);
    // Looked up by name and may be absent.
    if (QWidget* copy = w_.Control("FrameCopyList")) Conceal(copy);
    Conceal(w_.FrameEdit());
    Conceal(w_.FrameMute());
    Conceal(ynCombo_);
    Conceal(keyCombo_);
    // Text not yet committed is dropped here: Conceal holds back the commit on losing focus, and
    // without a binding there is nothing left to write to.
    text = list = yesNo = key = slider = mute = {};
    if (muteOpen && closeMuteFrame) closeMuteFrame();
    RestoreMarkedRowHeight();
    // A column a frame editor widened gets its width back.
    for (const auto& [col, twips] : widened_) grid_.SetColWidth(col, twips);
    widened_.clear();
    // The grid gets the keyboard back only in a loaded, visible window, so closing editors during
    // loading or teardown leaves the focus alone.
    if (!w_.Unloaded() && w_.isVisible() && w_.state().Loaded) grid_.setFocus();
}

// Resets up to two rows: the marked one, known by its row number and therefore checked against the
// grid's size, and the enlarged one, found by its song. If that song has left the grid, only the
// note of it is cleared.
void CellEditors::RestoreMarkedRowHeight() {
    const int normal = grid_.verticalHeader()->defaultSectionSize();
    const int marked = w_.state().MarkedRow;
    if (marked >= 1 && marked < grid_.Rows()) grid_.verticalHeader()->resizeSection(marked - 1, normal);
    if (enlargedId_ != 0) {
        if (const int row = model_.RowOfId(enlargedId_)) grid_.verticalHeader()->resizeSection(row - 1, normal);
        enlargedId_ = 0;
    }
}

// ---- Pickers and clearing -------------------------------------------------------

void CellEditors::PickTextFile() {
    const int row = grid_.Row();
    if (row <= 0) return;
    // Fetched before the dialog opens, so the file goes to the song it was chosen for even if the
    // rows change meanwhile.
    const std::int64_t id = model_.IdOfRow(row);
    FileDialogRequest req;
    req.filters = {BothCases(Ui(app_.core.lang, 120) + " (*.txt;*.rtf)", "*.txt;*.rtf")};
    IDialogs* dialogs = app_.core.services.dialogs.get();
    if (!dialogs) return;
    const std::string name = dialogs->OpenFile(req);
    if (name.empty()) return;
    const auto size = RegularFileSize(name);
    if (!size) return;  // a directory, FIFO or device is refused silently
    // Only names ending in TXT are held to the limit: 65534 bytes pass and 65535 do not, while an
    // RTF file may be larger.
    if (Upper3(name) == "TXT" && *size >= kTextFileLimit) {
        ShowMessage(app_.core.services, Ui(app_.core.lang, 126), Ui(app_.core.lang, 124), MsgIcon::None);
        return;
    }
    SaveCellById(id, 15, FullPath(name));
}

void CellEditors::PickMediaFile() {
    const int row = grid_.Row();
    if (row <= 0) return;
    const std::int64_t id = model_.IdOfRow(row);
    const std::string type = NormalType(grid_.TextMatrix(row, 7).toStdString());
    const bool midiRow = type == "MID" || type == "KAR";
    FileDialogRequest req;
    req.filters = {BothCases(Ui(app_.core.lang, 121) + " (*.bmp;*.jpg;*.gif)", "*.bmp;*.jpg;*.gif"),
                   BothCases("File Audio (*.mp3;*.wav)", "*.mp3;*.wav"),
                   BothCases("File Video (*.mpg;*.avi;*.mp4;*.wmv;*.flv)", "*.mpg;*.avi;*.mp4;*.wmv;*.flv")};
    // MIDI files are not offered on a row that is itself MIDI. The extension is tested again after
    // the dialog, because a filter does not bind the name that comes back.
    if (!midiRow) req.filters.push_back(BothCases("File Midi (*.mid;*.kar)", "*.mid;*.kar"));
    IDialogs* dialogs = app_.core.services.dialogs.get();
    const std::string name = dialogs ? dialogs->OpenFile(req) : std::string();
    bool accept = false;
    const std::string ext = Upper3(name);
    const auto size = RegularFileSize(name);
    if (name.empty() || !size) {
        accept = false;
    } else if (ext == "MID" || ext == "KAR") {
        accept = !midiRow;  // a MIDI row takes no MIDI media, silently
    } else if (ext == "MPG" || ext == "AVI" || ext == "FLV" || ext == "MP4" || ext == "WMV" || ext == "MP3" ||
               ext == "WAV") {
        // Audio and video are accepted at any size; the size limit below applies to the remaining
        // types, such as pictures.
        accept = true;
    } else if (*size > kMediaFileLimit) {
        ShowMessage(app_.core.services, Ui(app_.core.lang, 126), Ui(app_.core.lang, 125), MsgIcon::None);
    } else {
        accept = true;
    }
    // SaveCellById refreshes the preview itself, so only a refused or cancelled choice needs it
    // done here.
    if (accept) SaveCellById(id, 14, FullPath(name));
    else ShowPreview();
}

void CellEditors::RemoveContents() {
    const int row = grid_.Row(), col = grid_.Col();
    if (row <= 0) return;
    // Only these five columns can be emptied; on the others the command does nothing and asks
    // nothing.
    if (col != 4 && col != 5 && col != 10 && col != 14 && col != 15) return;
    const MsgAnswer a = ShowMessage(app_.core.services, Ui(app_.core.lang, 126), Ui(app_.core.lang, 127),
                                    MsgIcon::None, MsgButtons::YesNo);
    if (a != MsgAnswer::Yes) return;
    SaveCellById(model_.IdOfRow(row), col, "");
}

// ---- Events ----------------------------------------------------------------------

void CellEditors::DataGrid_DblClick() {
    // Closing first gives the row and column enlarged for the last editor their normal size, so
    // the new editor is measured against the real cell.
    HideCellEditors();
    editcell(false);
}

bool CellEditors::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (watched == viewport_) {
        if (t == QEvent::MouseButtonDblClick && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // The grid takes it as a press (the current cell moves), then the
            // double click opens the editor.
            viewport_->removeEventFilter(this);
            // Sent with the filter taken off, because it would otherwise come straight back into
            // this branch and recurse without end.
            QCoreApplication::sendEvent(viewport_, event);
            viewport_->installEventFilter(this);
            swallowRelease_ = true;
            DataGrid_DblClick();
            return true;
        }
        if (t == QEvent::MouseButtonRelease && swallowRelease_) {
            // One release only: the one that belongs to the double click, which the grid must not
            // handle now that an editor is open.
            swallowRelease_ = false;
            return true;
        }
        return false;
    }
    if (watched == textFlex_) {
        if (t == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                // Commit comes first, as it needs the binding. The box then closes whether or not
                // the value was accepted.
                CommitText();
                Conceal(textFlex_);
                text = {};
                return true;
            }
            if (k == Qt::Key_Escape) {
                Conceal(textFlex_);
                text = {};
                return true;
            }
            if (k == Qt::Key_Down || k == Qt::Key_Up) {
                TextArrow(k == Qt::Key_Down ? 1 : -1);
                return true;
            }
        } else if (t == QEvent::FocusOut && !concealing_ && text.open() && !w_.Unloaded() &&
                   FocusLeftForThisWindow(event)) {
            // Validate: the focus goes to another control of this window.
            CommitText();
        }
        // Returned for focus events as well, so the line edit still does its own handling after a
        // commit.
        return false;
    }
    if (watched == listCombo_ || watched == ynCombo_ || watched == keyCombo_ || watched == keyLine_) {
        if (t != QEvent::KeyPress) return false;
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Keys typed in the key combo arrive from its line edit, which is not a combo and must not
        // be cast to one.
        QComboBox* combo = watched == keyLine_ ? keyCombo_ : static_cast<QComboBox*>(watched);
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (combo == listCombo_) ListChoice(listCombo_->currentIndex());
            else if (combo == ynCombo_) YesNoChoice(ynCombo_->currentIndex());
            else KeyChoice(keyCombo_->currentText().toStdString());
        } else if (k != Qt::Key_Escape) {
            // Other keys stay with the combo, so arrows and typing work as usual.
            return false;
        }
        // Reached by Enter after its write and by Escape without one.
        Conceal(combo);
        if (combo == listCombo_) list = {};
        else if (combo == ynCombo_) yesNo = {};
        else key = {};
        return true;
    }
    if (watched == slider_) {
        switch (t) {
        case QEvent::MouseButtonDblClick:
            GeneralSlider_Reset();
            return true;
        case QEvent::MouseButtonPress:
            // The filter runs before the slider handles the press, so this is the value from
            // before any move.
            sliderPressValue_ = slider_->value();
            break;
        case QEvent::MouseButtonRelease:
            // A press that moved nothing (the first half of a double click)
            // ends no change.
            if (slider_->value() != sliderPressValue_) GeneralSlider_EndOfChange();
            break;
        case QEvent::KeyRelease: {
            const int k = static_cast<QKeyEvent*>(event)->key();
            // Holding a key down sends repeated releases marked as auto-repeat; acting on them
            // would save and close the frame after the first step.
            if (!static_cast<QKeyEvent*>(event)->isAutoRepeat() &&
                (k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down ||
                 k == Qt::Key_PageUp || k == Qt::Key_PageDown || k == Qt::Key_Home || k == Qt::Key_End))
                GeneralSlider_EndOfChange();
            break;
        }
        default:
            break;
        }
    }
    return false;
}

}  // namespace zv::db
