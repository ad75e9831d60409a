// Exclude resolution: each marked path minus all the others.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "MergeFixtures.h"
#include "shapes/Operators.h"

namespace {

using namespace merge_test;

std::vector<OpPath> Resolved(std::vector<OpPath> paths) {
  ResolveExcludePieces(&paths);
  return paths;
}

void ExpectResolvedFlags(const std::vector<OpPath>& out) {
  for (const OpPath& p : out) {
    EXPECT_EQ(p.compoundMember, 1);
    EXPECT_EQ(p.excludePending, 0);
  }
}

// Lists the resolution leaves exactly as they are.
TEST(ExcludeResolution, LeavesListsThatDoNotQualify) {
  std::vector<OpPath> oneUnmarked = MarkedForExclude({Rect(0, 0, 10, 10), Rect(5, 5, 15, 15)});
  oneUnmarked[1].excludePending = 0;
  const std::vector<std::vector<OpPath>> cases = {
      {},
      oneUnmarked,
      MarkedForExclude({Rect(0, 0, 10, 10)}),  // a single marked path keeps its mark
  };
  for (const std::vector<OpPath>& given : cases) {
    const std::vector<OpPath> out = Resolved(given);
    ASSERT_EQ(out.size(), given.size());
    for (size_t i = 0; i < out.size(); ++i) EXPECT_TRUE(SameBits(out[i], given[i])) << i;
  }
}

// Each path minus the others, pieces grouped by source in source order.
TEST(ExcludeResolution, EachPathLosesWhatTheOthersCover) {
  const OpPath a = Rect(0, 0, 10, 10), b = Rect(5, 5, 15, 15);
  const std::vector<OpPath> out = Resolved(MarkedForExclude({a, b}));
  ASSERT_EQ(out.size(), 2u);
  ExpectResolvedFlags(out);
  // A minus B keeps A's orientation and starts at A's lowest vertex on it, (0, 10); B minus A
  // at B's lowest leftmost vertex (5, 15), running on to (5, 13) like B.
  EXPECT_EQ(out[0].vertices[0].x, 0.0);
  EXPECT_EQ(out[0].vertices[0].y, 10.0);
  EXPECT_EQ(out[0].vertices[1].y, 8.0);
  EXPECT_EQ(out[1].vertices[0].x, 5.0);
  EXPECT_EQ(out[1].vertices[0].y, 15.0);
  EXPECT_EQ(out[1].vertices[1].y, 13.0);
  for (const OpPath& p : out) {
    EXPECT_EQ(p.closed, 1);
    EXPECT_NEAR(SignedArea(p), 75.0, 0.5);
  }
  // The common part is gone: its centre lies in neither piece; each piece holds its own part.
  EXPECT_EQ(TotalWinding(out, 7.5, 7.5), 0);
  EXPECT_NE(Winding(out[0], 2.5, 2.5), 0);
  EXPECT_NE(Winding(out[1], 12.5, 12.5), 0);
}

TEST(ExcludeResolution, UncrossedPathsComeBackAsGiven) {
  const OpPath large = Rect(0, 0, 100, 100), small = Rect(40, 40, 60, 60), far = Polygon({{200, 0}, {240, 0}, {240, 30}}, false);
  struct Case {
    const char* name;
    std::vector<OpPath> paths;
    std::vector<size_t> expected;
  };
  const Case cases[] = {
      {"disjoint", {large, far}, {0, 1}},
      // The group of L gives L and S (S as the hole); the group of S gives nothing.
      {"nested, large first", {large, small}, {0, 1}},
      {"nested, small first", {small, large}, {1, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<OpPath> given = MarkedForExclude(c.paths);
    const std::vector<OpPath> out = Resolved(given);
    ASSERT_EQ(out.size(), c.expected.size()) << c.name;
    for (size_t k = 0; k < out.size(); ++k) {
      OpPath expected = given[c.expected[k]];
      expected.closed = 1;
      expected.excludePending = 0;
      EXPECT_TRUE(SameBits(out[k], expected)) << c.name << " output " << k;
    }
  }
}

// Paths without a ring contribute nothing; a path that alone has a ring comes back whole.
TEST(ExcludeResolution, PathsWithoutARing) {
  const OpPath square = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
  OpPath nanPath = Rect(20, 20, 30, 30);
  nanPath.vertices[0].y = std::numeric_limits<double>::quiet_NaN();
  const OpPath point = Polygon({{3, 3}});
  struct Case {
    const char* name;
    std::vector<OpPath> paths;
  };
  const Case cases[] = {
      {"with a single point", {square, point}},
      {"with a single point first", {point, square}},
      {"with an empty path", {OpPath{}, square, OpPath{}}},
      {"with a NaN path", {nanPath, square}},
  };
  for (const Case& c : cases) {
    const std::vector<OpPath> out = Resolved(MarkedForExclude(c.paths));
    ASSERT_EQ(out.size(), 1u) << c.name;
    OpPath expected = square;
    expected.closed = 1;
    expected.compoundMember = 1;
    EXPECT_TRUE(SameBits(out[0], expected)) << c.name;
  }
  EXPECT_TRUE(Resolved(MarkedForExclude({point, OpPath{}})).empty());

  // A ringless path among others that have rings: the pieces of the others, as without it.
  const std::vector<OpPath> without = Resolved(MarkedForExclude({Rect(0, 0, 10, 10), Rect(5, 5, 15, 15)}));
  const std::vector<OpPath> with = Resolved(MarkedForExclude({Rect(0, 0, 10, 10), point, Rect(5, 5, 15, 15)}));
  ASSERT_EQ(with.size(), without.size());
  for (size_t k = 0; k < with.size(); ++k) EXPECT_TRUE(SameBits(with[k], without[k])) << k;
}

// Three squares over one common region: what two or three of them cover disappears, what
// exactly one covers stays.
TEST(ExcludeResolution, ThreeSquaresOverOneRegion) {
  const std::vector<OpPath> squares = {Rect(0, 0, 12, 12), Rect(4, 4, 16, 16), Rect(8, 8, 20, 20)};
  const std::vector<OpPath> out = Resolved(MarkedForExclude(squares));
  ASSERT_FALSE(out.empty());
  ExpectResolvedFlags(out);
  for (const OpPath& p : out) EXPECT_EQ(p.closed, 1);
  // Sample on the half-pixel grid, away from every edge (edges lie on multiples of 4).
  for (double y = -1.5; y < 22; y += 1.0) {
    for (double x = -1.5; x < 22; x += 1.0) {
      int covering = 0;
      for (const OpPath& s : squares) covering += Winding(s, x, y) != 0;
      int pieces = 0;
      for (const OpPath& p : out) pieces += Winding(p, x, y) != 0;
      EXPECT_EQ(pieces, covering == 1 ? 1 : 0) << "at " << x << ", " << y;
    }
  }
}

}  // namespace
