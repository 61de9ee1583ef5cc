#pragma once
// "Database setup": the modal dialog in which the performer edits the
// database window's view settings (database/view_options.h). The column
// boxes and the "Decreasing" box act at once, and only on a mouse release;
// everything else waits for OK. OK and Reset save dbopt.ini and put the
// settings on the window; Cancel keeps what the two boxes already did.

#include "core/dialog_service.h"
#include "database/view_options.h"

#include <QCheckBox>
#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;

namespace zv {

struct App;

// A check box whose owner acts only when the mouse button is released on
// it, after the box has taken its new state; the keyboard changes the box
// alone.
class MouseReleaseCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    std::function<void()> onMouseRelease;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};

class DBSetupW : public QDialog {
public:
    // Fills the controls from the settings and the window's grid. A filling
    // that fails (a sort column outside 0..17 has no entry to select) runs
    // Reset; FillFailed() then tells, and the dialog is not to be shown.
    DBSetupW(App& app, DbViewOptions& options, IDbViewTargets& window, QWidget* parent = nullptr);

    bool FillFailed() const { return fillFailed_; }

    // Handlers, public for tests.
    void CmdFont_Click();   // the grid font sample
    void Command5_Click();  // the explorer font sample
    void Command4_Click();  // grid back colour
    void Command2_Click();  // grid fore colour
    void Command1_Click();  // explorer back colour
    void Command3_Click();  // explorer fore colour
    void CheckFields_MouseUp(int k);
    void CheckDec_MouseUp();
    void CmdOk_Click();
    void CmdAnnulla_Click();
    void CmdReset_Click();

    // What the samples and swatches hold now.
    const FontChoice& GridFontSample() const { return samples_[0]; }
    const FontChoice& ExplorerFontSample() const { return samples_[1]; }
    int SwatchColor(int index) const { return swatches_[static_cast<size_t>(index)]; }  // DbColorIndex order

    QLineEdit* TextName = nullptr;
    QLabel* LabelFont = nullptr;
    QPushButton* CmdFont = nullptr;
    QFrame* ShapeBackColor = nullptr;
    QPushButton* Command4 = nullptr;
    QFrame* ShapeForeColor = nullptr;
    QPushButton* Command2 = nullptr;
    QLabel* LabelOrder = nullptr;
    QComboBox* ComboOrder = nullptr;
    MouseReleaseCheckBox* CheckDec = nullptr;
    QLabel* LabelFields = nullptr;
    std::array<MouseReleaseCheckBox*, 17> CheckFields{};
    QLabel* ExpFont = nullptr;
    QPushButton* Command5 = nullptr;
    QFrame* ShapeExpBackCol = nullptr;
    QPushButton* Command1 = nullptr;
    QFrame* ShapeExpForeCol = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdAnnulla = nullptr;
    QPushButton* CmdReset = nullptr;

private:
    void Build();
    void Fill();
    void ChooseFont(int sample);
    void ChooseColor(int swatch);
    void ShowSample(int sample);
    void ShowSwatch(int swatch);
    void ResetSteps();

    App& app_;
    DbViewOptions& v_;
    IDbViewTargets& window_;
    std::array<FontChoice, 2> samples_;
    std::array<int, 4> swatches_{};
    bool fillFailed_ = false;
};

// The last step of the database window's setup button: the dialog, modal.
// When its filling had to reset the settings, it is shown again, now with
// the defaults.
void ShowDbSetup(App& app, DbViewOptions& options, IDbViewTargets& window, QWidget* parent);
// The same on the program's settings, app.db.view.
void ShowDbSetup(App& app, IDbViewTargets& window, QWidget* parent);

}  // namespace zv
