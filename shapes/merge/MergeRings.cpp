/*
 * Turns input paths into the closed rings Merge Paths works on. Each path is copied, densified and
 * stripped of consecutive near-duplicate points and of trailing points that repeat the first. It
 * is rejected if fewer than three points remain or if the densified copy is not finite.
 * BuildMergeRings keeps a running point total against the vertex budget. For each kept ring it
 * stores a jitter, its bucket boxes and their enclosing box in parallel vectors indexed by ring
 * number.
 */
#include "shapes/merge/MergeRings.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "shapes/PathSampling.h"
#include "shapes/WorkBudget.h"
#include "shapes/merge/MergeConstants.h"

namespace {

bool SamePoint(const Vec2& a, const Vec2& b) {
  return std::fabs(a.x - b.x) < kMergeSamePoint && std::fabs(a.y - b.y) < kMergeSamePoint;
}

// Reads boxes.front(), so boxes must be non-empty; MergeBucketBoxes always yields at least one
// bucket.
MergeBox Enclose(const std::vector<MergeBox>& boxes) {
  MergeBox all = boxes.front();
  for (const MergeBox& b : boxes) {
    all.minX = std::min(all.minX, b.minX);
    all.minY = std::min(all.minY, b.minY);
    all.maxX = std::max(all.maxX, b.maxX);
    all.maxY = std::max(all.maxY, b.maxY);
  }
  return all;
}

}  // namespace

bool MergeRingOf(const OpPath& path, std::vector<Vec2>* ring) {
  ring->clear();
  if (!OpPathAllFinite(path)) return false;
  OpPath dense = path;
  DensifyOpPath(&dense, kMergeSampleStep);
  for (const PF_PathVertex& v : dense.vertices) {
    if (ring->empty() || std::fabs(v.x - ring->back().x) > kMergeSamePoint ||
        std::fabs(v.y - ring->back().y) > kMergeSamePoint)
      ring->push_back(Vec2{v.x, v.y});
  }
  while (ring->size() >= 2 && SamePoint(ring->back(), ring->front())) ring->pop_back();
  // Finite vertices of enormous size can still overflow in the curve samples.
  const bool finite = OpPathAllFinite(dense);
  if (ring->size() < 3 || !finite) {
    ring->clear();
    return false;
  }
  return true;
}

std::vector<MergeBox> MergeBucketBoxes(const std::vector<Vec2>& ring) {
  const size_t n = ring.size();
  // Ceiling division: with 32 segments per bucket, n = 70 gives 3 buckets covering segments 0–31,
  // 32–63 and 64–69.
  const size_t buckets = std::max<size_t>(1, (n + kMergeBucketSegments - 1) / kMergeBucketSegments);
  std::vector<MergeBox> boxes(buckets);
  for (size_t b = 0; b < buckets; ++b) {
    const size_t first = b * kMergeBucketSegments;
    const size_t end = std::min(first + kMergeBucketSegments, n);
    MergeBox box{ring[first % n].x, ring[first % n].y, ring[first % n].x, ring[first % n].y};
    for (size_t s = first; s < end; ++s) {
      // (s + 1) % n makes the last bucket also span the closing segment back to point 0.
      for (const Vec2& p : {ring[s], ring[(s + 1) % n]}) {
        box.minX = std::min(box.minX, p.x);
        box.minY = std::min(box.minY, p.y);
        box.maxX = std::max(box.maxX, p.x);
        box.maxY = std::max(box.maxY, p.y);
      }
    }
    boxes[b] = box;
  }
  return boxes;
}

Vec2 MergeJitter(uint64_t r) {
  // Adding 1 keeps k at least 1, so no ring gets a zero shift.
  const double jx = kMergeJitterStep * static_cast<double>(r % kMergeJitterPeriod + 1);
  return Vec2{jx, jx * kMergeJitterRatio};
}

MergeRingSet BuildMergeRings(const std::vector<OpPath>& paths) {
  MergeRingSet rings;
  size_t held = 0;
  std::vector<Vec2> ring;
  for (size_t i = 0; i < paths.size(); ++i) {
    // The buffer is reused across paths; MergeRingOf clears it before filling.
    if (!MergeRingOf(paths[i], &ring)) continue;
    held += ring.size();
    // Throwing here discards every ring built so far, since the set is only returned on success.
    if (held > kShapeVertexBudget) throw std::length_error("merge rings exceed the shape vertex budget");
    // Seeded by the count of rings already kept, not by path index i, so skipped paths do not
    // change later shifts.
    const Vec2 jitter = MergeJitter(rings.points.size());
    rings.jitterX.push_back(jitter.x);
    rings.jitterY.push_back(jitter.y);
    rings.source.push_back(i);
    rings.boxes.push_back(MergeBucketBoxes(ring));
    rings.bounds.push_back(Enclose(rings.boxes.back()));
    rings.points.push_back(ring);
  }
  return rings;
}
