/*
 * Turns keys, clicks and focus changes on the song grid into selection moves, searches, loads and
 * menu states. InstallGridInput hooks the handlers to the grid widget and to the bottom frame's
 * controls; from then on they work on the current cell and on app.lists. They share GridEdgeArmed
 * for the wrap between columns and the TextRS caption, which holds the typed search text. Captions
 * and visibility are changed in the control table first and reach the widgets with PushControls.
 */
#include "songlists/ui/grid_input.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/options.h"
#include "platform/time/timer_service.h"
#include "playback/playback_state.h"
#include "playback/playback_window.h"
#include "playback/running_order.h"
#include "songlists/grid_find.h"
#include "sequencer/sequencer_state.h"
#include "core/language.h"
#include "shell/list_menus.h"
#include "shell/menu_table.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "shell/ui/song_grid.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"
#include "songlists/ui/monitor_grid.h"

#include <QAbstractButton>
#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include <memory>

namespace zv {

namespace {

constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;

}  // namespace

void GridSelChange(App& app, shell::Mainw& w) {
    SongListsState& s = app.lists;
    ISongListWindow* win = s.window.get();
    if (!win || !win->GridVisible()) return;
    shell::SongGridWidget& g = w.grid();
    const int fore = g.CellForeColor();
    if (g.BackColorSel() != fore) g.SetBackColorSel(fore);
    const SongEntry e = GridCell(s, g.Col(), g.Row());
    win->SetLbListCaption(e.Title + " - " + e.Info);
    s.GridListNo = e.ListNo;
    if (app.core.opt.SongListOnMonitor) SyncMonitorSongGrid(app, w);
}

// The wrap takes an extra key press. Arriving on the last row leaves a cell and so disarms it; the
// next Down finds nothing armed, stays and arms it; the Down after that goes to row 0 of the next
// column. Up does the same at row 0, going to the last row of the previous column.
bool GridKeyDown(App& app, shell::Mainw& w, int key) {
    SongListsState& s = app.lists;
    shell::SongGridWidget& g = w.grid();
    const bool armed = s.GridEdgeArmed;
    bool moved = false;
    if (app.core.opt.GridLayout == 1 && armed) {
        const int cols = app.core.opt.MainGridColumns;
        if (key == kKeyDown && g.Row() == g.Rows() - 1 && g.Col() < g.Cols() - 1) {
            g.SetRedraw(false);
            const int col = g.Col() + 1;
            g.SetCell(col, 0);
            // Scrolls when the new column would be the last visible one or lie beyond it. With 4
            // columns shown from 0, moving to column 3 gives 3 >= 3 and a left column of 3 - 2 =
            // 1; with a single column the new one itself becomes the left one.
            if (col - g.LeftCol() >= cols - 1) g.SetLeftCol(cols > 1 ? col - (cols - 2) : col);
            g.SetRedraw(true);
            moved = true;
        } else if (key == kKeyUp && g.Row() == 0 && g.Col() > 0) {
            g.SetRedraw(false);
            const int col = g.Col() - 1;
            g.SetCell(col, g.Rows() - 1);
            if (col < g.LeftCol()) g.SetLeftCol(col);
            g.SetRedraw(true);
            moved = true;
        }
    }
    s.GridEdgeArmed = true;
    return moved;
}

// Returns early when nothing changes, so a key that clears an already empty text costs no
// PushControls. The control is visible exactly when it holds text.
void SetTypeAheadText(shell::Mainw& w, const std::string& text) {
    Controls& c = w.shell().controls();
    if (!c.has("TextRS")) return;
    Control& t = c.at("TextRS");
    if (t.caption == text && t.visible == !text.empty()) return;
    t.caption = text;
    t.visible = !text.empty();
    w.PushControls();
}

std::string TypeAheadText(shell::Mainw& w) {
    const Controls& c = w.shell().controls();
    return c.has("TextRS") ? c.at("TextRS").caption : std::string();
}

// Enter passes through both tests: it loads the song and then, being below 48, clears the typed
// text. In modes 1 and 2 the text grows in TextRS itself, so 'a' then 'b' within the pause
// searches for "ab"; mode 0 looks at the single character. A search without a result leaves the
// selection alone.
void GridKeyPress(App& app, shell::Mainw& w, int ch, GridTypeAhead& typing) {
    if (ch == 13 && !app.seq.peers.IsMixing) loadFromList(app);
    if (ch < 48 || ch > 122) {
        typing.Clear(w);
        return;
    }
    const int mode = app.core.opt.TypeSearchMode;
    shell::SongGridWidget& g = w.grid();
    std::string found;
    if (mode == 0) {
        found = FindGridCellByInitial(app.lists, app.core.opt, ch, g.Col(), g.Row());
    } else if (mode == 1 || mode == 2) {
        const std::string text = TypeAheadText(w) + static_cast<char>(ch);
        SetTypeAheadText(w, text);
        typing.Restart(app, w);
        found = mode == 1 ? FindGridCellMatching(app.lists, app.core.opt, text, g.Col(), g.Row())
                          : FindGridCellFrom(app.lists, app.core.opt, text, g.Col(), g.Row());
    }
    if (!found.empty()) MoveGridSelectionTo(app, found);
}

// The callback holds this object and the window by pointer. Without a timer service the text stays
// until a key outside the search range clears it.
void GridTypeAhead::Restart(App& app, shell::Mainw& w) {
    auto& timers = app.core.services.timers;
    if (!timers) return;
    if (timer_) timers->Stop(timer_);
    shell::Mainw* win = &w;
    timer_ = timers->Start(kTypingPauseMs, false, [this, win] {
        // Marks the timer as finished, so the next Restart does not stop an id that is no longer
        // its own.
        timer_ = 0;
        SetTypeAheadText(*win, "");
    });
}

void GridTypeAhead::Clear(shell::Mainw& w) { SetTypeAheadText(w, ""); }

namespace {

// Clicks and button presses on the bottom frame's list controls and labels.
class ListControlsFilter : public QObject {
public:
    ListControlsFilter(App& app, shell::Mainw& w) : QObject(&w), app_(app) {}

protected:
    // Returns false in each case, so the label still gets its press. Left presses on the song
    // labels store an id in QuickEditSongId; a song with id 0 leaves the old one there.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress) return false;
        const auto* me = static_cast<QMouseEvent*>(e);
        const std::string name = watched->objectName().toStdString();
        const int button = me->button() == Qt::LeftButton ? 1 : me->button() == Qt::RightButton ? 2 : 4;
        PlaybackState& p = app_.play;
        if (name == "labelTitleNext") {
            if (button == 1) {
                if (p.NextSong.ID >= 1) app_.lists.QuickEditSongId = p.NextSong.ID;
            } else {
                // Nothing follows this song; the reserved one stays reserved.
                p.NextIsStop = true;
                if (p.window) {
                    p.window->SetNextTitleCaption(p.NextTitleCaption());
                    p.window->SetNextInterpreterCaption("");
                    p.window->SetNextAuthorCaption("");
                }
            }
        } else if (button == 1 && (name == "LabelTitle" || name == "LabelAuthor" || name == "LabelInterpreter")) {
            if (p.CurrentSong.ID > 0) app_.lists.QuickEditSongId = p.CurrentSong.ID;
        } else if (button == 1 && (name == "LabelAuthor2" || name == "LabelInterpreter2")) {
            if (p.NextSong.ID > 0) app_.lists.QuickEditSongId = p.NextSong.ID;
        }
        return false;
    }

private:
    App& app_;
};

}  // namespace

// Runs for each button, so the menu items' states are renewed even without a popup; the right
// button goes on to show the menu. Lists 41, 42 and 44 and the quick list rule out editing, while
// 43, the whole database, allows it.
void GridMouseDown(App& app, shell::Mainw& w, int button) {
    const SongListsState& s = app.lists;
    const SongEntry e = GridCell(s, w.grid().Col(), w.grid().Row());
    const int list = s.CurrentSongList;
    auto& items = app.shell.menuItems;
    MenuItemState& quickEdit = items["QuickEdit"];
    // The quick editor edits database songs of the database lists only.
    const bool editable = !(list > 40 && list != kWholeDatabase) && list != kQuickList && e.ID >= 1;
    quickEdit.enabled = editable;
    quickEdit.caption = EscapeMenuCaption(editable ? Ui(app.core.lang, 189) + CutChars(e.Title, 32) : "Quick Edit");
    items["PopSaveF10"].enabled = s.F10Count() > 0;
    items["Prenota"].caption = EscapeMenuCaption(Ui(app.core.lang, 56) + CutChars(e.Title, 32));
    // Pick and Release follow what is in hand and where it was picked.
    GridEntryMenuInput in;
    in.currentList = list;
    in.preloadLists = app.core.opt.PreloadSongLists;
    in.listOrder = app.core.opt.ListOrder;
    // A list number outside 0 to 44 would read past SongListOrder, so it takes order 0.
    in.orderKind = list >= 0 && list < kSongListCount ? s.SongListOrder[static_cast<std::size_t>(list)] : 0;
    in.pickedPos = s.Pick.PickedPos;
    in.pickedTitle = s.Pick.PickedTitle;
    in.pickedList = s.Pick.PickedList;
    in.clickedTitle = e.Title;
    OpenGridEntryMenu(app, in);
    if (button != 2) return;
    w.shell().SetTimerGesturesEnabled(false);
    // The entry menu at the mouse, "Quick Edit" its default; the captions
    // just set reach its items first.
    w.PushControls();
    const QPoint at = w.mapFromGlobal(QCursor::pos());
    w.shell().MenuItemChosen(w.shell().menuPresenter().PopUpWithDefault("popOnList", at.x(), at.y(), "QuickEdit"));
}

// The list is opened before the new lock state is stored, so OpenSongList starts with the old
// SongListLocked. The button's value comes from the control table, which the click handler
// refreshes with PullControls first.
void CheckLockList_Click(App& app, shell::Mainw& w) {
    OpenSongList(app, app.lists.CurrentSongList);
    const Controls& c = w.shell().controls();
    app.lists.SongListLocked = c.has("CheckLockList") && c.at("CheckLockList").value != 0;
}

void cmdRicerca_Click(App& app, shell::Mainw& w) {
    if (QWidget* p = w.control("Picture1")) p->setFocus();
    const int list = app.lists.CurrentSongList;
    if (list == kNoList) return;
    Controls& c = w.shell().controls();
    for (const char* name : {"SearchCtl", "FrameList"})
        if (c.has(name)) c.at(name).visible = true;
    w.PushControls();
    if (app.lists.window) app.lists.window->SearchCtlSongList(list);
}

void InstallGridInput(App& app, shell::Mainw& w) {
    shell::SongGridWidget& g = w.grid();
    shell::Mainw* win = &w;
    // Held by the key handler's copy, so the search timer's id lives as long as that handler.
    auto typing = std::make_shared<GridTypeAhead>();
    g.onSelChange = [&app, win] { GridSelChange(app, *win); };
    g.onKeyDown = [&app, win](int key, int) { return GridKeyDown(app, *win, key); };
    g.onKeyPress = [&app, win, typing](int ch) { GridKeyPress(app, *win, ch, *typing); };
    // Leaving a cell disarms the wrap; the wrap's own move re-arms it at
    // the end of its key.
    g.onLeaveCell = [&app] { app.lists.GridEdgeArmed = false; };
    g.onMouseDown = [&app, win](int button) { GridMouseDown(app, *win, button); };
    g.onFocus = [win](bool focused) {
        Controls& c = win->shell().controls();
        if (!c.has("LbList") || c.at("LbList").visible == focused) return;
        c.at("LbList").visible = focused;
        win->PushControls();
    };
    // A control that is missing or is no button gives null here and is left unconnected.
    if (auto* b = qobject_cast<QAbstractButton*>(w.control("CheckLockList")))
        QObject::connect(b, &QAbstractButton::clicked, &w, [&app, win] {
            win->PullControls();
            CheckLockList_Click(app, *win);
        });
    if (auto* b = qobject_cast<QAbstractButton*>(w.control("cmdRicerca")))
        QObject::connect(b, &QAbstractButton::clicked, &w, [&app, win] { cmdRicerca_Click(app, *win); });
    auto* filter = new ListControlsFilter(app, w);
    for (const char* name : {"labelTitleNext", "LabelTitle", "LabelAuthor", "LabelInterpreter", "LabelAuthor2",
                             "LabelInterpreter2"})
        if (QWidget* c = w.control(name)) c->installEventFilter(filter);
}

}  // namespace zv
