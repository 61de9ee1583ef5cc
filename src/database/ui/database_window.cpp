/*
 * Runs the library window: it builds the controls, loads and unloads the window's state, lays out
 * its regions from the main window's geometry, and turns grid, key and wheel events into
 * selection, marking and commands. Selection and marker live in the shared DataBaseWState, which
 * the model is built on, so marking or selecting a row is paired with a repaint call. The
 * controller runs the queries and works on the window through the hook methods near the end.
 * Editing and preview are reached through callbacks that may be empty. Load fills the window
 * before use; Unload stores the layout before it empties the grid.
 */
#include "database/ui/database_window.h"

#include "mixer/key_names.h"
#include "mixer/mixer_state.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/debug_log.h"
#include "core/language.h"
#include "core/rounding.h"
#include "core/services.h"
#include "core/ui/dialogs.h"
#include "database/combos.h"
#include "database/database_state.h"
#include "database/database_window_state.h"
#include "database/db_menu_gating.h"
#include "database/db_options_file.h"
#include "database/db_stats.h"
#include "database/grid_controller.h"
#include "database/grid_model.h"
#include "database/song_db.h"
#include "database/song_list_names.h"
#include "database/ui/data_grid.h"
#include "database/ui/file_commands_ui.h"
#include "database/ui/filter_combos.h"
#include "database/ui/frame_search.h"
#include "sequencer/sequencer.h"
#include "shell/command_registry.h"
#include "shell/shell.h"
#include "shell/shell_state.h"
#include "songlists/songlists_state.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QSignalBlocker>
#include <QPushButton>
#include <QRadioButton>
#include <QWheelEvent>

#include <SQLiteCpp/Database.h>

#include <exception>
#include <stdexcept>

namespace zv::db {

namespace {

constexpr int kSlotWarning = 126, kSlotBackToPerformance = 180;

// A label whose release is its Click.
class ClickLabel : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    // The label must be enabled and have an onClick; the position of the release is not tested.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onClick && isEnabled()) onClick();
    }
};

// Uses the same bits as the grid's key handler. Ctrl+Alt gives 2 + 4 = 6, the value Form_KeyDown
// tests together with P.
int ShiftOf(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// The walk starts at the parent, so an object is not its own ancestor. eventFilter relies on this:
// a held key that repeats on the same control still counts as a new press, while its passage to
// the parents does not.
bool IsAncestor(const QObject* maybeParent, const QObject* child) {
    for (const QObject* o = child ? child->parent() : nullptr; o; o = o->parent())
        if (o == maybeParent) return true;
    return false;
}

QColor ToQColor(const ViewColor& c) { return QColor(c.red, c.green, c.blue); }

}  // namespace

DataBaseW::DataBaseW(App& app, IDatabaseWindowHost& host, FileCommands* fileCommands, QWidget* parent)
    : QWidget(parent, Qt::Window), app_(app), host_(host), fileCommands_(fileCommands) {
    setObjectName("DataBaseW");
    setWindowTitle("Database");
    setAttribute(Qt::WA_DeleteOnClose, false);
    App* a = &app_;
    // The model gets a lookup instead of a connection, so a library that is bound or closed later
    // is followed. Here a closed library gives nullptr; the controller's lookup below throws
    // instead, since it has to return a reference.
    model_ = std::make_unique<DbGridModel>(app_.db.window, [a]() -> SQLite::Database* {
        return a->db.songDb.isBound() ? &a->db.songDb.ui().db() : nullptr;
    });
    controller_ = std::make_unique<DbGridController>(app_, *this, sort_, [a]() -> SQLite::Database& {
        if (!a->db.songDb.isBound()) throw std::runtime_error("the library is not open");
        return a->db.songDb.ui().db();
    });
    // The filter combos, the search parts and the grid take references to the controller or the
    // model, so both must exist before the controls are built.
    BuildControls();
    // A filter on the application sees keys and the wheel before the focused control does;
    // eventFilter then narrows them to this window's widgets.
    qApp->installEventFilter(this);
}

DataBaseW::~DataBaseW() {
    qApp->removeEventFilter(this);
    // The override cursor belongs to the whole application, so one still pushed by mousePause
    // would outlast the window.
    if (cursorPushed_) QApplication::restoreOverrideCursor();
    // The controls go before the model and the controller they use.
    const QObjectList kids = children();
    // The list is a copy, because each deletion takes the child out of the window's own list.
    qDeleteAll(kids);
    grid_ = nullptr;
}

DataBaseWState& DataBaseW::state() { return app_.db.window; }

// Looks in the table of registered controls first and then searches all children by object name,
// which also finds controls that were never registered. The result is nullptr when neither knows
// the name, and callers that accept optional parts test for it.
QWidget* DataBaseW::Control(const std::string& name) const {
    auto it = controls_.find(name);
    if (it != controls_.end()) return it->second;
    return findChild<QWidget*>(QString::fromStdString(name));
}

// ---- Controls ---------------------------------------------------------------------

void DataBaseW::Place(QWidget* w, const TwipRect& r) { w->setGeometry(ToPixels(r)); }

// The label is a ClickLabel behind a QLabel pointer. The cast in BuildControls that sets onClick
// depends on this, so labels given a click must be made here.
QLabel* DataBaseW::MakeLabel(const char* name, QWidget* parent, const QString& text) {
    auto* l = new ClickLabel(text, parent);
    l->setObjectName(name);
    controls_[name] = l;
    return l;
}

QPushButton* DataBaseW::MakeButton(const char* name, QWidget* parent, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With tab focus only, clicking a button leaves the focus where it was, for example on the
    // grid, where the wheel and the grid's keys need it.
    b->setFocusPolicy(Qt::TabFocus);
    controls_[name] = b;
    return b;
}

QFrame* DataBaseW::MakeFrame(const char* name, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(name);
    f->setFrameShape(QFrame::StyledPanel);
    controls_[name] = f;
    return f;
}

void DataBaseW::BuildControls() {
    const LanguageState& lang = app_.core.lang;
    // Title strip.
    QFrame* bar = MakeFrame("BarPic", this);
    bar->setFrameShape(QFrame::NoFrame);
    bar->setAutoFillBackground(true);
    Place(bar, design::BarPic);
    auto clickable = [](QLabel* l, std::function<void()> fn) { static_cast<ClickLabel*>(l)->onClick = std::move(fn); };
    QLabel* menuLabel = MakeLabel("LabelDatabase", this, "Database - Menu");
    Place(menuLabel, design::LabelDatabase);
    clickable(menuLabel, [this] { LabelDatabase_Click(); });
    QLabel* help = MakeLabel("LabelHelp", this, "Help");
    Place(help, design::LabelHelp);
    clickable(help, [this] { app_.shell.commands.Run("PopGuida"); });
    QLabel* minimize = MakeLabel("Labelminimize", this, "-");
    Place(minimize, design::Labelminimize);
    clickable(minimize, [this] { Labelminimize_Click(); });
    QLabel* maximize = MakeLabel("LabelMaximize", this, "/");
    maximize->setEnabled(false);  // grey, no action
    Place(maximize, design::LabelMaximize);
    QLabel* close = MakeLabel("LabelClose", this, "x");
    Place(close, design::LabelClose);
    clickable(close, [this] { LabelClose_Click(); });

    // The import explorer's host (the import fills it).
    frame1_ = MakeFrame("Frame1", this);
    frame1_->setToolTip("Explorer");
    Place(frame1_, design::Frame1);

    // Status and commands.
    frameStatus_ = MakeFrame("FrameStatusDB", this);
    Place(frameStatus_, design::FrameStatusDB);
    QWidget* fs = frameStatus_;
    MakeLabel("LabelDspl", fs, "")->setGeometry(6, 2, 130, 16);
    MakeLabel("LabelFlt", fs, "")->setGeometry(140, 2, 130, 16);
    MakeLabel("Label11", fs, "")->setGeometry(470, 2, 200, 16);
    // FilterCombos makes and owns the behaviour of its two combos; they are registered here so
    // that Control finds them like the others.
    filters_ = new FilterCombos(*controller_, fs);
    controls_["cmbFilterList"] = filters_->cmbFilterList();
    controls_["CmbFilterType"] = filters_->CmbFilterType();
    filters_->cmbFilterList()->setGeometry(140, 18, 160, 22);
    filters_->CmbFilterType()->setGeometry(304, 18, 110, 22);
    comboVisual_ = new QComboBox(fs);
    comboVisual_->setObjectName("ComboVisual");
    comboVisual_->setGeometry(6, 18, 130, 22);
    controls_["ComboVisual"] = comboVisual_;
    // The activated signal comes only from a choice by the user, so setting the entry from code
    // does not apply a preset.
    connect(comboVisual_, &QComboBox::activated, this, [this](int i) { ComboVisual_Click(i); });
    for (QComboBox* c : {filters_->cmbFilterList(), filters_->CmbFilterType(), comboVisual_})
        c->setFocusPolicy(Qt::StrongFocus);

    struct Btn {
        const char* name;
        const char* text;
        int x, y, w;
        std::function<void()> click;
    };
    // Positions are pixels inside the status frame, given as x, y and width; the height is 24 for
    // all of them.
    const std::vector<Btn> buttons = {
        {"Cmd_ALLsel", "All", 470, 18, 40, [this] { Cmd_ALLsel_Click(); }},
        {"Cmd_resetSel", "None", 512, 18, 40, [this] { Cmd_resetSel_Click(); }},
        {"Cmd_hideSel", "Hide", 554, 18, 40, [this] { Cmd_hideSel_Click(); }},
        {"CmdVisSel", "Only", 596, 18, 40, [this] { CmdVisSel_Click(); }},
        {"CmdSetup", "Setup", 640, 18, 46, [this] { CmdSetup_Click(); }},
        {"ButtonKarMon", "Monitor", 688, 18, 52, [this] { ButtonKarMon_Click(); }},
        {"CmdSongList", "Lists", 742, 18, 44, [this] { app_.shell.commands.Run("CmdSongList"); }},
        {"CmdClose", "Close", 742, 44, 44, [this] { CmdClose_Click(); }},
    };
    for (const Btn& b : buttons) {
        QPushButton* p = MakeButton(b.name, fs, b.text);
        p->setGeometry(b.x, b.y, b.w, 24);
        if (b.click) connect(p, &QPushButton::clicked, this, b.click);
    }
    // Radio buttons with the same parent exclude each other, so EditMode needs to read only the
    // Edit button. The window starts in selection mode.
    optionSelection_ = new QRadioButton("Select", fs);
    optionSelection_->setObjectName("OptionSelection");
    optionSelection_->setGeometry(420, 44, 70, 18);
    optionSelection_->setChecked(true);
    optionEdit_ = new QRadioButton("Edit", fs);
    optionEdit_->setObjectName("OptionEdit");
    optionEdit_->setGeometry(492, 44, 60, 18);
    controls_["OptionSelection"] = optionSelection_;
    controls_["OptionEdit"] = optionEdit_;
    SearchButtons search = MakeSearchButtons(*controller_, lang, fs);
    search.CmdFind->setGeometry(560, 44, 50, 20);
    search.CmdDuplicati->setGeometry(612, 44, 60, 20);
    controls_["CmdFind"] = search.CmdFind;
    controls_["CmdDuplicati"] = search.CmdDuplicati;
    // Without file commands these buttons are not built, and the caption code later skips them
    // because Control finds nothing.
    if (fileCommands_) {
        FileCommandButtons f = BuildFileCommandButtons(fs, *fileCommands_, lang);
        int x = 6;
        for (QPushButton* b : {f.CmdApriDatabase.data(), f.CommandSAVECOPY.data(), f.CMD_SVUOTA.data(),
                               f.CmdBackUp.data(), f.CmdRestore.data()}) {
            // A missing button takes no place in the row. With all five present the left edges are
            // 6, 48, 90, 132 and 174.
            if (!b) continue;
            b->setGeometry(x, 44, 40, 20);
            controls_[b->objectName().toStdString()] = b;
            x += 42;
        }
    }

    // The grid.
    grid_ = new DataGrid(*model_, this);
    controls_["DataGrid"] = grid_;
    Place(grid_, design::DataGrid);
    grid_->handlers.SelChange = [this](int r, int c) { DataGrid_SelChange(r, c); };
    grid_->handlers.Click = [this] { DataGrid_Click(); };
    grid_->handlers.DragMove = [this](int r) { DataGrid_DragMove(r); };
    grid_->handlers.RightPress = [this](int r, int c) { DataGrid_RightPress(r, c); };
    grid_->handlers.KeyDown = [this](int k, int s) { return DataGrid_KeyDown(k, s); };

    // The info frame.
    frameInfo_ = MakeFrame("FrameInfo", this);
    frameInfo_->setToolTip("Database Info");
    Place(frameInfo_, design::FrameInfo);
    labelDbName_ = MakeLabel("LabelDBName", frameInfo_, "");
    labelDbName_->setGeometry(4, 2, 300, 20);
    labelTotal_ = MakeLabel("LabeldbTOTAL", frameInfo_, "");
    labelTotal_->setGeometry(310, 2, 120, 20);
    labelShown_ = MakeLabel("LabelShown", frameInfo_, "");
    labelShown_->setGeometry(436, 2, 160, 20);
    labelSelected_ = MakeLabel("LabelSelezionati", frameInfo_, "");
    labelSelected_->setGeometry(600, 2, 190, 20);
    labelOthers_ = MakeLabel("LabelOthersInfo", frameInfo_, "");
    labelOthers_->setGeometry(4, 24, 780, 20);

    // Panels other parts show, hide or fill, at their design places.
    frame2_ = MakeFrame("Frame2", this);
    Place(frame2_, design::Frame2);
    frameSearch_ = new FrameSearch(*controller_, lang, this);
    frameSearch_->setObjectName("FrameSearch");
    controls_["FrameSearch"] = frameSearch_;
    Place(frameSearch_, design::FrameSearch);
    frameSearch_->hide();
    for (auto [name, rect] : {std::pair{"FrameLISTA", design::FrameLISTA}, std::pair{"FrameCopyList", design::FrameCopyList},
                              std::pair{"FrameReplacePerc", design::FrameReplacePerc}}) {
        QFrame* f = MakeFrame(name, this);
        Place(f, rect);
        f->hide();
    }
    frameMute_ = MakeFrame("FrameMute", this);
    Place(frameMute_, design::FrameMute);
    frameMute_->hide();
    frameEdit_ = MakeFrame("FrameEdit", this);
    Place(frameEdit_, design::FrameEdit);
    frameEdit_->hide();

    // The busy frame, over everything.
    frameWait_ = MakeFrame("FrameWait", this);
    frameWait_->setAutoFillBackground(true);
    Place(frameWait_, design::FrameWait);
    QLabel* wait = MakeLabel("LabelWait", frameWait_, "");
    wait->setGeometry(8, 4, 290, 40);
    wait->setAlignment(Qt::AlignCenter);
    labelInfoWait_ = MakeLabel("LabelInfoWait", frameWait_, "");
    labelInfoWait_->setGeometry(8, 46, 290, 20);
    labelInfoWait_->setAlignment(Qt::AlignCenter);
    QLabel* waitMin = MakeLabel("LabelWaitMinimize", frameWait_, "-");
    waitMin->setGeometry(300, 2, 14, 14);
    clickable(waitMin, [this] { Labelminimize_Click(); });
    frameWait_->hide();
    frameWait_->raise();
}

// Sets the texts in the current language. Each name is looked up through Control and skipped when
// absent, so the method works whichever optional buttons were built. A caption is tried on a label
// first and then on a button.
void DataBaseW::ApplyDatabaseCaptions() {
    const LanguageState& lang = app_.core.lang;
    auto text = [&](const char* name, int slot) {
        if (auto* l = qobject_cast<QLabel*>(Control(name))) l->setText(QString::fromStdString(Ui(lang, slot)));
        else if (auto* b = qobject_cast<QPushButton*>(Control(name))) b->setText(QString::fromStdString(Ui(lang, slot)));
    };
    auto tip = [&](const char* name, const std::string& t) {
        if (QWidget* w = Control(name)) w->setToolTip(QString::fromStdString(t));
    };
    text("LabelDspl", 190);
    text("LabelFlt", 164);
    text("Label11", 165);
    tip("OptionSelection", Ui(lang, 79));
    tip("OptionEdit", Ui(lang, 80));
    tip("Cmd_resetSel", Ui(lang, 63));
    tip("Cmd_ALLsel", Ui(lang, 64));
    tip("Cmd_hideSel", Ui(lang, 65));
    tip("CmdVisSel", Ui(lang, 66));
    tip("CmdClose", Ui(lang, 67));
    tip("CmdApriDatabase", Ui(lang, 68));
    tip("CommandSAVECOPY", Ui(lang, 70));
    tip("CMD_SVUOTA", Ui(lang, 71));
    tip("CmdFind", Ui(lang, 77));
    tip("CmdBackUp", Ui(lang, 324));
    tip("CmdRestore", Ui(lang, 325));
    tip("CmdDuplicati", Ui(lang, 423));
    if (auto* l = qobject_cast<QLabel*>(Control("LabelWait")))
        l->setText(QString::fromStdString(Ui(lang, 182)));
}

// ---- Life cycle -------------------------------------------------------------------

void DataBaseW::SyncSortFromView() {
    sort_.DbSortColumn = app_.db.view.DbSortColumn;
    sort_.DbSortDescending = app_.db.view.DbSortDescending;
}

// The order matters: the options are read before widths and sort are taken from the view, and both
// are in place before the first query. LoadingWindow stays set until the end, so that
// ComboVisual_Click does not apply a preset and query half way through.
void DataBaseW::Load() {
    DataBaseWState& st = state();
    st.LoadingWindow = true;                                       // 1
    grid_->hide();                                                 // 2
    // The state belongs to App and not to the window, so what an earlier window left there is
    // cleared before anything is painted.
    st.selection.Clear();                                          // 3
    st.AllSelected = false;
    st.SelectionViewMode = 0;
    st.CtrlSelecting = st.ShiftSelecting = false;
    st.SelectionAnchorRow = 0;
    st.MarkedRow = st.MarkedCol = 0;
    {                                                              // 4
        const DatabaseCombos combos = FillDatabaseCombos(app_.core.lang, app_.lists, KeyComboEntries(app_.mixer.KeySignatureNames));
        filters_->Fill(combos);
        // Clearing and refilling change the combo's current entry several times; its signals are
        // held back until the right choice is set.
        const QSignalBlocker block(comboVisual_);
        comboVisual_->clear();
        for (const std::string& e : combos.ComboVisual) comboVisual_->addItem(QString::fromStdString(e));
        comboVisual_->setCurrentIndex(combos.ComboVisualChoice);
    }
    SetGridRedraw(false);                                          // 5 (the grid always has 18 columns)
    // 6: the grid reads the library's one UI connection; 7: the selection
    // colour is derived when a cell paints.
    ShowDatabaseStats();                                           // 8
    SetDbFontCharsets(*this);                                      // 9
    ReadDBOpzioni(app_);                                           // 10
    ApplyDBOpzioni(app_, *this);
    // The widths go in as twips straight from the view, so no stored width is rounded to whole
    // pixels on the way.
    for (int c = 0; c < kDbGridColumnCount; ++c)
        grid_->SetColWidth(c, app_.db.view.DbColumnWidths[static_cast<size_t>(c)]);
    SyncSortFromView();
    controller_->RefreshList();                                    // 11
    // A failure with the list names is logged and the window still opens.
    try {                                                          // 13
        AddSongListName(app_);
    } catch (const std::exception& e) {
        app_.core.debug.Add("DataBaseW", std::string("list names: ") + e.what());
    }
    ApplyDatabaseCaptions();                                       // 14
    SetGridRedraw(true);                                           // 16
    grid_->show();
    st.LoadingWindow = false;                                      // 18
    st.Loaded = true;
    st.Locked = false;
}

// Takes size and border style from the main window, which Activated then hides. The layout is
// computed before show, so the window does not first appear with its design positions.
void DataBaseW::Show() {
    const MainFrameGeometry g = host_.MainGeometry();
    Qt::WindowFlags flags = Qt::Window;
    if (g.borderless) flags |= Qt::FramelessWindowHint;
    // Changing the flags of a visible window hides it, so show has to come after this call.
    setWindowFlags(flags);
    move(0, 0);
    resize(std::max(0, g.innerWidth), std::max(0, g.innerHeight));
    Form_Resize();
    show();
    raise();
    activateWindow();
    grid_->setFocus();
    // Called directly as well as from changeEvent, so the main window is hidden even when the
    // window system does not grant the activation. Running it twice only repeats the same two host
    // calls.
    Activated();
}

void DataBaseW::Activated() {
    // An activation that arrives after Unload must not hide the main window that goto_Performance
    // has just shown.
    if (unloaded_) return;
    host_.HideMainWindow();
    // Second starts are dropped while the library screen is up; the return
    // to the performance screen takes them again.
    host_.SetHandoffs(false);
    activatedOnce_ = true;
}

void DataBaseW::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && !unloading_) Activated();
    if (e->type() == QEvent::WindowStateChange) Form_Resize();
}

// Runs once. unloading_ is set first and stays set, so a call made from inside a step returns at
// once, and changeEvent no longer treats an activation as a new entry. With atExit the way back to
// the performance screen is left out.
void DataBaseW::Unload(bool atExit) {
    if (unloaded_ || unloading_) return;
    unloading_ = true;
    // Each step has its own guard: a failure is logged and the next step still runs, so an error
    // in one cannot keep the user from getting back to the performance screen.
    auto step = [this](const char* name, const std::function<void()>& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            app_.core.debug.Add("DataBaseW unload", std::string(name) + ": " + e.what());
        } catch (...) {
            app_.core.debug.Add("DataBaseW unload", std::string(name) + ": failed");
        }
    };
    step("import", [this] {                                        // 1, 5
        if (unloadImport) unloadImport();
    });
    // Must come before the options step, which is given only the app and so can save widths and
    // sort only from the view.
    step("widths", [this] {                                        // 2
        for (int c = 0; c < kDbGridColumnCount; ++c)
            app_.db.view.DbColumnWidths[static_cast<size_t>(c)] = grid_->ColWidth(c);
        app_.db.view.DbSortColumn = sort_.DbSortColumn;
        app_.db.view.DbSortDescending = sort_.DbSortDescending;
    });
    step("options", [this] { DBSalvaOpzioni(app_); });            // 3
    step("database", [this] {                                      // 4
        HideCellEditors();
        // Goes to the grid directly and not through DataBaseW::SetGridRows, so rowsReplaced does
        // not run for the emptied grid.
        grid_->SetGridRows({});
    });
    // 5: a running listing of the media explorer stops.
    step("explorer scan", [this] { app_.lists.explorer.StopScan = true; });
    // 6: the YouTube panel is not built yet.
    DataBaseWState& st = state();
    st.Loaded = false;
    st.Locked = false;
    st.CtrlSelecting = st.ShiftSelecting = false;
    st.AllSelected = false;
    st.selection.Clear();
    // From here on the window gets no keys or wheel turns through the application filter, even
    // though the object still exists.
    qApp->removeEventFilter(this);
    hide();
    if (!atExit) goto_Performance();                               // 7, 8
    unloaded_ = true;
    // Nothing in this method touches the window after the callback, and eventFilter checks through
    // a QPointer whether the window still exists.
    if (onUnloaded) onUnloaded();
}

// Goes back to the main screen in guarded steps, so that a song that fails to stop does not
// prevent the main window from being shown. The last step reverses the SetHandoffs(false) of
// Activated.
void DataBaseW::goto_Performance() {
    auto step = [this](const char* name, const std::function<void()>& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            app_.core.debug.Add("goto_Performance", std::string(name) + ": " + e.what());
        }
    };
    step("list", [this] { app_.lists.CurrentSongList = 0; });
    step("stop", [this] { StopSong(app_); });
    step("main window", [this] { host_.ShowMainWindow(); });
    step("layout", [this] { host_.ApplyMainLayout(); });
    step("hand-offs", [this] { host_.SetHandoffs(true); });
}

void DataBaseW::closeEvent(QCloseEvent* e) {
    // The window manager's close is LabelClose's.
    e->ignore();
    // Unload hides the window itself, so the event stays ignored. While the window is locked
    // LabelClose_Click returns at once and the window remains open.
    if (!unloaded_) LabelClose_Click();
}

void DataBaseW::LabelClose_Click() {
    if (state().Locked) return;
    Unload();
}

// Asks first and unloads only on Yes. It needs no test of Locked, because the button sits in the
// status frame, which LockDatabaseWindow disables.
void DataBaseW::CmdClose_Click() {
    const LanguageState& lang = app_.core.lang;
    const MsgAnswer a = ShowMessage(app_.core.services, Ui(lang, kSlotWarning), Ui(lang, kSlotBackToPerformance),
                                    MsgIcon::None, MsgButtons::YesNo);
    if (a == MsgAnswer::Yes) Unload();
}

void DataBaseW::Labelminimize_Click() { showMinimized(); }

void DataBaseW::ButtonKarMon_Click() { host_.ToggleKarMonitor(); }

void DataBaseW::LabelDatabase_Click() {
    if (state().Locked) return;
    QWidget* l = Control("LabelDatabase");
    // An empty answer means that no item was chosen.
    const std::string chosen = host_.Menus(*this).PopUp("DBMenu", l->x(), l->height());
    if (!chosen.empty()) app_.shell.commands.RunItem(chosen);
}

void DataBaseW::CmdSetup_Click() {
    auto step = [this](const char* name, const std::function<void()>& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            app_.core.debug.Add("CmdSetup", std::string(name) + ": " + e.what());
        }
    };
    step("monitor", [this] {
        // The call is a toggle, so it runs only while the monitor is shown; otherwise it would
        // open it.
        if (host_.KarMonitorShown()) host_.ToggleKarMonitor();
    });
    step("checks", [this] { host_.SyncMonitorChecks(); });
    step("setup", [this] { host_.ShowDbSetup(*this, this); });
}

// Applies one of the width presets to the grid. An entry outside the table is ignored. The stored
// widths in the view are not touched here; Unload takes them from the grid.
void DataBaseW::ComboVisual_Click(int entry) {
    if (state().LoadingWindow) return;
    if (entry < 0 || entry >= static_cast<int>(kDbColumnPresets.size())) return;
    const auto& widths = kDbColumnPresets[static_cast<size_t>(entry)];
    for (int c = 0; c < kDbGridColumnCount; ++c) grid_->SetColWidth(c, widths[static_cast<size_t>(c)]);
    grid_->setFocus();
    controller_->RefreshList();
}

// Computes the layout from the main window's frame. The host reports pixels and the layout works
// in twips, so the sizes are multiplied by 15: a width of 1024 pixels goes in as 15360. When
// ComputeDbLayout returns false, the controls keep their places.
void DataBaseW::Form_Resize() {
    const MainFrameGeometry g = host_.MainGeometry();
    DbLayoutInput in;
    in.windowWidth = g.outerWidth * 15.0;
    in.windowHeight = g.outerHeight * 15.0;
    in.innerWidth = g.innerWidth * 15.0;
    in.innerHeight = g.innerHeight * 15.0;
    in.borderX = in.borderY = DbBorderTwips(g.borderless, g.frameThickness);
    in.maximised = g.maximised;
    in.minimised = g.minimised || isMinimized();
    DbLayout l;
    if (!ComputeDbLayout(in, l)) return;
    // Painting is off until all regions are placed, so the steps in between are not seen.
    setUpdatesEnabled(false);
    // The regions follow the main window's frame, which may be a few pixels
    // wider than this window's client area (and the design starts some a
    // little above or left of it): each keeps to the window, so no edge of
    // a caption or a control is lost.
    const QRect inside = rect();
    auto clipped = [&inside](QWidget* w, const TwipRect& r) { w->setGeometry(ToPixels(r) & inside); };
    clipped(Control("BarPic"), l.BarPic);
    // The bar's own labels stay on the bar, above the status frame.
    const QRect bar = Control("BarPic")->geometry();
    const std::pair<const char*, const TwipRect*> barLabels[] = {
        {"Labelminimize", &l.Labelminimize}, {"LabelMaximize", &l.LabelMaximize}, {"LabelClose", &l.LabelClose}};
    for (const auto& [name, r] : barLabels) Control(name)->setGeometry(ToPixels(*r) & bar);
    clipped(frame1_, l.Frame1);
    clipped(frameStatus_, l.FrameStatusDB);
    // The information frame starts right of the side frame and the grid ends
    // above it, so neither hides the other's edge (the grid's scroll bar).
    QRect info = ToPixels(l.FrameInfo) & inside;
    // The right edge of a QRect is its last pixel, so the frame starts one further: a side frame
    // ending at pixel 199 puts the information frame at 200 or beyond.
    info.setLeft(std::max(info.left(), frame1_->geometry().right() + 1));
    frameInfo_->setGeometry(info);
    QRect grid = ToPixels(l.DataGrid);
    // The bottom edge is inclusive too, so equal values already overlap by one pixel row. With the
    // information frame at 500, a grid ending at 500 or lower down is cut to 499.
    if (grid.bottom() >= info.top()) grid.setBottom(info.top() - 1);
    grid_->setGeometry(grid);
    Place(frameWait_, l.FrameWait);
    setUpdatesEnabled(true);
}

// ---- Keys and wheel ----------------------------------------------------------------

bool DataBaseW::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::Wheel) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // Dialogs, menus and the opened list of a combo are top-level windows of their own, so their
    // events pass untouched.
    if (!w || w->window() != this || unloaded_) return false;
    if (t == QEvent::Wheel) {
        auto* e = static_cast<QWheelEvent*>(event);
        auto* combo = qobject_cast<QComboBox*>(w);
        // A combo takes the wheel only while it has the focus, so a passing
        // wheel never changes a filter and re-queries.
        if (combo && combo->hasFocus()) return false;
        // While the grid has the focus it takes the wheel wherever the pointer is in the window.
        // The grid's own wheelEvent does no scrolling, so this is the path that moves it.
        if (focusWidget() == grid_) {
            const QPoint p = e->position().toPoint();
            MouseWheel(static_cast<int>(e->buttons()), e->angleDelta().y(), p.x(), p.y());
            return true;
        }
        // With the focus elsewhere, only the wheel over a combo without focus is swallowed; other
        // controls get theirs.
        return combo != nullptr;
    }
    auto* k = static_cast<QKeyEvent*>(event);
    // The propagation of the same key to the focused control's parents is
    // not a new key.
    if (keyReceiver_ && keyType_ == t && keyCode_ == k->key() && IsAncestor(watched, keyReceiver_)) return false;
    keyReceiver_ = watched;
    keyType_ = t;
    keyCode_ = k->key();
    // A key may unload the window, and the callback run by Unload may delete it, so the members
    // are read afterwards only if this pointer is still set.
    QPointer<DataBaseW> self(this);
    if (t == QEvent::KeyPress) {
        Form_KeyDown(k->key(), ShiftOf(k->modifiers()));
    } else {
        // The modifier being released is no longer held, whatever the event
        // reports.
        int shift = ShiftOf(k->modifiers());
        // Clearing the bit matters when two modifiers are held: releasing Ctrl with Shift still
        // down gives 3 & ~2 = 1, so Form_KeyUp keeps the Shift selection going.
        if (k->key() == Qt::Key_Shift) shift &= ~1;
        if (k->key() == Qt::Key_Control) shift &= ~2;
        if (k->key() == Qt::Key_Alt) shift &= ~4;
        Form_KeyUp(k->key(), shift);
    }
    // A key that unloaded the window goes no further.
    return !self || unloaded_;
}

// Handles the keys that work anywhere in the window. The modifier value is compared as a whole and
// not bit by bit: 2 is Ctrl alone and 1 is Shift alone, so Ctrl+Shift (3) starts neither kind of
// selection.
void DataBaseW::Form_KeyDown(int key, int shift) {
    DataBaseWState& st = state();
    if (shift == 2) st.CtrlSelecting = true;
    if (shift == 1) st.ShiftSelecting = true;
    // Ctrl+Alt+P leaves without the question that CmdClose_Click asks. The return keeps the tests
    // below from acting on an unloaded window.
    if (shift == 6 && key == Qt::Key_P) {
        if (!st.Locked) Unload();
        return;
    }
    if (key == Qt::Key_K && shift == 2) {
        host_.ToggleKarMonitor();
        // Ctrl was noted as selecting a few lines above; as part of a command it must not turn the
        // next click into a Ctrl click.
        st.CtrlSelecting = false;
    }
    if (key == Qt::Key_F3 && !st.Locked) {
        controller_->CmdFind_Click();
        if (shift == 2) controller_->CmdSearchFilter_Click();
    }
    // The key is not used up here: with the focus on the grid it goes on to DataGrid_KeyDown,
    // which may stop the preview as well.
    if (key == Qt::Key_Escape) {
        SetSearchFrameVisible(false);
        DeselectCurrentRow();
        st.ShiftSelecting = false;
    }
}

// The release of any key ends a Ctrl selection, while a Shift selection lasts until Shift, Ctrl
// and Alt are all up.
void DataBaseW::Form_KeyUp(int /*key*/, int shift) {
    DataBaseWState& st = state();
    st.CtrlSelecting = false;
    if (shift == 0) st.ShiftSelecting = false;
}

void DataBaseW::MouseWheel(int /*keys*/, int rotation, int /*x*/, int /*y*/) {
    if (rotation == 0) return;
    int direction = 0;
    // One event moves one step at most, so a rotation of 240 scrolls five rows just as 120 does.
    // Smaller parts are summed: three turns of 50 reach 150, make one step, and the 30 left over
    // are dropped.
    if (rotation >= 120 || rotation <= -120) {
        wheelRemainder_ = 0;
        direction = rotation > 0 ? 1 : -1;
    } else {
        // Fine wheels and touch pads send parts of a notch: they add up
        // until they make one. A turn the other way starts afresh.
        if ((wheelRemainder_ > 0 && rotation < 0) || (wheelRemainder_ < 0 && rotation > 0)) wheelRemainder_ = 0;
        wheelRemainder_ += rotation;
        if (wheelRemainder_ >= 120 || wheelRemainder_ <= -120) {
            direction = wheelRemainder_ > 0 ? 1 : -1;
            wheelRemainder_ = 0;
        }
    }
    // A positive rotation, the wheel turned away from the user, shows earlier rows.
    if (direction > 0) grid_->ScrollRows(-5);
    else if (direction < 0) grid_->ScrollRows(5);
}

// ---- Selection ---------------------------------------------------------------------

bool DataBaseW::EditMode() const { return optionEdit_->isChecked(); }

void DataBaseW::PaintRows(int first, int last) { model_->RepaintRows(first, last); }

// Puts the current cell back on the marker without running a handler. With no marked row (0)
// SetCurrentCell ignores the call and the current cell stays.
void DataBaseW::RestoreMarkedCell() {
    const DataBaseWState& st = state();
    grid_->SetCurrentCell(st.MarkedRow, st.MarkedCol);
}

void DataBaseW::AddRowToSelection(int row) {
    const std::int64_t id = model_->IdOfRow(row);
    // The header and rows outside the grid have no song, so nothing is added for them.
    if (id == 0) return;
    if (state().selection.Add(id)) PaintRows(row, row);
}

// Selecting everything is a flag and not a list of IDs, so the list is emptied first. The flag is
// set after the query and only if there is a row besides the header. Moving to cell (1, 1) runs no
// handler; a SelChange would reach MarkCurrentRow, which clears the flag again.
void DataBaseW::Cmd_ALLsel_Click() {
    DataBaseWState& st = state();
    st.selection.Clear();
    controller_->RefreshList();
    if (grid_->Rows() > 1) {
        st.AllSelected = true;
        grid_->SetCurrentCell(1, 1);
        model_->RepaintAll();
        grid_->setFocus();
    }
    ShowSelectionCount();
}

void DataBaseW::Cmd_hideSel_Click() {
    DataBaseWState& st = state();
    // The mode holds for this one query, which can ask for it through the hook SelectionViewMode,
    // and goes back to 0 so that later queries are not affected.
    st.SelectionViewMode = -1;
    controller_->RefreshList();
    st.CtrlSelecting = false;
    st.SelectionViewMode = 0;
}

void DataBaseW::Cmd_resetSel_Click() {
    DataBaseWState& st = state();
    mousePause();
    st.CtrlSelecting = false;
    ClearGridSelection();
    controller_->RefreshList();
    st.SelectionViewMode = 0;
    mouseReady();
}

void DataBaseW::CmdVisSel_Click() {
    // The query runs before the selection is emptied, so SelectedIds still gives the chosen songs
    // while it works.
    controller_->RefreshList();
    state().CtrlSelecting = false;
    ClearGridSelection();
}

// Empties the selection, puts the current cell back on the marker and updates the count. When
// nothing was selected, there is no repaint and the wait frame does not appear.
void DataBaseW::ClearGridSelection() {
    DataBaseWState& st = state();
    if (!st.selection.Empty()) {
        mousePause();
        st.selection.Clear();
        model_->RepaintAll();
    }
    RestoreMarkedCell();
    mouseReady();
    st.selection.Clear();
    ShowSelectionCount();
}

// Touches only the list. Unlike ClearGridSelection it neither repaints rows nor updates the count,
// so a caller that needs them must do both.
void DataBaseW::ClearSelectionList() { state().selection.Clear(); }

// Takes the current row out of the selection and repaints it only if it was in. The current cell
// then returns to the marker, which may also change its column; DataGrid_Click saves the column
// for that reason.
void DataBaseW::DeselectCurrentRow() {
    DataBaseWState& st = state();
    if (!st.selection.Empty()) {
        const int row = grid_->Row();
        if (st.selection.Remove(model_->IdOfRow(row))) PaintRows(row, row);
    }
    RestoreMarkedCell();
}

// Replaces the selection with the IDs read from a text. The text is parsed completely first, so a
// refused one leaves the present selection as it was and the reason goes to the log.
bool DataBaseW::assoMultiselection(const std::string& text) {
    std::string reason;
    const auto ids = ParseSelectionText(text, &reason);
    if (!ids) {
        app_.core.debug.Add("assoMultiselection", "refused: " + reason);
        return false;
    }
    state().selection.Assign(*ids);
    model_->RepaintAll();
    ShowSelectionCount();
    return true;
}

// Runs when the user moves the current cell by mouse or key. With Shift held the move extends a
// range and leaves marker and preview alone; otherwise the row becomes the new anchor, is marked
// and is shown in the preview.
void DataBaseW::DataGrid_SelChange(int row, int /*col*/) {
    DataBaseWState& st = state();
    if (st.ShiftSelecting) {
        // A range from the anchor, in the anchor's direction; nothing leaves
        // the list. One repaint for the whole range.
        const int anchor = st.SelectionAnchorRow > 0 ? st.SelectionAnchorRow : row;
        const int step = anchor <= row ? 1 : -1;
        // The end test follows the Add, so both ends are included, and an anchor equal to the row
        // adds that one row. From anchor 5 to row 2 the loop visits 5, 4, 3, 2, and rows 2 to 5
        // are repainted.
        for (int r = anchor;; r += step) {
            const std::int64_t id = model_->IdOfRow(r);
            if (id) st.selection.Add(id);
            if (r == row) break;
        }
        PaintRows(std::min(anchor, row), std::max(anchor, row));
        grid_->SetCurrentCell(row, 1);
        // Tells the Click that follows on release not to take the last row of the range out again.
        shiftClicked_ = true;
        ShowSelectionCount();
        return;
    }
    shiftClicked_ = false;
    st.SelectionAnchorRow = row;
    MarkCurrentRow();
    ShowSongInPreview();
}

// Runs on the left release, after the press has moved the cell, and also for Enter in the edit
// view. With Ctrl it adds the row to the selection; otherwise it marks the row and, in edit mode,
// opens the editor of the cell.
void DataBaseW::DataGrid_Click() {
    DataBaseWState& st = state();
    const int col = grid_->Col();
    if (st.CtrlSelecting) {
        AddRowToSelection(grid_->Row());
    } else {
        if (!shiftClicked_) DeselectCurrentRow();
        // Marking closes open editors, so it has to come before editcell opens the next one.
        MarkCurrentRow();
        if (EditMode()) {
            if (editcell) editcell(false);
            // This queries again while the new editor is open; the editor learns of replaced rows
            // through rowsReplaced and follows its song.
            if (!st.selection.Empty()) Cmd_resetSel_Click();
        }
    }
    shiftClicked_ = false;
    grid_->SetCurrentCell(grid_->Row(), col);
    ShowSelectionCount();
}

// With Ctrl held, each row reported under the pointer joins the selection; without it, a drag
// drops the selection there was. Row 0 means that the pointer is over no row and adds nothing.
void DataBaseW::DataGrid_DragMove(int row) {
    DataBaseWState& st = state();
    SetGridRedraw(false);
    if (st.CtrlSelecting) {
        if (row > 0) {
            AddRowToSelection(row);
            grid_->SetCurrentCell(row, 1);
        }
    } else if (!st.selection.Empty()) {
        ClearGridSelection();
    }
    SetGridRedraw(true);
}

// The result tells the grid whether the key is used up. Enter acts as a click in the edit view and
// otherwise plays the preview. Esc counts as used even in the edit view, where it does nothing
// here.
bool DataBaseW::DataGrid_KeyDown(int key, int shift) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (app_.shell.view.EditViewVisible) DataGrid_Click();
        else if (playPreview) playPreview();
        return true;
    case Qt::Key_Escape:
        if (!app_.shell.view.EditViewVisible) {
            if (stopPreview) stopPreview();
            else StopSong(app_);
        }
        return true;
    case Qt::Key_Delete:
        // Ctrl+Delete deletes the selected rows, a batch tool not built yet.
        if (shift == 0 && removeContents) removeContents();
        return true;
    case Qt::Key_A:
        if (shift == 2) {
            Cmd_ALLsel_Click();
            return true;
        }
        // A with other modifiers is handed back as unused.
        return false;
    default:
        return false;
    }
}

// Sets the state of the pop-up items from the row and column current at the press, then opens the
// menu and runs the chosen command. The items must be set before the menu opens. The remove item's
// caption is replaced only while that item is visible.
void DataBaseW::DataGrid_RightPress(int /*row*/, int col) {
    const DataBaseWState& st = state();
    const int row = grid_->Row();
    const PopDbGate gate = GatePopDb(st.selection.Empty(), st.AllSelected, grid_->TextMatrix(row, 7).toStdString(),
                                     col, grid_->TextMatrix(row, col).toStdString());
    auto& items = app_.shell.menuItems;
    items["PopMultiEdit"].enabled = gate.multiEditEnabled;
    items["popSaveYTB"].enabled = gate.saveYtbEnabled;
    items["PopSetStartYtb"].visible = gate.setStartYtbVisible;
    MenuItemState& remove = items["PopRemoveItem"];
    remove.visible = gate.removeItemVisible;
    if (gate.removeItemVisible) remove.caption = gate.removeItemCaption;
    const QPoint p = QCursor::pos();
    const std::string chosen = host_.Menus(*this).PopUpOnScreen("popDB", p.x(), p.y());
    if (!chosen.empty()) app_.shell.commands.RunItem(chosen);
}

// Only returns the chosen item, empty for none; unlike DataGrid_RightPress it leaves running it to
// the caller.
std::string DataBaseW::PopUpMenuAtCursor(const std::string& menu) {
    const QPoint p = QCursor::pos();
    return host_.Menus(*this).PopUpOnScreen(menu, p.x(), p.y());
}

// Moves the marker to the current cell and ends the state in which all rows are selected. Open
// editors are closed while the marker still points to the old row.
void DataBaseW::MarkCurrentRow() {
    DataBaseWState& st = state();
    const bool wasAll = st.AllSelected;
    st.AllSelected = false;
    const int row = grid_->Row(), col = grid_->Col();
    const bool redraw = grid_->Redraw();
    SetGridRedraw(false);
    const int old = st.MarkedRow;
    HideCellEditors();
    st.MarkedRow = row;
    st.MarkedCol = col;
    // Sets the cell read at the start again, whatever closing the editors did to it.
    grid_->SetCurrentCell(row, col);
    // Only the end of a full selection changes the colour of all rows; otherwise repainting the
    // old and the new marked row is enough.
    if (wasAll) model_->RepaintAll();
    if (old > 0) PaintRows(old, old);
    if (row > 0) PaintRows(row, row);
    // Gives back the state found on entry, so a caller that had painting off keeps it off.
    SetGridRedraw(redraw);
}

// ---- DbWindowHooks --------------------------------------------------------------------

void DataBaseW::mousePause() {
    // Override cursors stack, so a second push would need a second restore. The flag keeps it to
    // one however often this runs.
    if (!cursorPushed_) QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorPushed_ = true;
    frameWait_->show();
    // The search frame raises itself when shown, so the wait frame has to come to the front again
    // each time.
    frameWait_->raise();
    labelInfoWait_->clear();
    // Paints at once, because the work that follows may not return to the event loop for a while.
    frameWait_->repaint();
}

// May run without a matching mousePause, as in ClearGridSelection with an empty selection; the
// flag then leaves the cursor alone.
void DataBaseW::mouseReady() {
    if (cursorPushed_) QApplication::restoreOverrideCursor();
    cursorPushed_ = false;
    frameWait_->hide();
    labelInfoWait_->clear();
}

// Shows or hides the frame without touching the cursor or the information text, unlike mousePause
// and mouseReady.
void DataBaseW::ShowWaitFrame(bool visible) {
    frameWait_->setVisible(visible);
    if (visible) {
        frameWait_->raise();
        frameWait_->repaint();
    }
}

void DataBaseW::LabelInfoWait(const std::string& text) { labelInfoWait_->setText(QString::fromStdString(text)); }

void DataBaseW::LockDatabaseWindow(bool locked) {
    DataBaseWState& st = state();
    const std::array<QWidget*, 4> parts = {frameStatus_, frame1_, Control("LabelClose"), grid_};
    // The earlier states are recorded only on the change from unlocked to locked. A second lock
    // would otherwise record the parts as disabled, and unlocking would leave them so.
    if (locked && !st.Locked) {
        for (size_t i = 0; i < parts.size(); ++i) {
            enabledBeforeLock_[i] = parts[i]->isEnabled();
            parts[i]->setEnabled(false);
        }
    } else if (!locked && st.Locked) {
        for (size_t i = 0; i < parts.size(); ++i) parts[i]->setEnabled(enabledBeforeLock_[i]);
    }
    st.Locked = locked;
}

void DataBaseW::SetGridRedraw(bool on) { grid_->SetRedraw(on); }

void DataBaseW::SetGridVisible(bool visible) { grid_->setVisible(visible); }

// Row numbers change their meaning with the new rows, so the songs behind them are noted first and
// looked up again afterwards. If the marked song moves from row 7 to row 3, MarkedRow becomes 3;
// if it is gone, it becomes 0. rowsReplaced comes last, when marker and current cell are right
// again.
void DataBaseW::SetGridRows(std::vector<std::int64_t> ids) {
    DataBaseWState& st = state();
    // The marker and the current cell stay with their songs.
    const std::int64_t marked = model_->IdOfRow(st.MarkedRow);
    const std::int64_t current = model_->IdOfRow(grid_->Row());
    const int col = grid_->Col();
    grid_->SetGridRows(std::move(ids));
    st.MarkedRow = marked ? model_->RowOfId(marked) : 0;
    const int row = current ? model_->RowOfId(current) : 0;
    if (row > 0) grid_->SetCurrentCell(row, col);
    if (rowsReplaced) rowsReplaced();
}

const std::vector<std::int64_t>& DataBaseW::RowIds() const { return grid_->RowIds(); }

int DataBaseW::CurrentRow() const { return grid_->Row(); }

// Brings a cell to the top of the grid and gives the grid the focus. SelChange does not run, so
// the marker and the preview stay as they were.
void DataBaseW::GoToCell(int row, int col) {
    grid_->SetCurrentCell(row, col);
    grid_->scrollTo(model_->index(row - 1, std::max(col, 0)), QAbstractItemView::PositionAtTop);
    grid_->setFocus();
}

void DataBaseW::ShowSongInPreview() {
    if (showSongInPreview) showSongInPreview();
}

void DataBaseW::HideCellEditors() {
    if (hideCellEditors) hideCellEditors();
}

void DataBaseW::LabelShown(const std::string& text) { labelShown_->setText(QString::fromStdString(text)); }

void DataBaseW::ShowSelectionCount() {
    labelSelected_->setText(QString::fromStdString(SelectionCountText(app_.core.lang, state())));
}

// Fills the information frame. A library that is not open is passed on as nullptr, and a failed
// count is logged and shown with the texts of an empty result, so the name label is set in either
// case.
void DataBaseW::ShowDatabaseStats() {
    const bool redraw = grid_->Redraw();
    SetGridRedraw(false);
    DbStatsTexts t;
    try {
        t = CountLibrary(app_.db.songDb.isBound() ? &app_.db.songDb.ui().db() : nullptr);
    } catch (const std::exception& e) {
        app_.core.debug.Add("ShowDatabaseStats", e.what());
        t = FormatDbStats({});
    }
    labelTotal_->setText(QString::fromStdString(t.total));
    labelOthers_->setText(QString::fromStdString(t.kinds));
    SetGridRedraw(redraw);
    labelDbName_->setText(QString::fromStdString(app_.db.view.CurrentDbName));
}

// Cmd_ALLsel_Click empties this list and sets AllSelected, so an empty result does not prove that
// nothing is selected.
std::vector<std::int64_t> DataBaseW::SelectedIds() const { return app_.db.window.selection.Ids(); }

int DataBaseW::SelectionViewMode() const { return app_.db.window.SelectionViewMode; }

// Repaints only on a real change, because the flag affects the whole grid.
void DataBaseW::SetAllSelected(bool on) {
    DataBaseWState& st = state();
    const bool changed = st.AllSelected != on;
    st.AllSelected = on;
    if (changed) model_->RepaintAll();
}

void DataBaseW::SetCtrlSelecting(bool on) { state().CtrlSelecting = on; }

bool DataBaseW::LoadingWindow() const { return app_.db.window.LoadingWindow; }

void DataBaseW::ShowFilterEntries(int listEntry, int typeEntry) { filters_->ShowEntries(listEntry, typeEntry); }

// Asks for the frame's own state. isVisible would also say no while the window itself is hidden.
bool DataBaseW::SearchFrameVisible() const { return !frameSearch_->isHidden(); }

void DataBaseW::SetSearchFrameVisible(bool visible) {
    frameSearch_->setVisible(visible);
    if (visible) frameSearch_->raise();
}

void DataBaseW::FocusSearchText() { frameSearch_->FocusText(); }

// ---- IDbViewTargets ------------------------------------------------------------------

void DataBaseW::SetGridColumnCount(int /*count*/) {
    // The grid always has its 18 columns.
}

void DataBaseW::SetGridColumnWidth(int column, int pixels) {
    // A wrong column throws here, whereas GridHeaderText answers it with an empty text.
    if (column < 0 || column >= kDbGridColumnCount) throw std::out_of_range("no such grid column");
    // Widths live in twips: a stored width that shows as these pixels is
    // kept exactly, so the settings file reads back what it held.
    const int stored = app_.db.view.DbColumnWidths[static_cast<size_t>(column)];
    // If a stored 100 twips shows as 7 pixels, a request for 7 keeps the 100 and does not store 7
    // × 15 = 105. Otherwise the grid changes only when the pixels it shows really differ.
    if (TwipsToPixels(stored) == pixels) grid_->SetColWidth(column, stored);
    else if (TwipsToPixels(grid_->ColWidth(column)) != pixels) grid_->SetColWidth(column, pixels * kDbTwipsPerPixel);
}

int DataBaseW::GridColumnWidth(int column) const { return TwipsToPixels(grid_->ColWidth(column)); }

std::string DataBaseW::GridHeaderText(int column) const {
    if (column < 0 || column >= kDbGridColumnCount) return {};
    return kDbGridHeaders[static_cast<size_t>(column)];
}

// A table view paints its background with Base and its text with Text; a cell with its own back
// colour, such as the marker, still covers the background.
void DataBaseW::SetGridColors(const ViewColor& back, const ViewColor& fore) {
    QPalette p = grid_->palette();
    p.setColor(QPalette::Base, ToQColor(back));
    p.setColor(QPalette::Text, ToQColor(fore));
    grid_->setPalette(p);
}

void DataBaseW::SetGridFont(const FontChoice& font) { grid_->setFont(FontFromChoice(font)); }

FontChoice DataBaseW::GridFont() const { return ChoiceFromFont(grid_->font(), 0); }

void DataBaseW::SetControlColors(const std::string& control, const ViewColor& back, const ViewColor& fore) {
    QWidget* w = Control(control);
    if (!w) return;  // a control of a part not built yet
    // Input controls paint with Base and Text, labels and frames with Window and WindowText.
    // Setting both pairs serves either kind.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, ToQColor(back));
    p.setColor(QPalette::Window, ToQColor(back));
    p.setColor(QPalette::Text, ToQColor(fore));
    p.setColor(QPalette::WindowText, ToQColor(fore));
    w->setPalette(p);
}

void DataBaseW::SetControlFont(const std::string& control, const FontChoice& font) {
    if (QWidget* w = Control(control)) w->setFont(FontFromChoice(font));
}

void DataBaseW::SetDbNameLabel(const std::string& text) { labelDbName_->setText(QString::fromStdString(text)); }

}  // namespace zv::db
