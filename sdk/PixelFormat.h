// What the pixel routines need to know about each pixel record: its full scale, how a
// computed value is stored, and how a world of that record is checked before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "HostInterface.h"

// Channel store for 8- and 16-bit pixels: value + 0.5 truncated and limited to [0, maxValue];
// NaN stores 0.
inline uint32_t StoreChannel(double v, double maxValue) {
  const double r = v + 0.5;
  if (!(r > 0.0)) return 0;
  if (r >= maxValue) return static_cast<uint32_t>(maxValue);
  return static_cast<uint32_t>(r);
}

template <class Pixel>
struct PixelTraits;

template <>
struct PixelTraits<PF_Pixel> {
  static constexpr double kFullScale = 255.0;
  static A_u_char Store(double v) { return static_cast<A_u_char>(StoreChannel(v, 255.0)); }
};

template <>
struct PixelTraits<PF_Pixel16> {
  static constexpr double kFullScale = 32768.0;
  static A_u_short Store(double v) { return static_cast<A_u_short>(StoreChannel(v, 65535.0)); }
};

template <>
struct PixelTraits<PF_PixelFloat> {
  static constexpr double kFullScale = 1.0;
  static float Store(double v) { return static_cast<float>(v); }
};

inline size_t BytesPerPixelOf(PF_PixelFormat format) {
  switch (format) {
    case PF_PixelFormat_ARGB128: return sizeof(PF_PixelFloat);
    case PF_PixelFormat_ARGB64: return sizeof(PF_Pixel16);
    default: return sizeof(PF_Pixel);
  }
}

inline double FullScaleOf(PF_PixelFormat format) {
  switch (format) {
    case PF_PixelFormat_ARGB128: return 1.0;
    case PF_PixelFormat_ARGB64: return 32768.0;
    default: return 255.0;
  }
}

// A world may be read or written in a format only when it has pixels and its rows are wide
// enough for its width; anything else is treated as no world at all.
inline bool WorldIsUsable(const PF_LayerDef* world, size_t bytesPerPixel) {
  if (!world || !world->data || world->width <= 0 || world->height <= 0) return false;
  const uint64_t need = static_cast<uint64_t>(world->width) * bytesPerPixel;
  return static_cast<uint64_t>(std::llabs(static_cast<long long>(world->rowbytes))) >= need;
}

// Pixel (x, y) of a world, with the address worked out in signed 64 bits so that large
// worlds and negative row strides stay correct.
template <class Pixel>
inline Pixel* PixelAtT(const PF_LayerDef* world, int64_t x, int64_t y) {
  return reinterpret_cast<Pixel*>(static_cast<char*>(world->data) + static_cast<ptrdiff_t>(y) * world->rowbytes +
                                  static_cast<ptrdiff_t>(x) * static_cast<ptrdiff_t>(sizeof(Pixel)));
}
