#include "playback/ui/mix_controls.h"

#include "core/app.h"
#include "playback/crossfade.h"
#include "playback/mix_state.h"
#include "playback/mix_window.h"
#include "playback/ui/form_mixing.h"
#include "shell/shell.h"
#include "shell/ui/mainw.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPointer>

#include <memory>

namespace zv {

namespace {

// RGB as the options store it (red in the low byte): yellow.
constexpr int kYellow = 0x00FFFF;

// The crossfade's side of the main window; it outlives the window only as
// long as the crossfade's state holds it, and then shows nothing.
class MainwMixWindow : public IMixWindow {
public:
    MainwMixWindow(App& app, shell::Mainw& w) : app_(app), w_(&w) {}

    void ShowMixMessage(const std::string& text, bool autoHide) override {
        if (!w_) return;
        if (autoHide) {
            w_->shell().ShowStatusMessage(text);
            return;
        }
        auto& label = w_->shell().controls().at("LabelSave");
        label.caption = text;
        label.visible = true;
        w_->PushControls();
    }
    void CountdownYellow() override {
        if (!w_) return;
        w_->shell().controls().at("LabelCountDown").foreColor = kYellow;
        w_->PushControls();
    }
    void SetPresetCaption(const std::string& caption) override {
        if (!w_) return;
        w_->shell().controls().at("labelmixt").caption = caption;
        w_->PushControls();
    }
    void OpenMixingEditor() override {
        if (!w_) return;
        // Window-modal without a nested event loop: timers and player events
        // go on while the editor is open.
        auto* editor = new FormMixing(app_, w_);
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->open();
    }

private:
    App& app_;
    QPointer<shell::Mainw> w_;
};

// The preset label's mouse buttons.
class PresetLabelFilter : public QObject {
public:
    PresetLabelFilter(App& app, QObject* parent) : QObject(parent), app_(app) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            const int button = me->button() == Qt::LeftButton ? 1 : me->button() == Qt::RightButton ? 2 : 4;
            labelmixt_MouseDown(app_, button);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    App& app_;
};

}  // namespace

void InstallMixControls(App& app, shell::Mainw& mainw) {
    app.mix.window = std::make_shared<MainwMixWindow>(app, mainw);
    // Without the window the crossfade's messages go to the status line.
    QObject::connect(&mainw, &QObject::destroyed, [&app] { app.mix.window.reset(); });
    if (auto* mix = qobject_cast<QAbstractButton*>(mainw.control("vbkMix"))) {
        QObject::connect(mix, &QAbstractButton::clicked, mix, [&app, mix] {
            // The shell's table keeps the button's state; a click only mixes.
            mix->setChecked(!mix->isChecked());
            vbkMix_Click(app);
        });
    }
    if (QWidget* label = mainw.control("labelmixt")) label->installEventFilter(new PresetLabelFilter(app, label));
}

}  // namespace zv
