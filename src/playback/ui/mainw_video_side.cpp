/*
 * Gives the video songs their hold on the main window: a box that shows the picture and a side
 * object that shows, hides and fills controls. Most control changes run through Edit, which reads
 * the widgets into the shell's control table, changes the table and pushes it back. Both objects
 * are owned by Qt parents, while app.video holds plain pointers that are reset when they die.
 * Installation creates the box, then the side, and calls SetupVideoWindows last, once both
 * pointers are in place. A timer then drives VideoTick for as long as the side object lives.
 */
#include "playback/ui/mainw_video_side.h"

#include "core/app.h"
#include "core/core_state.h"
#include "media/ui/video_view.h"
#include "media/video/video_engine.h"
#include "media/video/video_songs.h"
#include "media/video/video_state.h"
#include "shell/ui/mainw.h"

#include <QtGui/QGuiApplication>
#include <QtWidgets/QVBoxLayout>

namespace zv {

namespace {

// The strings are keys into the control table and must match it exactly. With no default case, a
// compiler that warns about switches can point out an enumerator left without a name.
const char* ControlName(VideoControl c) {
    switch (c) {
    case VideoControl::antvideo: return "antvideo";
    case VideoControl::CommandTablet: return "CommandTablet";
    case VideoControl::ImageCDG: return "ImageCDG";
    case VideoControl::LabelSave: return "LabelSave";
    case VideoControl::Slider2ndTrk: return "Slider2ndTrk";
    case VideoControl::FrameList: return "FrameList";
    case VideoControl::ImageLogo: return "ImageLogo";
    case VideoControl::Logo2: return "Logo2";
    case VideoControl::PictureLogVid: return "PictureLogVid";
    }
    return "";
}

// LabelSave is in both enums: VideoControl reaches its visibility, VideoLabel its caption.
const char* LabelName(VideoLabel l) {
    switch (l) {
    case VideoLabel::TotMillsc: return "TotMillsc";
    case VideoLabel::LblTempo: return "LblTempo";
    case VideoLabel::LbLtempo2: return "LbLtempo2";
    case VideoLabel::LabelTitle: return "LabelTitle";
    case VideoLabel::LabelAuthor: return "LabelAuthor";
    case VideoLabel::LabelInterpreter: return "LabelInterpreter";
    case VideoLabel::LabelCurrent: return "LabelCurrent";
    case VideoLabel::LabelSave: return "LabelSave";
    }
    return "";
}

// The picture view inside the window's antvideo control: the control is the
// box the engine places, the view fills it.
class MainwVideoBox : public VideoView {
public:
    // The control must not be null, since the layout and the size queries use it unchecked. The
    // object name is what InstallMainwVideo searches for.
    MainwVideoBox(shell::Mainw& w, QWidget* control) : VideoView(control), w_(w), control_(control) {
        setObjectName("MainwVideoBox");
        auto* layout = new QVBoxLayout(control);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(this);
    }

    QSize InnerSize() const override { return control_->size(); }
    // The table is updated along with the widget, or a later push could move the box back. A
    // rectangle at 10, 20 of 640 by 360 gives left 10, top 20, width 640, height 360.
    void SetBoxGeometry(const QRect& r) override {
        Controls& c = w_.shell().controls();
        if (c.has("antvideo")) {
            Control& ctl = c.at("antvideo");
            ctl.left = r.left();
            ctl.top = r.top();
            ctl.width = r.width();
            ctl.height = r.height();
        }
        control_->setGeometry(r);
        // A hidden control gets its resize event only when it is shown, so the view is sized here
        // without waiting for the layout.
        resize(r.size());
    }

private:
    shell::Mainw& w_;
    QWidget* control_;
};

// The main window's controls as the video songs use them. Every change goes
// to the shell's control table and is pushed, so a later push keeps it.
class MainwVideoSide : public QObject, public IVideoMainSide {
public:
    MainwVideoSide(App& app, shell::Mainw& w) : QObject(&w), app_(app), w_(w) {
        setObjectName("MainwVideoSide");
        app_.video.mainSide = this;
        // Without a timer service timer_ stays 0 and no refresh runs. The callback captures the
        // App itself, not this object; at 20 ms it runs at most about 50 times a second.
        if (auto& timers = app_.core.services.timers)
            timer_ = timers->Start(kVideoRefreshMs, true, [&a = app_] { VideoTick(a); });
    }
    // When the window deletes its children, its own Mainw part is already gone, so only app_ is
    // used here and w_ is left alone. The app must therefore outlive the window.
    ~MainwVideoSide() override {
        if (timer_ != 0 && app_.core.services.timers) app_.core.services.timers->Stop(timer_);
        if (waitPointer_) QGuiApplication::restoreOverrideCursor();
        if (app_.video.mainSide == this) app_.video.mainSide = nullptr;
    }

    QSize InnerSize() const override { return w_.size(); }
    void SetVisible(VideoControl control, bool shown) override {
        Edit([&](Controls& c) {
            if (c.has(ControlName(control))) c.at(ControlName(control)).visible = shown;
        });
    }
    bool IsVisible(VideoControl control) const override {
        w_.PullControls();
        const Controls& c = w_.shell().controls();
        return c.has(ControlName(control)) && c.at(ControlName(control)).visible;
    }
    void SetLabel(VideoLabel label, const std::string& text) override {
        Edit([&](Controls& c) {
            if (c.has(LabelName(label))) c.at(LabelName(label)).caption = text;
        });
    }
    // Answers from the table without a pull first; a label the table lacks gives an empty text.
    std::string Label(VideoLabel label) const override {
        const Controls& c = w_.shell().controls();
        return c.has(LabelName(label)) ? c.at(LabelName(label)).caption : std::string();
    }
    void SetVocalRemoverSlider(int value) override {
        Edit([&](Controls& c) {
            if (c.has("SliderVocalRemover")) c.at("SliderVocalRemover").value = value;
        });
    }
    // Sets the table and the widget by hand instead of a full pull and push; both must agree, or a
    // later push would bring the old state back.
    void SetSaveVirtuallyEnabled(bool on) override {
        Controls& c = w_.shell().controls();
        if (c.has("CmdSaveVirtually")) c.at("CmdSaveVirtually").enabled = on;
        if (QWidget* b = w_.control("CmdSaveVirtually")) b->setEnabled(on);
    }
    void SetLyricStripWidth(int width) override {
        Edit([&](Controls& c) {
            if (c.has("PictureLogVid")) c.at("PictureLogVid").width = width;
        });
    }
    bool ListLocked() const override {
        w_.PullControls();
        const Controls& c = w_.shell().controls();
        return c.has("CheckLockList") && c.at("CheckLockList").value == 1;
    }
    void LayoutChordBar() override { w_.Move_barraAccordi(); }
    // Hidden and shown again, so that the frame and its children repaint whole.
    void RedrawMixer() override {
        // A hidden or absent frame stays as it is, which also makes the unchecked at() calls
        // valid. Each Edit pushes, so the hidden state reaches the widget before it is shown
        // again.
        if (!IsVisible("FrameMixer")) return;
        Edit([](Controls& c) { c.at("FrameMixer").visible = false; });
        Edit([](Controls& c) { c.at("FrameMixer").visible = true; });
    }
    void SetWaitPointer(bool on) override {
        // Qt stacks override cursors, so repeated calls must not add up: on, on, off sets one
        // cursor and restores one.
        if (on == waitPointer_) return;
        waitPointer_ = on;
        if (on) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else QGuiApplication::restoreOverrideCursor();
    }
    void RefreshStatus() override {
        // repaint draws at once, where update would wait for the event loop, so the status shows
        // even if the caller keeps the thread busy.
        if (QWidget* l = w_.control("LabelSave")) l->repaint();
    }

private:
    bool IsVisible(const char* name) const {
        w_.PullControls();
        const Controls& c = w_.shell().controls();
        return c.has(name) && c.at(name).visible;
    }
    // Widgets that other code showed or hid directly are read back first, so
    // that the push does not undo them.
    template <class F>
    void Edit(F fn) {
        w_.PullControls();
        fn(w_.shell().controls());
        w_.PushControls();
    }

    App& app_;
    shell::Mainw& w_;
    platform::TimerId timer_ = 0;
    bool waitPointer_ = false;
};

}  // namespace

void InstallMainwVideo(App& app, shell::Mainw& w) {
    // A second call ends here. These classes declare no Q_OBJECT, so findChild cannot tell them
    // from their base by type, and the object name decides.
    if (w.findChild<MainwVideoSide*>("MainwVideoSide")) return;
    QWidget* control = w.control("antvideo");
    if (control && !control->findChild<MainwVideoBox*>("MainwVideoBox")) {
        auto* box = new MainwVideoBox(w, control);
        app.video.antvideo = box;
        QObject::connect(box, &QObject::destroyed, &w, [&app, box] {
            // The box is half destroyed by now, so its pointer is only compared; a different box
            // set since then is kept.
            if (app.video.antvideo == box) app.video.antvideo = nullptr;
        });
    }
    // The window owns the object as its parent, and the constructor registers it as mainSide, so
    // no pointer is kept here. This happens even when the window has no antvideo control.
    new MainwVideoSide(app, w);
    SetupVideoWindows(app);
}

}  // namespace zv
