#include "effect/Render.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "effect/Accumulate.h"
#include "effect/DrawHits.h"
#include "effect/InstanceMips.h"
#include "effect/OwnMasks.h"
#include "sdk/PixelFormat.h"
#include "effect/Placement.h"

namespace {

constexpr double kPi = 3.141592653589793;

// Stands in for a parameter the caller did not supply.
const PF_ParamDef S_zero_param{};

const PF_ParamDef& ParamAt(PF_ParamDef* params[], int index) {
  return (params && params[index]) ? *params[index] : S_zero_param;
}

PF_PixelFormat OutputFormat(const PF_InData* in_data, const PF_LayerDef* output) {
  PF_PixelFormat format = PF_PixelFormat_INVALID;
  {
    PF_SuiteScope<PF_WorldSuite2> world(in_data->pica_basicP, kPFWorldSuite, kPFWorldSuiteVersion2);
    if (world.get()) world.get()->PF_GetPixelFormat(output, &format);
  }
  if (format == PF_PixelFormat_INVALID)
    format = (output->world_flags & PF_WorldFlag_DEEP) ? PF_PixelFormat_ARGB64 : PF_PixelFormat_ARGB32;
  return format;
}

// Output rows top <= y < bottom, which the input copy fills across their whole width.
struct RowBand {
  int64_t top = 0, bottom = 0;
};

// Addresses of a usable world's pixels: from its lowest row start to the end of its highest row.
std::pair<uintptr_t, uintptr_t> PixelBytes(const PF_LayerDef* world, size_t bpp) {
  const uintptr_t first = reinterpret_cast<uintptr_t>(PixelAtT<char>(world, 0, 0));
  const uintptr_t last = reinterpret_cast<uintptr_t>(PixelAtT<char>(world, 0, world->height - 1));
  return {std::min(first, last), std::max(first, last) + static_cast<uintptr_t>(world->width) * bpp};
}

// The rows whose clear the copy makes redundant. None when input and output share memory:
// a copy of a world onto itself must read what the clear left there.
RowBand RowsTheCopyFills(const PF_LayerDef* input, const PF_LayerDef* output, size_t bpp, int64_t ox, int64_t oy) {
  const auto in = PixelBytes(input, bpp);
  const auto out = PixelBytes(output, bpp);
  if (in.first < out.second && out.first < in.second) return {};
  if (ox > 0 || input->width + ox < output->width) return {};
  RowBand band{std::max<int64_t>(oy, 0), std::min<int64_t>(oy + input->height, output->height)};
  return band.top < band.bottom ? band : RowBand{};
}

// Clears the output except the rows in skip, which the input copy fills next.
PF_Err ClearOutput(PF_InData* in_data, PF_LayerDef* output, PF_PixelFormat format, const RowBand& skip) {
  const bool useFill = format != PF_PixelFormat_ARGB128 && in_data->utils && in_data->utils->fill;
  if (useFill) {
    // One fill call in every case, so a failing fill still ends the frame: the rows above or
    // below the band when only one side is left, the whole world when both are, and the first
    // row (which the copy overwrites) when the band holds every row.
    const A_long width = output->width;
    PF_Rect rows{0, 0, width, 1};
    const PF_Rect* rect = &rows;
    if (skip.top >= skip.bottom || (skip.top > 0 && skip.bottom < output->height)) {
      rect = nullptr;
    } else if (skip.top > 0) {
      rows.bottom = static_cast<A_long>(skip.top);
    } else if (skip.bottom < output->height) {
      rows = PF_Rect{0, static_cast<A_long>(skip.bottom), width, output->height};
    }
    return in_data->utils->fill(in_data->effect_ref, nullptr, rect, output);
  }
  // Row by row: the padding between rows, and the memory beyond a bottom-up world's first
  // row, belong to the host.
  const size_t rowBytes = static_cast<size_t>(output->width) * BytesPerPixelOf(format);
  for (int64_t y = 0; y < output->height; ++y)
    if (y < skip.top || y >= skip.bottom) std::memset(PixelAtT<char>(output, 0, y), 0, rowBytes);
  return PF_Err_NONE;
}

void CopyInputIntoOutput(const PF_LayerDef* input, PF_LayerDef* output, size_t bpp, int64_t ox, int64_t oy) {
  const int64_t n = std::min<int64_t>(input->width + std::min<int64_t>(ox, 0),
                                      output->width - std::max<int64_t>(ox, 0));
  if (n <= 0) return;
  const int64_t srcX = std::max<int64_t>(-ox, 0);
  const int64_t dstX = std::max<int64_t>(ox, 0);
  for (int64_t m = 0; m < input->height; ++m) {
    const int64_t row = m + oy;
    if (row < 0 || row >= output->height) continue;
    const char* src = PixelAtT<char>(input, srcX * static_cast<int64_t>(bpp), m);
    char* dst = PixelAtT<char>(output, dstX * static_cast<int64_t>(bpp), row);
    const size_t bytes = static_cast<size_t>(n) * bpp;
    // memcpy for the usual separate worlds: glibc's memmove slows down several times when the
    // destination lies just past the source modulo 4 KiB, as host buffers can.
    if (dst + bytes <= src || src + bytes <= dst)
      std::memcpy(dst, src, bytes);
    else
      std::memmove(dst, src, bytes);
  }
}

void BuildInstanceMips(PF_PixelFormat format, std::vector<PF_LayerDef*>* instances, std::vector<double>* scales,
                       double eff, PF_LayerDef* const originals[kInstanceLayerCount], InstanceMipStore* store) {
  switch (format) {
    case PF_PixelFormat_ARGB128: BuildInstanceMipsT<PF_PixelFloat>(instances, scales, eff, originals, store); break;
    case PF_PixelFormat_ARGB64: BuildInstanceMipsT<PF_Pixel16>(instances, scales, eff, originals, store); break;
    default: BuildInstanceMipsT<PF_Pixel>(instances, scales, eff, originals, store); break;
  }
}

}  // namespace

PF_Err Render(PF_InData* in_data, PF_OutData*, PF_ParamDef* params[], PF_LayerDef* output, PF_LayerDef* input,
              PF_LayerDef* const instances[kInstanceLayerCount], const PreRenderHits* block) {
  if (!in_data || !output) return PF_Err_NONE;

  // 1. The format of every pixel routine below.
  const PF_PixelFormat format = OutputFormat(in_data, output);
  const size_t bpp = BytesPerPixelOf(format);
  if (!WorldIsUsable(output, bpp)) return PF_Err_NONE;
  if (!WorldIsUsable(input, bpp)) input = nullptr;

  // 2. Clear, and 3. "Composite On Original": the input's pixels, unblended, shifted by the
  // origin offset. Rows the copy fills whole are not cleared first.
  const bool copyInput = ParamAt(params, kParamCompositeOnOriginal).u.bd.value && input;
  const int64_t ox = block ? block->originOffset.x : 0;
  const int64_t oy = block ? block->originOffset.y : 0;
  const RowBand copied = copyInput ? RowsTheCopyFills(input, output, bpp, ox, oy) : RowBand{};
  if (PF_Err err = ClearOutput(in_data, output, format, copied)) return err;
  if (copyInput) CopyInputIntoOutput(input, output, bpp, ox, oy);

  // 4. Parameters.
  const bool useAllPaths = ParamAt(params, kParamUseAllPaths).u.bd.value != 0;
  const bool includeSelf = ParamAt(params, kParamIncludeSelf).u.bd.value != 0;
  const double instanceScale = ParamAt(params, kParamInstanceScale).u.fs_d.value;
  const double dotSize = ParamAt(params, kParamDotSize).u.fs_d.value;
  const bool anyLayer = block && block->anyLayer != 0;

  // 5. Instances in slot order; worlds without usable pixels are left out.
  PF_LayerDef* originals[kInstanceLayerCount] = {};
  std::vector<PF_LayerDef*> instanceList;
  for (int k = 0; instances && k < kInstanceLayerCount; ++k) {
    if (!WorldIsUsable(instances[k], bpp)) continue;
    originals[k] = instances[k];
    instanceList.push_back(instances[k]);
  }
  const bool useInstances = !instanceList.empty();

  // 6. Dot radius in output pixels.
  const double dsx = DownsampleFactor(in_data->downsample_x);
  const double dsy = DownsampleFactor(in_data->downsample_y);
  const double radius = dotSize > 0.0 ? std::max(0.5, dotSize * (dsx + dsy) * 0.5) : 0.0;

  // 7. Input pixel space to output pixels.
  const Vec2 originShift{static_cast<double>(output->origin_x) - in_data->pre_effect_source_origin_x,
                         static_cast<double>(output->origin_y) - in_data->pre_effect_source_origin_y};

  // 8. The crossings in output pixels.
  std::vector<Hit> hits;
  PlacementChoice placement;
  if (anyLayer) {
    placement = ChooseCandidate(input, block, format, originShift);
    const int64_t count = std::max<int32_t>(0, block->hitCount);
    const Hit* source = PreRenderHitArray(block);
    hits.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
      Hit h = source[i];
      if (placement.transform) {
        const Vec2 p = Affine2Apply(*placement.transform, h.x, h.y);
        h.x = p.x;
        h.y = p.y;
      }
      h.x -= originShift.x;
      h.y -= originShift.y;
      hits.push_back(h);
    }
  } else if (PF_Err err = FindOwnMaskHits(in_data, useAllPaths, includeSelf, originShift, &hits)) {
    return err;
  }

  // 9. Nothing to mark.
  if (hits.empty()) return PF_Err_NONE;

  // 10. Instance scale; a scale of zero or not a number keeps instance mode with no instances,
  // so no mark at all is drawn.
  std::vector<double> scaleList;
  InstanceMipStore mips;
  if (useInstances) {
    const double s = std::isnan(instanceScale) ? 0.0 : instanceScale / 100.0;
    if (s <= 0.0) {
      instanceList.clear();
    } else {
      const double eff = std::max(s * placement.g, 0.001);
      scaleList.assign(instanceList.size(), eff);
      if (eff <= 0.5) BuildInstanceMips(format, &instanceList, &scaleList, eff, originals, &mips);
    }
  }

  // 11. The settings of the pass.
  const PF_ParamDef& rotation = ParamAt(params, kParamRotation);
  HitPassCtx ctx{};
  ctx.pixelFormat = format;
  ctx.instanceLayers = &instanceList;
  ctx.instanceScales = &scaleList;
  ctx.useInstances = useInstances;
  ctx.instanceOrder = ParamAt(params, kParamInstanceOrder).u.pd.value;
  ctx.randomSeed = ParamAt(params, kParamRandomSeed).u.sd.value;
  ctx.rotationMode = ParamAt(params, kParamRotationMode).u.pd.value;
  ctx.rotation = rotation.u.ad.value * (1.0 / 65536.0) * kPi / 180.0 + placement.rot;
  ctx.dotRadius = radius * placement.g;
  ctx.dotColor = ParamAt(params, kParamDotColor).u.cd.value;

  // 12. Draw: once, or averaged over the motion-blur samples.
  const int32_t sampleCount = anyLayer ? std::clamp<int32_t>(block->sampleCount, 1, kMaxTimeSamples) : 1;
  if (sampleCount > 1) {
    DrawMotionSamples(output, format, hits, sampleCount, block->hitsPerSample, ctx);
  } else {
    DrawHitsPass(output, hits.data(), hits.size(), ctx);
  }
  return PF_Err_NONE;
}
