// The pre-render block: its layout, its allocation and its release, which the host calls
// through delete_pre_render_data_func.
#pragma once

#include <cstddef>
#include <cstdint>

#include "paths/PathRecords.h"

inline constexpr int kMaxTimeSamples = 32;
inline constexpr int kMaxProbes = 96;
inline constexpr int kMaxCandidates = 6;

// Handed from smart pre-render to smart render of the same frame; one zero-filled
// allocation whose trailing hit array has room for at least one hit.
struct PreRenderHits {
  int32_t hitCount;
  int32_t sampleCount;
  int32_t hitsPerSample[kMaxTimeSamples];
  int32_t anyLayer;
  struct {
    int32_t x, y;
  } originOffset;
  int32_t probeValid;
  int32_t probeCount;
  double probeX[kMaxProbes];
  double probeY[kMaxProbes];
  int32_t candidateCount;
  Affine2 candidates[kMaxCandidates];
  Hit hits[1];  // hitCount records; reach them through PreRenderHitArray
};

inline Hit* PreRenderHitArray(PreRenderHits* block) {
  return reinterpret_cast<Hit*>(reinterpret_cast<char*>(block) + offsetof(PreRenderHits, hits));
}
inline const Hit* PreRenderHitArray(const PreRenderHits* block) {
  return reinterpret_cast<const Hit*>(reinterpret_cast<const char*>(block) + offsetof(PreRenderHits, hits));
}

// One zero-filled block with room for max(1, hitCount) hits; nullptr when the size does not
// fit or the memory cannot be had.
PreRenderHits* AllocatePreRenderHits(int64_t hitCount);

// Frees a block from AllocatePreRenderHits; null is ignored.
void DeletePreRenderHits(void* block);
