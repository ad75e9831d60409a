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

// Channel store for 8- and 16-bit pixels: value + 0.5 truncated and limited to [0, maxValue];
// NaN stores 0.
inline uint32_t StoreChannel(double v, double maxValue) {
  const double r = v + 0.5;
  if (!(r > 0.0)) return 0;
  if (r >= maxValue) return static_cast<uint32_t>(maxValue);
  return static_cast<uint32_t>(r);
}
