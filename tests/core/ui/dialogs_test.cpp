/*
 * Drives the core dialogs as real Qt widgets: the wait window, message boxes, shell opening, the
 * wheel hook, the scroll helper and the debug console. A modal box blocks its caller, so its
 * answer is queued on a timer before the box opens. Closed windows may outlive the call that
 * closes them, so the wait window tests flush deferred deletes before they count or build again.
 * The wait window and the hooked form are state that lasts between calls, which is why those tests
 * end by hiding or unhooking.
 */
#include "core/app.h"
#include "core/core_state.h"
#include "core/ui/dialogs.h"
#include "core/ui/forms.h"
#include "core/ui/input_helpers.h"
#include "core/ui/message_box.h"
#include "core/ui/wait_window.h"
#include "tests/support/fake_services.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Walks Qt's own list of top-level widgets instead of asking FindWaitingW, which returns a single
// pointer and so could not reveal a duplicate window.
int CountWaitingWindows() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("WaitingW")) ++n;
    return n;
}

// Carries out pending deleteLater() calls at once; the null receiver means for all objects. The
// tests do not return to an outer event loop, where Qt would normally do this.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(WaitWindow, SecondCallUpdatesTheOneWindow) {
    ShowWaitWindow("Import", "Reading folder 1", WaitWindowAction::Show);
    ShowWaitWindow("Import", "Reading folder 2", WaitWindowAction::Show);
    EXPECT_EQ(CountWaitingWindows(), 1);
    WaitingW* w = FindWaitingW();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Wait"));
    EXPECT_EQ(w->SUBTITLE->text(), QStringLiteral("Reading folder 2"));
    EXPECT_EQ(w->TITLE->text(), QStringLiteral("Import"));
    EXPECT_FALSE(w->CMDClose->isVisible());

    ShowWaitWindow("", "", WaitWindowAction::Hide);
    // The count below sees every living top-level widget, so a window still queued for deletion
    // would make it 1 instead of 0.
    FlushDeletes();
    EXPECT_EQ(FindWaitingW(), nullptr);
    EXPECT_EQ(CountWaitingWindows(), 0);
}

TEST(WaitWindow, HideWhenNotShownDoesNothing) {
    ShowWaitWindow("", "", WaitWindowAction::Hide);
    ShowWaitWindow("", "", WaitWindowAction::Hide);
    FlushDeletes();
    EXPECT_EQ(FindWaitingW(), nullptr);
}

// A caller learns that the performer closed the window by asking for it.
TEST(WaitWindow, CloseButtonUnloadsIt) {
    ShowWaitWindow("Export", "Song 1 of 3", WaitWindowAction::Show);
    WaitingW* w = FindWaitingW();
    ASSERT_NE(w, nullptr);
    // The button starts hidden, as the first wait window test checks, so it is shown before the
    // click.
    w->CMDClose->show();
    w->CMDClose->click();
    // Checked before the deletes are flushed: the lookup has to forget the window as soon as the
    // button is clicked, not when the object is finally destroyed. Otherwise the next Show could
    // write into a window about to be deleted.
    EXPECT_EQ(FindWaitingW(), nullptr);
    FlushDeletes();
    ShowWaitWindow("Export", "again", WaitWindowAction::Show);
    ASSERT_NE(FindWaitingW(), nullptr);
    EXPECT_EQ(FindWaitingW()->SUBTITLE->text(), QStringLiteral("again"));
    ShowWaitWindow("", "", WaitWindowAction::Hide);
    FlushDeletes();
}

// Answers the next message box that opens; records what it showed.
struct BoxAnswer {
    QMessageBox::StandardButton press;  // NoButton: press Esc
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// The zero timer cannot fire until an event loop runs, and the next one is the loop inside the
// modal box. Call this before opening the box, and keep the BoxAnswer alive until the box has
// closed, because the lambda holds it by reference.
void AnswerNextBox(BoxAnswer& a) {
    QTimer::singleShot(0, [&a] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        a.title = box->windowTitle();
        a.text = box->text();
        a.icon = box->icon();
        a.buttons = box->standardButtons();
        // reject() closes the box with no button clicked, so the answer then depends on how Show
        // maps a dismissed box.
        if (a.press == QMessageBox::NoButton)
            box->reject();
        else
            box->button(a.press)->click();
    });
}

TEST(MessageBoxService, TitlesIconsButtonsAndAnswers) {
    QtMessageBox service;
    // The first three fields are played into the service and the last three are what must come
    // out. The Qt icon and buttons are read from the open box, the answer from Show's return
    // value.
    struct Case {
        MsgIcon icon;
        MsgButtons buttons;
        QMessageBox::StandardButton press;
        QMessageBox::Icon qicon;
        QMessageBox::StandardButtons qbuttons;
        MsgAnswer answer;
    };
    // The NoButton rows cover dismissal for different button sets: a lone Ok still answers Ok,
    // YesNo answers No and YesNoCancel answers Cancel.
    const Case cases[] = {
        {MsgIcon::Critical, MsgButtons::Ok, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok, MsgAnswer::Ok},
        {MsgIcon::Exclamation, MsgButtons::Ok, QMessageBox::NoButton, QMessageBox::Warning, QMessageBox::Ok,
         MsgAnswer::Ok},
        {MsgIcon::Information, MsgButtons::Ok, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok,
         MsgAnswer::Ok},
        {MsgIcon::None, MsgButtons::YesNo, QMessageBox::Yes, QMessageBox::NoIcon,
         QMessageBox::Yes | QMessageBox::No, MsgAnswer::Yes},
        {MsgIcon::None, MsgButtons::YesNo, QMessageBox::No, QMessageBox::NoIcon,
         QMessageBox::Yes | QMessageBox::No, MsgAnswer::No},
        // Esc on a question means No, never Yes.
        {MsgIcon::Question, MsgButtons::YesNo, QMessageBox::NoButton, QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No, MsgAnswer::No},
        {MsgIcon::None, MsgButtons::YesNoCancel, QMessageBox::NoButton, QMessageBox::NoIcon,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, MsgAnswer::Cancel},
        {MsgIcon::None, MsgButtons::OkCancel, QMessageBox::Cancel, QMessageBox::NoIcon,
         QMessageBox::Ok | QMessageBox::Cancel, MsgAnswer::Cancel},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        BoxAnswer a{c.press, {}, {}, QMessageBox::NoIcon, {}};
        // Has to come before Show, which does not return until the box is closed.
        AnswerNextBox(a);
        EXPECT_EQ(service.Show("Info", "Confirm to quit?", c.icon, c.buttons), c.answer);
        EXPECT_EQ(a.title, QStringLiteral("Info"));
        EXPECT_EQ(a.icon, c.qicon);
        EXPECT_EQ(a.buttons, c.qbuttons);
    }
}

// Texts with CR LF show as lines; markup in a file name shows as typed.
TEST(MessageBoxService, TextIsPlainWithLineBreaks) {
    QtMessageBox service;
    BoxAnswer a{QMessageBox::Ok, {}, {}, QMessageBox::NoIcon, {}};
    AnswerNextBox(a);
    // The CR is dropped and the LF kept, so the break is a single line feed. The tags must come
    // back letter for letter, neither stripped nor escaped.
    service.Show("Error!", "File access error.\r\nCannot load : <b>x</b>.txt", MsgIcon::Critical, MsgButtons::Ok);
    EXPECT_EQ(a.text, QStringLiteral("File access error.\nCannot load : <b>x</b>.txt"));
}

TEST(ShellOpen, FailureShowsTheErrorWithItsCode) {
    App app;
    // The table must be long enough before slots 123 and 132 are assigned, since operator[] does
    // not grow a vector.
    app.core.lang.UiText.resize(730);
    app.core.lang.UiText[123] = "Error!";
    app.core.lang.UiText[132] = "Impossible to open web page.";
    auto box = std::make_shared<test::ScriptedMessageBox>();
    app.core.services.messages = box;
    std::vector<std::string> opened;
    // Stands in for the desktop opener: it records the target and returns a nonzero code, which
    // ShellOpen reports as failure. The 2 reappears in the message, built as slot 132, CR LF, slot
    // 123, then ": 2.".
    auto failing = [&](const std::string& t) { opened.push_back(t); return 2; };
    EXPECT_FALSE(ShellOpen(app, "/no/such/file.pdf", failing));
    ASSERT_EQ(box->shown.size(), 1u);
    EXPECT_EQ(box->shown[0].title, "Error!");
    EXPECT_EQ(box->shown[0].text, "Impossible to open web page.\r\nError!: 2.");
    EXPECT_EQ(box->shown[0].icon, MsgIcon::Critical);

    // A return of 0 means success, so no second message may appear. Both openers write to the same
    // vector, which shows that each target was passed on once, unchanged and in order.
    EXPECT_TRUE(ShellOpen(app, "https://example.org/help", [&](const std::string& t) {
        opened.push_back(t);
        return 0;
    }));
    EXPECT_EQ(box->shown.size(), 1u);
    EXPECT_EQ(opened, (std::vector<std::string>{"/no/such/file.pdf", "https://example.org/help"}));
}

TEST(ShellOpen, DesktopOpenRefusesWhatDoesNotExist) {
    // An empty target and a missing path give the same nonzero code as the failing opener above,
    // so ShellOpen would treat them as failures.
    EXPECT_EQ(DesktopOpen(""), 2);
    EXPECT_EQ(DesktopOpen("/definitely/not/here/song.kar"), 2);
}

// A form with the wheel method the hook calls.
class WheelForm : public QWidget {
    Q_OBJECT
public:
    // One entry per call, in the order keys, rotation, x, y.
    std::vector<std::array<int, 4>> calls;
public Q_SLOTS:
    // As a slot of a Q_OBJECT class it can be invoked through the meta-object system; the
    // dialogs_test.moc include at the end of the file supplies the code for that.
    void MouseWheel(int keys, int rotation, int x, int y) { calls.push_back({keys, rotation, x, y}); }
};

// Sends the event directly to the widget, with the left button held, local position (5, 6) and
// global position (105, 206). The vertical turn goes into the y part of the angle delta and the
// sideways turn into x.
void Wheel(QWidget* w, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier, int sideways = 0) {
    QWheelEvent ev(QPointF(5, 6), QPointF(105, 206), QPoint(), QPoint(sideways, delta), Qt::LeftButton, mods,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &ev);
}

TEST(MouseWheelHook, ForwardsToTheHookedFormOnly) {
    WheelForm a, b;
    HookMouseWheel(&a);
    Wheel(&a, 120, Qt::ControlModifier);
    Wheel(&a, -240);
    Wheel(&b, 120);
    ASSERT_EQ(a.calls.size(), 2u);
    // Left button 1 plus Control 8 gives keys 9. The position is the global one, 105 and 206, not
    // the local 5 and 6.
    EXPECT_EQ(a.calls[0], (std::array<int, 4>{1 + 8, 120, 105, 206}));
    EXPECT_EQ(a.calls[1][1], -240);
    EXPECT_TRUE(b.calls.empty());
    // A sideways wheel scrolls no hooked list.
    Wheel(&a, 0, Qt::NoModifier, 120);
    // The sideways event still reaches the form, but with rotation 0. Its entry is removed below
    // so that the later count for a stays at 2.
    ASSERT_EQ(a.calls.size(), 3u);
    EXPECT_EQ(a.calls[2][1], 0);
    a.calls.pop_back();

    HookMouseWheel(&b);  // one form at a time
    Wheel(&a, 120);
    Wheel(&b, 120);
    EXPECT_EQ(a.calls.size(), 2u);
    EXPECT_EQ(b.calls.size(), 1u);
    EXPECT_EQ(MouseWheelHookedForm(), &b);

    // The second call finds nothing hooked and must do no harm. Unhooking also matters because
    // both forms live on this test's stack.
    UnhookMouseWheel();
    UnhookMouseWheel();
    Wheel(&b, 120);
    EXPECT_EQ(b.calls.size(), 1u);
    EXPECT_EQ(MouseWheelHookedForm(), nullptr);
}

TEST(ScrollControl, LinesAndPagesCountTimes) {
    QListWidget list;
    for (int i = 0; i < 200; ++i) list.addItem(QString::number(i));
    list.resize(100, 100);
    // In this mode one bar unit is one item, so three line steps move the value by exactly 3.
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    list.show();
    QScrollBar* bar = list.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10);
    ScrollControl(&list, kScrollLineDown, 3);
    EXPECT_EQ(bar->value(), 3);
    ScrollControl(&list, kScrollLineUp, 1);
    EXPECT_EQ(bar->value(), 2);
    // Zero repeats, an unknown command and a null widget each have to leave the bar at 2.
    ScrollControl(&list, kScrollLineDown, 0);
    ScrollControl(&list, 9, 5);
    ScrollControl(nullptr, kScrollLineDown, 5);
    EXPECT_EQ(bar->value(), 2);
    ScrollControl(&list, kScrollPageDown, 1);
    EXPECT_EQ(bar->value(), 2 + bar->pageStep());
    ScrollControlBy(&list, kScrollLineDown, 1);  // no horizontal range: nothing moves
    EXPECT_EQ(list.horizontalScrollBar()->value(), 0);
}

TEST(MouseButtons, NoneHeld) { EXPECT_EQ(GetMouseButtons(), 0); }

TEST(FormDebug, ShowsTheErrorList) {
    App app;
    app.core.debug.Add("LoadBankFile", "bank.zbk unreadable");
    Mainw w(app);
    FormDebug* dbg = w.ShowDebugConsole();
    ASSERT_NE(dbg, nullptr);
    EXPECT_TRUE(dbg->isVisible());
    EXPECT_FALSE(dbg->isModal());
    EXPECT_TRUE(dbg->errors->toPlainText().contains(QStringLiteral("LoadBankFile: bank.zbk unreadable")));
    // The second call must return the same window with its text brought up to date, including an
    // entry added while the console was already open.
    app.core.debug.Add("InitVideo", "no device");
    EXPECT_EQ(w.ShowDebugConsole(), dbg);  // one console
    EXPECT_TRUE(dbg->errors->toPlainText().contains(QStringLiteral("InitVideo")));
}

}  // namespace
}  // namespace zv

#include "dialogs_test.moc"
