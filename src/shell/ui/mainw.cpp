/*
 * Builds the main window's widgets from the design table and connects them to the shell, which
 * holds the logic and its own table of controls. `PushControls` copies that table onto the
 * widgets, and `PullControls` copies visibility, check marks and slider values back, which many
 * handlers do before they call the shell so that it works on what the user sees. Clicks arrive
 * through `Connect`, while labels, pictures and the key sink are served by `eventFilter`, which
 * goes by object name. The construction order is binding: widgets first, then the shell, then the
 * connections. Several handlers test `shell_` because events can come before it exists or after it
 * is gone.
 */
#include "shell/ui/mainw.h"

#include "core/app.h"
#include "core/options.h"
#include "core/rounding.h"
#include "platform/keys.h"
#include "shell/ui/app_shell_calls.h"
#include "core/ui/controls.h"
#include "core/ui/zv_check_button.h"
#include "core/ui/zv_fader.h"
#include "mixer/ui/frame_mixer.h"
#include "karaoke/ui/display_tick_ui.h"
#include "karaoke/ui/subtitle_panel.h"
#include "songlists/ui/media_explorer_ctl.h"
#include "songlists/ui/search_ctl.h"
#include "songlists/ui/pre_ascolto.h"
#include "karaoke/ui/video_lyric_strip.h"
#include "shell/ui/browsew.h"
#include "shell/ui/button_pictures.h"
#include "shell/ui/song_grid.h"
#include "songlists/list_cache.h"
#include "songlists/song_grid.h"
#include "songlists/songlists_state.h"
#include "songlists/ui/song_grid_model.h"
#include "shell/wheel.h"
#include "core/core_state.h"
#include "sequencer/sequencer_state.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableWidget>
#include <QTextEdit>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zv::shell {

namespace {

// The shell's status message on LabelSave, as the core's status service.
class StatusAdapter : public IStatusMessage {
public:
    explicit StatusAdapter(Shell& s) : shell_(s) {}
    void ShowStatusMessage(const std::string& text) override { shell_.ShowStatusMessage(text); }
    void ShowColouredStatusMessage(const std::string& text, int rgb) override { shell_.ShowStatusMessage(text, rgb); }

private:
    // Held by reference, so the adapter must not be called once the shell is gone; the window's
    // destructor withdraws it first.
    Shell& shell_;
};

// Searching backwards from position 0 can match only at the start, so the rest of the string is
// not scanned.
bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Being in this list also decides the unit of a control's children: `PushControls` divides their
// measures by `kTwipsPerPixel`.
bool IsFrame(const std::string& name) {
    const auto& f = FramePanels();
    return std::find(f.begin(), f.end(), name) != f.end();
}

// Some of these names, such as vbkMic and CheckLockList's neighbours among the buttons, are told
// apart only by this test: `Make` builds both kinds as the same class and uses it to decide
// whether the button can be checked.
bool IsCheckButton(const std::string& n) {
    return n == "CheckTSh" || n == "CheckTCtrl" || n == "CheckLockList" || n == "CheckComp" ||
           n == "vbkMic" || n == "vbkMix" || n == "ButtonSongOnline" || n == "ChkMetromomo";
}

// The prefixes are case-sensitive, which is why VbkRec is named apart from the vbk group.
bool IsButton(const std::string& n) {
    return StartsWith(n, "vbk") || StartsWith(n, "quickIco(") || StartsWith(n, "TButton(") || StartsWith(n, "TSlist(") ||
           StartsWith(n, "Cmd") || n == "Command8" || n == "closeTbl" || n == "ButtonBackgr" || n == "VbkRec" ||
           StartsWith(n, "Tempo") || StartsWith(n, "ButtonTone") || n == "openList" || n == "cmdRicerca";
}

// The prefix also takes in LabelSave, so `Make` has to test for that name earlier to give it a
// status line.
bool IsLabel(const std::string& n) {
    return StartsWith(n, "Label") || StartsWith(n, "label") || StartsWith(n, "Lb") || n == "TotMillsc" || n == "TextRS" ||
           StartsWith(n, "ChVol(");
}

bool IsPicture(const std::string& n) {
    return StartsWith(n, "Image") || n == "BarPic" || n == "Logo2" || n == "PictureLogVid" ||
           n == "MelodyBarPICALL";
}

// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int Px(double v) { return roundHalfEvenTo<int>(v); }

// The mouse keys of a wheel turn as the wheel hook reports them: 1 left,
// 2 right, 16 middle button, 4 Shift, 8 Ctrl.
int WheelKeys(const QWheelEvent& e) {
    const Qt::MouseButtons b = e.buttons();
    // The values are separate bits and can be combined: the left button with Ctrl gives 1 | 8 = 9.
    return ((b & Qt::LeftButton) ? 1 : 0) | ((b & Qt::RightButton) ? 2 : 0) | ((b & Qt::MiddleButton) ? 16 : 0) |
           ((e.modifiers() & Qt::ShiftModifier) ? 4 : 0) | ((e.modifiers() & Qt::ControlModifier) ? 8 : 0);
}

}  // namespace

// --- real presenter and pointer ----------------------------------------------------

std::string QtMenuPresenter::PopUp(const std::string& menu, int x, int y) {
    // The position comes in relative to the window, while `Exec` wants screen coordinates.
    return browse_.Exec(menu, window_.mapToGlobal(QPoint(x, y)));
}

std::string QtMenuPresenter::PopUpWithDefault(const std::string& menu, int x, int y,
                                              const std::string& defaultItem) {
    return browse_.Exec(menu, window_.mapToGlobal(QPoint(x, y)), defaultItem);
}

std::string QtMenuPresenter::PopUpOnScreen(const std::string& menu, int screenX, int screenY) {
    // Already in screen coordinates, so nothing is mapped.
    return browse_.Exec(menu, QPoint(screenX, screenY));
}

int QtPointer::Buttons() const {
    const Qt::MouseButtons b = QGuiApplication::mouseButtons();
    // The middle button counts 4 here but 16 in `WheelKeys`; the two codes must not be mixed.
    return (b & Qt::LeftButton ? 1 : 0) + (b & Qt::RightButton ? 2 : 0) + (b & Qt::MiddleButton ? 4 : 0);
}
double QtPointer::CursorX() const { return QCursor::pos().x(); }
double QtPointer::CursorY() const { return QCursor::pos().y(); }

// --- the window ---------------------------------------------------------------------

Mainw::Mainw(App& app, IShellCalls* calls, IMenuPresenter* menus, IPointer* pointer, QWidget* parent)
    : QWidget(parent), app_(app) {
    setObjectName("Mainw");
    setWindowTitle(kCaption);
    setFocusPolicy(Qt::StrongFocus);
    // A collaborator not passed in is made and owned here. One that is passed in stays the
    // caller's and must outlive the window, since only a plain pointer or reference to it is kept.
    if (!calls) {
        ownCalls_ = std::make_unique<AppShellCalls>(app);
        ownCalls_->mainWindow = this;
        calls = ownCalls_.get();
    }
    calls_ = calls;
    // Must exist before the menu presenter below, which takes a reference to it.
    browse_ = std::make_unique<BrowseW>(app);
    if (!menus) {
        ownMenus_ = std::make_unique<QtMenuPresenter>(*browse_, *this);
        menus = ownMenus_.get();
    }
    if (!pointer) {
        ownPointer_ = std::make_unique<QtPointer>();
        pointer = ownPointer_.get();
    }
    resize(kDesignWidth, kDesignHeight);
    // Sets `grid_`, which the shell takes by reference further down, so the widgets come first.
    CreateControls();
    // These two hooks are set only on the window's own calls object; one passed in by the caller
    // is left as it came.
    if (ownCalls_) {
        ownCalls_->applyMainLayout = [this] { ApplyMainLayout(); };
        ownCalls_->recreateSongGrid = [this] { RecreateSongGrid(); };
    }
    shell_ = std::make_unique<Shell>(app, *calls_, *this, *grid_, *menus, *pointer);
    // The menu form passes its keys on without modifiers, through the same
    // filter as the main window's.
    browse_->handleShortcutKey = [this](int key, int shift) { shell_->Form_KeyDown(key, shift); };
    // Only now, because the connections capture the shell's raw pointer.
    Connect();
    status_ = std::make_shared<StatusAdapter>(*shell_);
    app_.core.services.status = status_;
    // The shell has to know the window's size before its table is first shown.
    UpdateSize();
    PushControls();
    shell_->StartTimerKey();
}

Mainw::~Mainw() {
    // The service is cleared only while it is still this window's; one installed since then is
    // left in place.
    if (app_.core.services.status == status_) app_.core.services.status.reset();
    // Dropped ahead of the other members and the child widgets, so events raised while those are
    // torn down meet a null `shell_` and are ignored.
    shell_.reset();
}

void Mainw::ApplyMainLayout() {
    // The preloaded lists are read afresh with every layout.
    if (app_.core.opt.PreloadSongLists) zv::BuildSongListTable(app_);
    if (!grid_) return;
    GridGeometry g;
    // The layout reckons in twips, 15 to the pixel: a grid 800 pixels wide is passed as 12000.
    g.gridWidthTwips = grid_->width() * 15;
    g.gridHeightTwips = grid_->height() * 15;
    // The `zv::` is needed: without it the name would mean this very method.
    const GridLayoutResult r = zv::ApplyMainLayout(app_, g);
    // Twips to pixels; a row or column is never thinner than one pixel.
    grid_->verticalHeader()->setMinimumSectionSize(1);
    // A height of 300 twips gives 20 pixels; anything under 15 divides to 0 and is raised to 1.
    grid_->verticalHeader()->setDefaultSectionSize(std::max(1, r.rowHeight / 15));
    if (r.multiColumn) {
        grid_->horizontalHeader()->setMinimumSectionSize(1);
        grid_->horizontalHeader()->setDefaultSectionSize(std::max(1, r.slistWidth / 15));
    }
    // Zero tells the grid that the list is not laid out in several columns.
    grid_->SetColumnsAcross(r.multiColumn ? std::max(1, app_.core.opt.MainGridColumns) : 0);
    grid_->setWordWrap(r.wordWrap);
}

void Mainw::RecreateSongGrid() {
    if (!grid_) return;
    // The model's bounds; the view shows them empty until the first list.
    zv::RecreateSongGrid(app_.lists, app_.core.derived.GridColumnCount, app_.core.derived.GridRowsPerColumn);
    // The model is told after the bounds have changed, so the view asks again for its rows and
    // columns.
    if (auto* m = qobject_cast<SongGridModel*>(grid_->model())) m->Reset();
}

QWidget* Mainw::control(const std::string& name) const {
    auto it = widgets_.find(name);
    return it == widgets_.end() ? nullptr : it->second;
}

// Picks the widget class by name, and the order of the tests matters: special names stand before
// the broad prefix groups that would also take them, as PictureLogVid does before the pictures.
// The result is filed under its name and also returned.
QWidget* Mainw::Make(const std::string& name, const Control& c) {
    // A parent that has not been made yet is replaced by the window itself, so parents have to be
    // made before their children.
    QWidget* parent = c.parent.empty() ? this : control(c.parent);
    if (!parent) parent = this;
    QWidget* w = nullptr;
    if (name == "FrameMixer") {
        // The mixer makes its own controls, those of the bottom frame and
        // the places of its panels among them.
        auto* mixer = new mixer::FrameMixer(parent, control("FrameBottom"));
        // Filed here so that the later pass in `CreateControls` finds these names taken and does
        // not make them twice.
        for (const auto& [n, child] : mixer->Controls()) widgets_[n] = child;
        w = mixer;
    } else if (IsFrame(name)) {
        auto* f = new QFrame(parent);
        f->setFrameShape(QFrame::NoFrame);
        f->setAutoFillBackground(true);
        w = f;
    } else if (c.line) {
        auto* f = new QFrame(parent);
        // For a line, `width` and `height` hold the second end point and not a size, so equal
        // `top` and `height` mean both ends lie at the same level.
        f->setFrameShape(c.top == c.height ? QFrame::HLine : QFrame::VLine);
        w = f;
    } else if (name == "MSfilesGrid") {
        grid_ = new SongGridWidget(parent);
        grid_->setModel(new SongGridModel(app_, grid_));
        w = grid_;
    } else if (name == "ChordFlex") {
        // The four columns are a start only; `PushControls` sets the number the shell asks for.
        auto* t = new QTableWidget(1, 4, parent);
        t->horizontalHeader()->hide();
        t->verticalHeader()->hide();
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        t->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        w = t;
    } else if (IsCheckButton(name) || IsButton(name) || name == "CommandTablet") {
        // The program's flat buttons: a dark face under a light picture or
        // caption, the key sink keeping the focus.
        auto* b = new vbkFlat(parent);
        b->setCheckable(IsCheckButton(name));
        const QIcon picture = ButtonPicture(name);
        // Without a picture the button shows its caption alone.
        if (!picture.isNull()) b->setIcon(picture);
        w = b;
    } else if (StartsWith(name, "ProgressControl")) {
        w = new ProgressControl(parent);
    } else if (name == "LabelSave") {
        w = new StatusLine(parent);
    } else if (StartsWith(name, "Slider") || name == "SoundFrev" || name == "SoundFCho") {
        auto* s = new QSlider(Qt::Horizontal, parent);
        s->setRange(0, 127);
        // Dragging a slider must not take the keyboard away from the key sink.
        s->setFocusPolicy(Qt::NoFocus);
        w = s;
    } else if (name == "ComboCover" || StartsWith(name, "Comboefx")) {
        w = new QComboBox(parent);
    } else if (name == "LeggioRTF") {
        auto* t = new QTextEdit(parent);
        t->setReadOnly(true);
        w = t;
    } else if (name == "ctrSottotitoli1") {
        w = new SubtitlePanel(app_, parent);
    } else if (name == "SearchCtl") {
        w = new SearchCtl(app_, parent);
    } else if (name == "MediaExplorer") {
        w = new MediaExplorerCtl(app_, parent);
    } else if (name == "PreAscolto1") {
        w = new PreAscolto(app_, parent);
    } else if (name == "Picture1") {
        w = new QWidget(parent);
        w->setFocusPolicy(Qt::StrongFocus);
    } else if (name == "PictureLogVid") {
        w = new VideoLyricStrip(app_, false, parent);
    } else if (IsLabel(name) || IsPicture(name)) {
        auto* l = new QLabel(parent);
        if (IsPicture(name)) l->setScaledContents(true);
        w = l;
    } else {
        // A panel that a later part replaces with the real one.
        w = new QWidget(parent);
    }
    // `eventFilter` tells the widgets apart by this object name, so it has to equal the control's
    // name.
    w->setObjectName(QString::fromStdString(name));
    widgets_[name] = w;
    return w;
}

void Mainw::CreateControls() {
    const Controls design = DesignControls();
    // The lyric stage first: the bottom-most child under every panel.
    Make("LyricStage", design.at("LyricStage"));
    // Frames before their children.
    for (const std::string& f : FramePanels()) Make(f, design.at(f));
    // The bars are dark: the labels on them read in a light colour unless
    // the table gives one of their own.
    for (const char* bar : {"FrameStatus", "FrameBottom"}) {
        // Child widgets inherit the palette, so setting it on the bar reaches the labels on it.
        QPalette p = control(bar)->palette();
        p.setColor(QPalette::WindowText, QColor(230, 232, 238));
        control(bar)->setPalette(p);
    }
    // Made ahead of the general pass, so a row naming it as parent would find it there.
    Make("MelodyBarPICALL", design.at("MelodyBarPICALL"));
    // Makes what is still missing; names already filed, the mixer's own controls among them, are
    // skipped.
    for (const auto& [name, c] : design.all())
        if (!control(name)) Make(name, c);
    // Panels that float over the others; the lyric strip rides on the
    // background video.
    for (const char* top : {"PictureLogVid", "FrameStatus", "FrameBottom", "FrameTablet", "ImageTablet", "CommandTablet",
                            "LabelSave", "ImageIndicator", "FrameNotifications"})
        control(top)->raise();
    // The window's own buttons answer clicks whatever label stretches
    // across the status bar.
    for (const char* n : {"ImageStdNotify", "Labelminimize", "LabelMaximize", "LabelClose"}) control(n)->raise();
    // These pointers are used unchecked, so a name listed here must be in the design table or made
    // by the mixer.
    for (const char* n : {"ImageCDG", "ImageLogo", "antvideo", "ImageIndicator", "Label5", "Label7", "Label11",
                          "LabelDatabase", "LabelExtra", "LabelSongs", "LabelClose", "LabelMaximize",
                          "Labelminimize", "LabelYouTubeShow", "LabelRemote", "Picture1", "LeggioRTF",
                          "ImageTablet", "closeTbl", "ButtonBackgr", "CmdBacktrack", "MelodyBarPICALL"})
        control(n)->installEventFilter(this);
    // In a scroll area the wheel and mouse events go to the viewport, so a filter on the grid
    // itself would not see them.
    grid_->viewport()->installEventFilter(this);
    grid_->formKeyDown = [this](QKeyEvent* e) {
        const platform::KeyCode k = platform::ForwardedKeyPress(*e);
        // The hook is set while the shell does not exist yet, hence the second test.
        if (!k.vk || !shell_) return;
        PullControls();
        shell_->Form_KeyDown(k.vk, k.shift);
    };
    // Without tracking, moves arrive only while a button is held, which is what dragging the
    // indicator needs.
    control("ImageIndicator")->setMouseTracking(false);
}

void Mainw::Connect() {
    auto button = [this](const std::string& name) { return qobject_cast<QAbstractButton*>(control(name)); };
    Shell* s = shell_.get();
    for (int i = 0; i < 12; ++i)
        connect(button(ArrayName("quickIco", i)), &QAbstractButton::clicked, this, [this, s, i] {
            PullControls();
            s->quickIco_Click(i);
        });
    for (int i = 0; i < 9; ++i)
        connect(button(ArrayName("TButton", i)), &QAbstractButton::pressed, this, [this, s, i] {
            PullControls();
            s->TButton_MouseDown(i);
        });
    for (int i = 0; i < 10; ++i)
        connect(button(ArrayName("TSlist", i)), &QAbstractButton::pressed, this, [this, s, i] {
            PullControls();
            s->TSlist_MouseDown(i);
        });
    // The function is captured by value because the connection lives on after this helper has gone
    // out of scope.
    auto on = [this, &button](const char* name, auto fn) {
        connect(button(name), &QAbstractButton::clicked, this, [this, fn] {
            PullControls();
            fn();
        });
    };
    // Check buttons toggle themselves; the shell keeps the value, so it is
    // flipped back before the handler flips it in the table.
    auto onCheck = [this, &button](const char* name, auto fn) {
        QAbstractButton* b = button(name);
        connect(b, &QAbstractButton::clicked, this, [this, b, fn] {
            // With the table at 0, a click turns the widget to 1; it is set back to 0,
            // `PullControls` reads 0, and the handler starts from the old value. `setChecked` does
            // not emit `clicked`, so this does not call itself.
            b->setChecked(!b->isChecked());
            PullControls();
            fn();
        });
    };
    onCheck("CheckTSh", [s] { s->CheckTSh_Click(); });
    onCheck("CheckTCtrl", [s] { s->CheckTCtrl_Click(); });
    onCheck("ButtonSongOnline", [s] { s->ButtonSongOnline_Click(); });
    on("CmdFrameMixerMove", [s] { s->CmdFrameMixerMove_Click(); });
    on("Command8", [s] { s->Command8_Click(); });
    on("openList", [s] { s->openList_Click(); });
    on("CmdYTBSearch", [s] { s->CmdYTBSearch_Click(); });
    on("CmdSampler", [s] { s->CmdSampler_Click(); });
    on("CmdSaveVirtually", [s] { s->CmdSaveVirtually_Click(); });
    on("CommandTablet", [s] { s->OpenTablet(); });
    grid_->onSelChange = nullptr;
}

void Mainw::UpdateSize() {
    const int outer = frameGeometry().width();
    // The outer width includes the window frame; while none is reported, the inner width stands in
    // for it.
    shell_->SetWindowSize(width(), height(), outer > 0 ? outer : width());
}

void Mainw::PushControls() {
    // Setting geometry or values raises events that may lead back here; the flag turns such a
    // nested call into nothing.
    if (!shell_ || pushing_) return;
    pushing_ = true;
    for (const auto& [name, c] : shell_->controls().all()) {
        QWidget* w = control(name);
        if (!w) continue;
        // A child of a frame is measured in twips, other controls in pixels.
        const double k = c.parent.empty() || !IsFrame(c.parent) ? 1.0 : kTwipsPerPixel;
        QRect r;
        if (c.line) {
            // A line's `width` and `height` are its second end point. Undivided, left 10, top 40,
            // width 110 and height 40 become a rectangle at (10, 40), 100 wide and, by the
            // minimum, 1 high.
            const int x1 = Px(c.left / k), y1 = Px(c.top / k), x2 = Px(c.width / k), y2 = Px(c.height / k);
            r = QRect(std::min(x1, x2), std::min(y1, y2), std::max(1, std::abs(x2 - x1)),
                      std::max(1, std::abs(y2 - y1)));
        } else {
            r = QRect(Px(c.left / k), Px(c.top / k), std::max(0, Px(c.width / k)), std::max(0, Px(c.height / k)));
        }
        // Unchanged geometry is not set again, which spares needless layout work on each refresh.
        if (w->geometry() != r) {
            w->setGeometry(r);
            // A picture fills its button but a small margin.
            if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->icon().isNull()) {
                // A 24 by 24 button gets an 18 pixel picture; a 12 by 12 one would get 6 and is
                // held at 8.
                const int side = std::max(8, std::min(r.width(), r.height()) - 6);
                b->setIconSize(QSize(side, side));
            }
        }
        const QString tip = QString::fromStdString(c.toolTip);
        if (w->toolTip() != tip) w->setToolTip(tip);
        // Equal values mean disagreement here, since one says hidden and the other visible.
        // `isHidden` looks at the widget's own flag, whereas `isVisible` would also be false under
        // a hidden parent.
        if (w->isHidden() == c.visible) w->setVisible(c.visible);
        const QString caption = QString::fromStdString(c.caption);
        // The mixer draws the texts and colours of its channel cells itself;
        // its faders and buttons take their values quietly, so a refresh
        // never runs their handlers.
        const bool ownText = w->property(mixer::kDrawnByMixer).toBool();
        // The first matching class wins, so the particular ones stand ahead of `QLabel` and
        // `QAbstractButton`, whose casts also accept anything derived from them.
        if (ownText) {
            // drawn by the mixer's refresh
        } else if (auto* fader = qobject_cast<ZvFader*>(w)) {
            if (fader->value() != c.value) fader->SetPosition(c.value);
        } else if (auto* check = qobject_cast<ZvCheckButton*>(w)) {
            if (!caption.isEmpty() && check->text() != caption) check->setText(caption);
            if (check->Value() != (c.value != 0 ? 1 : 0)) check->SetValue(c.value);
        } else if (auto* line = qobject_cast<StatusLine*>(w)) {
            // A negative colour means that the table gives none.
            const QColor text = c.foreColor >= 0 ? ColorFromRgb(c.foreColor) : StatusLine::DefaultTextColor();
            if (line->TextColor != text) {
                line->TextColor = text;
                line->update();
            }
            line->SetMessage(caption);
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text() != caption) l->setText(caption);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text() != caption) b->setText(caption);
            // The table may hold values other than 0 and 1; anything but zero counts as checked.
            if (b->isCheckable() && b->isChecked() != (c.value != 0)) b->setChecked(c.value != 0);
        } else if (auto* sl = qobject_cast<QSlider*>(w)) {
            if (sl->value() != c.value) sl->setValue(c.value);
        } else if (auto* meter = qobject_cast<ProgressControl*>(w)) {
            meter->SetPosition(c.value);
        } else if (auto* combo = qobject_cast<QComboBox*>(w); combo && StartsWith(name, "Comboefx")) {
            // The effect lists: one entry per line of the caption, set
            // without their handlers.
            const QStringList entries = caption.isEmpty() ? QStringList() : caption.split(QLatin1Char('\n'));
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
            // Clearing, filling and selecting would each signal a change of index, as if the user
            // had picked another effect.
            const QSignalBlocker quiet(combo);
            if (shown != entries) {
                combo->clear();
                combo->addItems(entries);
            }
            if (combo->currentIndex() != c.value) combo->setCurrentIndex(c.value);
        }
        // A size of zero or less leaves the widget's font as it is.
        if (c.fontSize > 0 && w->font().pointSizeF() != c.fontSize) {
            QFont f = w->font();
            f.setPointSizeF(c.fontSize);
            w->setFont(f);
        }
        if (!ownText && (c.foreColor >= 0 || c.backColor >= 0)) {
            QPalette p = w->palette();
            if (c.foreColor >= 0) p.setColor(QPalette::WindowText, ColorFromRgb(c.foreColor));
            if (c.backColor >= 0) {
                p.setColor(QPalette::Window, ColorFromRgb(c.backColor));
                // A child widget does not normally paint its background, so the colour would not
                // show without this.
                w->setAutoFillBackground(true);
            }
            w->setPalette(p);
        }
    }
    // The chord bar's cells.
    if (auto* t = qobject_cast<QTableWidget*>(control("ChordFlex"))) {
        const ChordGridFormat& f = shell_->chordGrid();
        // With no columns set, the table keeps its present look.
        if (f.columns > 0) {
            t->setColumnCount(f.columns);
            for (int i = 0; i < f.columns; ++i) {
                // The widths, colours and font sizes are all indexed by column, so each of these
                // lists must hold at least `columns` entries.
                t->setColumnWidth(i, Px(f.colWidths[static_cast<size_t>(i)] / kTwipsPerPixel));
                QTableWidgetItem* it = t->item(0, i);
                if (!it) {
                    it = new QTableWidgetItem;
                    // From here on the table owns the item; later passes find it and only restyle
                    // it.
                    t->setItem(0, i, it);
                }
                it->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                it->setBackground(ColorFromRgb(f.cellBack[static_cast<size_t>(i)]));
                if (f.cellFore[static_cast<size_t>(i)] >= 0) it->setForeground(ColorFromRgb(f.cellFore[static_cast<size_t>(i)]));
                QFont font = t->font();
                font.setPointSizeF(f.cellFont[static_cast<size_t>(i)]);
                it->setFont(font);
            }
            t->setRowHeight(0, Px(f.rowHeight / kTwipsPerPixel));
            t->setSelectionMode(f.selectionAlways ? QAbstractItemView::SingleSelection
                                                  : QAbstractItemView::NoSelection);
            if (f.selectionColor >= 0) {
                QPalette p = t->palette();
                p.setColor(QPalette::Highlight, ColorFromRgb(f.selectionColor));
                t->setPalette(p);
            }
        }
    }
    // The open list's name reads whole: the label's font steps down from its
    // own size until the name fits on one line, and then, for names longer
    // than the bar's room (the "no list" texts of some languages), on two.
    if (auto* l = qobject_cast<QLabel*>(control("LabelSongListName"))) {
        const Controls& all = shell_->controls();
        // The search starts from the table's size and not from the label's present font, which an
        // earlier pass may have shrunk; otherwise a short name after a long one would stay small.
        const double own = all.has("LabelSongListName") && all.at("LabelSongListName").fontSize > 0
                               ? all.at("LabelSongListName").fontSize
                               : font().pointSizeF();
        const QRect room = l->contentsRect();
        const QString text = l->text();
        auto fits = [&](const QFont& f, bool wrap) {
            const QFontMetrics m(f);
            if (!wrap) return m.horizontalAdvance(text) <= room.width();
            // The height given is far more than needed, so the text wraps by width alone and the
            // height that comes back can be compared with the room.
            const QRect b = m.boundingRect(QRect(0, 0, room.width(), 1 << 16), Qt::TextWordWrap, text);
            return b.width() <= room.width() && b.height() <= room.height();
        };
        constexpr double kFloorPt = 6.0, kOneLineFloorPt = 7.0;
        QFont f = l->font();
        bool wrap = false, found = false;
        // From 10 points the sizes tried are 10, 9.5, 9 and so on down to 7, each on one line.
        for (double pt = own; !found && pt >= kOneLineFloorPt; pt -= 0.5) {
            f.setPointSizeF(pt);
            found = fits(f, false);
        }
        // Wrapping starts again at the full size and goes down to 6, so a wrapped name can end up
        // larger than the smallest one-line size.
        for (double pt = own; !found && pt >= kFloorPt; pt -= 0.5) {
            f.setPointSizeF(pt);
            // `wrap` turns true only together with `found`, so a failed search leaves the label
            // unwrapped.
            found = wrap = fits(f, true);
        }
        // Nothing fitted: the smallest size on one line is used, and the name may be cut off.
        if (!found) f.setPointSizeF(kFloorPt);
        if (l->wordWrap() != wrap) l->setWordWrap(wrap);
        if (l->font() != f) l->setFont(f);
    }
    browse_->Sync(shell_->menuItems());
    pushing_ = false;
}

// Copies back only what can change on the widgets themselves: visibility, check marks and slider
// values. Places, captions and colours go the other way only, from the table to the widgets.
void Mainw::PullControls() {
    if (!shell_) return;
    for (auto& [name, c] : shell_->controls().all()) {
        QWidget* w = control(name);
        if (!w) continue;
        c.visible = !w->isHidden();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            // A plain button has no state to read, so its value in the table is left alone.
            if (b->isCheckable()) c.value = b->isChecked() ? 1 : 0;
        } else if (auto* sl = qobject_cast<QSlider*>(w)) {
            c.value = sl->value();
        }
    }
}

void Mainw::Load(const std::vector<std::string>& args) {
    // Kept because `changeEvent` passes the same arguments on at each activation.
    args_ = args;
    PullControls();
    shell_->Load(args);
}

void Mainw::Form_Resize() {
    // The table is refreshed and the size handed over before the shell lays out, since it works
    // from those and not from the widgets.
    PullControls();
    UpdateSize();
    shell_->Form_Resize();
}
void Mainw::Dim_FINESTRE() {
    PullControls();
    UpdateSize();
    shell_->Dim_FINESTRE();
    // The new layout exists only in the shell's table until this copies it to the widgets.
    PushControls();
}
void Mainw::DIM_FIxedKarw() {
    PullControls();
    UpdateSize();
    shell_->DIM_FIxedKarw();
    PushControls();
}
void Mainw::Move_barraAccordi() {
    PullControls();
    shell_->Move_barraAccordi();
}
void Mainw::Move_MelodySheet() {
    PullControls();
    shell_->Move_MelodySheet();
}
void Mainw::RefreshMainBackground() {
    PullControls();
    shell_->RefreshMainBackground();
}
void Mainw::ApplyLedTimerRate() { shell_->ApplyLedTimerRate(); }
void Mainw::ApplyHighContrastLayout() { shell_->ApplyHighContrastLayout(); }
void Mainw::RefreshCaption() { setWindowTitle(windowTitle()); }
void Mainw::ExitPrg_Click() { shell_->ExitPrg_Click(); }
void Mainw::cmdFont1_Click() { shell_->cmdFont1_Click(); }
void Mainw::cmdFont2_Click() { shell_->cmdFont2_Click(); }
void Mainw::CmdHelp_Click() { shell_->CmdHelp_Click(); }
void Mainw::CmdOpzioni_Click() {
    PullControls();
    shell_->CmdOpzioni_Click();
}

void Mainw::Focus(const std::string& name) {
    // An unknown name does nothing.
    if (QWidget* w = control(name)) w->setFocus(Qt::OtherFocusReason);
}

// Start-up step 3: the labels' and buttons' captions and tool tips come
// from the language table with the controls' pictures.
void Mainw::ApplyMainCaptions() { zv::ApplyMainCaptions(shell_->controls(), app_.core.lang); }

void Mainw::ApplyMainFont() {
    const Settings& o = app_.core.opt;
    QFont f = font();
    f.setFamily(QString::fromStdString(o.KarFontName));
    f.setBold(o.Mbld);
    f.setItalic(o.Mitlc);
    f.setStrikeOut(o.MainFontStrikethru);
    f.setUnderline(o.MainFontUnderline);
    // Child widgets take over those parts of the font that they have not set themselves.
    setFont(f);
    QFont pf = control("PictureLogVid")->font();
    // The lyric strip gets the family alone, so its size and style stay its own.
    pf.setFamily(QString::fromStdString(o.KarFontName));
    control("PictureLogVid")->setFont(pf);
}

void Mainw::ApplyStartPictures() {
    const auto& pics = app_.core.pictures;
    auto show = [this](const char* name, const Picture& p) {
        // A picture that is absent or empty leaves the label as it was.
        if (auto* l = qobject_cast<QLabel*>(control(name)); l && p && !p->isNull())
            l->setPixmap(QPixmap::fromImage(*p));
    };
    show("BarPic", pics.PicBottomBar);
    show("ImageLogo", pics.PicLog);
    // The button shows what a click leads to: a maximized window offers the windowed picture.
    show("LabelMaximize", app_.core.derived.MainWindowMaximized ? pics.PicWindowed : pics.PicMaximized);
    for (const char* meter : {"ProgressControl1", "ProgressControl2"})
        if (auto* m = qobject_cast<ProgressControl*>(control(meter))) m->SetBackPicture(pics.PicMbkv);
    QPalette p = palette();
    const QColor back = ColorFromRgb(app_.core.opt.BackgroundColor);
    p.setColor(QPalette::Window, back);
    setPalette(p);
    setAutoFillBackground(true);
    // The song rows lie on the window's own colour: their text takes the
    // light or the dark ink, whichever reads on it.
    QPalette rows = control("FrameBottom")->palette();
    // This replaces the light text colour that `CreateControls` gave the bottom frame. A black
    // background has lightness 0 and gets the light ink; a white one has 1 and gets the dark.
    rows.setColor(QPalette::WindowText, back.lightnessF() < 0.5 ? QColor(230, 232, 238) : QColor(16, 16, 20));
    control("FrameBottom")->setPalette(rows);
}

// --- events --------------------------------------------------------------------------

void Mainw::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A resize can arrive during construction, before there is a shell.
    if (!shell_) return;
    PullControls();
    UpdateSize();
    shell_->Form_Resize();
}

void Mainw::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Qt sends this event both when the window gains and when it loses activation;
    // `isActiveWindow` keeps only the gain.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && shell_) {
        PullControls();
        shell_->Activate(args_);
    }
}

void Mainw::closeEvent(QCloseEvent* e) {
    // Any close that is not the exit command still runs the whole shut-down.
    if (shell_ && !shell_->ExitStarted()) shell_->CloseRequested();
    e->accept();
}

void Mainw::keyPressEvent(QKeyEvent* e) {
    // Keys without a code, and every key typed with Meta held, reach no shortcut.
    const platform::KeyCode k = platform::ForwardedKeyPress(*e);
    if (!k.vk) return;
    shell_->Form_KeyDown(k.vk, k.shift);
}

void Mainw::MouseWheel(int keys, int rotation, int x, int y) {
    if (!shell_ || !grid_) return;
    const int notches = wheel_.Add(rotation);
    // A turn too small to make a notch ends here, before the controls are read.
    if (notches == 0) return;
    PullControls();
    const int step = notches > 0 ? kWheelNotch : -kWheelNotch;
    // Three notches become three calls of one notch each, so the rule it calls deals with a single
    // step at a time.
    for (int i = 0; i < std::abs(notches); ++i) zv::MouseWheel(app_, shell_->controls(), *grid_, keys, step, x, y);
}

void Mainw::mousePressEvent(QMouseEvent* e) {
    PullControls();
    if (e->button() == Qt::RightButton)
        shell_->ContextMenuMouseDown("Mainw", 2, Px(e->position().x()), Px(e->position().y()));
}

void Mainw::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        PullControls();
        shell_->Form_Click();
    }
}

void Mainw::mouseDoubleClickEvent(QMouseEvent*) { shell_->FullScreenClick("Mainw"); }

void Mainw::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    if (shell_) shell_->Form_GotFocus();
}

// Answering true ends the event here; false lets the widget have it, after which Qt may pass an
// unhandled mouse event up to the window's own handlers.
bool Mainw::eventFilter(QObject* watched, QEvent* event) {
    if (!shell_) return false;
    if (grid_ && watched == grid_->viewport() && event->type() == QEvent::Wheel) {
        // The song grid scrolls by the window's wheel rule, never by Qt's own
        // step; horizontal turns move nothing.
        const auto* we = static_cast<QWheelEvent*>(event);
        const QPointF at = we->globalPosition();
        MouseWheel(WheelKeys(*we), we->angleDelta().y(), static_cast<int>(std::lround(at.x())),
                   static_cast<int>(std::lround(at.y())));
        return true;
    }
    const std::string name = watched->objectName().toStdString();
    Shell& s = *shell_;
    const QEvent::Type t = event->type();
    // Null for events that are not mouse events, so the branches below test it before use.
    auto* me = dynamic_cast<QMouseEvent*>(event);
    auto button = [me] {
        if (!me) return 0;
        // Left is 1, right is 2, and whatever other button it may be counts as 4.
        return me->button() == Qt::LeftButton ? 1 : me->button() == Qt::RightButton ? 2 : 4;
    };
    if (name == "Picture1") {
        if (t == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            const platform::KeyCode k = platform::ForwardedKeyPress(*ke);
            if (!k.vk) return true;  // a key without a code or with Meta: the key sink's, no shortcut's
            PullControls();
            // The window sees the key first, then the key sink's own handler.
            s.Form_KeyDown(k.vk, k.shift);
            s.Picture1_KeyDown(k.vk, k.shift);
            return true;
        }
        if (t == QEvent::KeyRelease) {
            auto* ke = static_cast<QKeyEvent*>(event);
            // Holding a key down makes Qt send releases as well; only the real one reaches the
            // shell, though the repeats are swallowed too.
            if (!ke->isAutoRepeat()) {
                const platform::KeyCode k = platform::KeyCodeFromEvent(*ke);
                s.Picture1_KeyUp(k.vk, k.shift);
            }
            return true;
        }
        if (t == QEvent::FocusIn) {
            PullControls();
            s.Picture1_GotFocus();
        }
        // Focus and the remaining events go on to the widget, so its own focus handling still
        // takes place.
        return false;
    }
    if (name == "LeggioRTF" && t == QEvent::FocusIn) {
        s.LeggioRTF_GotFocus();
        return false;
    }
    if (name == "MelodyBarPICALL" && t == QEvent::Resize) {
        // The shell's table is refreshed first; the event then goes on, since the label must still
        // take its new size.
        PullControls();
        s.MelodyBarPICALL_Resize();
        return false;
    }
    if (name == "ImageIndicator") {
        if (t == QEvent::MouseMove && me) {
            const int buttons = QtPointer().Buttons();
            // A move event names no button, so the live state is read, and 1 is used if it shows
            // none. The pointer and the window's left edge are both in screen coordinates and can
            // be compared directly.
            s.ImageIndicator_MouseMove(buttons ? buttons : 1, me->globalPosition().x(), frameGeometry().left());
            return true;
        }
        if (t == QEvent::MouseButtonRelease) {
            s.ImageIndicator_MouseUp();
            return true;
        }
        return false;
    }
    if (t == QEvent::MouseButtonPress && me) {
        PullControls();
        // The widgets lie in different parents, so the point is turned into window coordinates,
        // the ones `PopUp` expects.
        const QPoint at = mapFromGlobal(me->globalPosition().toPoint());
        if (name == "ImageCDG" || name == "ImageLogo" || name == "antvideo") {
            s.ContextMenuMouseDown(name, button(), at.x(), at.y());
            // A right press stops here. Let through, it would climb to `mousePressEvent`, which
            // would ask for the window's context menu as well.
            return button() == 2;
        }
        if (name == "closeTbl") {
            s.closeTbl_MouseDown();
            // The button does not see the press, so it neither sinks nor emits a click of its own.
            return true;
        }
        if (name == "ButtonBackgr") {
            s.ButtonBackgr_MouseDown(button());
            return true;
        }
        if (name == "CmdBacktrack") {
            s.CmdBacktrack_MouseDown(button());
            return true;
        }
        return false;
    }
    if (t == QEvent::MouseButtonRelease && me && me->button() == Qt::LeftButton) {
        PullControls();
        if (name == "ImageCDG") s.FullScreenClick(name);
        else if (name == "Label5" || name == "Label7" || name == "Label11" || name == "LabelDatabase" ||
                 name == "LabelExtra" || name == "LabelSongs")
            s.MenuLabel_Click(name);
        else if (name == "LabelClose") s.LabelClose_Click();
        else if (name == "LabelMaximize") s.LabelMaximize_Click();
        else if (name == "Labelminimize") s.Labelminimize_Click();
        else if (name == "LabelYouTubeShow") s.LabelYouTubeShow_Click(app_.seq.CurrentSongFile);
        else if (name == "LabelRemote") s.LabelRemote_Click();
        else if (name == "ImageTablet") s.OpenTablet();
        else return false;
        // Reached only for the names above. Ending the release here keeps `mouseReleaseEvent` from
        // also running `Form_Click`; other names leave through the last branch and can still get
        // there.
        return true;
    }
    if (t == QEvent::MouseButtonDblClick && name == "ImageLogo") {
        s.FullScreenClick(name);
        // Passed on, the double click could reach the window's own handler and call
        // `FullScreenClick` a second time.
        return true;
    }
    return false;
}

}  // namespace zv::shell
