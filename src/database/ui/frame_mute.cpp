/*
 * Runs the sixteen-box channel frame from opening to the stored ChOff text. CanaliMuti freezes the
 * grid's redraw, presets the boxes and records in editors_.mute the song the edit belongs to. Each
 * box click rebuilds MuteEditList in the window's state, and OK writes that text without reading
 * the boxes again. OK goes to the selection when there is one and to the recorded song otherwise,
 * then hides the frame, drops the record and lets the grid redraw.
 */
#include "database/ui/frame_mute.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "core/services.h"
#include "database/cell_writer.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/grid_model.h"
#include "database/number_readers.h"
#include "database/ui/cell_editors.h"
#include "database/ui/data_grid.h"
#include "database/ui/database_window.h"
#include "songsettings/songs_cell_codec.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <string>
#include <vector>

namespace zv::db {

namespace {

constexpr int kFrameMuteWidth = 2055, kFrameMuteHeight = 1230;
constexpr int kMuteQuestionSlot = 394;
constexpr int kNotChangedSlot = 1043;

// Rounds to the nearest pixel at 15 twips each for lengths of zero or more: 2055 gives 2062 / 15 =
// 137, 1230 gives 82.
int PxOf(int twips) { return (twips + 7) / 15; }

}  // namespace

MuteFrame::MuteFrame(App& app, DataBaseW& window, CellEditors& editors)
    : QObject(&window), app_(app), w_(window), editors_(editors) {
    setObjectName("MuteFrameEditor");
    QFrame* frame = w_.FrameMute();
    frame->resize(PxOf(kFrameMuteWidth), PxOf(kFrameMuteHeight));
    label_ = new QLabel("Mute Ch", frame);
    label_->setObjectName("Label1");
    label_->setGeometry(3, 2, 90, 18);
    ok_ = new QPushButton("OK", frame);
    ok_->setObjectName("CmdOKMute");
    ok_->setGeometry(PxOf(1440), 0, PxOf(615), PxOf(330));
    // clicked comes from the left button alone, so the right click on OK has to be caught in
    // eventFilter.
    ok_->installEventFilter(this);
    QObject::connect(ok_, &QPushButton::clicked, this, [this] { CmdOKMute_Click(); });
    static constexpr int kLefts[4] = {45, 540, 1020, 1500};
    static constexpr int kTops[4] = {345, 555, 780, 1000};
    // Four boxes to a row: i = 6, channel 7, takes kLefts[2] and kTops[1], which is pixel 68, 37.
    for (int i = 0; i < 16; ++i) {
        auto* box = new QCheckBox(QString::number(i + 1), frame);
        box->setObjectName(QString("muteCh(%1)").arg(i));
        box->setGeometry(PxOf(kLefts[i % 4]), PxOf(kTops[i / 4]), PxOf(480), PxOf(210));
        box->installEventFilter(this);
        // clicked, not toggled: the setChecked calls in CanaliMuti must not run muteCh_Click,
        // which would rebuild the list from half-set boxes and move the focus.
        QObject::connect(box, &QCheckBox::clicked, this, [this, i] { muteCh_Click(i); });
        boxes_[static_cast<size_t>(i)] = box;
    }
    frame->hide();
    editors_.openMuteFrame = [this] {
        CanaliMuti(false);
        editors_.EnlargeCurrentCell(kFrameMuteHeight, kFrameMuteWidth);
    };
    editors_.closeMuteFrame = [this] { w_.SetGridRedraw(true); };
}

void MuteFrame::CanaliMuti(bool center) {
    DataGrid& grid = w_.grid();
    const int row = grid.Row(), col = grid.Col();
    QFrame* frame = w_.FrameMute();
    w_.SetGridRedraw(false);
    if (center) {
        // Centres on the span from the grid's left edge to the window's right edge: with grid x
        // 200 and window width 1000 the middle is 600, and a 137 pixel frame starts at 600 - 68 =
        // 532.
        const int left = grid.x() / 2 + w_.width() / 2 - frame->width() / 2;
        const int top = w_.height() / 2 - frame->height() / 2;
        frame->move(left, top);
    } else if (row > 0 && col > 0) {
        frame->move(editors_.CellTopLeft(row, col) - QPoint(0, PxOf(30)));
    }
    frame->show();
    frame->raise();
    // Only a ChOff cell presets the boxes; any other cell starts them clear,
    // so nothing but a channel list can come out of the frame.
    std::vector<int> preset;
    if (col == 10 && row > 0) preset = songset::ParseChOffText(grid.TextMatrix(row, 10).toStdString());
    for (int i = 0; i < 16; ++i) {
        bool on = false;
        for (int ch : preset)
            if (ch == i + 1) on = true;
        boxes_[static_cast<size_t>(i)]->setChecked(on);
    }
    // Seeded here so that OK with no box clicked writes the preset back, not a list left over from
    // the last opening.
    w_.state().MuteEditList = MuteListText(preset);
    // The song is held by id, so the write still finds it if the current row moves; without a song
    // row the id is 0.
    editors_.mute = {row > 0 ? w_.model().IdOfRow(row) : 0, 10};
}

// Ignores which box was clicked and reads all sixteen, so the list comes out in ascending order:
// boxes 0 and 9 give channels 1 and 10.
void MuteFrame::muteCh_Click(int) {
    std::vector<int> checked;
    for (int i = 0; i < 16; ++i)
        if (boxes_[static_cast<size_t>(i)]->isChecked()) checked.push_back(i + 1);
    w_.state().MuteEditList = MuteListText(checked);
    // A key pressed on a box closes the frame unwritten; with the focus on OK, Space confirms
    // instead.
    ok_->setFocus();
}

void MuteFrame::muteCh_KeyDown(int) {
    editors_.HideCellEditors();
    Close();
}

void MuteFrame::Close() {
    w_.FrameMute()->hide();
    editors_.mute = {};
    w_.SetGridRedraw(true);
}

void MuteFrame::WriteCurrentRow() {
    const EditorBinding b = editors_.mute;
    if (b.open()) editors_.SaveCellById(b.id, 10, w_.state().MuteEditList);
    editors_.HideCellEditors();
}

// Select-all is tested before the selection, the same order ApplyMuteChannelsToSelection uses to
// pick its rows.
void MuteFrame::CmdOKMute_Click() {
    DataBaseWState& s = w_.state();
    if (s.AllSelected) {
        ApplyMuteChannelsToSelection();
    } else if (!s.selection.Empty()) {
        ApplyMuteChannelsToSelection();
        editors_.HideCellEditors();
    } else {
        WriteCurrentRow();
    }
    Close();
}

void MuteFrame::CmdOKMute_Event10() {
    WriteCurrentRow();
    Close();
}

void MuteFrame::ApplyMuteChannelsToSelection() {
    DataBaseWState& s = w_.state();
    w_.mousePause();
    w_.SetGridRedraw(false);
    const MsgAnswer a = ShowMessage(app_.core.services, Ui(app_.core.lang, 126), Ui(app_.core.lang, kMuteQuestionSlot),
                                    MsgIcon::None, MsgButtons::YesNo);
    MuteWriteResult result;
    bool wrote = false, listPath = false;
    // Any answer but Yes leaves result untouched and writes nothing, yet the frame still closes
    // and select-all still ends.
    if (a == MsgAnswer::Yes) {
        if (s.AllSelected) {
            result = WriteMuteToEachRow(app_, w_.RowIds(), s.MuteEditList);
            wrote = true;
        } else if (!s.selection.Empty()) {
            result = WriteMuteToSelection(app_, s.selection.Ids(), s.MuteEditList);
            wrote = listPath = true;
        }
    }
    if (wrote) {
        // The rows show what is stored; order and membership wait for the
        // next re-query.
        w_.model().DropCache();
        w_.model().RepaintAll();
    }
    // The marks go only after a list write that succeeded; after a No or a failure the selection
    // stays and can be used again.
    if (listPath && !result.failed) {
        s.selection.Clear();
        w_.model().RepaintAll();
        if (s.MarkedRow > 0) w_.grid().SetCurrentCell(s.MarkedRow, s.MarkedCol);
    }
    // Frame, flags, pointer and redraw are put back before either message, so the box opens over a
    // working grid.
    w_.FrameMute()->hide();
    editors_.mute = {};
    s.CtrlSelecting = false;
    s.AllSelected = false;
    w_.ShowSelectionCount();
    w_.mouseReady();
    w_.SetGridRedraw(true);
    w_.grid().setFocus();
    if (result.failed) {
        ShowCellWriteFailure(app_, {CellWriteOutcome::Refused, result.reason});
    } else if (result.notChanged > 0) {
        std::string text = Ui(app_.core.lang, kNotChangedSlot);
        if (const auto at = text.find("%1"); at != std::string::npos)
            text.replace(at, 2, std::to_string(result.notChanged));
        ShowMessage(app_.core.services, Ui(app_.core.lang, 126), text, MsgIcon::Exclamation);
    }
}

bool MuteFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ok_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        CmdOKMute_Event10();
        return true;
    }
    // Every key is swallowed here, Space included, so a box cannot be toggled from the keyboard.
    if (event->type() == QEvent::KeyPress) {
        for (int i = 0; i < 16; ++i)
            if (watched == boxes_[static_cast<size_t>(i)]) {
                muteCh_KeyDown(i);
                return true;
            }
    }
    return false;
}

}  // namespace zv::db
