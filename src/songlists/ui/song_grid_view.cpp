/*
 * Connects the song lists' window interface to the main window's grid and control table. Cell,
 * scroll and redraw calls go to the grid widget, while captions and visibility are written to the
 * control table and passed on with PushControls(). Calls meant for the search panel and the
 * monitor grid go through hooks that their owners fill in. InstallSongListWindow() ties this
 * together and needs a main window whose grid already exists.
 */
#include "songlists/ui/song_grid_view.h"

#include "core/app.h"
#include "shell/shell.h"
#include "shell/ui/mainw.h"
#include "shell/ui/song_grid.h"
#include "songlists/songlists_state.h"
#include "songlists/ui/monitor_grid.h"
#include "songlists/ui/song_grid_model.h"

#include <QWidget>

namespace zv {

void SongGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    // The base call fills the option from the model's roles, so it comes first and the picture's
    // placement is set on top of it.
    QStyledItemDelegate::initStyleOption(option, index);
    option->decorationPosition = QStyleOptionViewItem::Right;
    option->decorationAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

void MainwSongListWindow::GridReset() { model_.Reset(); }
void MainwSongListWindow::GridLooksChanged() { model_.LooksChanged(); }
int MainwSongListWindow::GridRow() { return w_.grid().Row(); }
int MainwSongListWindow::GridCol() { return w_.grid().Col(); }
void MainwSongListWindow::SetGridCell(int col, int row) { w_.grid().SetCell(col, row); }

void MainwSongListWindow::SetGridTopLeft(int leftCol, int topRow) {
    w_.grid().SetLeftCol(leftCol);
    w_.grid().SetTopRow(topRow);
}

void MainwSongListWindow::SetGridRedraw(bool on) { w_.grid().SetRedraw(on); }

// The grid's own flag is not enough: with the list frame hidden the answer is false even if the
// grid is marked visible. Both flags come from the control table, not from the widgets.
bool MainwSongListWindow::GridVisible() {
    const Controls& c = w_.shell().controls();
    return c.has("MSfilesGrid") && c.at("MSfilesGrid").visible && FrameListVisible();
}

// An unknown control, or one already in the wanted state, is left alone, which spares a needless
// PushControls().
void MainwSongListWindow::SetVisible(const char* control, bool on) {
    Controls& c = w_.shell().controls();
    if (!c.has(control) || c.at(control).visible == on) return;
    c.at(control).visible = on;
    w_.PushControls();
}

void MainwSongListWindow::SetGridVisible(bool on) { SetVisible("MSfilesGrid", on); }

void MainwSongListWindow::FocusGrid() {
    if (w_.isVisible()) w_.grid().setFocus();
}

void MainwSongListWindow::SetGridSelectionColor(int rgb) {
    shell::SongGridWidget& g = w_.grid();
    // Any negative value selects the palette's text colour; 0 is a real colour, black.
    g.SetBackColorSel(rgb >= 0 ? rgb : shell::RgbFromColor(g.palette().color(QPalette::Text)));
}

bool MainwSongListWindow::FrameListVisible() {
    const Controls& c = w_.shell().controls();
    return c.has("FrameList") && c.at("FrameList").visible;
}

void MainwSongListWindow::SetFrameListVisible(bool on) { SetVisible("FrameList", on); }

void MainwSongListWindow::SetListNameCaption(const std::string& caption, bool repaintNow) {
    Controls& c = w_.shell().controls();
    if (!c.has("LabelSongListName")) return;
    c.at("LabelSongListName").caption = caption;
    w_.PushControls();
    // repaint() draws at once instead of waiting for the event loop, so the new caption shows even
    // if the caller goes straight on with long work.
    if (repaintNow)
        if (QWidget* label = w_.control("LabelSongListName")) label->repaint();
}

void MainwSongListWindow::SetLbListCaption(const std::string& caption) {
    Controls& c = w_.shell().controls();
    if (!c.has("LbList")) return;
    c.at("LbList").caption = caption;
    w_.PushControls();
}

void MainwSongListWindow::Move_barraAccordi() { w_.Move_barraAccordi(); }
bool MainwSongListWindow::MainWindowVisible() { return w_.isVisible(); }

void MainwSongListWindow::EnableGestureTimer() {
    if (!w_.shell().TimerGesturesEnabled()) w_.shell().SetTimerGesturesEnabled(true);
}

void MainwSongListWindow::SearchCtlSongList(int list) {
    // Calling an empty std::function throws, so this hook and the two below are tested first and
    // do nothing until their owner sets them.
    if (searchPanelList) searchPanelList(list);
}

void MainwSongListWindow::SearchCtlNoResult() {
    if (searchPanelNoResult) searchPanelNoResult();
}

void MainwSongListWindow::LayoutMonitorSongGrid() {
    if (layoutMonitorGrid) layoutMonitorGrid();
}

void InstallSongListWindow(App& app, shell::Mainw& w) {
    shell::SongGridWidget& grid = w.grid();
    // A second call for the same window reuses the model, which belongs to the grid and is deleted
    // with it.
    auto* model = qobject_cast<SongGridModel*>(grid.model());
    if (!model) {
        model = new SongGridModel(app, &grid);
        grid.setModel(model);
    }
    // The model keeps a copy of the font, so a later font change in the grid does not reach the
    // played cells by itself.
    model->SetBaseFont(grid.font());
    // SongGridDelegate has no Q_OBJECT macro, so dynamic_cast is used here where the model could
    // use qobject_cast.
    if (!dynamic_cast<SongGridDelegate*>(grid.itemDelegate())) grid.setItemDelegate(new SongGridDelegate(&grid));
    // The stage logo shows whenever no song is loaded, which is when the
    // performer chooses from the list: it lies under the list frame, never
    // over its cells.
    if (QWidget* logo = w.control("ImageLogo"))
        if (QWidget* frame = w.control("FrameList")) logo->stackUnder(frame);
    // Each call makes a new object whose search panel hooks are empty, so searchPanelList and
    // searchPanelNoResult have to be set after this, and again after a repeated call. It holds
    // references to the window and the model and must not be used once they are gone.
    auto window = std::make_shared<MainwSongListWindow>(app, w, *model);
    shell::Mainw* win = &w;
    window->layoutMonitorGrid = [&app, win] { zv::LayoutMonitorSongGrid(app, *win); };
    app.lists.window = window;
    // The lists never reach a window that is gone.
    QObject::connect(&w, &QObject::destroyed, [&app] { app.lists.window.reset(); });
}

}  // namespace zv
