#include "effect/Accumulate.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "effect/BufferSize.h"
#include "sdk/PixelFormat.h"

// The marks of a frame usually cover a small part of it, so the samples are drawn into a
// window of the frame that holds the union of their marks' boxes, and only that window is
// summed and composited. Pixels outside it are never drawn, so their sums would stay zero
// and the composite would leave them alone.

namespace {

// Four floats per pixel: alpha sum, then red, green and blue sums premultiplied by alpha.
constexpr size_t kAccumFloatsPerPixel = 4;

// Number of accumulation floats a world of this size needs, or false when it cannot be counted.
bool AccumFloatCount(int64_t width, int64_t height, size_t* floats) {
  size_t pixels = 0;
  return MultiplySizes(static_cast<size_t>(width), static_cast<size_t>(height), &pixels) &&
         MultiplySizes(pixels, kAccumFloatsPerPixel, floats);
}

template <class Pixel>
void AccumulateRowT(const Pixel* row, float* sums, int64_t width, double fullScale) {
  for (int64_t x = 0; x < width; ++x, sums += kAccumFloatsPerPixel) {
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

template <class Pixel>
void CompositeRowT(Pixel* row, const float* sums, int64_t width, double w, double fullScale) {
  using Traits = PixelTraits<Pixel>;
  for (int64_t x = 0; x < width; ++x, sums += kAccumFloatsPerPixel) {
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

// The scratch pixels and sums of one frame's samples. Between frames both are all zero: each
// sample's pixels are cleared as they are summed and the sums as they are composited, so a
// set serves the next frame, whatever its window, without being cleared first.
struct SampleBuffers {
  std::vector<unsigned char> scratch;
  std::vector<float> accum;
};

// Sets kept between frames for the render threads, without a lock: a frame takes any kept set
// or makes a new one, and puts it back into a free slot when done. At most kKeptSets sets of
// at most kKeptBytes each stay allocated; a larger set lives for its frame only.
constexpr int kKeptSets = 8;
constexpr size_t kKeptBytes = size_t{64} << 20;  // holds the set of a whole 1080p float frame

class BufferPool {
 public:
  BufferPool() = default;
  BufferPool(const BufferPool&) = delete;
  BufferPool& operator=(const BufferPool&) = delete;
  ~BufferPool() {
    for (auto& slot : slots_) delete slot.exchange(nullptr);
  }

  std::unique_ptr<SampleBuffers> Take() {
    for (auto& slot : slots_)
      if (SampleBuffers* set = slot.exchange(nullptr)) return std::unique_ptr<SampleBuffers>(set);
    return std::make_unique<SampleBuffers>();
  }

  void Give(std::unique_ptr<SampleBuffers> set) {
    if (set->scratch.size() + set->accum.size() * sizeof(float) > kKeptBytes) return;
    for (auto& slot : slots_) {
      SampleBuffers* empty = nullptr;
      if (slot.compare_exchange_strong(empty, set.get())) {
        set.release();
        return;
      }
    }
  }

 private:
  std::atomic<SampleBuffers*> slots_[kKeptSets] = {};
};

BufferPool S_buffer_pool;

// A set whose scratch and sums hold the window, all zero over it.
std::unique_ptr<SampleBuffers> TakeSampleBuffers(const PixelBox& window, size_t bytesPerPixel) {
  size_t rowBytes = 0;
  size_t scratchBytes = 0;
  size_t accumFloats = 0;
  if (!MultiplySizes(static_cast<size_t>(BoxWidth(window)), bytesPerPixel, &rowBytes) ||
      !MultiplySizes(rowBytes, static_cast<size_t>(BoxHeight(window)), &scratchBytes) ||
      !AccumFloatCount(BoxWidth(window), BoxHeight(window), &accumFloats)) {
    throw std::bad_alloc();
  }
  std::unique_ptr<SampleBuffers> set = S_buffer_pool.Take();
  if (set->scratch.size() < scratchBytes) set->scratch.resize(scratchBytes);
  if (set->accum.size() < accumFloats) set->accum.resize(accumFloats);
  return set;
}

// The first hit and the number of hits of one drawn sample.
struct SampleSpan {
  size_t first, count;
};

// Adds the scratch pixels of a box into the window's sums and clears them again. A pixel in
// several boxes is added once: the second time it is transparent.
template <class Pixel>
void AccumulateAndClearBoxT(const FrameWindow& scratch, const PixelBox& box, float* accum, double fullScale) {
  const int64_t width = BoxWidth(box);
  for (int64_t y = box.top; y < box.bottom; ++y) {
    Pixel* row = WindowPixelT<Pixel>(scratch, box.left, y);
    const size_t at = static_cast<size_t>(y - scratch.box.top) * static_cast<size_t>(BoxWidth(scratch.box)) +
                      static_cast<size_t>(box.left - scratch.box.left);
    AccumulateRowT(row, accum + at * kAccumFloatsPerPixel, width, fullScale);
    std::memset(static_cast<void*>(row), 0, static_cast<size_t>(width) * sizeof(Pixel));
  }
}

// Draws every sample alone into the scratch window and sums it; boxes has room for the
// boxes of the largest sample, so nothing here allocates.
template <class Pixel>
void AccumulateSamplesT(const FrameWindow& scratch, float* accum, const Hit* hits, const SampleSpan* spans,
                        int32_t spanCount, const HitPassCtx& ctx, std::vector<PixelBox>* boxes) {
  for (int32_t k = 0; k < spanCount; ++k) {
    const Hit* sample = hits + spans[k].first;
    DrawHitsInWindow(scratch, sample, spans[k].count, ctx);
    boxes->clear();
    AddMarkBoxes(sample, spans[k].count, ctx, scratch.box, boxes);
    for (const PixelBox& box : *boxes) AccumulateAndClearBoxT<Pixel>(scratch, box, accum, PixelTraits<Pixel>::kFullScale);
  }
}

// Composites the window's sums over the output and clears them.
template <class Pixel>
void CompositeAndClearT(PF_LayerDef* output, const PixelBox& window, float* accum, double w) {
  const size_t floatsPerRow = static_cast<size_t>(BoxWidth(window)) * kAccumFloatsPerPixel;
  for (int64_t y = window.top; y < window.bottom; ++y) {
    float* sums = accum + static_cast<size_t>(y - window.top) * floatsPerRow;
    CompositeRowT(PixelAtT<Pixel>(output, window.left, y), sums, BoxWidth(window), w, PixelTraits<Pixel>::kFullScale);
    std::memset(sums, 0, floatsPerRow * sizeof(float));
  }
}

template <class Pixel>
void AccumulateAndCompositeT(PF_LayerDef* output, const PixelBox& window, SampleBuffers* buffers, const Hit* hits,
                             const SampleSpan* spans, int32_t spanCount, int32_t samples, const HitPassCtx& ctx,
                             std::vector<PixelBox>* boxes) {
  FrameWindow scratch;
  scratch.data = buffers->scratch.data();
  scratch.rowbytes = static_cast<ptrdiff_t>(BoxWidth(window) * static_cast<int64_t>(sizeof(Pixel)));
  scratch.box = window;
  AccumulateSamplesT<Pixel>(scratch, buffers->accum.data(), hits, spans, spanCount, ctx, boxes);
  // The weight counts every sample, also those that drew nothing or were not reached.
  CompositeAndClearT<Pixel>(output, window, buffers->accum.data(), 1.0 / samples);
}

}  // namespace

void AccumulatePass(const PF_LayerDef& scratch, std::vector<float>* accum, PF_PixelFormat format, double fullScale) {
  size_t needed = 0;
  if (!WorldIsUsable(&scratch, BytesPerPixelOf(format)) || !AccumFloatCount(scratch.width, scratch.height, &needed) ||
      accum->size() < needed) {
    return;
  }
  const size_t floatsPerRow = static_cast<size_t>(scratch.width) * kAccumFloatsPerPixel;
  for (int64_t y = 0; y < scratch.height; ++y) {
    float* sums = accum->data() + static_cast<size_t>(y) * floatsPerRow;
    switch (format) {
      case PF_PixelFormat_ARGB128:
        AccumulateRowT(PixelAtT<const PF_PixelFloat>(&scratch, 0, y), sums, scratch.width, fullScale);
        break;
      case PF_PixelFormat_ARGB64:
        AccumulateRowT(PixelAtT<const PF_Pixel16>(&scratch, 0, y), sums, scratch.width, fullScale);
        break;
      default: AccumulateRowT(PixelAtT<const PF_Pixel>(&scratch, 0, y), sums, scratch.width, fullScale); break;
    }
  }
}

template <class Pixel>
void CompositeAccumOverT(PF_LayerDef* target, const std::vector<float>& accum, double w, double fullScale) {
  size_t needed = 0;
  if (!WorldIsUsable(target, sizeof(Pixel)) || !AccumFloatCount(target->width, target->height, &needed) ||
      accum.size() < needed) {
    return;
  }
  const size_t floatsPerRow = static_cast<size_t>(target->width) * kAccumFloatsPerPixel;
  for (int64_t y = 0; y < target->height; ++y)
    CompositeRowT(PixelAtT<Pixel>(target, 0, y), accum.data() + static_cast<size_t>(y) * floatsPerRow, target->width,
                  w, fullScale);
}

template void CompositeAccumOverT<PF_Pixel>(PF_LayerDef*, const std::vector<float>&, double, double);
template void CompositeAccumOverT<PF_Pixel16>(PF_LayerDef*, const std::vector<float>&, double, double);
template void CompositeAccumOverT<PF_PixelFloat>(PF_LayerDef*, const std::vector<float>&, double, double);

void DrawMotionSamples(PF_LayerDef* output, PF_PixelFormat format, const std::vector<Hit>& hits,
                       int32_t sampleCount, const int32_t* hitsPerSample, const HitPassCtx& ctx) {
  if (!WorldIsUsable(output, BytesPerPixelOf(format)) || hitsPerSample == nullptr) return;
  // Passes of another pixel size would not fit a window of the output's pixels.
  if (BytesPerPixelOf(ctx.pixelFormat) != BytesPerPixelOf(format)) return;
  // The count comes from the block in host keeping; it never names more slots than exist.
  const int32_t samples = std::clamp<int32_t>(sampleCount, 1, kMaxTimeSamples);

  // The samples that draw: a sample whose hits the list does not hold ends the loop.
  SampleSpan spans[kMaxTimeSamples];
  int32_t spanCount = 0;
  size_t largest = 0;
  int64_t first = 0;
  for (int32_t k = 0; k < samples; ++k) {
    const int64_t count = hitsPerSample[k];
    if (count < 0 || first + count > static_cast<int64_t>(hits.size())) break;
    if (count > 0) {
      spans[spanCount++] = SampleSpan{static_cast<size_t>(first), static_cast<size_t>(count)};
      largest = std::max(largest, static_cast<size_t>(count));
    }
    first += count;
  }

  const PixelBox frame{0, 0, output->width, output->height};
  PixelBox window;
  std::unique_ptr<SampleBuffers> buffers;
  std::vector<PixelBox> boxes;
  try {
    boxes.reserve(largest);
    for (int32_t k = 0; k < spanCount; ++k) {
      boxes.clear();
      AddMarkBoxes(hits.data() + spans[k].first, spans[k].count, ctx, frame, &boxes);
      for (const PixelBox& box : boxes) window = BoxUnion(window, box);
    }
    // No mark reaches the frame: every sum would stay zero and no pixel would change.
    if (BoxIsEmpty(window)) return;
    buffers = TakeSampleBuffers(window, BytesPerPixelOf(format));
  } catch (...) {
    // Without room for the passes the first shutter time is drawn as it is.
    const int64_t firstCount = std::min<int64_t>(static_cast<int64_t>(hits.size()), std::max(0, hitsPerSample[0]));
    if (firstCount > 0) DrawHitsPass(output, hits.data(), static_cast<size_t>(firstCount), ctx);
    return;
  }
  switch (format) {
    case PF_PixelFormat_ARGB128:
      AccumulateAndCompositeT<PF_PixelFloat>(output, window, buffers.get(), hits.data(), spans, spanCount, samples,
                                             ctx, &boxes);
      break;
    case PF_PixelFormat_ARGB64:
      AccumulateAndCompositeT<PF_Pixel16>(output, window, buffers.get(), hits.data(), spans, spanCount, samples, ctx,
                                          &boxes);
      break;
    default:
      AccumulateAndCompositeT<PF_Pixel>(output, window, buffers.get(), hits.data(), spans, spanCount, samples, ctx,
                                        &boxes);
      break;
  }
  S_buffer_pool.Give(std::move(buffers));
}
