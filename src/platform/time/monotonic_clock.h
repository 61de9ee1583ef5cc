#pragma once
// A clock that never goes backwards, read in milliseconds. Waits, fades and
// splash timings read it through this interface so tests can drive time by
// hand instead of sleeping.

#include <cstdint>

namespace zv::platform {

class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    // Milliseconds since an arbitrary fixed point (the process start for the
    // real clock); only differences between two readings mean anything.
    virtual std::int64_t NowMs() const = 0;
};

// The real clock: std::chrono::steady_clock.
class SteadyMonotonicClock : public MonotonicClock {
public:
    SteadyMonotonicClock();
    std::int64_t NowMs() const override;

private:
    std::int64_t originNs_;
};

}  // namespace zv::platform
