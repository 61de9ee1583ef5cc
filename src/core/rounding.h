#pragma once
// The two ways the program turns a real number into a whole one: "rounded"
// values round halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2);
// "integer part" values drop the fraction (2.9 -> 2, -2.9 -> -2).
// Both saturate at the target type's limits and give 0 for NaN, so an
// out-of-range value never becomes undefined behaviour.

#include <cmath>
#include <cstdint>
#include <limits>

namespace zv {

namespace detail {
template <typename Int>
Int SaturateWhole(double whole) {
    if (std::isnan(whole)) return 0;
    // Compare in double: the limits of 64-bit types are not all exact doubles,
    // so the upper test uses the first double above the maximum.
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hiExclusive = static_cast<double>(std::numeric_limits<Int>::max() / 2 + 1) * 2.0;
    if (whole < lo) return std::numeric_limits<Int>::min();
    if (whole >= hiExclusive) return std::numeric_limits<Int>::max();
    return static_cast<Int>(whole);
}
}  // namespace detail

// x rounded to the nearest whole number, halves to even, as a double.
inline double roundHalfEvenReal(double x) {
    if (!std::isfinite(x)) return x;
    const double r = std::round(x);  // halves away from zero
    if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
    return r;
}

template <typename Int = int64_t>
Int roundHalfEvenTo(double x) {
    return detail::SaturateWhole<Int>(roundHalfEvenReal(x));
}

inline int64_t roundHalfEven(double x) { return roundHalfEvenTo<int64_t>(x); }

// The integer part: the fraction dropped, towards zero.
template <typename Int = int64_t>
Int integerPartTo(double x) {
    return detail::SaturateWhole<Int>(std::trunc(x));
}

inline int64_t integerPart(double x) { return integerPartTo<int64_t>(x); }

}  // namespace zv
