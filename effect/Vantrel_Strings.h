// The effect's string table: 25 fixed texts read by id through GetStringPtr.
#pragma once

#include "HostInterface.h"
#include "effect/Vantrel.h"

enum VantrelStringId : int {
  kStrEmpty = 0,
  kStrName = 1,
  kStrDescription = 2,
  kStrPathsLayer1 = 3,
  kStrPathsLayer2 = 4,
  kStrPathsLayer3 = 5,
  kStrPathALayer1 = 6,
  kStrPathBLayer1 = 7,
  kStrUseAllPaths = 8,
  kStrIncludeSelf = 9,
  kStrCompositeOnOriginal = 10,
  kStrGrowBounds = 11,
  kStrInstanceLayer1 = 12,  // "Layer 1" .. "Layer 5" are 12..16
  kStrInstanceScale = 17,
  kStrInstanceOrder = 18,
  kStrRandomSeed = 19,
  kStrRotationMode = 20,
  kStrRotation = 21,
  kStrDotSize = 22,
  kStrDotColor = 23,
  kStrAboutLabel = 24,
  kStrCount = 25,
};

inline constexpr size_t kTableStringSize = 256;

// Spelled once here so that compile-time checks can measure it.
#define VANTREL_DESCRIPTION                                                \
  "Finds all intersections between two mask paths (straight or bezier)\r" \
  "and marks each intersection with a dot."

struct TableString {
  A_long index;
  A_char str[kTableStringSize];
};

// Never written; not const because GetStringPtr hands out a char* as the host interface does.
extern TableString g_strs[kStrCount];

// The text of entry id; an id outside the table gives the empty entry 0.
extern "C" char* GetStringPtr(int id);
