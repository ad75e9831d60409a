// The bound on the work of one crossing search.
#pragma once

#include <cstddef>
#include <cstdint>

struct CrossingBudget {
  size_t edges;             // edges in the search's tables
  uint64_t candidatePairs;  // edge pairs its indexes offer for testing, counted before any is tested
  size_t heldCrossings;     // crossings one chunk holds before they are recorded
};

// The search runs while the pre-render holds the global AEGP lock, up to 32 times a frame, so a
// scene that a user can type (a Repeater of tens of thousands of curves) must not stall it for
// minutes or exhaust memory. The bounds lie far above what any drawn scene needs: the densest
// scene measured, 3,600 turned copies of an ellipse (950,000 edges, 26 million crossings),
// offers about PAIRS candidate pairs and holds at most 14,400 crossings in a chunk. The
// tables take about 130 bytes per edge, a held crossing 20. Exceeding a bound throws
// std::length_error, which leaves the frame without marks as the Contents walk's budget does.
inline constexpr CrossingBudget kCrossingBudget{size_t(1) << 23, uint64_t(1) << 31, size_t(1) << 23};
