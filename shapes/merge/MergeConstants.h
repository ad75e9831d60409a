// The modes and tolerances of the Merge Paths boolean, each named once for its meaning.
#pragma once

#include <cstddef>
#include <cstdint>

// The `mode` argument of ApplyMergeOp. Below Union only the compound flag is set; every
// value other than Subtract, Intersect and Exclude takes the union keep rule.
inline constexpr int32_t kMergeUnion = 2;
inline constexpr int32_t kMergeSubtract = 3;
inline constexpr int32_t kMergeIntersect = 4;
inline constexpr int32_t kMergeExclude = 5;

// Rings are the 2 px dense form of the paths.
inline constexpr double kMergeSampleStep = 2.0;
// Consecutive ring points closer than this in both x and y are one point.
inline constexpr double kMergeSamePoint = 1e-9;
// Each ring is shifted by a small, ring-dependent amount for the crossing search and the keep
// test, so that rings sharing an edge or a vertex rarely meet exactly: k = (ring mod 7) + 1,
// shift (kMergeJitterStep·k, kMergeJitterStep·k·kMergeJitterRatio).
inline constexpr double kMergeJitterStep = 0.013;
inline constexpr double kMergeJitterRatio = 1.618;
inline constexpr uint64_t kMergeJitterPeriod = 7;
// Segments are grouped into buckets of this many for the box tests.
inline constexpr size_t kMergeBucketSegments = 32;
// Bucket boxes farther apart than this never hold crossing segments.
inline constexpr double kMergeBoxSlack = 0.5;
// Segments whose direction cross product is below this are parallel: no crossing.
inline constexpr double kMergeParallel = 1e-12;
// A crossing closer than this to an end point of one of its segments moves onto that point.
inline constexpr double kMergeSnapDistance = 0.3;
// A crossing repeats the previous one on its ring unless its parameter is more than
// kMergeDedupeParam further on and it lies more than kMergeDedupeSpan away in x or in y.
inline constexpr double kMergeDedupeParam = 1e-7;
inline constexpr double kMergeDedupeSpan = 0.25;
// Ring points closer than this (in x and in y) to an arc's end crossing are left out of it.
inline constexpr double kMergeArcPointGap = 1e-6;
// Arc ends and chain points match on a grid of 1/kMergeGridScale px.
inline constexpr double kMergeGridScale = 64.0;
// Start choice: source vertices whose y (then x) differ by no more than this tie.
inline constexpr double kMergeStartTie = 1e-6;
