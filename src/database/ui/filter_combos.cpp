#include "database/ui/filter_combos.h"

#include "database/combos.h"
#include "database/grid_controller.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QWidget>

namespace zv::db {

namespace {

QComboBox* MakeCombo(const char* name, QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(false);  // drop-down lists: one entry is always chosen
    return c;
}

void Refill(QComboBox* c, const std::vector<std::string>& entries, int choice) {
    const QSignalBlocker block(c);
    c->clear();
    for (const std::string& e : entries) c->addItem(QString::fromStdString(e));
    c->setCurrentIndex(choice);
}

}  // namespace

FilterCombos::FilterCombos(DbGridController& grid, QWidget* parent)
    : QObject(parent), grid_(grid), list_(MakeCombo("cmbFilterList", parent)),
      type_(MakeCombo("CmbFilterType", parent)) {
    // Only a choice of the performer's runs the Click; activated also fires
    // when the entry chosen again is the same, as a Click does.
    connect(list_, &QComboBox::activated, this, [this](int index) { grid_.cmbFilterList_Click(index); });
    connect(type_, &QComboBox::activated, this, [this](int index) { grid_.CmbFilterType_Click(index); });
}

void FilterCombos::Fill(const DatabaseCombos& combos) {
    Refill(list_, combos.cmbFilterList, combos.cmbFilterListChoice);
    Refill(type_, combos.CmbFilterType, combos.CmbFilterTypeChoice);
}

void FilterCombos::ShowEntries(int listEntry, int typeEntry) {
    const QSignalBlocker a(list_);
    const QSignalBlocker b(type_);
    list_->setCurrentIndex(listEntry);
    type_->setCurrentIndex(typeEntry);
}

}  // namespace zv::db
