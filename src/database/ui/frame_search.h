#pragma once
// The database window's search: the frame FrameSearch with the text box
// titoloRic, the field buttons OptionSearch(0-3) and the buttons
// CmdFindNext, CmdSearchFilter and CMDokSrch; and the window's buttons
// CmdFind and CmdDuplicati. Each runs the grid controller's Click; the
// database window places them.

#include <QFrame>

#include <array>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zv {
struct LanguageState;
}

namespace zv::db {

class DbGridController;

class FrameSearch : public QFrame {
    Q_OBJECT
public:
    FrameSearch(DbGridController& grid, const LanguageState& lang, QWidget* parent = nullptr);

    QLineEdit* titoloRic() const { return text_; }
    QRadioButton* OptionSearch(int i) const { return options_[static_cast<size_t>(i)]; }
    QPushButton* CmdFindNext() const { return findNext_; }
    QPushButton* CmdSearchFilter() const { return filter_; }
    QPushButton* CMDokSrch() const { return ok_; }

    // The focus to the text box with its whole text selected, so typing
    // replaces the last search.
    void FocusText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DbGridController& grid_;
    QLineEdit* text_;
    std::array<QRadioButton*, 4> options_{};
    QPushButton* findNext_;
    QPushButton* filter_;
    QPushButton* ok_;
};

// The window's CmdFind (opens the frame, or finds next) and CmdDuplicati.
struct SearchButtons {
    QPushButton* CmdFind;
    QPushButton* CmdDuplicati;
};
SearchButtons MakeSearchButtons(DbGridController& grid, const LanguageState& lang, QWidget* parent);

}  // namespace zv::db
