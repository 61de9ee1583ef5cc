#pragma once
// ExtendedIntf: the master transpose panel. The main window holds one,
// ExtendedIntf1, hidden until the Tools menu's Master Transpose shows it.
// Its key buttons and value label are its own children (ButtonToneM,
// ButtonToneP, labelTonalita), not the main window's controls of those names.

#include <QWidget>

#include <functional>

class QLabel;
class QFrame;

namespace zv {

struct App;
class vbkFlat;

class ExtendedIntf : public QWidget {
    Q_OBJECT
public:
    explicit ExtendedIntf(App& app, QWidget* parent = nullptr);

    // Hands the keyboard focus back to the main window's Picture1.
    std::function<void()> focusMainPicture;
    // Hides the panel's place on the main window; unset, the panel hides itself.
    std::function<void()> closePanel;

    // The Click handlers, as the buttons run them.
    void ButtonToneM_Click();
    void ButtonToneP_Click();
    void CmdClose_Click();

    QLabel* labelTonalita() const { return value_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ShowValue(int v);
    void FocusMain();

    App& app_;
    QFrame* frame_ = nullptr;
    QLabel* value_ = nullptr;
};

}  // namespace zv
