#pragma once
// The engine test binary has no Qt application of its own; tests that need
// an event loop (local sockets, event filters) make one here, once.

#include <QCoreApplication>

#include <functional>

namespace zv::platform_test {

inline QCoreApplication* EnsureCoreApp() {
    if (auto* app = QCoreApplication::instance()) return app;
    static int argc = 1;
    static char name[] = "zv_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return &app;
}

// Runs the event loop until done() holds; gives up after a generous bound so
// that a broken channel fails the test instead of hanging it.
inline bool ProcessEventsUntil(const std::function<bool()>& done, int maxRounds = 20000) {
    for (int i = 0; i < maxRounds && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

}  // namespace zv::platform_test
