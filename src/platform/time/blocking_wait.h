#pragma once
// A wait that blocks the caller (a start delay, a count-in, a pause after a
// SysEx message) while windows keep painting. No keyboard, mouse, wheel or
// touch input is delivered during the wait: the input is held back and
// delivered once the wait ends, so a key pressed during a count-in is not
// lost and cannot start a second command in the middle of the first. Esc can
// end the wait early.

#include "platform/time/monotonic_clock.h"

#include <functional>

namespace zv::platform {

class IBlockingWait {
public:
    virtual ~IBlockingWait() = default;
    // Waits ms milliseconds (nothing for ms <= 0). With escAborts, returns
    // true as soon as Esc is seen held or pressed; otherwise false at the end.
    virtual bool Wait(int ms, bool escAborts) = 0;
};

// Runs window events, except user input, until the time is up.
class EventLoopBlockingWait : public IBlockingWait {
public:
    // escDown: whether the key-state tracker reports Esc down now (may be
    // empty). idle(maxMs): lets events run for at most maxMs; the default
    // sleeps in a local event loop until an event or the time limit arrives.
    EventLoopBlockingWait(const MonotonicClock& clock, std::function<bool()> escDown,
                          std::function<void(int maxMs)> idle = {});
    bool Wait(int ms, bool escAborts) override;

private:
    const MonotonicClock& clock_;
    std::function<bool()> escDown_;
    std::function<void(int)> idle_;
};

// Runs pending events except user input, waiting up to maxMs for them in a
// local QEventLoop that excludes user input. maxMs 0 only runs what is pending.
void RunEventsExcludingInput(int maxMs);

}  // namespace zv::platform
