/*
 * Counts whole milliseconds on the steady clock from the moment each clock object is constructed.
 */
#include "platform/time/monotonic_clock.h"

#include <chrono>

namespace zv::platform {

namespace {
std::int64_t SteadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

SteadyMonotonicClock::SteadyMonotonicClock() : originNs_(SteadyNs()) {}

// The division truncates: 1,999,999 ns after construction still reads as 1.
std::int64_t SteadyMonotonicClock::NowMs() const { return (SteadyNs() - originNs_) / 1000000; }

}  // namespace zv::platform
