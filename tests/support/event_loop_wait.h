#pragma once
// Waiting in the event loop for what another thread posts back: a walk's
// results and its end arrive as queued calls.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace zv::test {

// Runs the event loop until done() holds, for 20 s at the most. A short
// timer wakes the loop so the bound is seen even when nothing is posted.
inline bool RunEventsUntil(const std::function<bool()>& done) {
    QTimer wake;
    wake.start(20);
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    return done();
}

}  // namespace zv::test
