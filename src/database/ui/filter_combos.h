#pragma once
// The database window's two filter combos, cmbFilterList and CmbFilterType.
// The performer's choice runs the grid controller's Click; the entries come
// from FillDatabaseCombos, and the controller's resets show without a Click.

#include <QObject>

class QComboBox;
class QWidget;

namespace zv::db {

class DbGridController;
struct DatabaseCombos;

class FilterCombos : public QObject {
    Q_OBJECT
public:
    FilterCombos(DbGridController& grid, QWidget* parent);

    QComboBox* cmbFilterList() const { return list_; }
    QComboBox* CmbFilterType() const { return type_; }

    // Clears both, adds their entries and chooses the fill's entries; no
    // Click runs.
    void Fill(const DatabaseCombos& combos);
    // Shows the entries without running a Click.
    void ShowEntries(int listEntry, int typeEntry);

private:
    DbGridController& grid_;
    QComboBox* list_;
    QComboBox* type_;
};

}  // namespace zv::db
