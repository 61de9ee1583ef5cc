/*
 * Passes wheel turns on a chosen form to that form's MouseWheel method, and offers small helpers
 * for scrolling, mouse buttons, window opacity and combo boxes. The hook is one event filter
 * object owned by the application, created by the first HookMouseWheel and reused afterwards; it
 * holds the current form, which the unhook and query functions read through FindHook. The scroll
 * functions share one routine and differ only in orientation.
 */
#include "core/ui/input_helpers.h"

#include <QComboBox>

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace zv {

namespace {

constexpr const char* kHookName = "zvMouseWheelHook";

// Lives as a child of the application, so the hooked form is remembered
// without a global of our own.
class MouseWheelHook : public QObject {
public:
    explicit MouseWheelHook(QObject* parent) : QObject(parent) { setObjectName(kHookName); }
    // Becomes null by itself when the form is destroyed, so the hook never compares with or calls
    // a dead window.
    QPointer<QWidget> form;

protected:
    bool eventFilter(QObject* watched, QEvent* ev) override {
        if (ev->type() != QEvent::Wheel || watched != form) return false;
        auto* we = static_cast<QWheelEvent*>(ev);
        // The keys add up as bits: the left button held with Ctrl gives 1 + 8 = 9.
        int keys = 0;
        const Qt::MouseButtons b = we->buttons();
        if (b & Qt::LeftButton) keys |= 1;
        if (b & Qt::RightButton) keys |= 2;
        if (we->modifiers() & Qt::ShiftModifier) keys |= 4;
        if (we->modifiers() & Qt::ControlModifier) keys |= 8;
        if (b & Qt::MiddleButton) keys |= 16;
        // Only the vertical wheel scrolls the hooked lists; a sideways turn
        // still reaches the form, as a rotation of 0.
        const int rotation = we->angleDelta().y();
        const QPointF g = we->globalPosition();
        // The method is looked up by name at run time, so the form must declare it as a slot or
        // Q_INVOKABLE with four int parameters; otherwise the call fails and the result is
        // ignored. The direct connection runs it before the filter returns.
        QMetaObject::invokeMethod(form, "MouseWheel", Qt::DirectConnection, Q_ARG(int, keys),
                                  Q_ARG(int, rotation), Q_ARG(int, static_cast<int>(std::lround(g.x()))),
                                  Q_ARG(int, static_cast<int>(std::lround(g.y()))));
        return false;  // the form's own wheel handling still runs
    }
};

// Null without an application object, or when no hook exists and create is false. MouseWheelHook
// has no Q_OBJECT of its own, so the search rests on the object name, which must stay unique among
// the application's direct children.
MouseWheelHook* FindHook(bool create) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return nullptr;
    auto* hook = app->findChild<MouseWheelHook*>(QLatin1String(kHookName), Qt::FindDirectChildrenOnly);
    if (!hook && create) hook = new MouseWheelHook(app);
    return hook;
}

// A scroll area yields the bar of the wanted orientation; a slider or scroll bar passed directly
// is returned whatever its own orientation.
QAbstractSlider* ScrollBarOf(QWidget* control, Qt::Orientation o) {
    if (!control) return nullptr;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
        return o == Qt::Vertical ? static_cast<QAbstractSlider*>(area->verticalScrollBar())
                                 : static_cast<QAbstractSlider*>(area->horizontalScrollBar());
    if (auto* slider = qobject_cast<QAbstractSlider*>(control)) return slider;
    return nullptr;
}

void Scroll(QWidget* control, Qt::Orientation o, int code, int count) {
    QAbstractSlider* bar = ScrollBarOf(control, o);
    if (!bar || count < 1) return;
    QAbstractSlider::SliderAction action;
    switch (code) {
        case kScrollLineUp: action = QAbstractSlider::SliderSingleStepSub; break;
        case kScrollLineDown: action = QAbstractSlider::SliderSingleStepAdd; break;
        case kScrollPageUp: action = QAbstractSlider::SliderPageStepSub; break;
        case kScrollPageDown: action = QAbstractSlider::SliderPageStepAdd; break;
        default: return;
    }
    // Each action moves by the bar's own step and stops at its range: with a page step of 10 and a
    // maximum of 100, two page-downs from 85 give 95, then 100.
    for (int i = 0; i < count; ++i) bar->triggerAction(action);
}

}  // namespace

void HookMouseWheel(QWidget* form) {
    MouseWheelHook* hook = FindHook(true);
    if (!hook || !form) return;
    if (hook->form) hook->form->removeEventFilter(hook);
    hook->form = form;
    form->installEventFilter(hook);
}

void UnhookMouseWheel() {
    MouseWheelHook* hook = FindHook(false);
    if (!hook) return;
    if (hook->form) hook->form->removeEventFilter(hook);
    hook->form = nullptr;
}

QWidget* MouseWheelHookedForm() {
    MouseWheelHook* hook = FindHook(false);
    return hook ? hook->form.data() : nullptr;
}

void ScrollControl(QWidget* control, int code, int count) { Scroll(control, Qt::Vertical, code, count); }
void ScrollControlBy(QWidget* control, int code, int count) { Scroll(control, Qt::Horizontal, code, count); }

// These bits differ from the wheel hook's keys: the middle button is 4 here and 16 there, where 4
// means Shift.
int GetMouseButtons() {
    const Qt::MouseButtons b = QGuiApplication::mouseButtons();
    return ((b & Qt::LeftButton) ? 1 : 0) | ((b & Qt::RightButton) ? 2 : 0) | ((b & Qt::MiddleButton) ? 4 : 0);
}

void ClearWindowTransparency(QWidget* window) {
    if (!window) return;
    window->setWindowOpacity(1.0);
    window->setAttribute(Qt::WA_TranslucentBackground, false);
}

void ComboClear(QComboBox* combo) {
    if (combo) combo->clear();
}

// The value is stored as the item's user data, where itemData and currentData find it.
void ComboAddItem(QComboBox* combo, const QString& text, qint32 value) {
    if (combo) combo->addItem(text, QVariant(value));
}

}  // namespace zv
