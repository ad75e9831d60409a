/*
 * Draws one pass of crossings into a frame window. DrawHitsPass wraps a whole world as a window,
 * and DrawHitsInWindow picks the pixel type from ctx.pixelFormat. DrawHitsPassT then either stamps
 * one instance image per hit, scaled, rotated and bilinearly sampled, or hands every hit to
 * DrawDotsT. AddMarkBoxes bounds the pixels such a pass can write, using the same half extents the
 * stamp uses. HashUnit supplies the repeatable random image choice and angle, each with its own
 * salt.
 */
#include "effect/DrawHits.h"

#include <algorithm>
#include <cmath>

#include "effect/CompositeOver.h"
#include "effect/DrawDots.h"
#include "sdk/PixelFormat.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Each destination pixel centre in the stamp's box is mapped back into image space and sampled
// there, rather than each image pixel being pushed forward, so no destination pixel is skipped.
// Nothing is drawn for a scale that is not positive and finite or for a non-finite angle.
template <class Pixel>
void StampInstanceT(const FrameWindow& dst, const Hit& hit, const PF_LayerDef* image, double scale, double angle) {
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
  if (!ClipSpan(std::floor(hit.x - hw), std::ceil(hit.x + hw), dst.box.left, dst.box.right - 1, &x0, &x1)) return;
  if (!ClipSpan(std::floor(hit.y - hh), std::ceil(hit.y + hh), dst.box.top, dst.box.bottom - 1, &y0, &y1)) return;

  for (int64_t py = y0; py <= y1; ++py) {
    Pixel* row = WindowPixelT<Pixel>(dst, x0, py);
    const double dy = py + 0.5 - hit.y;
    for (int64_t px = x0; px <= x1; ++px) {
      const double dx = px + 0.5 - hit.x;
      // This applies the inverse rotation, undoes the scale and puts the hit at the image centre.
      // The -0.5 makes whole values land on texel centres: with no turn, scale 1, w = 10 and dx =
      // 0, sx is 4.5, halfway between columns 4 and 5.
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
        // Taps off the image are dropped rather than clamped, so their weight is lost and the
        // stamp's edge fades out over one texel.
        if (tap.weight <= 0.0 || tap.x < 0 || tap.y < 0 || tap.x >= image->width || tap.y >= image->height) continue;
        const Pixel* s = PixelAtT<Pixel>(image, tap.x, tap.y);
        // Weights are scaled by each texel's alpha so transparent texels add no colour; sa sums
        // the resulting coverage.
        const double wa = tap.weight * (s->alpha / kFullScale);
        sa += wa;
        sr += wa * s->red;
        sg += wa * s->green;
        sb += wa * s->blue;
      }
      if (!(sa > 0.0)) continue;
      // Dividing the sums by sa turns them back into straight colour. The min keeps coverage at
      // most 1 when float alpha exceeds full scale.
      CompositeOverT(&row[px - x0], std::min(1.0, sa), sr / sa, sg / sa, sb / sa);
    }
  }
}

// The random mode adds a turn in [0, 2π) taken from the hit index and the seed, so it repeats from
// render to render.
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
void DrawHitsPassT(const FrameWindow& dst, const Hit* hits, size_t count, const HitPassCtx& ctx) {
  if (ctx.useInstances) {
    if (!ctx.instanceLayers || !ctx.instanceScales || count == 0) return;
    const size_t k = std::min(ctx.instanceLayers->size(), ctx.instanceScales->size());
    if (k == 0) return;
    for (size_t i = 0; i < count; ++i) {
      // By default the images are used in turn. Random order uses floor(u·k) instead: with k = 3
      // and u = 0.7 it picks image 2.
      size_t index = i % k;
      if (ctx.instanceOrder == kInstanceOrderRandom) {
        const double u = HashUnit(static_cast<uint32_t>(i), static_cast<uint32_t>(ctx.randomSeed), 0x85ebca77u);
        index = static_cast<size_t>(std::floor(u * static_cast<double>(k))) % k;
      }
      const PF_LayerDef* image = (*ctx.instanceLayers)[index];
      // An unusable image skips only its hit; the index of the next hit still comes from that
      // hit's own position.
      if (!WorldIsUsable(image, sizeof(Pixel))) continue;
      StampInstanceT<Pixel>(dst, hits[i], image, (*ctx.instanceScales)[index], StampAngle(hits[i], i, ctx));
    }
    return;
  }
  if (!(ctx.dotRadius > 0.0)) return;
  DrawDotsT<Pixel>(dst, hits, count, ctx.dotRadius, ctx.dotColor);
}

// The farthest a stamp of this image reaches from its hit along either axis, at any angle:
// the same half extents the stamp works out, and their half-diagonal.
double StampReach(const PF_LayerDef* image, double scale) {
  const double hw = scale * static_cast<double>(image->width) * 0.5;
  const double hh = scale * static_cast<double>(image->height) * 0.5;
  return std::max({hw, hh, std::hypot(hw, hh)});
}

}  // namespace

// The index and the seed are multiplied by odd constants, mixed with the salt, and then the high
// bits are folded into the low 24. Because v is below 2^24, the result is below 1. The salt keeps
// the order choice and the rotation choice apart for the same hit.
double HashUnit(uint32_t i, uint32_t seed, uint32_t salt) {
  uint32_t h = (i * 0x27d4eb2fu) ^ (seed * 0x165667b1u) ^ salt;
  h ^= h >> 13;
  h *= 0x4bf19f61u;
  const uint32_t v = (h & 0xffffffu) ^ (h >> 16);
  return v * (1.0 / 16777216.0);
}

void DrawHitsPass(PF_LayerDef* dst, const Hit* hits, size_t count, const HitPassCtx& ctx) {
  if (!hits || !WorldIsUsable(dst, BytesPerPixelOf(ctx.pixelFormat))) return;
  DrawHitsInWindow(WholeWorldWindow(dst), hits, count, ctx);
}

void DrawHitsInWindow(const FrameWindow& dst, const Hit* hits, size_t count, const HitPassCtx& ctx) {
  if (!hits || !dst.data || BoxIsEmpty(dst.box)) return;
  // Any format other than ARGB128 and ARGB64 is drawn as 8-bit pixels.
  switch (ctx.pixelFormat) {
    case PF_PixelFormat_ARGB128: DrawHitsPassT<PF_PixelFloat>(dst, hits, count, ctx); break;
    case PF_PixelFormat_ARGB64: DrawHitsPassT<PF_Pixel16>(dst, hits, count, ctx); break;
    default: DrawHitsPassT<PF_Pixel>(dst, hits, count, ctx); break;
  }
}

void AddMarkBoxes(const Hit* hits, size_t count, const HitPassCtx& ctx, const PixelBox& clip,
                  std::vector<PixelBox>* boxes) {
  if (!hits) return;
  if (!ctx.useInstances) {
    if (!(ctx.dotRadius > 0.0)) return;
    PixelBox box;
    for (size_t i = 0; i < count; ++i)
      if (DotBox(hits[i], ctx.dotRadius, clip, &box)) boxes->push_back(box);
    return;
  }
  if (!ctx.instanceLayers || !ctx.instanceScales) return;
  // One reach for every stamp of the pass: the widest of the images it can draw.
  const size_t k = std::min(ctx.instanceLayers->size(), ctx.instanceScales->size());
  // Starting below zero means that if no image is usable, no boxes are added.
  double reach = -1.0;
  for (size_t index = 0; index < k; ++index) {
    const double scale = (*ctx.instanceScales)[index];
    const PF_LayerDef* image = (*ctx.instanceLayers)[index];
    // These are the same tests that make StampInstanceT or DrawHitsPassT draw nothing.
    if (!(scale > 0.0) || !std::isfinite(scale) || !WorldIsUsable(image, BytesPerPixelOf(ctx.pixelFormat))) continue;
    reach = std::max(reach, StampReach(image, scale));
  }
  if (!(reach >= 0.0)) return;
  // Every hit gets the widest reach, because either order may give it any image. For example, a
  // 100×50 image at scale 1 has a reach of about 55.9, giving a box from floor(x − 55.9) to ceil(x
  // + 55.9).
  for (size_t i = 0; i < count; ++i) {
    const Hit& hit = hits[i];
    int64_t x0, x1, y0, y1;
    if (!ClipSpan(std::floor(hit.x - reach), std::ceil(hit.x + reach), clip.left, clip.right - 1, &x0, &x1)) continue;
    if (!ClipSpan(std::floor(hit.y - reach), std::ceil(hit.y + reach), clip.top, clip.bottom - 1, &y0, &y1)) continue;
    boxes->push_back(PixelBox{x0, y0, x1 + 1, y1 + 1});
  }
}
