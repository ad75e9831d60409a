// A rectangle of a frame whose pixels live in a buffer of their own. Marks are placed and
// clipped in the frame's coordinates and only their pixels inside the rectangle are written,
// so a pass drawn into a window holds exactly what the whole frame would hold there.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "HostInterface.h"

// Pixels left <= x < right, top <= y < bottom of a frame.
struct PixelBox {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
};

inline bool BoxIsEmpty(const PixelBox& b) { return b.left >= b.right || b.top >= b.bottom; }
inline int64_t BoxWidth(const PixelBox& b) { return b.right - b.left; }
inline int64_t BoxHeight(const PixelBox& b) { return b.bottom - b.top; }

inline PixelBox BoxUnion(const PixelBox& a, const PixelBox& b) {
  if (BoxIsEmpty(a)) return b;
  if (BoxIsEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

struct FrameWindow {
  void* data = nullptr;   // address of frame pixel (box.left, box.top)
  ptrdiff_t rowbytes = 0;
  PixelBox box;
};

// A whole world as the window of its own frame; the world must be usable.
inline FrameWindow WholeWorldWindow(const PF_LayerDef* world) {
  return {world->data, static_cast<ptrdiff_t>(world->rowbytes), {0, 0, world->width, world->height}};
}

// Frame pixel (x, y), which must lie inside the window.
template <class Pixel>
inline Pixel* WindowPixelT(const FrameWindow& w, int64_t x, int64_t y) {
  return reinterpret_cast<Pixel*>(static_cast<char*>(w.data) + static_cast<ptrdiff_t>(y - w.box.top) * w.rowbytes +
                                  static_cast<ptrdiff_t>(x - w.box.left) * static_cast<ptrdiff_t>(sizeof(Pixel)));
}

// Inclusive pixel span [lo, hi] of a mark clipped to first..last; false when it is empty or
// not a number. Done in double so far-away or non-finite marks never overflow an integer.
inline bool ClipSpan(double lo, double hi, int64_t first, int64_t last, int64_t* from, int64_t* to) {
  if (!(lo <= hi)) return false;
  lo = std::max(static_cast<double>(first), lo);
  hi = std::min(static_cast<double>(last), hi);
  if (!(lo <= hi)) return false;
  *from = static_cast<int64_t>(lo);
  *to = static_cast<int64_t>(hi);
  return true;
}
