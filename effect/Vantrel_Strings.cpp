/*
 * Fills the string table that GetStringPtr reads, one entry per id from kStrEmpty to
 * kStrAboutLabel, with the name and description taken from the shared macros.
 */
#include "effect/Vantrel_Strings.h"

// Each entry sits at the position equal to its id, so GetStringPtr indexes the array directly; the
// five instance labels are offsets 12 through 16 from kStrInstanceLayer1.
TableString g_strs[kStrCount] = {
    {kStrEmpty, ""},
    {kStrName, VANTREL_NAME},
    {kStrDescription, VANTREL_DESCRIPTION},
    {kStrPathsLayer1, "Paths Layer 1"},
    {kStrPathsLayer2, "Paths Layer 2"},
    {kStrPathsLayer3, "Paths Layer 3"},
    {kStrPathALayer1, "Path A (Layer 1)"},
    {kStrPathBLayer1, "Path B (Layer 1)"},
    {kStrUseAllPaths, "Use All Paths"},
    {kStrIncludeSelf, "Include Self-Intersections"},
    {kStrCompositeOnOriginal, "Composite On Original"},
    {kStrGrowBounds, "Grow Bounds"},
    {kStrInstanceLayer1, "Layer 1"},
    {kStrInstanceLayer1 + 1, "Layer 2"},
    {kStrInstanceLayer1 + 2, "Layer 3"},
    {kStrInstanceLayer1 + 3, "Layer 4"},
    {kStrInstanceLayer1 + 4, "Layer 5"},
    {kStrInstanceScale, "Instance Scale"},
    {kStrInstanceOrder, "Instance Order"},
    {kStrRandomSeed, "Random Seed"},
    {kStrRotationMode, "Rotation Mode"},
    {kStrRotation, "Rotation"},
    {kStrDotSize, "Dot Size"},
    {kStrDotColor, "Dot Color"},
    {kStrAboutLabel, "About"},
};

extern "C" char* GetStringPtr(int id) {
  // An id such as -1 or 25 falls back to entry 0 instead of reading past the array.
  if (id < 0 || id >= kStrCount) id = kStrEmpty;
  return g_strs[id].str;
}
