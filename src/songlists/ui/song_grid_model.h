#pragma once
// The song grid's model: app.lists' entries as cells. The text, colour,
// picture, underline and back colour of a cell are worked out from the
// entry and the options when the view asks, so a fill costs only the
// entries it holds.

#include <QAbstractTableModel>
#include <QFont>

namespace zv {

struct App;

// The entry behind a cell, for the item roles: its path, type and ID.
inline constexpr int kSongFileRole = Qt::UserRole + 1;
inline constexpr int kSongTypeRole = Qt::UserRole + 2;
inline constexpr int kSongIdRole = Qt::UserRole + 3;

class SongGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SongGridModel(App& app, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The lists' shape and entries changed: the views start again.
    void Reset();
    // The looks changed (played marks): the views repaint what they show.
    void LooksChanged();
    // The font a played cell's underline is added to.
    void SetBaseFont(const QFont& f) { font_ = f; }

private:
    App& app_;
    QFont font_;
};

}  // namespace zv
