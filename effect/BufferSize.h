// Byte counts of render buffers, computed so that a product too large for size_t is noticed
// instead of wrapping to a small allocation.
#pragma once

#include <cstddef>
#include <cstdint>

// a x b, or false when the product does not fit a size_t.
inline bool MultiplySizes(size_t a, size_t b, size_t* product) {
  if (a != 0 && b > SIZE_MAX / a) return false;
  *product = a * b;
  return true;
}
