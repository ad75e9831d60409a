/*
 * Tests OpPath's creation values and its two in-place operations. Reversal runs the vertex list
 * backwards, exchanges each vertex's handles and toggles the reversed flag. The affine transform
 * maps every position and handle but leaves the flags and scale alone. V gives every vertex
 * distinct handle offsets, so the exact six-field comparison catches a missed swap or a wrongly
 * mapped handle.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shapes/OpPath.h"

namespace {

// A vertex whose control points are told apart by their offsets from the position.
PF_PathVertex V(double x, double y) { return PF_PathVertex{x, y, x - 1.0, y - 2.0, x + 3.0, y + 4.0}; }

OpPath PathOf(std::vector<PF_PathVertex> v, uint8_t closed) {
  OpPath p;
  p.vertices = std::move(v);
  p.closed = closed;
  return p;
}

// Exact equality of all six coordinates: reversal and the identity transform must reproduce the
// values bit for bit.
bool SameVertex(const PF_PathVertex& a, const PF_PathVertex& b) {
  return a.x == b.x && a.y == b.y && a.tan_in_x == b.tan_in_x && a.tan_in_y == b.tan_in_y &&
         a.tan_out_x == b.tan_out_x && a.tan_out_y == b.tan_out_y;
}

// v with its incoming and outgoing points exchanged.
PF_PathVertex Swapped(const PF_PathVertex& v) {
  return PF_PathVertex{v.x, v.y, v.tan_out_x, v.tan_out_y, v.tan_in_x, v.tan_in_y};
}

}  // namespace

TEST(OpPath, CreationValues) {
  const OpPath p;
  EXPECT_TRUE(p.vertices.empty());
  EXPECT_EQ(p.closed, 0);
  EXPECT_EQ(p.compoundMember, 0);
  EXPECT_EQ(p.excludePending, 0);
  EXPECT_EQ(p.scale, 1.0);
  EXPECT_EQ(p.reversed, 0);
}

TEST(OpPath, ReverseRunsThePathTheOtherWay) {
  const PF_PathVertex A = V(0, 0), B = V(10, 0), C = V(10, 10), D = V(0, 10);
  struct Case {
    const char* name;
    OpPath in;
    std::vector<PF_PathVertex> order;  // expected positions, in order, before the swap
  };
  // A closed path keeps vertex 0 first and reverses the rest, so closed AB comes out as A, B with
  // only the handles swapped; an open path is reversed end to end.
  const Case cases[] = {
      {"closed ABCD", PathOf({A, B, C, D}, 1), {A, D, C, B}},
      {"open ABC", PathOf({A, B, C}, 0), {C, B, A}},
      {"closed AB", PathOf({A, B}, 1), {A, B}},
      {"open AB", PathOf({A, B}, 0), {B, A}},
  };
  for (const Case& c : cases) {
    OpPath p = c.in;
    ReverseOpPath(&p);
    EXPECT_EQ(p.reversed, 1) << c.name;
    ASSERT_EQ(p.vertices.size(), c.order.size()) << c.name;
    for (size_t i = 0; i < c.order.size(); ++i)
      EXPECT_TRUE(SameVertex(p.vertices[i], Swapped(c.order[i]))) << c.name << " vertex " << i;
    EXPECT_EQ(p.closed, c.in.closed);

    // A second reversal restores the order and handles and clears the flag.
    ReverseOpPath(&p);
    EXPECT_EQ(p.reversed, 0) << c.name;
    for (size_t i = 0; i < c.in.vertices.size(); ++i) EXPECT_TRUE(SameVertex(p.vertices[i], c.in.vertices[i]));
  }
}

TEST(OpPath, ReverseLeavesShortPathsAlone) {
  for (size_t n : {0u, 1u}) {
    // With fewer than two vertices nothing is reordered, the lone vertex keeps its handles and the
    // flag stays unset.
    OpPath p = PathOf(std::vector<PF_PathVertex>(n, V(5, 6)), 1);
    ReverseOpPath(&p);
    EXPECT_EQ(p.reversed, 0);
    if (n == 1) {
      EXPECT_TRUE(SameVertex(p.vertices[0], V(5, 6)));
    }
  }
}

TEST(OpPath, TransformMapsEveryPointAndNothingElse) {
  OpPath src = PathOf({V(1, 2), V(3, 4)}, 1);
  src.compoundMember = 1;
  src.excludePending = 1;
  src.scale = 0.5;
  src.reversed = 1;

  OpPath same = src;
  TransformOpPath(&same, kAffine2Identity);
  for (size_t i = 0; i < src.vertices.size(); ++i) EXPECT_TRUE(SameVertex(same.vertices[i], src.vertices[i]));

  // x' = 2x - y + 10, y' = x + 3y - 5
  const Affine2 m{2.0, 1.0, -1.0, 3.0, 10.0, -5.0};
  OpPath copy = src;
  TransformOpPath(&copy, m);
  // The matrix is laid out {a, b, c, d, e, f} with x' = a x + c y + e and y' = b x + d y + f; the
  // out point (6, 8) gives x' = 12 - 8 + 10 = 14 and y' = 6 + 24 - 5 = 25.
  const PF_PathVertex& v = copy.vertices[1];  // (3, 4), in (2, 2), out (6, 8)
  EXPECT_EQ(v.x, 12.0);
  EXPECT_EQ(v.y, 10.0);
  EXPECT_EQ(v.tan_in_x, 12.0);
  EXPECT_EQ(v.tan_in_y, 3.0);
  EXPECT_EQ(v.tan_out_x, 14.0);
  EXPECT_EQ(v.tan_out_y, 25.0);
  EXPECT_EQ(copy.scale, 0.5);
  EXPECT_EQ(copy.closed, 1);
  EXPECT_EQ(copy.compoundMember, 1);
  EXPECT_EQ(copy.excludePending, 1);
  EXPECT_EQ(copy.reversed, 1);
  // The source is untouched by work on its copy.
  EXPECT_TRUE(SameVertex(src.vertices[1], V(3, 4)));

  OpPath empty;
  TransformOpPath(&empty, m);
  EXPECT_TRUE(empty.vertices.empty());
}
