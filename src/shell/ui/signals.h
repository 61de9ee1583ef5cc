#pragma once
// Ending the program from outside: SIGTERM, SIGINT and SIGHUP, and the
// desktop's log-out request, run the main window's close path (the same
// shut-down as a window-manager close, without the question) on the UI
// thread. The signal handler itself only writes one byte into a pipe; a
// socket notifier on the event loop reads it and does the work.

#include <QObject>

#include <csignal>

#include <functional>

class QSocketNotifier;

namespace zv::shell {

class Mainw;

class CloseSignalWatcher : public QObject {
    Q_OBJECT
public:
    // onClose runs on the thread that owns the watcher (the UI thread), once
    // per signal or log-out request that arrives; the shell's close path
    // itself runs the shut-down at most once. Only one watcher can exist at a
    // time (signal handlers are process-wide); a second one stays inactive.
    explicit CloseSignalWatcher(std::function<void()> onClose, QObject* parent = nullptr);
    ~CloseSignalWatcher() override;

    // True when the handlers are installed (this is the process's watcher).
    bool active() const { return active_; }

private:
    void Drain();

    std::function<void()> onClose_;
    QSocketNotifier* notifier_ = nullptr;
    bool active_ = false;
    int fds_[2] = {-1, -1};                          // the self-pipe: read, write
    struct sigaction previous_[3] = {};              // SIGTERM, SIGINT, SIGHUP before us
};

// Installs a watcher owned by the main window that runs its close path.
CloseSignalWatcher* WatchCloseSignals(Mainw& window);

}  // namespace zv::shell
