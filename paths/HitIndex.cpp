#include "paths/HitIndex.h"

#include <cmath>

namespace {

constexpr double kDuplicateDistSq = 2.25;  // 1.5 px, squared
// Below this many hits a plain scan is cheaper than keeping the cells.
constexpr size_t kScanLimit = 64;
// Cell indices are clamped so that they and their neighbours fit 32 bits; far-off hits then
// share edge cells, which costs comparisons but never changes an answer.
constexpr double kCellLimit = 2147483646.0;

bool IsNear(const Hit& h, double x, double y) {
  const double dx = h.x - x;
  const double dy = h.y - y;
  return dx * dx + dy * dy < kDuplicateDistSq;
}

int64_t CellOf(double v) {
  const double c = std::floor(v * 0.5);
  if (c <= -kCellLimit) return -static_cast<int64_t>(kCellLimit);
  if (c >= kCellLimit) return static_cast<int64_t>(kCellLimit);
  return static_cast<int64_t>(c);
}

uint64_t CellKey(int64_t cx, int64_t cy) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

bool IsFinitePoint(double x, double y) { return std::isfinite(x) && std::isfinite(y); }

void CatchUp(HitIndex* index) {
  const std::vector<Hit>& hits = *index->hits;
  index->older.resize(hits.size(), 0);
  for (; index->indexed < hits.size(); ++index->indexed) {
    const Hit& h = hits[index->indexed];
    if (!IsFinitePoint(h.x, h.y)) continue;
    size_t& head = index->newest[CellKey(CellOf(h.x), CellOf(h.y))];
    index->older[index->indexed] = head;
    head = index->indexed + 1;
  }
}

bool IsDuplicateByScan(const std::vector<Hit>& hits, double x, double y) {
  for (const Hit& h : hits) {
    if (IsNear(h, x, y)) return true;
  }
  return false;
}

bool IsDuplicateByCells(HitIndex* index, double x, double y) {
  if (!IsFinitePoint(x, y)) return false;
  CatchUp(index);
  const std::vector<Hit>& hits = *index->hits;
  const int64_t cx = CellOf(x);
  const int64_t cy = CellOf(y);
  for (int64_t gx = cx - 1; gx <= cx + 1; ++gx) {
    for (int64_t gy = cy - 1; gy <= cy + 1; ++gy) {
      const auto found = index->newest.find(CellKey(gx, gy));
      if (found == index->newest.end()) continue;
      for (size_t at = found->second; at != 0; at = index->older[at - 1]) {
        if (IsNear(hits[at - 1], x, y)) return true;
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

void RecordCrossing(HitIndex* index, double x, double y, double angleA, double angleB) {
  const std::vector<Hit>& hits = *index->hits;
  const bool duplicate = hits.size() < kScanLimit ? IsDuplicateByScan(hits, x, y) : IsDuplicateByCells(index, x, y);
  if (!duplicate) index->hits->push_back(Hit{x, y, angleA, angleB});
}
