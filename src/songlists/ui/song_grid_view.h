#pragma once
// The song lists on the main window: MSfilesGrid shows app.lists through
// SongGridModel (the karaoke and YouTube pictures at the right of a cell),
// and MainwSongListWindow is the lists' ISongListWindow over the window's
// grid, list frame and labels.

#include "songlists/song_grid.h"

#include <QStyledItemDelegate>

#include <functional>
#include <string>

namespace zv {

namespace shell {
class Mainw;
class SongGridWidget;
}  // namespace shell

class SongGridModel;

// Draws a cell's picture at its right edge, vertically centred.
class SongGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class MainwSongListWindow : public ISongListWindow {
public:
    MainwSongListWindow(App& app, shell::Mainw& w, SongGridModel& model) : app_(app), w_(w), model_(model) {}

    void GridReset() override;
    void GridLooksChanged() override;
    int GridRow() override;
    int GridCol() override;
    void SetGridCell(int col, int row) override;
    void SetGridTopLeft(int leftCol, int topRow) override;
    void SetGridRedraw(bool on) override;
    bool GridVisible() override;
    void SetGridVisible(bool on) override;
    void FocusGrid() override;
    void SetGridSelectionColor(int rgb) override;
    bool FrameListVisible() override;
    void SetFrameListVisible(bool on) override;
    void SetListNameCaption(const std::string& caption, bool repaintNow) override;
    void SetLbListCaption(const std::string& caption) override;
    void Move_barraAccordi() override;
    bool MainWindowVisible() override;
    void EnableGestureTimer() override;
    void SearchCtlSongList(int list) override;
    void SearchCtlNoResult() override;
    void LayoutMonitorSongGrid() override;

    // The search panel's and the monitor grid's owners set these.
    std::function<void(int list)> searchPanelList;
    std::function<void()> searchPanelNoResult;
    std::function<void()> layoutMonitorGrid;

private:
    void SetVisible(const char* control, bool on);

    App& app_;
    shell::Mainw& w_;
    SongGridModel& model_;
};

// Gives the main window's grid its model and delegate (the window's load
// creates the grid), and installs MainwSongListWindow as app.lists.window.
void InstallSongListWindow(App& app, shell::Mainw& w);

}  // namespace zv
