#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// The rounding the rules are written with: Round takes halves to the even
// neighbour (1.5 and 2.5 both give 2), Trunc drops the fraction toward zero.
// Both work on the wide value, as the arithmetic around them does.
namespace RuleMath {

inline int64_t ClampToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(std::numeric_limits<int64_t>::min()))
        return std::numeric_limits<int64_t>::min();
    if (value >= static_cast<double>(std::numeric_limits<int64_t>::max()))
        return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(value);
}

// Halves to even relies on the default rounding mode, which nothing changes.
inline int64_t Round(double value) { return ClampToInt64(std::rint(value)); }
inline int64_t Trunc(double value) { return ClampToInt64(std::trunc(value)); }

// Stores a wide result in a single-precision field.
inline float Single(double value) { return static_cast<float>(value); }

} // namespace RuleMath
