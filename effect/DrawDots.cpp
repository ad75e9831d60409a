#include "effect/DrawDots.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "effect/CompositeOver.h"

// A pixel's coverage is (r + 0.5) minus the distance from its centre to the dot's centre,
// and every pixel written here gets the bits the plain per-pixel rule would give it.
//
// Coverage depends on the pixel only through s = dx² + dy², and it falls as s grows (the
// square root and the subtraction are monotone in IEEE arithmetic). So there is one largest
// s with coverage > 0 and one with coverage >= 1, found once per pass; comparing a pixel's s
// with them classifies it exactly without its square root. Along a row, s falls towards the
// column nearest the centre and rises after it, so the touched pixels form one span, and the
// fully covered ones a span inside it; only the rim between the two needs a square root.

namespace {

double CoverageAt(double reach, double s) { return reach - std::sqrt(s); }

// The largest s >= 0 whose coverage passes, or -1 when the centre itself fails. Non-negative
// doubles are ordered like their bit patterns, so a binary search over the patterns finds it.
template <class Passes>
double LastPassingSquare(double reach, Passes passes) {
  auto passesAt = [&](uint64_t bits) {
    double s;
    std::memcpy(&s, &bits, sizeof s);
    return passes(CoverageAt(reach, s));
  };
  constexpr uint64_t kInfinityBits = 0x7ff0000000000000u;
  if (!passesAt(0)) return -1.0;
  if (passesAt(kInfinityBits)) return std::numeric_limits<double>::infinity();
  uint64_t lo = 0, hi = kInfinityBits;
  while (hi - lo > 1) {
    const uint64_t mid = lo + (hi - lo) / 2;
    (passesAt(mid) ? lo : hi) = mid;
  }
  double s;
  std::memcpy(&s, &lo, sizeof s);
  return s;
}

template <class Pixel>
struct DotColorT {
  double red, green, blue;
};

template <class Pixel>
DotColorT<Pixel> ConvertDotColorT(const PF_Pixel& c);

template <>
DotColorT<PF_Pixel> ConvertDotColorT<PF_Pixel>(const PF_Pixel& c) {
  return {static_cast<double>(c.red), static_cast<double>(c.green), static_cast<double>(c.blue)};
}

template <>
DotColorT<PF_Pixel16> ConvertDotColorT<PF_Pixel16>(const PF_Pixel& c) {
  auto to16 = [](A_u_char v) { return std::floor(v * 32768.0 / 255.0); };
  return {to16(c.red), to16(c.green), to16(c.blue)};
}

template <>
DotColorT<PF_PixelFloat> ConvertDotColorT<PF_PixelFloat>(const PF_Pixel& c) {
  auto toF = [](A_u_char v) { return static_cast<double>(static_cast<float>(v) / 255.0f); };
  return {toF(c.red), toF(c.green), toF(c.blue)};
}

// What one pass of dots shares.
template <class Pixel>
struct DotPassT {
  double reach;    // r + 0.5
  double outerSq;  // largest s with coverage > 0
  double innerSq;  // largest s with coverage >= 1, or -1
  DotColorT<Pixel> color;
  Pixel solid;  // a fully covered pixel: the over rule with a = 1 over any finite pixel
};

template <class Pixel>
DotPassT<Pixel> PrepareDotPassT(double radius, const PF_Pixel& color) {
  using Traits = PixelTraits<Pixel>;
  DotPassT<Pixel> dot{};
  dot.reach = radius + 0.5;
  dot.outerSq = LastPassingSquare(dot.reach, [](double coverage) { return coverage > 0.0; });
  dot.innerSq = LastPassingSquare(dot.reach, [](double coverage) { return coverage >= 1.0; });
  dot.color = ConvertDotColorT<Pixel>(color);
  // With a = 1 and finite pixel values, outA = da·0 + 1 = 1 and keep·DC = 0, so the rule
  // stores the colour itself at full alpha.
  dot.solid.alpha = Traits::Store(Traits::kFullScale);
  dot.solid.red = Traits::Store(dot.color.red);
  dot.solid.green = Traits::Store(dot.color.green);
  dot.solid.blue = Traits::Store(dot.color.blue);
  return dot;
}

template <class Pixel>
bool ColoursFiniteT(const Pixel& p) {
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    return std::isfinite(p.red) && std::isfinite(p.green) && std::isfinite(p.blue);
  } else {
    return true;
  }
}

// Coverage a in (0, 1) over pixel d: the over rule, with two shortcuts that give its bits.
template <class Pixel>
void BlendRimT(Pixel* d, double a, const DotPassT<Pixel>& dot) {
  using Traits = PixelTraits<Pixel>;
  if (d->alpha == 0 && ColoursFiniteT(*d)) {
    // Over nothing the rule gives alpha a and colour (a·S)/a, which is S to within two
    // roundings (a >= 2^-54, so a·S never leaves the normal range): 8- and 16-bit stores
    // round that back to the integer S, and float's store lands on S, a single-precision value.
    d->alpha = Traits::Store(a * Traits::kFullScale);
    d->red = dot.solid.red;
    d->green = dot.solid.green;
    d->blue = dot.solid.blue;
    return;
  }
  if (d->alpha == Traits::kFullScale) {
    // Over an opaque pixel da is exactly 1; where outA comes out as exactly 1 the divisions
    // by it change nothing and are left out.
    const double keep = 1.0 - a;
    if (keep + a == 1.0) {
      d->red = Traits::Store(a * dot.color.red + keep * d->red);
      d->green = Traits::Store(a * dot.color.green + keep * d->green);
      d->blue = Traits::Store(a * dot.color.blue + keep * d->blue);
      d->alpha = dot.solid.alpha;
      return;
    }
  }
  CompositeOverT(d, a, dot.color.red, dot.color.green, dot.color.blue);
}

template <class Pixel>
void FillSolidT(Pixel* run, int64_t n, const DotPassT<Pixel>& dot) {
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    for (int64_t i = 0; i < n; ++i) {
      Pixel& d = run[i];
      if (std::isfinite(d.alpha) && ColoursFiniteT(d)) {
        d = dot.solid;
      } else {
        CompositeOverT(&d, 1.0, dot.color.red, dot.color.green, dot.color.blue);
      }
    }
  } else {
    std::fill(run, run + n, dot.solid);
  }
}

// A column in lo..hi near a guessed real position (a guess that is not a number gives hi).
int64_t ColumnNear(double guess, int64_t lo, int64_t hi) {
  if (!(guess <= static_cast<double>(hi))) return hi;
  if (!(guess >= static_cast<double>(lo))) return lo;
  return static_cast<int64_t>(guess);
}

// The first column of lo..hi inside the dot, when inside(hi) holds and inside is false then
// true across lo..hi; starts at a guess that is usually right or one off.
template <class Inside>
int64_t FirstInside(int64_t lo, int64_t hi, double guess, Inside inside) {
  int64_t x = ColumnNear(guess, lo, hi);
  if (inside(x)) {
    while (x > lo && inside(x - 1)) --x;
  } else {
    do ++x;
    while (!inside(x));
  }
  return x;
}

// The last column of lo..hi inside the dot, when inside(lo) holds and inside is true then
// false across lo..hi.
template <class Inside>
int64_t LastInside(int64_t lo, int64_t hi, double guess, Inside inside) {
  int64_t x = ColumnNear(guess, lo, hi);
  if (inside(x)) {
    while (x < hi && inside(x + 1)) ++x;
  } else {
    do --x;
    while (!inside(x));
  }
  return x;
}

template <class Pixel>
void DrawDotT(const FrameWindow& target, const Hit& p, double radius, const DotPassT<Pixel>& dot) {
  PixelBox box;
  if (!DotBox(p, radius, target.box, &box)) return;
  const int64_t x0 = box.left;
  const int64_t x1 = box.right - 1;
  // The centre is finite here (the box would be empty otherwise). Column m holds the pixel
  // centre nearest it: |dx| is at most 0.5 there and at least 0.5 in its neighbours.
  const int64_t m = ColumnNear(std::floor(p.x), x0, x1);
  for (int64_t py = box.top; py < box.bottom; ++py) {
    const double dy = py + 0.5 - p.y;
    const double dy2 = dy * dy;
    if (!(dy2 <= dot.outerSq)) continue;
    auto squareAt = [&](int64_t px) {
      const double dx = px + 0.5 - p.x;
      return dx * dx + dy2;
    };
    auto inDot = [&](int64_t px) { return squareAt(px) <= dot.outerSq; };
    if (!inDot(m)) continue;
    const double half = std::sqrt(dot.outerSq - dy2);
    const int64_t lo = FirstInside(x0, m, std::ceil(p.x - 0.5 - half), inDot);
    const int64_t hi = LastInside(m, x1, std::floor(p.x - 0.5 + half), inDot);
    Pixel* row = WindowPixelT<Pixel>(target, lo, py);

    // The rim from the left up to the first fully covered pixel ...
    int64_t px = lo;
    for (; px <= hi; ++px) {
      const double s = squareAt(px);
      if (s <= dot.innerSq) break;
      BlendRimT(&row[px - lo], CoverageAt(dot.reach, s), dot);
    }
    if (px > hi) continue;
    // ... and from the right down to the last one; between them every pixel is covered.
    const int64_t solidFrom = px;
    int64_t solidTo = hi;
    for (; solidTo > solidFrom; --solidTo) {
      const double s = squareAt(solidTo);
      if (s <= dot.innerSq) break;
      BlendRimT(&row[solidTo - lo], CoverageAt(dot.reach, s), dot);
    }
    FillSolidT(row + (solidFrom - lo), solidTo - solidFrom + 1, dot);
  }
}

}  // namespace

bool DotBox(const Hit& hit, double radius, const PixelBox& clip, PixelBox* box) {
  int64_t x0, x1, y0, y1;
  if (!ClipSpan(std::floor(hit.x - radius - 1.0), std::ceil(hit.x + radius + 1.0), clip.left, clip.right - 1, &x0, &x1))
    return false;
  if (!ClipSpan(std::floor(hit.y - radius - 1.0), std::ceil(hit.y + radius + 1.0), clip.top, clip.bottom - 1, &y0, &y1))
    return false;
  *box = PixelBox{x0, y0, x1 + 1, y1 + 1};
  return true;
}

template <class Pixel>
void DrawDotsT(const FrameWindow& target, const Hit* hits, size_t count, double radius, const PF_Pixel& color) {
  if (!(radius > 0.0) || count == 0) return;
  const DotPassT<Pixel> dot = PrepareDotPassT<Pixel>(radius, color);
  for (size_t i = 0; i < count; ++i) DrawDotT(target, hits[i], radius, dot);
}

template void DrawDotsT<PF_Pixel>(const FrameWindow&, const Hit*, size_t, double, const PF_Pixel&);
template void DrawDotsT<PF_Pixel16>(const FrameWindow&, const Hit*, size_t, double, const PF_Pixel&);
template void DrawDotsT<PF_PixelFloat>(const FrameWindow&, const Hit*, size_t, double, const PF_Pixel&);
