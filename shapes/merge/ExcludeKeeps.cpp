#include "shapes/merge/ExcludeKeeps.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "sdk/Saturate.h"
#include "shapes/merge/MergeKeep.h"

namespace {

// The keep test's shifts (less than kExcludeShiftReach), rounded up for the rounding of boxes.
constexpr double kLocateReach = 1.0;
// A box spanning more grid cells than this is listed everywhere; a grid has at most this many
// cells a side.
constexpr int64_t kMaxCellsPerBox = 64;
constexpr int64_t kMaxGridSide = 4096;
// Segments of a ring whose regions are first tried as one.
constexpr size_t kSegmentsPerRun = 32;

// A point left of an ordinary ring by more than this gets the exact winding number 0: each
// edge across its level then has the sign of its rounded isLeft right (the rounding error of
// the two products stays below 7e-16 times the ring's width), and a closed ring has as many
// edges rising across a level as falling.
double S_LeftMargin(const MergeBox& bounds) { return 1e-9 * (1 + (bounds.maxX - bounds.minX)); }

MergeBox S_Grown(const MergeBox& b, double left, double by) {
  return MergeBox{b.minX - left - by, b.minY - by, b.maxX + by, b.maxY + by};
}

}  // namespace

BoxGrid::BoxGrid(std::vector<MergeBox> boxes, const std::vector<uint8_t>& everywhere)
    : boxes_(std::move(boxes)), seen_(boxes_.size(), 0) {
  MergeBox all{1e300, 1e300, -1e300, -1e300};
  double sideSum = 0;
  size_t placed = 0;
  for (size_t i = 0; i < boxes_.size(); ++i) {
    if (everywhere[i]) continue;
    const MergeBox& b = boxes_[i];
    all = MergeBox{std::min(all.minX, b.minX), std::min(all.minY, b.minY), std::max(all.maxX, b.maxX),
                   std::max(all.maxY, b.maxY)};
    sideSum += std::max(b.maxX - b.minX, b.maxY - b.minY);
    ++placed;
  }
  for (size_t i = 0; i < boxes_.size(); ++i)
    if (everywhere[i]) everywhere_.push_back(i);
  if (placed == 0) return;
  originX_ = all.minX, originY_ = all.minY;
  const double count = static_cast<double>(placed);
  // Cells about as large as the boxes, but no more cells than about four per box.
  cell_ = std::max({sideSum / count, std::sqrt((all.maxX - all.minX) * (all.maxY - all.minY) / (4 * count)),
                    (all.maxX - all.minX) / kMaxGridSide, (all.maxY - all.minY) / kMaxGridSide, 1e-300});
  columns_ = kMaxGridSide + 1, rows_ = kMaxGridSide + 1;  // bounds for ColumnOf and RowOf below
  columns_ = ColumnOf(all.maxX) + 1;
  rows_ = RowOf(all.maxY) + 1;
  start_.assign(static_cast<size_t>(columns_ * rows_) + 1, 0);
  std::vector<uint8_t> wide(boxes_.size(), 0);
  for (size_t i = 0; i < boxes_.size(); ++i) {
    if (everywhere[i]) continue;
    const MergeBox& b = boxes_[i];
    if ((ColumnOf(b.maxX) - ColumnOf(b.minX) + 1) * (RowOf(b.maxY) - RowOf(b.minY) + 1) > kMaxCellsPerBox) {
      wide[i] = 1;
      everywhere_.push_back(i);
      continue;
    }
    for (int64_t y = RowOf(b.minY); y <= RowOf(b.maxY); ++y)
      for (int64_t x = ColumnOf(b.minX); x <= ColumnOf(b.maxX); ++x) ++start_[CellIndex(x, y) + 1];
  }
  for (size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
  members_.resize(start_.back());
  std::vector<size_t> fill(start_.begin(), start_.end() - 1);
  for (size_t i = 0; i < boxes_.size(); ++i) {
    if (everywhere[i] || wide[i]) continue;
    const MergeBox& b = boxes_[i];
    for (int64_t y = RowOf(b.minY); y <= RowOf(b.maxY); ++y)
      for (int64_t x = ColumnOf(b.minX); x <= ColumnOf(b.maxX); ++x) members_[fill[CellIndex(x, y)]++] = i;
  }
}

// Monotone, so boxes that meet share a cell; points outside the grid fall into its border
// cells.
int64_t BoxGrid::ColumnOf(double x) const {
  return SaturatingTrunc(std::floor((x - originX_) / cell_), int64_t{0}, columns_ - 1, int64_t{0});
}

int64_t BoxGrid::RowOf(double y) const {
  return SaturatingTrunc(std::floor((y - originY_) / cell_), int64_t{0}, rows_ - 1, int64_t{0});
}

BoxGrid LocateExcludeRings(const std::vector<ExcludeRing>& rings) {
  std::vector<MergeBox> reach;
  std::vector<uint8_t> everywhere;
  for (const ExcludeRing& r : rings) {
    reach.push_back(S_Grown(r.bounds, S_LeftMargin(r.bounds), kLocateReach));
    everywhere.push_back(r.ordinary ? 0 : 1);
  }
  return BoxGrid(std::move(reach), everywhere);
}

ExcludeKeepCandidates FindExcludeKeepCandidates(const std::vector<ExcludeRing>& rings, const BoxGrid& located) {
  ExcludeKeepCandidates out{std::vector<std::vector<size_t>>(rings.size()), std::vector<uint8_t>(rings.size(), 0)};
  // The edges of the ordinary rings, and how close an edge may come to a region before the
  // winding number of its ring may vary over the region or be rounded wrong in it: the
  // isLeft of an edge across a point's level errs by less than 5e-16 times the coordinates'
  // size, which this guard far exceeds.
  std::vector<MergeBox> edges;
  std::vector<size_t> edgeOwner, unordinary;
  double size = 0;
  for (size_t r = 0; r < rings.size(); ++r) {
    if (!rings[r].ordinary) {
      unordinary.push_back(r);
      continue;
    }
    const std::vector<Vec2>& pts = rings[r].points;
    for (size_t s = 0; s < pts.size(); ++s) {
      const Vec2 a = pts[s], b = pts[(s + 1) % pts.size()];
      edges.push_back(MergeBox{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
      edgeOwner.push_back(r);
      size = std::max({size, std::fabs(a.x), std::fabs(a.y)});
    }
  }
  const double guard = 1e-6 * (1 + size);
  const BoxGrid edgeGrid(edges, std::vector<uint8_t>(edges.size(), 0));

  std::vector<size_t> seen(rings.size(), 0), undecided, inside;
  size_t stamp = 0;
  // Decides the region around points [first, last] of ring p (last taken mod n): fills
  // `undecided` with the rings whose edges come near it and `inside` with up to two rings that
  // hold all of it. Any other ring holds all of the region or none of it.
  auto decide = [&](size_t p, size_t first, size_t last) {
    const std::vector<Vec2>& pts = rings[p].points;
    MergeBox region{pts[first].x, pts[first].y, pts[first].x, pts[first].y};
    for (size_t i = first + 1; i <= last; ++i) {
      const Vec2& q = pts[i % pts.size()];
      region = MergeBox{std::min(region.minX, q.x), std::min(region.minY, q.y), std::max(region.maxX, q.x),
                        std::max(region.maxY, q.y)};
    }
    region = S_Grown(region, 0, kExcludeCrossingReach + kExcludeShiftReach);
    ++stamp;
    undecided.clear();
    auto undecide = [&](size_t r) {
      if (r == p || seen[r] == stamp) return;
      seen[r] = stamp;
      undecided.push_back(r);
    };
    edgeGrid.ForEachMeeting(S_Grown(region, 0, guard), [&](size_t e) { undecide(edgeOwner[e]); });
    for (size_t r : unordinary) undecide(r);
    inside.clear();
    const Vec2 a = pts[first];
    located.AnyAt(a.x, a.y, [&](size_t r) {
      if (r != p && seen[r] != stamp && PointInMergeRingBoxed(rings[r].points, rings[r].boxes, rings[r].bounds, a.x, a.y))
        inside.push_back(r);
      return inside.size() >= 2;
    });
  };
  for (size_t p = 0; p < rings.size(); ++p) {
    if (!rings[p].ordinary) {
      out.anywhere[p] = 1;
      continue;
    }
    std::vector<size_t>& subtracts = out.subtractsOf[p];
    // Kept in subtract n only if the point is inside ring n and no other: never when two rings
    // hold the region, only in that ring's subtract when one does.
    auto note = [&]() {
      if (inside.size() >= 2) return;
      if (inside.size() == 1)
        subtracts.push_back(inside[0]);
      else
        subtracts.insert(subtracts.end(), undecided.begin(), undecided.end());
    };
    const size_t n = rings[p].points.size();
    for (size_t first = 0; first < n; first += kSegmentsPerRun) {
      // A run of segments far from other rings' edges is decided at once; a run near them,
      // segment by segment, where every test point of an arc of the segment, once shifted,
      // lies in the segment's region.
      const size_t end = std::min(n, first + kSegmentsPerRun);
      decide(p, first, end);
      if (undecided.size() == unordinary.size()) {
        note();
        continue;
      }
      for (size_t s = first; s < end; ++s) {
        decide(p, s, s + 1);
        note();
      }
    }
    std::sort(subtracts.begin(), subtracts.end());
    subtracts.erase(std::unique(subtracts.begin(), subtracts.end()), subtracts.end());
  }
  return out;
}
