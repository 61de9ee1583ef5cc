/*
 * Turns wake-ups from another thread into queued Qt calls.
 */
#include "media/audio_event_pump.h"

#include <QMetaObject>

namespace zv {

AudioEventPump::AudioEventPump(QObject* context, std::function<void()> deliver)
    : context_(context), deliver_(std::move(deliver)) {}

void AudioEventPump::Wake() {
    if (posted_.exchange(true)) return;  // one call in flight delivers everything
    QMetaObject::invokeMethod(
        context_,
        [this] {
            // Cleared before delivering, so a Wake during deliver_ posts another call.
            posted_.store(false);
            deliver_();
        },
        Qt::QueuedConnection);
}

}  // namespace zv
