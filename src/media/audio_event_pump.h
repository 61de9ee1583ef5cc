#pragma once
// Brings the audio engine's events to the UI thread: the engine's notifier
// thread calls Wake(), which posts one queued call (coalesced while one is
// pending) that delivers every waiting event on the thread of `context`.

#include <QObject>

#include <atomic>
#include <functional>

namespace zv {

class AudioEventPump {
public:
    // `deliver` runs on the thread `context` lives in (the UI thread).
    AudioEventPump(QObject* context, std::function<void()> deliver);
    // Any thread.
    void Wake();

private:
    QObject* context_;
    std::function<void()> deliver_;
    std::atomic<bool> posted_{false};
};

}  // namespace zv
