// Trim Paths: keeps the stretch of the paths between a start and an end fraction of their
// length, shifted by an offset. The fractions refer to each path's own length, to the paths
// laid end to end (sequential), or to the one length of a merged compound.
#include <algorithm>
#include <cmath>

#include "shapes/Exclude.h"
#include "shapes/PathSampling.h"
#include "shapes/Trim.h"
#include "shapes/WorkBudget.h"

namespace {

struct TrimRange {
  double from, to;  // fractions of the length, 0 <= from
};

// The 2 px sampling of a path with its arc-length table. Fewer than 2 samples measure 0.
struct DensePath {
  OpPath path;
  std::vector<double> table;
  double length = 0.0;
};

// A running count of the vertices the trim builds (the dense copies alive and the results),
// checked against the work budget as they come, without recounting every list.
struct TrimWork {
  size_t held = 0;
};

void Hold(TrimWork* work, size_t more) {
  CheckShapeVertexBudget({}, more, work->held);
  work->held += more;
}

DensePath Densify(const OpPath& source, TrimWork* work) {
  DensePath d;
  d.path = source;
  DensifyOpPath(&d.path, 2.0);
  Hold(work, d.path.vertices.size());
  if (d.path.vertices.size() >= 2) d.length = CumulativeArcLengths(d.path, &d.table);
  return d;
}

// The piece between two arc lengths, as a fresh open path; empty when too short. Room for
// the samples in between and the two ends is made at once rather than by regrowing; a finite
// total length means that the table rises throughout and can be searched.
OpPath Piece(const DensePath& d, double from, double to) {
  OpPath piece;
  if (to - from >= 0.01 && std::isfinite(d.length)) {
    const auto first = std::upper_bound(d.table.begin(), d.table.end(), from);
    const auto last = std::lower_bound(first, d.table.end(), to);
    piece.vertices.reserve(static_cast<size_t>(last - first) + 2);
  }
  ExtractArcRange(d.path, d.table, from, to, &piece);
  return piece;
}

void Keep(OpPath&& path, std::vector<OpPath>* out, TrimWork* work) {
  if (path.vertices.size() < 2) return;
  Hold(work, path.vertices.size());
  out->push_back(std::move(path));
}

// Per path: the fractions of this path's own length.
void TrimOnePath(const DensePath& d, bool closed, const std::vector<TrimRange>& ranges, std::vector<OpPath>* out,
                 TrimWork* work) {
  const double L = d.length;
  if (L < 0.01) return;
  if (ranges.size() == 1) {
    Keep(Piece(d, ranges[0].from * L, ranges[0].to * L), out, work);
  } else if (closed) {
    // The range runs through vertex 0: the piece up to the end and the piece from the start
    // join into one open path, vertex 0 appearing once.
    OpPath joined = Piece(d, ranges[0].from * L, L);
    const OpPath head = Piece(d, 0.0, ranges[1].to * L);
    const std::ptrdiff_t skip = !joined.vertices.empty() && !head.vertices.empty() ? 1 : 0;
    joined.vertices.insert(joined.vertices.end(), head.vertices.begin() + skip, head.vertices.end());
    Keep(std::move(joined), out, work);
  } else {
    Keep(Piece(d, ranges[0].from * L, L), out, work);
    Keep(Piece(d, 0.0, ranges[1].to * L), out, work);
  }
}

void TrimEachPath(const std::vector<OpPath>& paths, const std::vector<TrimRange>& ranges, std::vector<OpPath>* out,
                  TrimWork* work) {
  for (const OpPath& source : paths) {
    const DensePath d = Densify(source, work);
    TrimOnePath(d, source.closed != 0, ranges, out, work);
    work->held -= d.path.vertices.size();  // the dense copy goes
  }
}

std::vector<DensePath> DensifyAll(const std::vector<OpPath>& paths, TrimWork* work) {
  std::vector<DensePath> dense;
  dense.reserve(paths.size());
  for (const OpPath& p : paths) dense.push_back(Densify(p, work));
  return dense;
}

// One stretch [from, to] in arc length of path i: nothing, the whole input path, or a piece.
void KeepStretch(const OpPath& source, const DensePath& d, double length, double from, double to,
                 std::vector<OpPath>* out, TrimWork* work) {
  if (to - from < 0.01) return;
  if (to - from >= length - 0.01) {
    Keep(OpPath(source), out, work);
    return;
  }
  Keep(Piece(d, from, to), out, work);
}

// The merged paths form one continuous length; paths too short to measure take no part in
// the running position, although their length counts in the total.
void TrimCompound(const std::vector<OpPath>& paths, const std::vector<TrimRange>& ranges, std::vector<OpPath>* out,
                  TrimWork* work) {
  const std::vector<DensePath> dense = DensifyAll(paths, work);
  double total = 0.0;
  for (const DensePath& d : dense) total += d.length;
  if (total < 0.01) return;
  double acc = 0.0;
  for (size_t i = 0; i < paths.size(); ++i) {
    const double len = dense[i].length;
    if (!(len > 0.01)) continue;
    for (const TrimRange& r : ranges) {
      const double from = std::max(0.0, r.from * total - acc);
      const double to = std::min(len, r.to * total - acc);
      KeepStretch(paths[i], dense[i], len, from, to, out, work);
    }
    acc += len;
  }
}

// The paths laid end to end, each weighted by its length over its scale.
void TrimSequence(const std::vector<OpPath>& paths, const std::vector<TrimRange>& ranges, std::vector<OpPath>* out,
                  TrimWork* work) {
  const std::vector<DensePath> dense = DensifyAll(paths, work);
  std::vector<double> weight(paths.size());
  double total = 0.0;
  for (size_t i = 0; i < paths.size(); ++i) {
    weight[i] = dense[i].length / std::max(paths[i].scale, 1e-6);
    total += weight[i];
  }
  if (total < 1e-9) return;
  double E = 0.0;
  for (size_t i = 0; i < paths.size(); ++i) {
    const double raw = dense[i].length;
    if (raw < 0.01 || weight[i] <= 0.0) continue;
    const double F = E + weight[i];
    const double lo = E / total, hi = F / total, g = hi - lo;
    E = F;
    if (g < 1e-12) continue;
    for (const TrimRange& r : ranges) {
      const double from = std::max(r.from, lo), to = std::min(r.to, hi);
      if (to - from < 1e-9) continue;
      KeepStretch(paths[i], dense[i], raw, (from - lo) / g * raw, (to - lo) / g * raw, out, work);
    }
  }
}

}  // namespace

void ApplyTrimOp(std::vector<OpPath>* paths, double start, double end, double offset, bool individually) {
  ResolveExcludePieces(paths);
  // A broken value never erases shapes.
  if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(offset)) return;

  const double s = start / 100.0, e = end / 100.0;
  const double lo = std::min(s, e), span = std::max(s, e) - lo;
  if (span <= 1e-4) {
    paths->clear();
    return;
  }
  if (span >= 0.9999) return;

  // v - floor(v) wraps any offset, negative or huge, into [0, 1] without a loop.
  const double v = offset / 360.0 + lo;
  const double a = v - std::floor(v), b = a + span;
  const std::vector<TrimRange> ranges = b <= 1.0 ? std::vector<TrimRange>{{a, b}}
                                                  : std::vector<TrimRange>{{a, 1.0}, {0.0, b - 1.0}};

  bool allCompound = true;
  for (const OpPath& p : *paths) allCompound = allCompound && p.compoundMember == 1;
  const bool several = paths->size() >= 2;

  TrimWork work;
  std::vector<OpPath> out;
  if (several && allCompound)
    TrimCompound(*paths, ranges, &out, &work);
  else if (several && individually)
    TrimSequence(*paths, ranges, &out, &work);
  else
    TrimEachPath(*paths, ranges, &out, &work);
  *paths = std::move(out);
}
