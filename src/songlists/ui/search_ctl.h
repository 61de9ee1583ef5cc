#pragma once
// SearchCtl: the search panel beside the song grid. It searches the list the
// grid shows (or the whole database) in seven ways: kind 1 finds the typed
// text among the grid's entries; the others refill the grid from the
// database, unfiltered or by artist, author, title, ID or tempo. It shows how
// many songs the grid holds against the list's total, the list of the first
// song found, and a no-result label.

#include "songlists/search_panel.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

struct App;
class MouseReleaseCheckBox;

class SearchCtl : public QWidget {
    Q_OBJECT
public:
    SearchCtl(App& app, QWidget* parent = nullptr);
    ~SearchCtl() override;

    // The public members: the list to search, a search kind to run (0-6;
    // other values do nothing), whether the text box has the focus, and the
    // grid search's no-result signal.
    void SongList(int list);
    void Search(int kind);
    bool Active() const { return state_.Active; }
    void NO_RESULT();

    const SearchPanelState& state() const { return state_; }

    // The list frame's visibility and the panel's own hiding go through the
    // main window's control table; the wiring sets both.
    std::function<bool()> frameListVisible;
    std::function<void()> hidePanel;

    // Display upkeep every 100 ms (Timer1).
    void Timer1_Tick();

    QLabel* labelStitle = nullptr;
    QLabel* LabelTotalSong = nullptr;
    QLabel* LabelTot = nullptr;
    QLabel* LabelText = nullptr;
    QLabel* LabelNoMatch = nullptr;
    QLabel* LabelWhereSong = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* CmdTitle = nullptr;
    QPushButton* vbkInt = nullptr;
    QPushButton* vbkAuth = nullptr;
    QPushButton* VbkTitle = nullptr;
    QPushButton* vbkID = nullptr;
    QPushButton* vbkNofilt = nullptr;
    QPushButton* vbkTempo = nullptr;
    MouseReleaseCheckBox* CheckAllDB = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ShowCounter();
    void FilterSearch(int kind);
    void SetActive(bool on);

    App& app_;
    SearchPanelState state_;
    std::uint64_t timer_ = 0;
};

}  // namespace zv
