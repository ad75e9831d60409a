/*
 * Speeds up the duplicate rule by bucketing the caller's hits in an open-addressed hash of 4 px
 * cells, each slot heading a chain of its hits linked newest first through older. The index fills
 * lazily: CatchUp brings it level with the list before any cell lookup, so hits the caller
 * appended directly are found too. Lists under kScanLimit hits skip the cells and are scanned or
 * returned whole.
 */
#include "paths/HitIndex.h"

#include <cmath>

namespace {

// Below this many hits a plain scan is cheaper than keeping the cells.
constexpr size_t kScanLimit = 64;

// floor(v / 4), clamped so that it fits 32 bits; v is finite. Monotone in v: multiplying by
// 0.25 is exact.
int64_t HitCellOf(double v) {
  // Clamping just inside ±2^31 keeps every cell index within 32 bits for the key.
  constexpr double kCellLimit = 2147483646.0;
  const double c = v * 0.25;
  if (c <= -kCellLimit) return -static_cast<int64_t>(kCellLimit);
  if (c >= kCellLimit) return static_cast<int64_t>(kCellLimit);
  // Truncation rounds toward zero, so a negative fraction steps down one: c = -0.5 truncates to 0,
  // which is above c, giving -1.
  const int64_t truncated = static_cast<int64_t>(c);
  return static_cast<double>(truncated) > c ? truncated - 1 : truncated;
}

// Each index's 32-bit two's complement fills one half of the key, so distinct clamped cells give
// distinct keys.
uint64_t HitCellKey(int64_t cx, int64_t cy) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

// Fibonacci hashing: the top bits of the product spread neighbouring cells over the table.
size_t SlotOf(const HitIndex& index, uint64_t key) {
  const size_t mask = index.keys.size() - 1;
  // The product's top log2(size) bits pick the start slot; linear probing then walks to the key's
  // own slot or the first free one.
  size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> index.shift);
  while (index.heads[slot] != 0 && index.keys[slot] != key) slot = (slot + 1) & mask;
  return slot;
}

// Keeps at most half the slots in use, so a probe ends after a slot or two on average.
void Grow(HitIndex* index) {
  // Checked before every insert, so at most half the slots fill and a free slot always ends a
  // probe; a 1024-slot table doubles once 512 slots are in use.
  if (2 * (index->used + 1) <= index->keys.size()) return;
  std::vector<uint64_t> keys = std::move(index->keys);
  std::vector<size_t> heads = std::move(index->heads);
  const size_t size = keys.empty() ? 1024 : 2 * keys.size();
  index->shift = 64;
  // shift becomes 64 minus log2 of size, e.g. 54 for 1024 slots.
  for (size_t s = size; s > 1; s >>= 1) --index->shift;
  index->keys.assign(size, 0);
  index->heads.assign(size, 0);
  for (size_t i = 0; i < keys.size(); ++i) {
    if (heads[i] == 0) continue;
    const size_t slot = SlotOf(*index, keys[i]);
    index->keys[slot] = keys[i];
    index->heads[slot] = heads[i];
  }
}

bool IsFinitePoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

void CatchUp(HitIndex* index) {
  const std::vector<Hit>& hits = *index->hits;
  for (; index->indexed < hits.size(); ++index->indexed) {
    const Hit& h = hits[index->indexed];
    // Every hit, finite or not, gets a link, so older stays indexed by hit position.
    index->older.push_back(0);
    if (!IsFinitePoint(h.x, h.y)) continue;
    Grow(index);
    const uint64_t key = HitCellKey(HitCellOf(h.x), HitCellOf(h.y));
    const size_t slot = SlotOf(*index, key);
    if (index->heads[slot] == 0) {
      index->keys[slot] = key;
      ++index->used;
    }
    index->older.back() = index->heads[slot];
    // Heads and links hold position + 1, so 0 can end a chain and mark a free slot.
    index->heads[slot] = index->indexed + 1;
  }
}

bool IsDuplicateByScan(const std::vector<Hit>& hits, double x, double y) {
  for (const Hit& h : hits) {
    if (IsNearPoint(h.x, h.y, x, y)) return true;
  }
  return false;
}

bool IsDuplicateByCells(HitIndex* index, double x, double y) {
  if (!IsFinitePoint(x, y)) return false;
  CatchUp(index);
  // With no finite hit indexed there is nothing within reach.
  if (index->used == 0) return false;
  const std::vector<Hit>& hits = *index->hits;
  // These window cells, at most two per axis, hold every hit that IsNearPoint could accept.
  const int64_t x1 = HitCellOf(x + kHitWindow), y0 = HitCellOf(y - kHitWindow), y1 = HitCellOf(y + kHitWindow);
  for (int64_t gx = HitCellOf(x - kHitWindow); gx <= x1; ++gx) {
    for (int64_t gy = y0; gy <= y1; ++gy) {
      for (size_t at = index->heads[SlotOf(*index, HitCellKey(gx, gy))]; at != 0; at = index->older[at - 1]) {
        if (IsNearPoint(hits[at - 1].x, hits[at - 1].y, x, y)) return true;
      }
    }
  }
  return false;
}

}  // namespace

HitIndex MakeHitIndex(std::vector<Hit>* hits) {
  HitIndex index;
  index.hits = hits;
  return index;
}

void CollectHitsNear(HitIndex* index, const Vec2& lo, const Vec2& hi, std::vector<size_t>* near) {
  near->clear();
  const std::vector<Hit>& hits = *index->hits;
  // Returning every index is a superset of the near hits.
  if (hits.size() < kScanLimit || !IsFinitePoint(lo.x, lo.y) || !IsFinitePoint(hi.x, hi.y)) {
    for (size_t i = 0; i < hits.size(); ++i) near->push_back(i);
    return;
  }
  CatchUp(index);
  if (index->used == 0) return;
  const int64_t x1 = HitCellOf(hi.x + kHitWindow), y0 = HitCellOf(lo.y - kHitWindow), y1 = HitCellOf(hi.y + kHitWindow);
  for (int64_t gx = HitCellOf(lo.x - kHitWindow); gx <= x1; ++gx) {
    for (int64_t gy = y0; gy <= y1; ++gy) {
      for (size_t at = index->heads[SlotOf(*index, HitCellKey(gx, gy))]; at != 0; at = index->older[at - 1]) {
        near->push_back(at - 1);
      }
    }
  }
}

bool IsDuplicateCrossing(HitIndex* index, double x, double y) {
  const std::vector<Hit>& hits = *index->hits;
  return hits.size() < kScanLimit ? IsDuplicateByScan(hits, x, y) : IsDuplicateByCells(index, x, y);
}

void RecordCrossing(HitIndex* index, double x, double y, double angleA, double angleB) {
  if (!IsDuplicateCrossing(index, x, y)) index->hits->push_back(Hit{x, y, angleA, angleB});
}
