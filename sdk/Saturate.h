// Double-to-integer conversion that cannot overflow: the value is clamped in double before
// it is truncated, and NaN takes the caller's conservative value.
#pragma once

#include <cmath>
#include <cstdint>

inline int64_t SaturatingTrunc(double v, int64_t lo, int64_t hi, int64_t nanValue) {
  if (std::isnan(v)) return nanValue;
  if (v <= static_cast<double>(lo)) return lo;
  if (v >= static_cast<double>(hi)) return hi;
  return static_cast<int64_t>(v);  // truncation toward zero
}
