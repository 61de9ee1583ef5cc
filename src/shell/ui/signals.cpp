#include "shell/ui/signals.h"

#include "shell/ui/mainw.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace zv::shell {

namespace {

constexpr std::array<int, 3> kCloseSignals = {SIGTERM, SIGINT, SIGHUP};

// The write end of the active watcher's self-pipe, read by the handler. A
// signal handler can reach nothing but process-wide state, so this is the one
// such variable; -1 while no watcher is active.
std::atomic<int> gSignalWriteFd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnCloseSignal(int sig) {
    // Only async-signal-safe work: one byte into a non-blocking pipe. A full
    // pipe already holds a pending wake-up, so a lost byte loses nothing.
    const int saved = errno;
    const int fd = gSignalWriteFd.load();
    if (fd >= 0) {
        const unsigned char b = static_cast<unsigned char>(sig);
        [[maybe_unused]] const ssize_t n = ::write(fd, &b, 1);
    }
    errno = saved;
}

}  // namespace

CloseSignalWatcher::CloseSignalWatcher(std::function<void()> onClose, QObject* parent)
    : QObject(parent), onClose_(std::move(onClose)) {
    setObjectName("CloseSignalWatcher");
    if (gSignalWriteFd.load() >= 0) return;  // another watcher owns the handlers
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) {
        fds_[0] = fds_[1] = -1;
        return;
    }
    gSignalWriteFd.store(fds_[1]);
    for (std::size_t i = 0; i < kCloseSignals.size(); ++i) {
        struct sigaction sa = {};
        sa.sa_handler = OnCloseSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        ::sigaction(kCloseSignals[i], &sa, &previous_[i]);
    }
    notifier_ = new QSocketNotifier(fds_[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
    active_ = true;
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
#if QT_CONFIG(sessionmanager)
        // The desktop's log-out: shut down now, while the session still
        // waits for the answer.
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            if (onClose_) onClose_();
        });
#endif
    }
}

CloseSignalWatcher::~CloseSignalWatcher() {
    if (!active_) return;
    for (std::size_t i = 0; i < kCloseSignals.size(); ++i) ::sigaction(kCloseSignals[i], &previous_[i], nullptr);
    gSignalWriteFd.store(-1);
    delete notifier_;
    notifier_ = nullptr;
    ::close(fds_[0]);
    ::close(fds_[1]);
}

void CloseSignalWatcher::Drain() {
    unsigned char buf[64];
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(fds_[0], buf, sizeof buf);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    if (any && onClose_) onClose_();
}

CloseSignalWatcher* WatchCloseSignals(Mainw& window) {
    Mainw* w = &window;
    return new CloseSignalWatcher(
        [w] {
            if (!w->shell().ExitStarted()) w->shell().CloseRequested();
        },
        w);
}

}  // namespace zv::shell
