#pragma once
// The song grid on the karaoke monitor: a second view over the main grid's
// model through a page proxy (p columns from the page's base, texts only),
// placed in the monitor's MSfilesGrid strip along its bottom edge.

#include <QAbstractTableModel>
#include <QPointer>

namespace zv {

struct App;

namespace shell {
class Mainw;
}

// p columns of the main grid's model from `base`: the texts only.
class MonitorPageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    MonitorPageModel(QAbstractItemModel& source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The page: its first main column and width. Only the cells change.
    void SetPage(int base, int columns);
    int Base() const { return base_; }

private:
    QPointer<QAbstractItemModel> source_;
    int base_ = 0;
    int columns_ = 5;
};

// Lays the monitor's grid out and fills it (while SongListOnMonitor is on):
// at the bottom of the monitor, p columns of W / p twips, the main grid's
// font size, shown when the main grid is.
void LayoutMonitorSongGrid(App& app, shell::Mainw& w);
// The page of the main grid's current cell, and the monitor's current cell.
void SyncMonitorSongGrid(App& app, shell::Mainw& w);

}  // namespace zv
