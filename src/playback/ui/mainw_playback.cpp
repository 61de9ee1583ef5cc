/*
 * Connects the playback and media code to the main window through one shared peer object. Most
 * setters change the window's control table and then push it to the widgets, most getters read the
 * table or the shell's view state, and the song grid is reached directly. A control missing from
 * the table is skipped on writing and reads as hidden, 0 or empty. InstallMainwPlayback puts the
 * object in place, sets up the main reading desk, and routes double clicks, the import button and
 * dropped files to the running order.
 */
#include "playback/ui/mainw_playback.h"
#include "playback/ui/mainw_stop_display.h"

#include "karaoke/monitor_layout.h"

#include "core/app.h"
#include "core/core_state.h"
#include "core/ui/dialogs.h"
#include "core/ui/wait_window.h"
#include "media/media_state.h"
#include "playback/app_song_load_hooks.h"
#include "playback/open_drop.h"
#include "playback/playback_state.h"
#include "playback/running_order.h"
#include "playback/ui/reading_desk_widget.h"
#include "shell/shell_state.h"
#include "shell/ui/mainw.h"
#include "shell/ui/song_grid.h"
#include "songlists/quick_list_ops.h"
#include "songlists/songlists_state.h"

#include <QAbstractButton>
#include <QLabel>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// Accepts every drag, so that a drop of other data is counted as "no files",
// and hands the local files of a drop to the running order.
class DropFilter : public QObject {
public:
    DropFilter(App& app, QObject* parent) : QObject(parent), app_(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
            // Both drag events derive from QDropEvent, so one cast serves them.
            static_cast<QDropEvent*>(e)->acceptProposedAction();
            return true;
        }
        if (e->type() == QEvent::Drop) {
            auto* d = static_cast<QDropEvent*>(e);
            std::vector<std::string> files;
            if (const QMimeData* m = d->mimeData(); m && m->hasUrls())
                for (const QUrl& u : m->urls())
                    if (u.isLocalFile()) files.push_back(u.toLocalFile().toStdString());
            d->acceptProposedAction();
            // Called even with an empty list, which is how a drop without local files is reported.
            DropFiles(app_, files);
            return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    App& app_;
};

}  // namespace

// Splits an alternating list of names and patterns: "Songs|*.mid|All|*.*" gives the pairs Songs
// with *.mid and All with *.*. A last part without a partner is dropped, so an empty text gives no
// filter.
std::vector<FileFilter> FileFiltersFromPipes(const std::string& filter) {
    std::vector<FileFilter> out;
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) out.push_back({parts[i].toStdString(), parts[i + 1].toStdString()});
    return out;
}

QStringList QtNameFilters(const std::string& filter) { return QtNameFilters(FileFiltersFromPipes(filter)); }

// Pushes the whole table, not one control. Methods that change several entries therefore call it
// once, at the end.
void MainwPlaybackPeers::Changed() { w_.PushControls(); }

void MainwPlaybackPeers::SetCaption(const char* control, const std::string& caption) {
    Controls& c = w_.shell().controls();
    if (!c.has(control)) return;
    c.at(control).caption = caption;
    Changed();
}

bool MainwPlaybackPeers::MainWindowVisible() { return w_.isVisible(); }

bool MainwPlaybackPeers::VideoBackgroundActive() { return w_.shell().view().VideoBackgroundActive; }

// The surface stretches the picture over the window's inner area; the crop
// margin of the older window has no counterpart there.
void MainwPlaybackPeers::SetMainBackground(const std::string& path, int /*margin*/) { ShowMainPicture(app_, path); }

// Answers from the table without pulling, so a widget hidden directly by other code shows here
// only after the next pull.
bool MainwPlaybackPeers::LogoVisible() {
    const Controls& c = w_.shell().controls();
    return c.has("ImageLogo") && c.at("ImageLogo").visible;
}

void MainwPlaybackPeers::FocusPicture1() {
    if (QWidget* p = w_.control("Picture1")) p->setFocus();
}

void MainwPlaybackPeers::Move_barraAccordi() { w_.Move_barraAccordi(); }

void MainwPlaybackPeers::SetNextTitleCaption(const std::string& caption) { SetCaption("labelTitleNext", caption); }
void MainwPlaybackPeers::SetNextInterpreterCaption(const std::string& caption) {
    SetCaption("LabelInterpreter2", caption);
}
void MainwPlaybackPeers::SetNextAuthorCaption(const std::string& caption) { SetCaption("LabelAuthor2", caption); }

bool MainwPlaybackPeers::ListFrameVisible() {
    const Controls& c = w_.shell().controls();
    return c.has("FrameList") && c.at("FrameList").visible;
}

int MainwPlaybackPeers::LockListValue() {
    const Controls& c = w_.shell().controls();
    return c.has("CheckLockList") ? c.at("CheckLockList").value : 0;
}

bool MainwPlaybackPeers::MediaExplorerVisible() { return w_.shell().state().view.MediaExplorerVisible; }

// Asks the widget itself rather than the table. isHidden tells whether the widget was hidden
// explicitly, so the answer can be true while the window around it is not on screen.
bool MainwPlaybackPeers::Picture1Visible() {
    const QWidget* p = w_.control("Picture1");
    return p && !p->isHidden();
}

void MainwPlaybackPeers::HideLabelSave() {
    Controls& c = w_.shell().controls();
    if (!c.has("LabelSave")) return;
    c.at("LabelSave").visible = false;
    Changed();
}

void MainwPlaybackPeers::DefaultMousePointer() { w_.unsetCursor(); }

// The program's one wait window.
void MainwPlaybackPeers::ShowWaitWindow(const std::string& title, const std::string& subtitle, bool hide) {
    // Qualified because the member of the same name would otherwise hide the free function; the
    // same holds for the other zv:: calls below.
    zv::ShowWaitWindow(title, subtitle, hide ? WaitWindowAction::Hide : WaitWindowAction::Show);
}

void MainwPlaybackPeers::ShowAudioSongLabels() {
    Controls& c = w_.shell().controls();
    const auto& m = app_.media;
    auto set = [&](const char* name, const std::string& text) {
        if (c.has(name)) c.at(name).caption = text;
    };
    set("TotMillsc", m.LabelTotal);
    set("LbLtempo2", m.LabelTempo);
    set("LblTempo", "N/D");
    set("LabelTitle", m.LabelTitle);
    // Read from the table, where SetInterpreterCaption left it. With title "A" and interpreter "B"
    // the current line becomes "A - B"; with no interpreter it is "A - ".
    const std::string interpreter = c.has("LabelInterpreter") ? c.at("LabelInterpreter").caption : std::string();
    set("LabelCurrent", m.LabelTitle + " - " + interpreter);
    w_.PushControls();
}

void MainwPlaybackPeers::SetWaitSubtitle(const std::string& subtitle) {
    WaitingW* wait = FindWaitingW();
    if (!wait) return;
    wait->SUBTITLE->setText(QString::fromStdString(subtitle));
    // Paints at once instead of waiting for the event loop, so the new text appears even if the
    // caller goes on working without returning to it.
    wait->SUBTITLE->repaint();
}

namespace {

// The sRGB relative luminance, from 0 for black to 1 for white. Each channel is made linear before
// the weights are applied.
double RelativeLuminance(const QColor& c) {
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

// A song type's colour where it reads on the bar, else the bar's own ink
// (-1): the MIDI colour is black by default, and the bar lies on the dark
// stage.
int ReadableOn(int rgb, const QColor& back) {
    // A negative value already means no colour of its own and is passed through.
    if (rgb < 0) return rgb;
    double a = RelativeLuminance(shell::ColorFromRgb(rgb)), b = RelativeLuminance(back);
    if (a < b) std::swap(a, b);
    // The contrast ratio, lighter over darker, must reach 4.5. Black on black gives 0.05 / 0.05 =
    // 1 and returns -1; white on black gives 1.05 / 0.05 = 21 and keeps its colour.
    return (a + 0.05) / (b + 0.05) >= 4.5 ? rgb : -1;
}

}  // namespace

// Colours come from the labels already stored in the playback state, not from the path. Only the
// next title is tested for contrast, against the background colour in the options.
void MainwPlaybackPeers::ShowSongTypeLabels(const std::string& path) {
    (void)path;
    const SongTypeLabels& l = app_.play.Labels;
    Controls& c = w_.shell().controls();
    if (c.has("LabelTitle")) c.at("LabelTitle").foreColor = l.TitleColor;
    if (c.has("labelTitleNext"))
        c.at("labelTitleNext").foreColor = ReadableOn(l.NextTitleColor, shell::ColorFromRgb(app_.core.opt.BackgroundColor));
    // The badges, where the window has them.
    const struct {
        const char* name;
        // A reference into the stored labels, which is enough because the table of badges lives
        // only for this call.
        const std::string& caption;
        int back, fore;
    } badges[] = {{"LabelType(0)", l.Badge0, l.Badge0Back, l.Badge0Fore},
                  {"LabelType(1)", l.Badge1, l.Badge1Back, l.Badge1Fore}};
    for (const auto& b : badges) {
        if (!c.has(b.name)) continue;
        Control& ctl = c.at(b.name);
        ctl.caption = b.caption;
        ctl.backColor = b.back;
        ctl.foreColor = b.fore;
    }
    Changed();
}

SongEntry MainwPlaybackPeers::GridEntry(int col, int row) { return GridCell(app_.lists, col, row); }

int MainwPlaybackPeers::GridRows() { return w_.grid().Rows(); }
int MainwPlaybackPeers::GridCols() { return w_.grid().Cols(); }
int MainwPlaybackPeers::GridRow() { return w_.grid().Row(); }
int MainwPlaybackPeers::GridCol() { return w_.grid().Col(); }
void MainwPlaybackPeers::SetGridRow(int row) { w_.grid().SetRow(row); }
void MainwPlaybackPeers::SetGridCol(int col) { w_.grid().SetCol(col); }
void MainwPlaybackPeers::SetGridLeftCol(int col) { w_.grid().SetLeftCol(col); }
void MainwPlaybackPeers::SetGridTopRow(int row) { w_.grid().SetTopRow(row); }
void MainwPlaybackPeers::SetGridRedraw(bool on) { w_.grid().SetRedraw(on); }

int MainwPlaybackPeers::CountGridSongs() { return zv::CountGridSongs(app_.lists); }

// The one quick-list add: a shown quick list follows with the performer's
// view kept, rather than opened afresh from its top.
bool MainwPlaybackPeers::AddToQuickList(const std::string& path) { return zv::AddToQuickList(app_, path); }

int MainwPlaybackPeers::CurrentSongList() { return app_.lists.CurrentSongList; }

bool MainwPlaybackPeers::CurrentListStops() {
    // The number is checked against the list range before it indexes the stop flags; outside it
    // the answer is false.
    const int list = CurrentSongList();
    return list >= 0 && list < kSongListCount && app_.lists.SongListStop[static_cast<size_t>(list)];
}

void MainwPlaybackPeers::OpenSongList(int list) { zv::OpenSongList(app_, list); }

// The program's open dialog: it keeps its folder, title and filter between uses.
std::string MainwPlaybackPeers::ShowOpenDialog(const std::string& filter) {
    // Without a dialog service the result is an empty path.
    const auto& dialogs = app_.core.services.dialogs;
    if (!dialogs) return {};
    FileDialogRequest r;
    r.filters = FileFiltersFromPipes(filter);
    return dialogs->OpenFile(r);
}

void MainwPlaybackPeers::SetTitleCaption(const std::string& caption) { SetCaption("LabelTitle", caption); }
void MainwPlaybackPeers::SetAuthorCaption(const std::string& caption) { SetCaption("LabelAuthor", caption); }
void MainwPlaybackPeers::SetInterpreterCaption(const std::string& caption) { SetCaption("LabelInterpreter", caption); }

std::string MainwPlaybackPeers::InterpreterCaption() {
    const Controls& c = w_.shell().controls();
    return c.has("LabelInterpreter") ? c.at("LabelInterpreter").caption : std::string();
}

void MainwPlaybackPeers::SetCurrentCaption(const std::string& caption) { SetCaption("LabelCurrent", caption); }
void MainwPlaybackPeers::SetTempoCaption(const std::string& caption) { SetCaption("LblTempo", caption); }

// Changes the table and the widget together, so no push is needed and a later one does not undo
// it.
void MainwPlaybackPeers::EnableSaveSettings(bool on) {
    Controls& c = w_.shell().controls();
    if (c.has("CmdSaveVirtually")) c.at("CmdSaveVirtually").enabled = on;
    if (QWidget* b = w_.control("CmdSaveVirtually")) b->setEnabled(on);
}

void MainwPlaybackPeers::HideCdgPicture() {
    Controls& c = w_.shell().controls();
    if (!c.has("ImageCDG")) return;
    c.at("ImageCDG").visible = false;
    Changed();
}

std::string MainwPlaybackPeers::SongMediaPath() { return app_.shell.view.SongMediaPath; }
void MainwPlaybackPeers::SetSongMediaPath(const std::string& path) { app_.shell.view.SongMediaPath = path; }

// Swaps the two logos in the table and pushes once, so the change arrives in one step.
void MainwPlaybackPeers::ShowLogo2() {
    Controls& c = w_.shell().controls();
    if (c.has("Logo2")) c.at("Logo2").visible = true;
    if (c.has("ImageLogo")) c.at("ImageLogo").visible = false;
    Changed();
}

// Collects what the desk's placement needs: heights come from the control table, with 0 for a
// frame that is absent, and the client size comes from the window itself.
IPlaybackWindow::DeskArea MainwPlaybackPeers::ReadingDeskArea() {
    const Controls& c = w_.shell().controls();
    DeskArea a;
    a.mixerVisible = c.has("FrameMixer") && c.at("FrameMixer").visible;
    a.statusHeight = c.has("FrameStatus") ? static_cast<int>(c.at("FrameStatus").height) : 0;
    a.bottomHeight = c.has("FrameBottom") ? static_cast<int>(c.at("FrameBottom").height) : 0;
    // The client area: the frame is not the window's to cover.
    a.clientWidth = w_.width();
    a.clientHeight = w_.height();
    return a;
}

void MainwPlaybackPeers::ShowTabletButton() {
    Controls& c = w_.shell().controls();
    if (!c.has("CommandTablet")) return;
    c.at("CommandTablet").visible = true;
    Changed();
}

void MainwPlaybackPeers::HideTabletButton() {
    Controls& c = w_.shell().controls();
    if (!c.has("CommandTablet")) return;
    c.at("CommandTablet").visible = false;
    Changed();
}

// Needs a window whose controls exist, since it looks several up by name. The handlers keep
// references to the app and the window, so the app must outlive the window's signals, and the
// window must outlive the use of the desk.
void InstallMainwPlayback(App& app, shell::Mainw& w) {
    InstallSongLoadHooks(app);
    auto window = std::make_shared<MainwPlaybackPeers>(app, w);
    // Playback and media share the same object, so both write to the same labels.
    app.play.window = window;
    app.media.window = window;
    // The next song's label as the running order draws it ("STOP" while
    // nothing follows).
    window->SetNextTitleCaption(app.play.NextTitleCaption());

    // The main desk: its place and visibility live in the window's control table.
    if (auto* edit = qobject_cast<QTextEdit*>(w.control("LeggioRTF"))) {
        auto desk = std::make_shared<TextEditDesk>(edit);
        shell::Mainw* win = &w;
        // The desk's hooks go through the table and push it. Moving or showing the widget alone
        // would leave old values in the table, and the next push could bring them back. They use
        // at() without has(), relying on the table to hold an entry for the control found above.
        desk->setBounds = [win](int left, int top, int width, int height) {
            Control& c = win->shell().controls().at("LeggioRTF");
            c.left = left, c.top = top, c.width = width, c.height = height;
            win->PushControls();
        };
        desk->setShown = [win](bool on) {
            win->shell().controls().at("LeggioRTF").visible = on;
            win->PushControls();
        };
        desk->shown = [win] { return win->shell().controls().at("LeggioRTF").visible; };
        app.play.MainDesk = desk;
    }

    // The window is the connection's context, so the handler is dropped when the window goes.
    QObject::connect(&w.grid(), &shell::SongGridWidget::doubleClickedCell, &w, [&app] { loadFromList(app); });
    if (auto* import = qobject_cast<QAbstractButton*>(w.control("CmdImport")))
        QObject::connect(import, &QAbstractButton::clicked, &w, [&app] { CmdImport_Click(app); });

    // Owned by the window as its parent. The same filter serves the window and the widgets below,
    // so a drop on one of them takes the same path.
    auto* drops = new DropFilter(app, &w);
    w.setAcceptDrops(true);
    w.installEventFilter(drops);
    for (const char* passOn : {"antvideo", "ImageCDG", "ImageLogo"})
        if (QWidget* c = w.control(passOn)) {
            c->setAcceptDrops(true);
            c->installEventFilter(drops);
        }
}

}  // namespace zv
