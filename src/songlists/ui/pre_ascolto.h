#pragma once
// PreAscolto: the pre-listen panel along the bottom of the main window. The
// performer hears the booked next audio song on the second output, moves a
// cue point in 50 ms steps or sets it at the playing position, and closes
// the panel with the cue kept (the next song starts there) or discarded.
// Its logic is engine code (songlists/pre_listen.h); the panel shows it and
// forwards its buttons, sliders and show/hide events.

#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QPushButton;

namespace zv {

struct App;
class IPreListenView;
class vbkFlat;
class ZvFader;

class PreAscolto : public QWidget {
    // No signals or slots of its own: its buttons are connected to lambdas.
public:
    explicit PreAscolto(App& app, QWidget* parent = nullptr);
    ~PreAscolto() override;

    // The public methods.
    void REW();
    void FW();
    void FREW();
    void FFW();
    void PLAY();
    void STOPPLAY();
    void Discard();
    void SETLOC();
    void FINISHED();
    void PAUSEPLAY();

    // The panel's place on the main window and the main window's focus box;
    // the wiring sets them (without them the panel shows and hides itself
    // and gives no focus away).
    std::function<void(bool)> setPanelVisible;
    std::function<void()> focusPicture1;

    // The engine's view of this panel; it installs itself in the engine's
    // state when made and removes itself when destroyed.
    std::shared_ptr<IPreListenView> view() const { return view_; }

    ZvFader* SliderAv = nullptr;
    QLabel* LabelTime = nullptr;
    QLabel* LabelGain = nullptr;
    ZvFader* Gain = nullptr;
    vbkFlat* vbkFlat1 = nullptr;
    vbkFlat* RWk = nullptr;
    vbkFlat* vbkPause = nullptr;
    vbkFlat* FFk = nullptr;
    QLabel* labelPos = nullptr;
    QPushButton* CmdTestPlay = nullptr;
    QPushButton* SetP = nullptr;
    vbkFlat* CmdClose = nullptr;
    vbkFlat* CmdSET = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void BackToMainWindow();

    App& app_;
    std::shared_ptr<IPreListenView> view_;
};

}  // namespace zv
