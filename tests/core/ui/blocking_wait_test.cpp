/*
 * Runs the blocking wait against Qt's real event queue, with a fake clock so that no real time is
 * spent. During a wait the widget must go on painting, while key presses are held back and
 * delivered afterwards. Esc is the exception when aborting is allowed: the wait has to find it
 * among the held input and stop early. The last test checks Qt's own timer back end for one-shot
 * and stopped timers.
 */
#include "platform/time/blocking_wait.h"
#include "platform/time/timer_service.h"
#include "tests/support/fake_time.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace zv {
namespace {

class Probe : public QWidget {
public:
    int paints = 0;
    std::vector<int> keys;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
    void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
};

// The real event pump with a hand-driven clock: every slice runs the pending
// events (with nothing left to wait for) and moves the clock on.
struct PumpRig {
    test::FakeMonotonicClock clock;
    std::function<void()> onSlice;
    // The Esc query is left empty here, so an early end can come only from an Esc press found in
    // the event queue. Events run before the clock moves, so whatever onSlice posts is handled
    // within the same slice.
    platform::EventLoopBlockingWait wait{clock, {}, [this](int ms) {
                                             if (onSlice) onSlice();
                                             platform::RunEventsExcludingInput(0);
                                             clock.Advance(ms);
                                         }};
};

TEST(BlockingWaitEvents, PaintsButHoldsKeysUntilTheEnd) {
    Probe w;
    w.resize(50, 50);
    w.show();
    QApplication::processEvents();
    PumpRig rig;
    // Taken after the first events have run, so the painting caused by show() is not counted as
    // painting during the wait.
    const int paintsBefore = w.paints;
    bool posted = false;
    rig.onSlice = [&] {
        if (!posted) {
            posted = true;
            // Posted once, from inside the wait. Qt takes ownership of a posted event, so it must
            // be allocated with new.
            QApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        }
        // Asks for a repaint in each slice, otherwise there might be nothing to paint during the
        // wait.
        w.update();
    };
    EXPECT_FALSE(rig.wait.Wait(300, true));
    EXPECT_EQ(rig.clock.now, 300);
    EXPECT_GT(w.paints, paintsBefore);
    EXPECT_TRUE(w.keys.empty());
    QApplication::processEvents();  // after the wait the key arrives
    EXPECT_EQ(w.keys, std::vector<int>{Qt::Key_A});
}

TEST(BlockingWaitEvents, EscPressEndsTheWaitEarly) {
    Probe w;
    w.show();
    PumpRig rig;
    rig.onSlice = [&] {
        // Works because a slice begins at exactly 100. If the slice length stopped dividing 100,
        // Esc would never be posted and this test would fail.
        if (rig.clock.now == 100)
            QApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };
    EXPECT_TRUE(rig.wait.Wait(300, true));
    EXPECT_LT(rig.clock.now, 300);
    QApplication::processEvents();
}

TEST(BlockingWaitEvents, EscIgnoredWhenNotAborting) {
    Probe w;
    w.show();
    PumpRig rig;
    rig.onSlice = [&] {
        if (rig.clock.now == 100)
            QApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    };
    EXPECT_FALSE(rig.wait.Wait(300, false));
    EXPECT_EQ(rig.clock.now, 300);
    QApplication::processEvents();
    // Without the abort flag Esc is an ordinary key: it is neither lost nor acted on, and reaches
    // the widget after the wait.
    EXPECT_EQ(w.keys, std::vector<int>{Qt::Key_Escape});
}

TEST(QtTimers, OneShotFiresOnceAndStopPreventsFiring) {
    platform::QtTimerService timers;
    int fired = 0, stopped = 0;
    const platform::TimerId a = timers.Start(0, false, [&] { ++fired; });
    const platform::TimerId b = timers.Start(0, false, [&] { ++stopped; });
    EXPECT_NE(a, b);
    // Stopped before the event loop has had a chance to run, so the handler must not be called
    // even though the timer was already due.
    timers.Stop(b);
    EXPECT_FALSE(timers.IsActive(b));
    // The number of rounds is limited so that a timer that never fires fails the test instead of
    // hanging it.
    for (int i = 0; i < 5 && fired == 0; ++i) QApplication::processEvents();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(stopped, 0);
    EXPECT_FALSE(timers.IsActive(a));
    // One more round would show up a timer that wrongly repeats.
    QApplication::processEvents();
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace zv
