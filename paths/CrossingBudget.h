// The bound on the work of one crossing search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

struct CrossingBudget {
  size_t edges;             // edges (and segments, and paths) in the search's tables
  uint64_t candidatePairs;  // edge pairs its indexes offer for testing, counted before any is tested
  size_t heldCrossings;     // crossings the search holds at once before it records them
};

// The search runs while the pre-render holds the global AEGP lock, up to 32 times a frame, so a
// count that a user types (a Repeater of tens of thousands of curves) must not stall it for
// minutes or exhaust memory. The densest scene measured, 3,600 copies of a 200 x 100 ellipse
// each turned 0.1 degree (950,000 edges, 26 million crossings), offers 780 million candidate
// pairs and holds at most 14,400 crossings at once; ordinary scenes offer about a million
// pairs. The bounds lie well above that: 4 million edges (the tables take about 200 bytes an
// edge), 2^31 candidate pairs (seconds of testing at worst) and 2 million held crossings (72
// bytes each); 20,000 such copies exceed them. Exceeding a bound throws std::length_error,
// which leaves the frame without marks as the Contents walk's budget does.
inline constexpr CrossingBudget kCrossingBudget{size_t(1) << 22, uint64_t(1) << 31, size_t(1) << 21};

[[noreturn]] inline void ThrowOverCrossingBudget() { throw std::length_error("crossing search over its work budget"); }
