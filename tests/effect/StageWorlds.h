// Small pixel worlds for the tests of the render's pixel stages, built in the test itself.
#pragma once

#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "gtest/gtest.h"

#include "HostInterface.h"

template <class Pixel>
using ChannelOfT = decltype(Pixel::alpha);

template <class Pixel>
constexpr PF_PixelFormat FormatOfT();
template <>
constexpr PF_PixelFormat FormatOfT<PF_Pixel>() { return PF_PixelFormat_ARGB32; }
template <>
constexpr PF_PixelFormat FormatOfT<PF_Pixel16>() { return PF_PixelFormat_ARGB64; }
template <>
constexpr PF_PixelFormat FormatOfT<PF_PixelFloat>() { return PF_PixelFormat_ARGB128; }

template <class Pixel>
constexpr double FullScaleOfT() {
  if constexpr (std::is_same_v<Pixel, PF_Pixel>) return 255.0;
  if constexpr (std::is_same_v<Pixel, PF_Pixel16>) return 32768.0;
  return 1.0;
}

// A share of full scale as each format stores it: 8 and 16 bits round half up, float keeps it.
template <class Pixel>
ChannelOfT<Pixel> StoredT(double fraction) {
  const double v = fraction * FullScaleOfT<Pixel>();
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    return static_cast<float>(v);
  } else {
    return static_cast<ChannelOfT<Pixel>>(std::floor(v + 0.5));
  }
}

template <class Pixel>
Pixel PixelOfT(double a, double r, double g, double b) {
  return Pixel{StoredT<Pixel>(a), StoredT<Pixel>(r), StoredT<Pixel>(g), StoredT<Pixel>(b)};
}

// A world that owns its pixels, zero at the start. Rows carry padPixels unused pixels at
// their end so that a stage that ignores rowbytes reads the wrong pixels.
template <class Pixel>
struct OwnedWorldT {
  std::vector<Pixel> pixels;
  PF_LayerDef world{};
  int stride;

  OwnedWorldT(int width, int height, int padPixels = 3)
      : pixels(static_cast<size_t>(width + padPixels) * static_cast<size_t>(height)), stride(width + padPixels) {
    world.data = pixels.data();
    world.rowbytes = static_cast<A_long>(stride * sizeof(Pixel));
    world.width = width;
    world.height = height;
  }
  OwnedWorldT(const OwnedWorldT&) = delete;
  OwnedWorldT& operator=(const OwnedWorldT&) = delete;

  Pixel& At(int x, int y) { return pixels[static_cast<size_t>(y) * stride + x]; }
  void Fill(const Pixel& p) {
    for (Pixel& q : pixels) q = p;
  }
};

template <class Pixel>
void ExpectPixelNearT(const Pixel& actual, const Pixel& expected, double tolerance = 0.0) {
  EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
  EXPECT_NEAR(actual.red, expected.red, tolerance);
  EXPECT_NEAR(actual.green, expected.green, tolerance);
  EXPECT_NEAR(actual.blue, expected.blue, tolerance);
}

using StagePixelTypes = ::testing::Types<PF_Pixel, PF_Pixel16, PF_PixelFloat>;

// Allocations far beyond the address space fail at once in a plain build; the address
// sanitizer aborts on them instead of throwing, so those tests do not run there.
#if defined(__SANITIZE_ADDRESS__)
#define VANTREL_HUGE_ALLOCATIONS_FAIL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTREL_HUGE_ALLOCATIONS_FAIL 0
#endif
#endif
#ifndef VANTREL_HUGE_ALLOCATIONS_FAIL
#define VANTREL_HUGE_ALLOCATIONS_FAIL 1
#endif
