/*
 * Replaces instance images that will be drawn at half size or less with copies halved one or more
 * times, and keeps the new pixels in the caller's store. BuildInstanceMipsT runs ReduceInstancesT
 * over the paired instance and scale lists, and ReduceInstancesT calls HalveImageT once for each
 * halving step. A reduced entry gets a new image pointer and scale in place, and that pointer
 * stays valid only while the store keeps the reduction. Any exception raised while reducing makes
 * BuildInstanceMipsT rebuild the lists from the original worlds.
 */
#include "effect/InstanceMips.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "effect/BufferSize.h"
#include "sdk/PixelFormat.h"

namespace {

// One reduced image: its packed pixels and the world record that describes them.
struct MipLevel {
  std::vector<unsigned char> pixels;
  PF_LayerDef world{};
};

// Halves an image in each direction with a 2 x 2 box. Colours are averaged by alpha so that
// transparent pixels do not darken the edges; fully transparent blocks keep the plain mean.
template <class Pixel>
MipLevel HalveImageT(const PF_LayerDef& src) {
  using Traits = PixelTraits<Pixel>;
  const int64_t w = src.width;
  const int64_t h = src.height;
  // Rounds up so an odd last row or column is kept: a width of 5 gives 3, and output column 2
  // averages only source column 4.
  const int64_t w2 = (w + 1) / 2;
  const int64_t h2 = (h + 1) / 2;
  size_t rowBytes = 0;
  size_t bytes = 0;
  // An overflowing size throws the same bad_alloc as a failed allocation, so BuildInstanceMipsT's
  // catch covers both.
  if (!MultiplySizes(static_cast<size_t>(w2), sizeof(Pixel), &rowBytes) ||
      !MultiplySizes(rowBytes, static_cast<size_t>(h2), &bytes)) {
    throw std::bad_alloc();
  }
  MipLevel level;
  level.pixels.assign(bytes, 0);
  // The record points into the vector's buffer, so the vector must not be resized after this.
  level.world.data = level.pixels.data();
  level.world.rowbytes = static_cast<A_long>(rowBytes);
  level.world.width = static_cast<A_long>(w2);
  level.world.height = static_cast<A_long>(h2);

  for (int64_t y = 0; y < h2; ++y) {
    Pixel* out = PixelAtT<Pixel>(&level.world, 0, y);
    for (int64_t x = 0; x < w2; ++x) {
      double n = 0.0, sa = 0.0;
      double sar = 0.0, sag = 0.0, sab = 0.0;
      double sr = 0.0, sg = 0.0, sb = 0.0;
      // The bounds against w and h let edge blocks hold 1 or 2 pixels, and n counts them.
      for (int64_t sy = 2 * y; sy < 2 * y + 2 && sy < h; ++sy) {
        for (int64_t sx = 2 * x; sx < 2 * x + 2 && sx < w; ++sx) {
          const Pixel& p = *PixelAtT<const Pixel>(&src, sx, sy);
          n += 1.0;
          sa += p.alpha;
          sar += static_cast<double>(p.alpha) * p.red;
          sag += static_cast<double>(p.alpha) * p.green;
          sab += static_cast<double>(p.alpha) * p.blue;
          sr += p.red;
          sg += p.green;
          sb += p.blue;
        }
      }
      const double inv = n > 0.0 ? 1.0 / n : 0.0;
      Pixel& q = out[x];
      q.alpha = Traits::Store(inv * sa);
      // Example in float: a pixel with alpha 1 and red 1 next to a pixel with alpha 0 and red 0
      // gives alpha 0.5 and red 1, where a plain mean would give red 0.5.
      if (sa > 1e-6) {
        q.red = Traits::Store(sar / sa);
        q.green = Traits::Store(sag / sa);
        q.blue = Traits::Store(sab / sa);
      } else {
        q.red = Traits::Store(inv * sr);
        q.green = Traits::Store(inv * sg);
        q.blue = Traits::Store(inv * sb);
      }
    }
  }
  return level;
}

template <class Pixel>
void ReduceInstancesT(std::vector<PF_LayerDef*>* instances, std::vector<double>* scales, InstanceMipStore* store) {
  // When the lists differ in length, entries past the shorter one are left unchanged.
  const size_t count = std::min(instances->size(), scales->size());
  for (size_t i = 0; i < count; ++i) {
    const PF_LayerDef* image = (*instances)[i];
    if (!WorldIsUsable(image, sizeof(Pixel))) continue;
    double scale = (*scales)[i];
    MipLevel current;
    bool reduced = false;
    // Only the newest level is kept: assigning the next one frees the one before.
    while (scale <= 0.5 && image->width >= 2 && image->height >= 2) {
      // HalveImageT finishes reading the old level before the assignment replaces it.
      current = HalveImageT<Pixel>(*image);
      image = &current.world;
      reduced = true;
      scale *= 2.0;
    }
    if (!reduced) continue;
    // The record is copied to the heap so its address stays fixed as store->worlds grows.
    auto world = std::make_unique<PF_LayerDef>(current.world);
    // Moving the vector keeps its buffer, so the record's data pointer still refers to these
    // pixels.
    store->buffers.push_back(std::move(current.pixels));
    (*instances)[i] = world.get();
    store->worlds.push_back(std::move(world));
    (*scales)[i] = scale;
  }
}

}  // namespace

template <class Pixel>
void BuildInstanceMipsT(std::vector<PF_LayerDef*>* instances, std::vector<double>* scales, double eff,
                        PF_LayerDef* const originals[kInstanceLayerCount], InstanceMipStore* store) {
  try {
    ReduceInstancesT<Pixel>(instances, scales, store);
  } catch (...) {
    // Without memory for the reductions the full-size images are drawn instead.
    store->worlds.clear();
    store->buffers.clear();
    instances->clear();
    scales->clear();
    // A null originals array leaves both lists empty.
    for (int slot = 0; originals != nullptr && slot < kInstanceLayerCount; ++slot) {
      if (!WorldIsUsable(originals[slot], sizeof(Pixel))) continue;
      instances->push_back(originals[slot]);
      scales->push_back(eff);
    }
  }
}

// Explicit instantiations for 8-bit, 16-bit and float pixels, so callers in other files link
// against the template defined here.
template void BuildInstanceMipsT<PF_Pixel>(std::vector<PF_LayerDef*>*, std::vector<double>*, double,
                                           PF_LayerDef* const[kInstanceLayerCount], InstanceMipStore*);
template void BuildInstanceMipsT<PF_Pixel16>(std::vector<PF_LayerDef*>*, std::vector<double>*, double,
                                             PF_LayerDef* const[kInstanceLayerCount], InstanceMipStore*);
template void BuildInstanceMipsT<PF_PixelFloat>(std::vector<PF_LayerDef*>*, std::vector<double>*, double,
                                                PF_LayerDef* const[kInstanceLayerCount], InstanceMipStore*);
