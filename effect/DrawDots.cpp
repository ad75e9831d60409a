#include "effect/DrawDots.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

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
    for (int64_t i = 0; i < n; ++i) std::memcpy(&run[i], &dot.solid, sizeof(Pixel));
  }
}

// A column in lo..hi near a real position (a position that is not a number gives hi).
int64_t ColumnNear(double x, int64_t lo, int64_t hi) {
  if (!(x <= static_cast<double>(hi))) return hi;
  if (!(x >= static_cast<double>(lo))) return lo;
  return static_cast<int64_t>(x);
}

// The first column of lo..hi inside the dot, when inside(hi) holds and inside is false then
// true across lo..hi. The walk starts at start: the same edge one row up, a pixel or two off.
template <class Inside>
int64_t FirstInside(int64_t lo, int64_t hi, int64_t start, Inside inside) {
  int64_t x = std::clamp(start, lo, hi);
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
int64_t LastInside(int64_t lo, int64_t hi, int64_t start, Inside inside) {
  int64_t x = std::clamp(start, lo, hi);
  if (inside(x)) {
    while (x < hi && inside(x + 1)) ++x;
  } else {
    do --x;
    while (!inside(x));
  }
  return x;
}

// Blends the pixels lo..hi of a row, whose pixel lo is at row[0], except the fully covered
// ones solidFrom..solidTo: coverage a in (0, 1), the over rule with two shortcuts that give
// its bits.
template <class Pixel, class SquareAt>
void BlendRimT(Pixel* row, int64_t lo, int64_t hi, int64_t solidFrom, int64_t solidTo, SquareAt squareAt,
               const DotPassT<Pixel>& dot) {
  using Traits = PixelTraits<Pixel>;
  for (int64_t px = lo; px <= hi; ++px) {
    if (px == solidFrom) {
      px = solidTo;
      continue;
    }
    const double a = CoverageAt(dot.reach, squareAt(px));
    Pixel* d = &row[px - lo];
    if (d->alpha == 0 && ColoursFiniteT(*d)) {
      // Over nothing the rule gives alpha a and colour (a·S)/a, which is S to within two
      // roundings: 8- and 16-bit stores round that back to the integer S, and float's store
      // lands on S, a single-precision value. That bound needs a·S clear of the subnormal
      // range, and it is: a coverage is r + 0.5 (at least 0.5) less a distance, so it is
      // either a quarter or more, or an exact difference of doubles of 0.25 or more, and then a
      // multiple of 2^-54.
      d->alpha = Traits::Store(a * Traits::kFullScale);
      d->red = dot.solid.red;
      d->green = dot.solid.green;
      d->blue = dot.solid.blue;
      continue;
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
        continue;
      }
    }
    CompositeOverT(d, a, dot.color.red, dot.color.green, dot.color.blue);
  }
}

// The rows of one dot; columnSquare(px) is dx² of column px. Column m holds the pixel centre
// nearest the dot's centre: |dx| is at most 0.5 there and at least 0.5 in its neighbours,
// and grows away from it on both sides.
template <class Pixel, class ColumnSquare>
void DrawDotRowsT(const FrameWindow& target, const PixelBox& box, int64_t m, double centreY,
                  const DotPassT<Pixel>& dot, ColumnSquare columnSquare) {
  const int64_t x0 = box.left;
  const int64_t x1 = box.right - 1;
  int64_t lo = m, hi = m, solidFrom = m, solidTo = m;
  for (int64_t py = box.top; py < box.bottom; ++py) {
    const double dy = py + 0.5 - centreY;
    const double dy2 = dy * dy;
    if (!(dy2 <= dot.outerSq)) continue;
    auto squareAt = [&](int64_t px) { return columnSquare(px) + dy2; };
    auto touched = [&](int64_t px) { return squareAt(px) <= dot.outerSq; };
    auto covered = [&](int64_t px) { return squareAt(px) <= dot.innerSq; };
    if (!touched(m)) continue;
    lo = FirstInside(x0, m, lo, touched);
    hi = LastInside(m, x1, hi, touched);
    Pixel* row = WindowPixelT<Pixel>(target, lo, py);
    if (covered(m)) {
      solidFrom = FirstInside(lo, m, solidFrom, covered);
      solidTo = LastInside(m, hi, solidTo, covered);
      FillSolidT(row + (solidFrom - lo), solidTo - solidFrom + 1, dot);
      BlendRimT(row, lo, hi, solidFrom, solidTo, squareAt, dot);
    } else {
      BlendRimT(row, lo, hi, hi + 1, hi, squareAt, dot);
    }
  }
}

// Boxes up to this wide get their columns' dx² worked out once per dot.
constexpr int64_t kTabledColumns = 64;

// Draws the dot at p over the pixels of box, which DotBox gave for the target (or for a
// window it lies in, cut down to the target's rows).
template <class Pixel>
void DrawDotInBoxT(const FrameWindow& target, const Hit& p, const PixelBox& box, const DotPassT<Pixel>& dot) {
  // The centre is finite here: the box would be empty otherwise.
  const int64_t m = ColumnNear(std::floor(p.x), box.left, box.right - 1);
  auto dxSquare = [&](int64_t px) {
    const double dx = px + 0.5 - p.x;
    return dx * dx;
  };
  if (BoxWidth(box) > kTabledColumns) {
    DrawDotRowsT(target, box, m, p.y, dot, dxSquare);
    return;
  }
  double squares[kTabledColumns];
  for (int64_t px = box.left; px < box.right; ++px) squares[px - box.left] = dxSquare(px);
  DrawDotRowsT(target, box, m, p.y, dot, [&](int64_t px) { return squares[px - box.left]; });
}

template <class Pixel>
void DrawDotT(const FrameWindow& target, const Hit& p, double radius, const DotPassT<Pixel>& dot) {
  PixelBox box;
  if (DotBox(p, radius, target.box, &box)) DrawDotInBoxT(target, p, box, dot);
}

// Dots spread over a large frame touch a new cache line, often a new page, in every row
// they cover. Drawn band after band (each band the dots touching it, clipped to it, in their
// order) the frame is walked once. A pixel lies in one band and sees the dots that cover it
// in the same order as before, so it ends with the same bits.
constexpr size_t kFewDots = 64;
constexpr int64_t kBandBytes = int64_t{256} << 10;

template <class Pixel>
int64_t BandRowsT(const FrameWindow& target) {
  const int64_t rowBytes = std::max<int64_t>(1, BoxWidth(target.box) * static_cast<int64_t>(sizeof(Pixel)));
  return std::max<int64_t>(16, kBandBytes / rowBytes);
}

// Reads a band once in memory order before its dots are drawn. Dots land at random places,
// and memory read at random is waited for line by line, while memory read in order is
// fetched ahead; so a band that its dots will touch in many places is cheaper read first.
template <class Pixel>
void ReadAheadT(const FrameWindow& band) {
  constexpr int64_t kCacheLine = 64;
  const int64_t rowBytes = BoxWidth(band.box) * static_cast<int64_t>(sizeof(Pixel));
  unsigned char seen = 0;
  for (int64_t y = band.box.top; y < band.box.bottom; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(WindowPixelT<Pixel>(band, band.box.left, y));
    for (int64_t at = 0; at < rowBytes; at += kCacheLine) seen |= row[at];
  }
  volatile unsigned char sink = seen;  // the reads must happen
  (void)sink;
}

template <class Pixel>
void DrawDotsByBandsT(const FrameWindow& target, const Hit* hits, size_t count, double radius,
                      const DotPassT<Pixel>& dot, int64_t bandRows) {
  const int64_t top = target.box.top;
  const size_t bands = static_cast<size_t>((BoxHeight(target.box) + bandRows - 1) / bandRows);
  // Counting sort of (band, dot) pairs: starts[b] .. starts[b + 1] holds band b's dots in order.
  std::vector<uint32_t> starts(bands + 1, 0);
  // The rows of dots in each band: how many places of the band its dots touch.
  std::vector<int64_t> dotRows(bands, 0);
  // Each dot's box in the whole target, worked out once; a band's rows cut it to the box DotBox
  // gives in the band, as both clip the same real span to whole rows. A box left empty marks
  // a dot that misses the target.
  std::vector<PixelBox> boxes(count);
  for (size_t i = 0; i < count; ++i) DotBox(hits[i], radius, target.box, &boxes[i]);
  auto forEachBand = [&](auto visit) {
    for (size_t i = 0; i < count; ++i) {
      const PixelBox& box = boxes[i];
      if (BoxIsEmpty(box)) continue;
      const size_t last = static_cast<size_t>((box.bottom - 1 - top) / bandRows);
      for (size_t b = static_cast<size_t>((box.top - top) / bandRows); b <= last; ++b) visit(b, i, box);
    }
  };
  forEachBand([&](size_t b, size_t, const PixelBox& box) {
    ++starts[b + 1];
    const int64_t bandTop = top + static_cast<int64_t>(b) * bandRows;
    dotRows[b] += std::min(box.bottom, bandTop + bandRows) - std::max(box.top, bandTop);
  });
  for (size_t b = 0; b < bands; ++b) starts[b + 1] += starts[b];
  std::vector<uint32_t> order(starts[bands]);
  std::vector<uint32_t> next(starts.begin(), starts.end() - 1);
  forEachBand([&](size_t b, size_t i, const PixelBox&) { order[next[b]++] = static_cast<uint32_t>(i); });

  for (size_t b = 0; b < bands; ++b) {
    FrameWindow band = target;
    band.box.top = top + static_cast<int64_t>(b) * bandRows;
    band.box.bottom = std::min(target.box.bottom, band.box.top + bandRows);
    band.data = WindowPixelT<Pixel>(target, target.box.left, band.box.top);
    // Read ahead when the dots' rows reach an eighth of the band's cache lines: a line read
    // in order costs several times less than one waited for.
    const int64_t lines = BoxHeight(band.box) * ((BoxWidth(band.box) * static_cast<int64_t>(sizeof(Pixel)) + 63) / 64);
    if (dotRows[b] * 8 >= lines) ReadAheadT<Pixel>(band);
    for (uint32_t k = starts[b]; k < starts[b + 1]; ++k) {
      PixelBox box = boxes[order[k]];
      box.top = std::max(box.top, band.box.top);
      box.bottom = std::min(box.bottom, band.box.bottom);
      DrawDotInBoxT(band, hits[order[k]], box, dot);
    }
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
  const int64_t bandRows = BandRowsT<Pixel>(target);
  if (count >= kFewDots && count <= UINT32_MAX && BoxHeight(target.box) > 2 * bandRows) {
    try {
      DrawDotsByBandsT(target, hits, count, radius, dot, bandRows);
      return;
    } catch (const std::bad_alloc&) {
      // Without room for the band lists the dots are drawn as they come, to the same pixels.
    }
  }
  for (size_t i = 0; i < count; ++i) DrawDotT(target, hits[i], radius, dot);
}

template void DrawDotsT<PF_Pixel>(const FrameWindow&, const Hit*, size_t, double, const PF_Pixel&);
template void DrawDotsT<PF_Pixel16>(const FrameWindow&, const Hit*, size_t, double, const PF_Pixel&);
template void DrawDotsT<PF_PixelFloat>(const FrameWindow&, const Hit*, size_t, double, const PF_Pixel&);
