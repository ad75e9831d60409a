#include "effect/DrawHits.h"

#include <algorithm>
#include <cmath>

#include "sdk/PixelFormat.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Inclusive pixel span [lo, hi] of lo..hi clipped to 0..limit-1; false when it is empty or
// not a number. Done in double so far-away or non-finite marks never overflow an integer.
bool ClipSpan(double lo, double hi, int32_t limit, int64_t* first, int64_t* last) {
  if (!(lo <= hi)) return false;
  lo = std::max(0.0, lo);
  hi = std::min(static_cast<double>(limit) - 1.0, hi);
  if (!(lo <= hi)) return false;
  *first = static_cast<int64_t>(lo);
  *last = static_cast<int64_t>(hi);
  return true;
}

// Straight-alpha over: source alpha a in (0, 1] with colour s (channels in stored units).
template <class Pixel>
void CompositeOverT(Pixel* d, double a, double sr, double sg, double sb) {
  using Traits = PixelTraits<Pixel>;
  const double da = d->alpha / Traits::kFullScale;
  const double outA = da * (1.0 - a) + a;
  if (outA <= 0.0) return;
  const double keep = (1.0 - a) * da;
  d->red = Traits::Store((a * sr + keep * d->red) / outA);
  d->green = Traits::Store((a * sg + keep * d->green) / outA);
  d->blue = Traits::Store((a * sb + keep * d->blue) / outA);
  d->alpha = Traits::Store(outA * Traits::kFullScale);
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

template <class Pixel>
void DrawDotsT(PF_LayerDef* dst, const Hit* hits, size_t count, double radius, const PF_Pixel& color) {
  const DotColorT<Pixel> c = ConvertDotColorT<Pixel>(color);
  for (size_t i = 0; i < count; ++i) {
    const Hit& p = hits[i];
    int64_t x0, x1, y0, y1;
    if (!ClipSpan(std::floor(p.x - radius - 1.0), std::ceil(p.x + radius + 1.0), dst->width, &x0, &x1)) continue;
    if (!ClipSpan(std::floor(p.y - radius - 1.0), std::ceil(p.y + radius + 1.0), dst->height, &y0, &y1)) continue;
    for (int64_t py = y0; py <= y1; ++py) {
      Pixel* row = PixelAtT<Pixel>(dst, 0, py);
      const double dy = py + 0.5 - p.y;
      for (int64_t px = x0; px <= x1; ++px) {
        const double dx = px + 0.5 - p.x;
        const double coverage = (radius + 0.5) - std::sqrt(dx * dx + dy * dy);
        if (!(coverage > 0.0)) continue;
        CompositeOverT(&row[px], std::min(1.0, coverage), c.red, c.green, c.blue);
      }
    }
  }
}

template <class Pixel>
void StampInstanceT(PF_LayerDef* dst, const Hit& hit, const PF_LayerDef* image, double scale, double angle) {
  constexpr double kFullScale = PixelTraits<Pixel>::kFullScale;
  if (!(scale > 0.0) || !std::isfinite(scale) || !std::isfinite(angle)) return;
  const double w = image->width;
  const double h = image->height;
  const double sinT = std::sin(angle);
  const double cosT = std::cos(angle);
  double hw = scale * w * 0.5;
  double hh = scale * h * 0.5;
  // Any turn other than none widens the box to the half-diagonal, which holds every rotation.
  if (std::fabs(sinT) > 1e-9 || cosT < 0.0) hw = hh = std::hypot(hw, hh);

  int64_t x0, x1, y0, y1;
  if (!ClipSpan(std::floor(hit.x - hw), std::ceil(hit.x + hw), dst->width, &x0, &x1)) return;
  if (!ClipSpan(std::floor(hit.y - hh), std::ceil(hit.y + hh), dst->height, &y0, &y1)) return;

  for (int64_t py = y0; py <= y1; ++py) {
    Pixel* row = PixelAtT<Pixel>(dst, 0, py);
    const double dy = py + 0.5 - hit.y;
    for (int64_t px = x0; px <= x1; ++px) {
      const double dx = px + 0.5 - hit.x;
      const double sx = (cosT * dx + sinT * dy) / scale + w * 0.5 - 0.5;
      const double sy = (-sinT * dx + cosT * dy) / scale + h * 0.5 - 0.5;
      // Outside (-1, size) no tap can land inside the image.
      if (!(sx > -1.0 && sx < w && sy > -1.0 && sy < h)) continue;
      const double fx0 = std::floor(sx);
      const double fy0 = std::floor(sy);
      const int64_t ix = static_cast<int64_t>(fx0);
      const int64_t iy = static_cast<int64_t>(fy0);
      const double fx = sx - fx0;
      const double fy = sy - fy0;
      const struct {
        int64_t x, y;
        double weight;
      } taps[4] = {{ix, iy, (1.0 - fx) * (1.0 - fy)},
                   {ix + 1, iy, fx * (1.0 - fy)},
                   {ix, iy + 1, (1.0 - fx) * fy},
                   {ix + 1, iy + 1, fx * fy}};
      double sa = 0.0, sr = 0.0, sg = 0.0, sb = 0.0;
      for (const auto& tap : taps) {
        if (tap.weight <= 0.0 || tap.x < 0 || tap.y < 0 || tap.x >= image->width || tap.y >= image->height) continue;
        const Pixel* s = PixelAtT<Pixel>(image, tap.x, tap.y);
        const double wa = tap.weight * (s->alpha / kFullScale);
        sa += wa;
        sr += wa * s->red;
        sg += wa * s->green;
        sb += wa * s->blue;
      }
      if (!(sa > 0.0)) continue;
      CompositeOverT(&row[px], std::min(1.0, sa), sr / sa, sg / sa, sb / sa);
    }
  }
}

double StampAngle(const Hit& hit, size_t i, const HitPassCtx& ctx) {
  switch (ctx.rotationMode) {
    case kRotationRandom:
      return ctx.rotation + HashUnit(static_cast<uint32_t>(i), static_cast<uint32_t>(ctx.randomSeed), 0x0bd794eeu) * kTwoPi;
    case kRotationPathADirection:
      return ctx.rotation + hit.angleA;
    case kRotationCrossingBisector:
      // Doubling the angles makes a line and its reverse agree, so this is the direction
      // halfway between the two lines, whichever way each edge runs.
      return ctx.rotation + 0.5 * std::atan2(std::sin(2.0 * hit.angleA) + std::sin(2.0 * hit.angleB),
                                             std::cos(2.0 * hit.angleA) + std::cos(2.0 * hit.angleB));
    default:
      return ctx.rotation;
  }
}

template <class Pixel>
void DrawHitsPassT(PF_LayerDef* dst, const Hit* hits, size_t count, const HitPassCtx& ctx) {
  if (ctx.useInstances) {
    if (!ctx.instanceLayers || !ctx.instanceScales || count == 0) return;
    const size_t k = std::min(ctx.instanceLayers->size(), ctx.instanceScales->size());
    if (k == 0) return;
    for (size_t i = 0; i < count; ++i) {
      size_t index = i % k;
      if (ctx.instanceOrder == kInstanceOrderRandom) {
        const double u = HashUnit(static_cast<uint32_t>(i), static_cast<uint32_t>(ctx.randomSeed), 0x85ebca77u);
        index = static_cast<size_t>(std::floor(u * static_cast<double>(k))) % k;
      }
      const PF_LayerDef* image = (*ctx.instanceLayers)[index];
      if (!WorldIsUsable(image, sizeof(Pixel))) continue;
      StampInstanceT<Pixel>(dst, hits[i], image, (*ctx.instanceScales)[index], StampAngle(hits[i], i, ctx));
    }
    return;
  }
  if (!(ctx.dotRadius > 0.0)) return;
  DrawDotsT<Pixel>(dst, hits, count, ctx.dotRadius, ctx.dotColor);
}

}  // namespace

double HashUnit(uint32_t i, uint32_t seed, uint32_t salt) {
  uint32_t h = (i * 0x27d4eb2fu) ^ (seed * 0x165667b1u) ^ salt;
  h ^= h >> 13;
  h *= 0x4bf19f61u;
  const uint32_t v = (h & 0xffffffu) ^ (h >> 16);
  return v * (1.0 / 16777216.0);
}

void DrawHitsPass(PF_LayerDef* dst, const Hit* hits, size_t count, const HitPassCtx& ctx) {
  if (!hits || !WorldIsUsable(dst, BytesPerPixelOf(ctx.pixelFormat))) return;
  switch (ctx.pixelFormat) {
    case PF_PixelFormat_ARGB128: DrawHitsPassT<PF_PixelFloat>(dst, hits, count, ctx); break;
    case PF_PixelFormat_ARGB64: DrawHitsPassT<PF_Pixel16>(dst, hits, count, ctx); break;
    default: DrawHitsPassT<PF_Pixel>(dst, hits, count, ctx); break;
  }
}
