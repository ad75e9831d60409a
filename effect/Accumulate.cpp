#include "effect/Accumulate.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "effect/BufferSize.h"
#include "sdk/PixelFormat.h"

namespace {

// Four floats per pixel: alpha sum, then red, green and blue sums premultiplied by alpha.
constexpr size_t kAccumFloatsPerPixel = 4;

// Number of accumulation floats a world of this size needs, or false when it cannot be counted.
bool AccumFloatCount(const PF_LayerDef& world, size_t* floats) {
  size_t pixels = 0;
  return MultiplySizes(static_cast<size_t>(world.width), static_cast<size_t>(world.height), &pixels) &&
         MultiplySizes(pixels, kAccumFloatsPerPixel, floats);
}

template <class Pixel>
void AccumulatePassT(const PF_LayerDef& scratch, float* accum, double fullScale) {
  for (int64_t y = 0; y < scratch.height; ++y) {
    const Pixel* row = PixelAtT<const Pixel>(&scratch, 0, y);
    float* sums = accum + static_cast<size_t>(y) * static_cast<size_t>(scratch.width) * kAccumFloatsPerPixel;
    for (int64_t x = 0; x < scratch.width; ++x, sums += kAccumFloatsPerPixel) {
      const Pixel& p = row[x];
      // Transparent pixels, most of a pass, add nothing and are passed over before any
      // division; a pixel that is not a number is skipped as well.
      if (!(p.alpha > 0)) continue;
      const double a = p.alpha / fullScale;
      if (!(a > 0.0)) continue;
      sums[0] += static_cast<float>(a);
      sums[1] += static_cast<float>(p.red * a / fullScale);
      sums[2] += static_cast<float>(p.green * a / fullScale);
      sums[3] += static_cast<float>(p.blue * a / fullScale);
    }
  }
}

// The drawn passes, cleared scratch world and summed buffer of one frame.
struct SampleBuffers {
  std::vector<unsigned char> scratchPixels;
  std::vector<float> accum;
  PF_LayerDef scratch{};
};

SampleBuffers AllocateSampleBuffers(const PF_LayerDef& output, size_t bytesPerPixel) {
  size_t rowBytes = 0;
  size_t scratchBytes = 0;
  size_t accumFloats = 0;
  if (!MultiplySizes(static_cast<size_t>(output.width), bytesPerPixel, &rowBytes) ||
      !MultiplySizes(rowBytes, static_cast<size_t>(output.height), &scratchBytes) ||
      !AccumFloatCount(output, &accumFloats)) {
    throw std::bad_alloc();
  }
  SampleBuffers buffers;
  buffers.accum.assign(accumFloats, 0.0f);
  buffers.scratchPixels.assign(scratchBytes, 0);
  buffers.scratch.data = buffers.scratchPixels.data();
  buffers.scratch.rowbytes = static_cast<A_long>(rowBytes);
  buffers.scratch.width = output.width;
  buffers.scratch.height = output.height;
  return buffers;
}

// Draws every stored sample alone into the scratch world and sums it into the buffer.
// Samples whose hits the list does not hold end the loop: the block is short of hits.
void AccumulateSamples(SampleBuffers* buffers, PF_PixelFormat format, const std::vector<Hit>& hits,
                       int32_t sampleCount, const int32_t* hitsPerSample, const HitPassCtx& ctx) {
  const double fullScale = FullScaleOf(format);
  int64_t first = 0;
  for (int32_t k = 0; k < sampleCount; ++k) {
    const int64_t count = hitsPerSample[k];
    if (count < 0 || first + count > static_cast<int64_t>(hits.size())) return;
    if (count > 0) {
      std::memset(buffers->scratchPixels.data(), 0, buffers->scratchPixels.size());
      DrawHitsPass(&buffers->scratch, hits.data() + first, static_cast<size_t>(count), ctx);
      AccumulatePass(buffers->scratch, &buffers->accum, format, fullScale);
    }
    first += count;
  }
}

}  // namespace

void AccumulatePass(const PF_LayerDef& scratch, std::vector<float>* accum, PF_PixelFormat format, double fullScale) {
  size_t needed = 0;
  if (!WorldIsUsable(&scratch, BytesPerPixelOf(format)) || !AccumFloatCount(scratch, &needed) ||
      accum->size() < needed) {
    return;
  }
  switch (format) {
    case PF_PixelFormat_ARGB128: AccumulatePassT<PF_PixelFloat>(scratch, accum->data(), fullScale); break;
    case PF_PixelFormat_ARGB64: AccumulatePassT<PF_Pixel16>(scratch, accum->data(), fullScale); break;
    default: AccumulatePassT<PF_Pixel>(scratch, accum->data(), fullScale); break;
  }
}

template <class Pixel>
void CompositeAccumOverT(PF_LayerDef* target, const std::vector<float>& accum, double w, double fullScale) {
  using Traits = PixelTraits<Pixel>;
  size_t needed = 0;
  if (!WorldIsUsable(target, sizeof(Pixel)) || !AccumFloatCount(*target, &needed) || accum.size() < needed) return;
  for (int64_t y = 0; y < target->height; ++y) {
    Pixel* row = PixelAtT<Pixel>(target, 0, y);
    const float* sums =
        accum.data() + static_cast<size_t>(y) * static_cast<size_t>(target->width) * kAccumFloatsPerPixel;
    for (int64_t x = 0; x < target->width; ++x, sums += kAccumFloatsPerPixel) {
      const double sumA = sums[0];
      if (!(sumA > 1e-6)) continue;
      Pixel& d = row[x];
      const double f = std::min(1.0, sumA * w);
      const double da = d.alpha / fullScale;
      const double m = da * (1.0 - f) + f;
      if (!(m > 0.0)) continue;
      const double keep = (1.0 - f) * da;
      d.red = Traits::Store((sums[1] / sumA * f + keep * (d.red / fullScale)) / m * fullScale);
      d.green = Traits::Store((sums[2] / sumA * f + keep * (d.green / fullScale)) / m * fullScale);
      d.blue = Traits::Store((sums[3] / sumA * f + keep * (d.blue / fullScale)) / m * fullScale);
      d.alpha = Traits::Store(m * fullScale);
    }
  }
}

template void CompositeAccumOverT<PF_Pixel>(PF_LayerDef*, const std::vector<float>&, double, double);
template void CompositeAccumOverT<PF_Pixel16>(PF_LayerDef*, const std::vector<float>&, double, double);
template void CompositeAccumOverT<PF_PixelFloat>(PF_LayerDef*, const std::vector<float>&, double, double);

void DrawMotionSamples(PF_LayerDef* output, PF_PixelFormat format, const std::vector<Hit>& hits,
                       int32_t sampleCount, const int32_t* hitsPerSample, const HitPassCtx& ctx) {
  if (!WorldIsUsable(output, BytesPerPixelOf(format)) || hitsPerSample == nullptr) return;
  // The count comes from the block in host keeping; it never names more slots than exist.
  const int32_t samples = std::clamp<int32_t>(sampleCount, 1, kMaxTimeSamples);
  SampleBuffers buffers;
  try {
    buffers = AllocateSampleBuffers(*output, BytesPerPixelOf(format));
    AccumulateSamples(&buffers, format, hits, samples, hitsPerSample, ctx);
  } catch (...) {
    // Without room for the passes the first shutter time is drawn as it is.
    buffers = SampleBuffers{};
    const int64_t first = std::min<int64_t>(static_cast<int64_t>(hits.size()), std::max(0, hitsPerSample[0]));
    if (first > 0) DrawHitsPass(output, hits.data(), static_cast<size_t>(first), ctx);
    return;
  }
  const double w = 1.0 / samples;
  const double fullScale = FullScaleOf(format);
  switch (format) {
    case PF_PixelFormat_ARGB128: CompositeAccumOverT<PF_PixelFloat>(output, buffers.accum, w, fullScale); break;
    case PF_PixelFormat_ARGB64: CompositeAccumOverT<PF_Pixel16>(output, buffers.accum, w, fullScale); break;
    default: CompositeAccumOverT<PF_Pixel>(output, buffers.accum, w, fullScale); break;
  }
}
