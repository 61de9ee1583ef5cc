/*
 * Binds the main window's playback widgets to their handlers and gives those handlers a way back
 * to the window. User input goes from a Qt signal or event filter to a handler taking the App;
 * captions, slider positions and locator colours come back through the object stored in
 * app.controls.window. Captions and the slider value live both in the widget and in the shell's
 * control table, and the code keeps the two in step. Helper objects are children of the widgets
 * they watch, so they are deleted with them.
 */
#include "playback/ui/transport_controls.h"

#include "core/app.h"
#include "core/ui/controls.h"
#include "playback/slider_locators.h"
#include "playback/tempo_key.h"
#include "playback/tempo_key_state.h"
#include "playback/transport.h"
#include "shell/layout.h"
#include "shell/ui/mainw.h"
#include "song/song_model.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QThread>

#include <array>
#include <string>

namespace zv {

namespace {

constexpr int kLocatorButtons = 10;

// Index 0 keeps the bare name of the designed button; index 3 of CmdLoc1 gives "CmdLoc1(3)", which
// is the fourth button and reads 4.
std::string LocatorButtonName(const char* row, int index) {
    return index == 0 ? std::string(row) : std::string(row) + "(" + std::to_string(index) + ")";
}

using LocatorRow = std::array<QPointer<QAbstractButton>, kLocatorButtons>;

// The first row all shown, and the table's entry with it.
void ShowWholeRow(const QPointer<shell::Mainw>& w, const LocatorRow& row) {
    // A queued call can arrive after the window has been destroyed.
    if (!w) return;
    Controls& c = w->shell().controls();
    if (c.has("CmdLoc1")) c.at("CmdLoc1").visible = true;
    for (const auto& b : row)
        if (b) b->setVisible(true);
}

// This window's labels, slider and locator rows.
class MainwTransportWindow : public ITransportControlsWindow {
public:
    MainwTransportWindow(App& app, shell::Mainw& w) : app_(app), w_(&w) {}

    // Filled by ConnectTransportControls before this object is published; an entry is null when
    // its button does not exist or has been deleted.
    LocatorRow loc1{};
    LocatorRow loc2{};

    // Reads the table, not the widget, so a caption is available even for an entry that has no
    // QLabel. An unknown label or a lost window gives an empty string.
    std::string Caption(const std::string& label) override {
        if (!w_) return {};
        Controls& c = w_->shell().controls();
        return c.has(label) ? c.at(label).caption : std::string();
    }
    void SetCaption(const std::string& label, const std::string& text) override {
        if (!w_) return;
        Controls& c = w_->shell().controls();
        // The table and the widget are updated independently: either may lack the label without
        // stopping the other.
        if (c.has(label)) c.at(label).caption = text;
        if (auto* l = qobject_cast<QLabel*>(w_->control(label))) l->setText(QString::fromStdString(text));
    }
    int SliderValue() override {
        auto* s = w_ ? qobject_cast<QSlider*>(w_->control("SliderTime")) : nullptr;
        // sliderPosition is used because Qt emits actionTriggered before it updates value(). After
        // a step of 10 from 40, a handler run by that signal reads 50 here, while value() is still
        // 40.
        return s ? s->sliderPosition() : 0;
    }
    void SetSliderValue(int percent) override {
        auto* s = w_ ? qobject_cast<QSlider*>(w_->control("SliderTime")) : nullptr;
        // setValue does not emit actionTriggered, so moving the knob from code never starts a
        // seek. Qt clamps the number to the 0 to 100 range set in WireSlider.
        if (s) s->setValue(percent);  // valueChanged keeps the table in step
    }
    void ShowAllLocatorButtons() override {
        QPointer<shell::Mainw> w = w_;
        if (!w) return;
        // On the window's own thread the change is made at once. Otherwise a copy of the row
        // travels with the queued call, which does not wait for the result.
        if (QThread::currentThread() == w->thread()) {
            ShowWholeRow(w, loc1);
            return;
        }
        // A bar-line jump on the clock thread: the widgets change on theirs.
        QMetaObject::invokeMethod(w, [w, row = loc1] { ShowWholeRow(w, row); }, Qt::QueuedConnection);
    }
    // The loop pair's buttons in their colours and "S"/"E" marks in locator
    // order in LabelLocators2 (S2E7, E3S5). Which buttons are enabled, and
    // their tool tips, follow the next song's stored locator set.
    void ShowLoopLocatorButtons() override {
        std::string marks;
        for (int i = 1; i <= kLocatorButtons; ++i) {
            // Each pass starts from grey, so a button that has left the loop pair loses its
            // colour.
            QColor back(192, 192, 192);
            // The start is tested first: with both ends on locator 4 the label reads "S4" and the
            // button takes the start colour. A locator outside 1 to 10 leaves no mark.
            if (app_.song.LoopStartLocator == i) {
                back = QColor(0, 200, 200);
                marks += 'S';
                marks += std::to_string(i);
            } else if (app_.song.LoopEndLocator == i) {
                back = QColor(10, 200, 10);
                marks += 'E';
                marks += std::to_string(i);
            }
            // Locators count from 1 and the array from 0. A missing button, or one of another
            // class, is skipped, but its mark is already in the text.
            if (auto* b = qobject_cast<vbkFlat*>(loc2[static_cast<std::size_t>(i - 1)].data())) {
                b->BackColor = back;
                b->update();
            }
        }
        SetCaption("LabelLocators2", marks);
    }

private:
    App& app_;
    QPointer<shell::Mainw> w_;
};

// The nine siblings of a row's first button follow its place and visibility.
class RowFollower : public QObject {
public:
    RowFollower(QAbstractButton* first, LocatorRow row)
        : QObject(first), first_(first), row_(row) {
        first->installEventFilter(this);
        // Places the siblings once now, since the first button may not move again.
        Place();
    }
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            Place();
            break;
        default:
            break;
        }
        // The event is only observed; the button still gets it.
        return QObject::eventFilter(watched, e);
    }

private:
    void Place() {
        const QRect r = first_->geometry();
        for (int i = 1; i < kLocatorButtons; ++i) {
            QAbstractButton* b = row_[static_cast<std::size_t>(i)];
            if (!b) continue;
            // Siblings sit edge to edge: with the first button at x = 100 and 20 wide, index 3
            // goes to x = 160.
            b->setGeometry(r.translated(r.width() * i, 0));
            // isHidden is true only when the button itself was hidden. A Hide event caused by its
            // window closing or being hidden therefore leaves the siblings' own state alone.
            if (first_->isHidden()) b->hide();
        }
    }
    // The follower is a child of this button and is deleted with it, so the pointer is not
    // guarded.
    QAbstractButton* first_;
    LocatorRow row_;
};

// Presses of any mouse button reach the row's MouseDown handler with the
// button's code (1 left, 2 right, 4 middle).
class LocatorPressFilter : public QObject {
public:
    LocatorPressFilter(QObject* parent, App& app, int index, void (*handler)(App&, int, int))
        : QObject(parent), app_(app), index_(index), handler_(handler) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::MouseButtonPress) return QObject::eventFilter(watched, e);
        const auto* me = static_cast<QMouseEvent*>(e);
        // Other buttons, such as the side buttons of a mouse, still reach the handler, with code
        // 0.
        int code = 0;
        switch (me->button()) {
        case Qt::LeftButton: code = kMouseLeft; break;
        case Qt::RightButton: code = kMouseRight; break;
        case Qt::MiddleButton: code = 4; break;
        default: break;
        }
        handler_(app_, index_, code);
        // The press is consumed, so the button does not handle it and no click follows from it.
        return true;
    }

private:
    App& app_;
    int index_;
    void (*handler_)(App&, int, int);
};

LocatorRow WireLocatorRow(App& app, shell::Mainw& w, const char* row, void (*handler)(App&, int, int)) {
    LocatorRow buttons{};
    auto* first = qobject_cast<QAbstractButton*>(w.control(row));
    // Without the first button the row stays all null, and the code that uses rows skips null
    // entries.
    if (!first) return buttons;
    buttons[0] = first;
    for (int i = 1; i < kLocatorButtons; ++i) {
        // The new buttons share the first one's parent, which owns them and gives them the same
        // coordinate system as RowFollower expects.
        auto* b = new vbkFlat(first->parentWidget(), i);
        b->setObjectName(QString::fromStdString(LocatorButtonName(row, i)));
        b->setFocusPolicy(Qt::NoFocus);
        // Qt keeps a child added to an already visible parent hidden until it is shown explicitly.
        b->setVisible(!first->isHidden());
        buttons[static_cast<std::size_t>(i)] = b;
    }
    // This pass starts at 0 because the designed button needs the same text and press filter as
    // the new ones.
    for (int i = 0; i < kLocatorButtons; ++i) {
        QAbstractButton* b = buttons[static_cast<std::size_t>(i)];
        b->setText(QString::number(i + 1));
        b->setToolTip(first->toolTip());
        // The handler receives the index from 0, so the button reading 3 reports 2.
        b->installEventFilter(new LocatorPressFilter(b, app, i, handler));
    }
    // Made last, because its constructor already places the siblings and it keeps its own copy of
    // the row.
    new RowFollower(first, buttons);
    return buttons;
}

// The slider: pressing the knob holds the display tick off; the release, a
// click on the track or a key step is the one commit.
class SliderFocusFilter : public QObject {
public:
    SliderFocusFilter(QObject* parent, App& app) : QObject(parent), app_(app) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        // The slider still processes the focus change after the handler has run.
        if (e->type() == QEvent::FocusOut) SliderTime_LostFocus(app_);
        return QObject::eventFilter(watched, e);
    }

private:
    App& app_;
};

void WireSlider(App& app, shell::Mainw& w) {
    auto* s = qobject_cast<QSlider*>(w.control("SliderTime"));
    if (!s) return;
    // The slider works in percent of the song, which SetSliderValue and the table's entry share.
    s->setRange(0, 100);
    App* a = &app;
    shell::Mainw* win = &w;
    QObject::connect(s, &QSlider::sliderPressed, s, [a, win] {
        SliderTime_Press(*a);
        if (!win->shell().TimerGesturesEnabled()) win->shell().SetTimerGesturesEnabled(true);
    });
    QObject::connect(s, &QSlider::sliderReleased, s, [a] { CommitSliderSeek(*a); });
    QObject::connect(s, &QAbstractSlider::actionTriggered, s, [a, s](int action) {
        // A drag's moves wait for the release; a track click or key step
        // seeks at once (the knob already stands at its new place).
        if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction || s->isSliderDown())
            return;
        // Steps from keys and track clicks arrive here; the handler can read the new position
        // through SliderValue, although value() has not changed yet.
        SliderTime_Change(*a);
    });
    // The layout table keeps the knob's value, so its next push leaves it.
    QObject::connect(s, &QAbstractSlider::valueChanged, s, [win](int v) {
        // Runs for changes by the user and for those made through SetSliderValue alike.
        Controls& c = win->shell().controls();
        if (c.has("SliderTime")) c.at("SliderTime").value = v;
    });
    s->installEventFilter(new SliderFocusFilter(s, app));
}

void WireButton(App& app, shell::Mainw& w, const char* name, void (*handler)(App&)) {
    auto* b = qobject_cast<QAbstractButton*>(w.control(name));
    if (!b) return;
    App* a = &app;
    // The button is the connection's context, so the connection ends with it. The App is held by
    // plain pointer and must outlive the window.
    QObject::connect(b, &QAbstractButton::clicked, b, [a, handler] { handler(*a); });
}

}  // namespace

// A second call would add another set of siblings and connect each handler twice, so one click
// would act twice.
void ConnectTransportControls(App& app, shell::Mainw& window) {
    auto controls = std::make_shared<MainwTransportWindow>(app, window);
    controls->loc1 = WireLocatorRow(app, window, "CmdLoc1", CmdLoc1_MouseDown);
    controls->loc2 = WireLocatorRow(app, window, "CmdLoc2", CmdLoc2_MouseDown);
    // Published only when both rows are filled, so a handler never finds the window object with
    // rows still to be wired.
    app.controls.window = controls;
    WireSlider(app, window);
    // The names must match those of the window's controls; a name it does not have is passed over
    // without a message.
    WireButton(app, window, "vbkPlay", vbkPlay_Click);
    WireButton(app, window, "vbkPause", vbkPause_Click);
    WireButton(app, window, "vbkSTOP", vbkSTOP_Click);
    WireButton(app, window, "vbkNext", vbkNext_Click);
    WireButton(app, window, "vbkFF", vbkFF_Click);
    WireButton(app, window, "vbkRw", vbkRw_Click);
    WireButton(app, window, "TempoDown", TempoDown_Click);
    WireButton(app, window, "TempoUp", TempoUp_Click);
    WireButton(app, window, "TempoDown2", TempoDown2_Click);
    WireButton(app, window, "TempoUp2", TempoUp2_Click);
    WireButton(app, window, "ButtonToneM", ButtonToneM_Click);
    WireButton(app, window, "ButtonToneP", ButtonToneP_Click);
    WireButton(app, window, "ButtonToneM2", ButtonToneM2_Click);
    WireButton(app, window, "ButtonToneP2", ButtonToneP2_Click);
}

}  // namespace zv
