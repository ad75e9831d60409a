/*
 * Checks the string table: every entry sits at the index equal to its id and its text fits the
 * fixed buffer, a few ids give known texts, and ids outside the table fall back to entry 0.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "effect/Vantrel_Strings.h"

namespace {

TEST(StringTable, EntriesAreIndexedByTheirIds) {
  for (int id = 0; id < kStrCount; ++id) {
    EXPECT_EQ(g_strs[id].index, id);
    EXPECT_EQ(GetStringPtr(id), g_strs[id].str);
    // A length below the array size means the terminator lies inside the buffer.
    EXPECT_LT(std::strlen(g_strs[id].str), sizeof(g_strs[id].str));
  }
  EXPECT_STREQ(GetStringPtr(0), "");
  EXPECT_STREQ(GetStringPtr(1), "Vantrel");
  EXPECT_STREQ(GetStringPtr(2),
               "Finds all intersections between two mask paths (straight or bezier)\r"
               "and marks each intersection with a dot.");
  EXPECT_STREQ(GetStringPtr(6), "Path A (Layer 1)");
  EXPECT_STREQ(GetStringPtr(16), "Layer 5");
  EXPECT_STREQ(GetStringPtr(24), "About");
}

TEST(StringTable, IdsOutsideTheTableGiveTheEmptyEntry) {
  // 25 and 26 lie just past id 24, the last one read above; INT_MIN and INT_MAX probe both ends of
  // the int range.
  for (int id : {-1, 25, 26, 1000, INT_MAX, INT_MIN}) {
    EXPECT_EQ(GetStringPtr(id), g_strs[0].str) << id;
    EXPECT_STREQ(GetStringPtr(id), "") << id;
  }
}

}  // namespace
