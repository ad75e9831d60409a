#include "effect/Placement.h"

#include <algorithm>
#include <cmath>

#include "sdk/PixelFormat.h"

namespace {

// Fewer valid probes than this say nothing about where the picture is.
constexpr int kMinValidProbes = 8;

// A probe pixel counts as opaque when it or a pixel two steps away in one axis is: thin
// strokes and antialiased edges may miss the exact pixel under a probe.
template <class Pixel, class Channel>
bool ProbeSeesOpacityT(const PF_LayerDef* world, Channel threshold, int64_t ix, int64_t iy) {
  const int64_t w = world->width;
  const int64_t h = world->height;
  auto opaque = [&](int64_t x, int64_t y) { return PixelAtT<const Pixel>(world, x, y)->alpha > threshold; };
  if (opaque(ix, iy)) return true;
  if (ix + 2 < w && opaque(ix + 2, iy)) return true;
  if (ix >= 2 && opaque(ix - 2, iy)) return true;
  if (iy + 2 < h && opaque(ix, iy + 2)) return true;
  return iy >= 2 && opaque(ix, iy - 2);
}

// Each threshold is about 3 % of the format's full scale, so faint antialiasing is not picture.
double ScoreForFormat(const PF_LayerDef* input, PF_PixelFormat format, const PreRenderHits* block,
                      const Affine2* transform, double ox, double oy) {
  switch (format) {
    case PF_PixelFormat_ARGB128:
      return ScoreHypothesisT<PF_PixelFloat, float>(input, 0.03f, block, transform, ox, oy);
    case PF_PixelFormat_ARGB64:
      return ScoreHypothesisT<PF_Pixel16, A_u_short>(input, 1024, block, transform, ox, oy);
    default:
      return ScoreHypothesisT<PF_Pixel, A_u_char>(input, 8, block, transform, ox, oy);
  }
}

PlacementChoice ChoiceOf(const Affine2* x) {
  PlacementChoice choice;
  choice.transform = x;
  choice.rot = std::atan2(x->b, x->a);
  choice.g = Affine2LinearScale(*x);
  return choice;
}

}  // namespace

template <class Pixel, class Channel>
double ScoreHypothesisT(const PF_LayerDef* world, Channel threshold, const PreRenderHits* block,
                        const Affine2* transform, double ox, double oy) {
  if (block == nullptr || !WorldIsUsable(world, sizeof(Pixel))) return -1.0;
  // The count comes from a block in host keeping; never read past its arrays.
  const int n = std::min<int32_t>(block->probeCount, kMaxProbes);
  if (n <= 0) return -1.0;
  int valid = 0;
  int hits = 0;
  for (int j = 0; j < n; ++j) {
    Vec2 p{block->probeX[j], block->probeY[j]};
    if (transform != nullptr) p = Affine2Apply(*transform, p.x, p.y);
    const double fx = std::floor(p.x + ox + 0.5);
    const double fy = std::floor(p.y + oy + 0.5);
    // Compared in double so that far-away or non-finite probes are simply off the picture.
    if (!(fx >= 0.0 && fx < world->width && fy >= 0.0 && fy < world->height)) continue;
    ++valid;
    if (ProbeSeesOpacityT<Pixel, Channel>(world, threshold, static_cast<int64_t>(fx), static_cast<int64_t>(fy))) {
      ++hits;
    }
  }
  if (valid < kMinValidProbes) return -1.0;
  return static_cast<double>(hits) / valid;
}

PlacementChoice ChooseCandidate(const PF_LayerDef* input, const PreRenderHits* block, PF_PixelFormat format,
                                Vec2 originShift) {
  if (block == nullptr || block->probeValid == 0 || block->candidateCount <= 0) return PlacementChoice{};
  const int count = std::min<int32_t>(block->candidateCount, kMaxCandidates);
  // Without a picture to test there is nothing to score; the first instance is the best guess.
  if (!WorldIsUsable(input, BytesPerPixelOf(format))) return ChoiceOf(&block->candidates[0]);

  const double ox = -originShift.x - block->originOffset.x;
  const double oy = -originShift.y - block->originOffset.y;
  const double s0 = ScoreForFormat(input, format, block, nullptr, ox, oy);
  double best = -1.0;
  int idx = -1;
  for (int k = 0; k < count; ++k) {
    const double s = ScoreForFormat(input, format, block, &block->candidates[k], ox, oy);
    if (s > best) {
      best = s;
      idx = k;
    }
  }
  // A candidate must fit clearly better than leaving the marks where pre-render put them.
  const double margin = s0 < 0.0 ? 0.25 : s0 + 0.25;
  if (idx >= 0 && best > 0.55 && best > margin) return ChoiceOf(&block->candidates[idx]);
  if (best < 0.0 && s0 <= 0.05) return ChoiceOf(&block->candidates[0]);
  return PlacementChoice{};
}

template double ScoreHypothesisT<PF_Pixel, A_u_char>(const PF_LayerDef*, A_u_char, const PreRenderHits*,
                                                     const Affine2*, double, double);
template double ScoreHypothesisT<PF_Pixel16, A_u_short>(const PF_LayerDef*, A_u_short, const PreRenderHits*,
                                                        const Affine2*, double, double);
template double ScoreHypothesisT<PF_PixelFloat, float>(const PF_LayerDef*, float, const PreRenderHits*,
                                                       const Affine2*, double, double);
