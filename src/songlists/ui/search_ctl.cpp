/*
 * Runs the song search panel: one text box whose content either finds a song in the grid as it
 * stands or reloads the list through a database filter. Buttons and the Enter key meet in Search,
 * which chooses between the two ways. The counter and the no-match label are drawn from state_, so
 * code here changes the state first and then calls ShowCounter. Focus on the text box drives the
 * shared SearchActive flag, and a timer keeps the list label current and hides the panel when its
 * list frame is gone.
 */
#include "songlists/ui/search_ctl.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/language.h"
#include "database/ui/dbsetupw.h"
#include "shell/shell_state.h"
#include "songlists/db_lists.h"
#include "songlists/grid_find.h"
#include "songlists/list_query.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QLineEdit>
#include <QPushButton>

namespace zv {

namespace {

constexpr int kSlotSearch = 148;
constexpr int kSlotAllLists = 154;
constexpr int kSlotTotalInList = 210;
constexpr int kSlotNoResults = 211;
constexpr int kSlotSearchText = 212;
constexpr int kSlotAll = 214;
constexpr int kSlotTitle = 215;
constexpr int kTimer1Ms = 100;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

SearchCtl::SearchCtl(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    const LanguageState& lang = app_.core.lang;
    // The panel lies on the dark stage: a face of its own with light ink, so
    // its captions and counter read whatever the stage shows.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(34, 34, 34));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    auto button = [this](const char* name, const QString& text, const char* tip) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(tip);
        // A click must not take the focus from Text1, since losing it would mark the search as
        // inactive.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    labelStitle = label("labelStitle", Q(Ui(lang, kSlotSearch)));
    LabelTotalSong = label("LabelTotalSong", Q(Ui(lang, kSlotTotalInList)));
    LabelTot = label("LabelTot", "0 / 0");
    LabelText = label("LabelText", Q(Ui(lang, kSlotSearchText)));
    LabelNoMatch = label("LabelNoMatch", Q(Ui(lang, kSlotNoResults)));
    LabelNoMatch->hide();
    LabelWhereSong = label("LabelWhereSong", "[..]");
    LabelWhereSong->setStyleSheet("color: yellow");
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    Text1->setMaxLength(kSearchTextMax);
    Text1->setStyleSheet("color: white; background: #808080");
    CmdTitle = button("CmdTitle", Q(Ui(lang, kSlotTitle)), "[TAB]");
    vbkInt = button("vbkInt", "Artist", "[Ctrl + I]");
    vbkAuth = button("vbkAuth", "Author", "[Ctrl + C]");
    VbkTitle = button("VbkTitle", "Title", "[Ctrl + T]");
    vbkID = button("vbkID", "ID", "[Ctrl + D]");
    vbkNofilt = button("vbkNofilt", Q(Ui(lang, kSlotAll)), "[Ctrl + A]");
    vbkTempo = button("vbkTempo", "Tempo", "Ex : 100-120 [Ctrl + B]");
    CheckAllDB = new MouseReleaseCheckBox(Q(Ui(lang, kSlotAllLists)), this);
    CheckAllDB->setObjectName("CheckAllDB");
    CheckAllDB->setToolTip("[Shift + F11]");

    auto* g = new QGridLayout(this);
    g->setContentsMargins(2, 2, 2, 2);
    g->addWidget(labelStitle, 0, 0);
    g->addWidget(LabelTotalSong, 0, 1);
    g->addWidget(LabelTot, 0, 2);
    g->addWidget(LabelNoMatch, 0, 3);
    g->addWidget(CheckAllDB, 0, 4);
    g->addWidget(vbkID, 0, 5);
    g->addWidget(vbkNofilt, 0, 6);
    g->addWidget(LabelText, 1, 0);
    g->addWidget(Text1, 1, 1, 1, 2);
    g->addWidget(CmdTitle, 1, 3);
    g->addWidget(vbkInt, 1, 4);
    g->addWidget(vbkAuth, 1, 5);
    g->addWidget(VbkTitle, 1, 6);
    g->addWidget(vbkTempo, 1, 7);
    g->addWidget(LabelWhereSong, 0, 7);

    // The numbers are cast to SearchKind later on, so they must stay in step with that enum and
    // with the 0 to 6 range that Search accepts.
    const std::pair<QPushButton*, int> kinds[] = {{vbkNofilt, 0}, {CmdTitle, 1}, {vbkInt, 2}, {vbkAuth, 3},
                                                  {VbkTitle, 4},  {vbkID, 5},    {vbkTempo, 6}};
    for (const auto& [b, kind] : kinds) connect(b, &QPushButton::clicked, this, [this, k = kind] { Search(k); });
    CheckAllDB->onMouseRelease = [this] {
        if (CheckAllDB->isChecked()) OpenSongList(app_, kWholeDatabase);
    };
    // Editing the text makes an earlier no-match result stale. The flag is cleared along with the
    // label, otherwise the next ShowCounter would bring the label back.
    connect(Text1, &QLineEdit::textChanged, this, [this] {
        state_.NoMatchShown = false;
        LabelNoMatch->hide();
    });
    Text1->installEventFilter(this);
    // Without a timer service the panel still searches, but Timer1_Tick doesn't run: the list
    // label is not filled and the panel doesn't hide by itself.
    if (app_.core.services.timers) timer_ = app_.core.services.timers->Start(kTimer1Ms, true, [this] { Timer1_Tick(); });
}

// The timer's callback holds this, so it is stopped before the panel goes. SearchActive is lowered
// only if this panel's text box still had it raised.
SearchCtl::~SearchCtl() {
    if (timer_ && app_.core.services.timers) app_.core.services.timers->Stop(timer_);
    if (state_.Active) app_.shell.view.SearchActive = false;
}

// Points the panel at a list: 3 makes the caption end in "in F3". The grid's song count goes into
// the state before the counter is drawn. Artist, Author and All follow DatabaseFiltersEnabled; the
// other buttons are left as they are.
void SearchCtl::SongList(int list) {
    labelStitle->setText(Q(Ui(app_.core.lang, kSlotSearch) + " in F" + std::to_string(list)));
    SetSearchList(state_, list, CountGridSongs(app_.lists));
    ShowCounter();
    const bool db = DatabaseFiltersEnabled(list);
    vbkInt->setEnabled(db);
    vbkAuth->setEnabled(db);
    vbkNofilt->setEnabled(db);
}

void SearchCtl::ShowCounter() {
    LabelTot->setText(Q(state_.CounterText()));
    LabelNoMatch->setVisible(state_.NoMatchShown);
}

// Shows the label at once and leaves the counter text alone.
void SearchCtl::NO_RESULT() {
    state_.NoMatchShown = true;
    LabelNoMatch->show();
}

// Kinds outside 0 to 6 are ignored. InGrid looks through the songs already shown; the others
// replace the grid's content.
void SearchCtl::Search(int kind) {
    if (kind < 0 || kind > 6) return;
    if (kind == static_cast<int>(SearchKind::InGrid)) {
        ricercaInlista(app_, Text1->text().toStdString());
        return;
    }
    FilterSearch(kind);
}

void SearchCtl::FilterSearch(int kind) {
    SongListsState& s = app_.lists;
    const std::string t = Text1->text().toStdString();
    // One kind of filter is filled per search. A kind without a case, like that of the All button,
    // leaves the filter blank.
    ListFilter f;
    switch (static_cast<SearchKind>(kind)) {
        case SearchKind::Artist: f.interpreter = t; break;
        case SearchKind::Author: f.author = t; break;
        case SearchKind::Title: f.title = t; break;
        // The text goes through a number and back, so the filter receives what SearchId made of it
        // and not the raw input.
        case SearchKind::Id: f.id = std::to_string(SearchId(t)); break;
        // One text gives both bounds, written as in the button's tip: 100-120.
        case SearchKind::Tempo: {
            const TempoRange r = SearchTempo(t);
            f.tempoMin = r.lo;
            f.tempoMax = r.hi;
            break;
        }
        default: break;
    }
    // The window is optional: without it the list and the counter are still updated. With it,
    // redrawing stays off from before the reload until the selection colour fits the song now
    // under the cursor, or is -1 on an empty cell.
    ISongListWindow* w = s.window.get();
    if (w) w->SetGridRedraw(false);
    AggiornaFilesDaDB(app_, state_.SongList, f);
    if (w) {
        const SongEntry* cur = GridEntryAt(s, w->GridCol(), w->GridRow());
        w->SetGridSelectionColor(cur ? TypeColor(app_.core.opt, cur->Type) : -1);
        w->SetGridRedraw(true);
        w->FocusGrid();
    }
    if (s.SongListEmpty) state_.NoMatchShown = true;
    // Counted after the reload, so it reflects the filtered grid. SearchTotal keeps the earlier
    // count, which the result is measured against.
    state_.Found = CountGridSongs(s);
    ShowCounter();
    // The first cell speaks for the whole grid: its list number becomes the one the timer shows,
    // or 0 when the cell is empty.
    const SongEntry* first = GridEntryAt(s, 0, 0);
    s.GridListNo = first ? first->ListNo : 0;
}

void SearchCtl::Timer1_Tick() {
    // Both callbacks must be set for the panel to hide itself. Visibility is asked again on the
    // next line because hidePanel may just have changed it.
    if (frameListVisible && !frameListVisible() && isVisible() && hidePanel) hidePanel();
    if (isVisible()) LabelWhereSong->setText(Q("[F " + std::to_string(app_.lists.GridListNo) + "]"));
}

void SearchCtl::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The whole database is opened before the songs are counted, so the total covers it. Nothing
    // is filtered yet, and Found starts equal to the total.
    if (CheckAllDB->isChecked()) OpenSongList(app_, kWholeDatabase);
    state_.SearchTotal = CountGridSongs(app_.lists);
    state_.Found = state_.SearchTotal;
    ShowCounter();
    Text1->setFocus();
    // The old text is selected so that typing replaces it.
    Text1->setSelection(0, kSearchTextMax);
    // Blank until the next tick writes the list number, for example "[F 3]".
    LabelWhereSong->clear();
}

// Keeps the panel's own flag, the shared one and the box's colours together; the destructor relies
// on the first to know whether to clear the second.
void SearchCtl::SetActive(bool on) {
    state_.Active = on;
    app_.shell.view.SearchActive = on;
    Text1->setStyleSheet(on ? "color: white; background: black" : "color: white; background: #808080");
}

bool SearchCtl::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Text1) {
        // Focus events are only noted and still reach the text box, which needs them for its
        // cursor.
        if (e->type() == QEvent::FocusIn) SetActive(true);
        else if (e->type() == QEvent::FocusOut) SetActive(false);
        else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            // Return and the keypad's Enter both search the grid. Returning true ends the key
            // press here, as it does for Escape below, so neither the text box nor a parent widget
            // acts on it.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Search(static_cast<int>(SearchKind::InGrid));
                return true;
            }
            if (key == Qt::Key_Escape) return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace zv
