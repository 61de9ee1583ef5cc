#pragma once
// "SongListManager": the window in which the performer names the forty song
// lists, sets their stop and melody flags and sort orders, and names the four
// groups. Opened modal from the Tools menu and modeless from the database
// window; either way the main window's key polling rests while it is open.
// Nothing is stored until Save; a save that cannot be written keeps the
// window open with the edits.

#include "songlists/list_manager.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace zv {

struct App;

class SongListManager : public QDialog {
    Q_OBJECT
public:
    explicit SongListManager(App& app, QWidget* parent = nullptr);
    ~SongListManager() override;

    // What the controls hold now.
    ManagerForm Form() const;

    // Handlers, public for tests.
    void cmdOK_Click();
    void CMDAnnulla_Click();
    void resetStop_Click(int group);
    void ResetMelody_Click(int group);
    void ResetOrder_Click(int group);

    std::array<QLineEdit*, kManagedLists> NameSongList{};
    std::array<QCheckBox*, kManagedLists> CheckStop{};
    std::array<QCheckBox*, kManagedLists> CheckMelody{};
    std::array<QComboBox*, kManagedLists> ComboListOrder{};
    std::array<QLineEdit*, 4> GROUP{};  // GROUP(1) to GROUP(4)
    std::array<QPushButton*, 4> resetStop{};
    std::array<QPushButton*, 4> ResetMelody{};
    std::array<QPushButton*, 4> ResetOrder{};
    QPushButton* cmdOK = nullptr;
    QPushButton* CMDAnnulla = nullptr;

Q_SIGNALS:
    // After a save: the menus rewrite their list captions.
    void SongListNamesChanged();

protected:
    void done(int result) override;

private:
    void Show(const ManagerForm& f);
    // Sized to its rows but never past the screen, and centred on it.
    void FitToScreen(QScrollArea& area);
    App& app_;
};

// Opens the window: modal (the Tools menu) or modeless (the database window).
// namesChanged runs after each save. A modeless window deletes itself when
// closed and is returned; the modal one returns nullptr once closed.
SongListManager* OpenSongListManager(App& app, QWidget* parent, bool modal,
                                     const std::function<void()>& namesChanged);

}  // namespace zv
