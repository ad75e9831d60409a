#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "OperatorTestPaths.h"
#include "shapes/Operators.h"

using optest::IsSharp;
using optest::kInf;
using optest::kNaN;
using optest::Line;
using optest::PathOf;
using optest::PolylineLength;
using optest::SameList;
using optest::Sharp;
using optest::Square;

namespace {

std::vector<OpPath> Trimmed(std::vector<OpPath> paths, double start, double end, double offset = 0.0,
                            bool individually = false) {
  ApplyTrimOp(&paths, start, end, offset, individually);
  return paths;
}

void ExpectAt(const PF_PathVertex& v, double x, double y, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-9) << what;
  EXPECT_NEAR(v.y, y, 1e-9) << what;
}

// A closed 25 x 25 square (perimeter 100) whose handles lie on its sides, a third of the way
// along: curved for the sampling, yet its samples stay on the sides, so it measures 100.
OpPath SquareWithHandles() {
  const double s = 25.0, h = s / 3.0;
  return PathOf({PF_PathVertex{0, 0, 0, h, h, 0}, PF_PathVertex{s, 0, s - h, 0, s, h},
                 PF_PathVertex{s, s, s, s - h, s - h, s}, PF_PathVertex{0, s, h, s, 0, s - h}},
                1);
}

// The three modes on two paths: each path for itself, laid end to end, one compound.
struct ModeCase {
  const char* name;
  std::vector<OpPath> paths;
  bool individually;
};

std::vector<ModeCase> ModeCases() {
  std::vector<OpPath> compound = {Line(0, 0, 100, 0), SquareWithHandles()};
  for (OpPath& p : compound) p.compoundMember = 1;
  return {{"per path", {Line(0, 0, 100, 0), SquareWithHandles()}, false},
          {"sequential", {Line(0, 0, 100, 0), SquareWithHandles()}, true},
          {"compound", compound, false}};
}

}  // namespace

TEST(TrimPaths, SpansThatKeepOrEmptyTheList) {
  struct SpanCase {
    double start, end;
    enum { Unchanged, Emptied, Trimmed } outcome;
  };
  const SpanCase spans[] = {
      {0, 100, SpanCase::Unchanged},    {0, 99.995, SpanCase::Unchanged}, {100, 0, SpanCase::Unchanged},
      {-20, 150, SpanCase::Unchanged},  {0, 99.98, SpanCase::Trimmed},    {30, 30, SpanCase::Emptied},
      {50, 50.009, SpanCase::Emptied},  {50, 50.02, SpanCase::Trimmed},
  };
  for (const ModeCase& mode : ModeCases()) {
    for (const SpanCase& c : spans) {
      SCOPED_TRACE(testing::Message() << mode.name << " " << c.start << ".." << c.end);
      const std::vector<OpPath> out = Trimmed(mode.paths, c.start, c.end, 45.0, mode.individually);
      switch (c.outcome) {
        case SpanCase::Unchanged: EXPECT_TRUE(SameList(out, mode.paths)); break;
        case SpanCase::Emptied: EXPECT_TRUE(out.empty()); break;
        case SpanCase::Trimmed:
          EXPECT_FALSE(out.empty());
          EXPECT_FALSE(SameList(out, mode.paths));
          break;
      }
    }
  }
}

TEST(TrimPaths, StartAndEndInEitherOrder) {
  for (const ModeCase& mode : ModeCases()) {
    for (double offset : {0.0, 100.0, -250.0}) {
      SCOPED_TRACE(testing::Message() << mode.name << " offset " << offset);
      const std::vector<OpPath> forward = Trimmed(mode.paths, 20, 80, offset, mode.individually);
      EXPECT_FALSE(forward.empty());
      EXPECT_TRUE(SameList(Trimmed(mode.paths, 80, 20, offset, mode.individually), forward));
    }
  }
}

// start 0, end 50, offset 270: the range is [0.75, 1.25] of the length.
TEST(TrimPaths, OffsetRangeWrapsThroughTheStart) {
  {
    SCOPED_TRACE("closed 100 px square");
    const std::vector<OpPath> out = Trimmed({Square(0, 0, 25)}, 0, 50, 270);
    ASSERT_EQ(out.size(), 1u);
    const OpPath& p = out[0];
    EXPECT_EQ(p.closed, 0);
    ExpectAt(p.vertices.front(), 0, 25, "starts at 75 px");
    ExpectAt(p.vertices.back(), 25, 0, "ends at 25 px");
    EXPECT_NEAR(PolylineLength(p), 50.0, 1e-9);
    int atVertex0 = 0;
    for (const PF_PathVertex& v : p.vertices) {
      EXPECT_TRUE(std::fabs(v.x) < 1e-9 || std::fabs(v.y) < 1e-9) << "on the left or top side";
      atVertex0 += v.x == 0.0 && v.y == 0.0;
    }
    EXPECT_EQ(atVertex0, 1) << "vertex 0 joins the two pieces once";
  }
  {
    SCOPED_TRACE("open 100 px line");
    const std::vector<OpPath> out = Trimmed({Line(0, 0, 100, 0)}, 0, 50, 270);
    ASSERT_EQ(out.size(), 2u);
    ExpectAt(out[0].vertices.front(), 75, 0, "first piece start");
    ExpectAt(out[0].vertices.back(), 100, 0, "first piece end");
    ExpectAt(out[1].vertices.front(), 0, 0, "second piece start");
    ExpectAt(out[1].vertices.back(), 25, 0, "second piece end");
  }
}

// A quarter turn back is three quarters forward; a full turn is none. For start 0 the ends
// are the same numbers; elsewhere they may differ in the last bit.
TEST(TrimPaths, OffsetsAWholeTurnApartAgree) {
  struct Case {
    double offset, same;
  };
  const std::vector<OpPath> shapes[] = {{Square(0, 0, 25)}, {Line(0, 0, 100, 0)}};
  for (const std::vector<OpPath>& paths : shapes) {
    for (const Case& c : {Case{-90, 270}, Case{360, 0}, Case{-720, 0}, Case{450, 90}}) {
      SCOPED_TRACE(testing::Message() << "closed " << int(paths[0].closed) << " offset " << c.offset);
      EXPECT_TRUE(SameList(Trimmed(paths, 0, 50, c.offset), Trimmed(paths, 0, 50, c.same)));
      const std::vector<OpPath> a = Trimmed(paths, 10, 60, c.offset), b = Trimmed(paths, 10, 60, c.same);
      ASSERT_EQ(a.size(), b.size());
      for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].vertices.size(), b[i].vertices.size());
        for (size_t k = 0; k < a[i].vertices.size(); ++k)
          ExpectAt(a[i].vertices[k], b[i].vertices[k].x, b[i].vertices[k].y, "vertex");
      }
    }
  }
}

TEST(TrimPaths, PerPathPiecesAreFreshOpenPolylines) {
  // A curved closed path (a circle of radius 50) with every field set.
  OpPath circle = optest::Circle(50);
  circle.scale = 3.0;
  circle.compoundMember = 1;  // alone, a compound member is trimmed for itself
  circle.excludePending = 1;  // alone, a pending exclude stays pending until it is cut
  circle.reversed = 1;
  for (bool individually : {false, true}) {
    const std::vector<OpPath> out = Trimmed({circle}, 10, 40, 0, individually);
    ASSERT_EQ(out.size(), 1u);
    const OpPath& p = out[0];
    EXPECT_EQ(p.closed, 0);
    EXPECT_EQ(p.compoundMember, 0);
    EXPECT_EQ(p.excludePending, 0);
    EXPECT_EQ(p.scale, 1.0);
    EXPECT_EQ(p.reversed, 0);
    for (const PF_PathVertex& v : p.vertices) {
      EXPECT_TRUE(IsSharp(v));
      EXPECT_NEAR(std::hypot(v.x, v.y), 50.0, 0.05) << "on the circle";
    }
    // 30 % of the sampled circumference (a little under 2·pi·50).
    EXPECT_NEAR(PolylineLength(p), 0.3 * 2 * M_PI * 50, 0.3);
  }
}

TEST(TrimPaths, PathsTooShortToMeasureDisappearPerPath) {
  const std::vector<OpPath> paths = {Line(5, 5, 5, 5), PathOf({Sharp(1, 1)}, 0), Line(0, 0, 0.005, 0),
                                     PathOf({}, 1), Line(0, 10, 100, 10)};
  const std::vector<OpPath> out = Trimmed(paths, 0, 50);
  ASSERT_EQ(out.size(), 1u);
  ExpectAt(out[0].vertices.front(), 0, 10, "start");
  ExpectAt(out[0].vertices.back(), 50, 10, "end");
}

// Lengths 100 and 300, start 0, end 50: 200 of 400 units.
TEST(TrimPaths, CompoundTakesOneLengthAndKeepsCoveredPathsWhole) {
  std::vector<OpPath> paths = {SquareWithHandles(), Line(0, 50, 300, 50)};
  for (OpPath& p : paths) {
    p.compoundMember = 1;
    p.scale = 4.0;
  }
  for (bool individually : {false, true}) {
    const std::vector<OpPath> out = Trimmed(paths, 0, 50, 0, individually);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(optest::SamePath(out[0], paths[0])) << "a whole copy, handles and closedness included";
    EXPECT_EQ(out[1].compoundMember, 0);
    EXPECT_EQ(out[1].scale, 1.0);
    ExpectAt(out[1].vertices.front(), 0, 50, "piece start");
    ExpectAt(out[1].vertices.back(), 100, 50, "piece end");
  }
  // The range [0.6, 0.9] lies in the second path alone: 240..360 of 400 is 140..260 of it.
  std::vector<OpPath> out = Trimmed(paths, 60, 90);
  ASSERT_EQ(out.size(), 1u);
  ExpectAt(out[0].vertices.front(), 140, 50, "piece start");
  ExpectAt(out[0].vertices.back(), 260, 50, "piece end");
  // [0, 0.9]: the first path whole, then 0..260 of the second, a piece that starts at its
  // start (not a stretch reaching back into the first path).
  out = Trimmed(paths, 0, 90);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(optest::SamePath(out[0], paths[0]));
  EXPECT_EQ(out[1].closed, 0);
  ExpectAt(out[1].vertices.front(), 0, 50, "piece start");
  ExpectAt(out[1].vertices.back(), 260, 50, "piece end");
}

// Two 100 px paths of scale 1 and 2 weigh 100 and 50; start 0, end 50 covers 75 units.
TEST(TrimPaths, SequenceWeighsLengthsByScale) {
  std::vector<OpPath> paths = {Line(0, 0, 100, 0), Line(0, 10, 100, 10)};
  paths[1].scale = 2.0;
  std::vector<OpPath> out = Trimmed(paths, 0, 50, 0, true);
  ASSERT_EQ(out.size(), 1u);
  ExpectAt(out[0].vertices.front(), 0, 0, "piece start");
  ExpectAt(out[0].vertices.back(), 75, 0, "piece end");

  // Without `individually` each path is cut for itself.
  out = Trimmed(paths, 0, 50, 0, false);
  ASSERT_EQ(out.size(), 2u);
  ExpectAt(out[0].vertices.back(), 50, 0, "first path end");
  ExpectAt(out[1].vertices.back(), 50, 10, "second path end");

  // A range over the whole second path and part of the first: 50..150 of 150 units keeps
  // 50..100 px of the first as a piece, and the second whole, as it was.
  out = Trimmed(paths, 100.0 / 3.0, 100, 0, true);
  ASSERT_EQ(out.size(), 2u);
  ExpectAt(out[0].vertices.front(), 50, 0, "piece start");
  ExpectAt(out[0].vertices.back(), 100, 0, "piece end");
  EXPECT_TRUE(optest::SamePath(out[1], paths[1]));
}

// A stretch that covers a path to within 0.01 px keeps the input path itself (handles and
// closedness); one that falls 0.02 px short is cut from the samples. Compound: the 100 px
// square with handles and a 300 px line, 400 units; 0.00125 % of them is 0.005 px.
// Sequential: the square and a 100 px line, 200 units; 49.9975 % of them ends 0.005 px before
// the square does.
TEST(TrimPaths, StretchWithinAHundredthOfAPathKeepsThePath) {
  std::vector<OpPath> compound = {SquareWithHandles(), Line(0, 50, 300, 50)};
  for (OpPath& p : compound) p.compoundMember = 1;
  const std::vector<OpPath> sequence = {SquareWithHandles(), Line(0, 50, 100, 50)};
  struct Case {
    const char* name;
    const std::vector<OpPath>& paths;
    bool individually;
    double start, end;
    double kept;  // length of the square's stretch; 100 means the square itself
  };
  const Case cases[] = {
      {"compound, from 0.005 px", compound, false, 0.00125, 50, 100},
      {"compound, from 0.02 px", compound, false, 0.005, 50, 99.98},
      {"compound, to 99.995 px", compound, false, 0, 24.99875, 100},
      {"compound, to 99.98 px", compound, false, 0, 24.995, 99.98},
      {"sequential, from 0.005 px", sequence, true, 0.0025, 50, 100},
      {"sequential, to 99.995 px", sequence, true, 0, 49.9975, 100},
      {"sequential, to 99.98 px", sequence, true, 0, 49.99, 99.98},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<OpPath> out = Trimmed(c.paths, c.start, c.end, 0, c.individually);
    ASSERT_FALSE(out.empty());
    if (c.kept == 100) {
      EXPECT_TRUE(optest::SamePath(out[0], c.paths[0]));
    } else {
      EXPECT_EQ(out[0].closed, 0);
      EXPECT_NEAR(PolylineLength(out[0]), c.kept, 1e-6);
    }
  }
}

// A path too short to measure keeps its weight in the total but takes no place in the
// sequence: 0.009 px at scale 1e-6 weighs 9,000 of 9,200 units, so the two 100 px paths around
// it lie within the first 2.2 % and a range of 0..50 % covers both whole.
TEST(TrimPaths, SequenceSkipsUnmeasurablePathsButCountsTheirWeight) {
  std::vector<OpPath> paths = {Line(0, 0, 100, 0), Line(0, 5, 0.009, 5), Line(0, 10, 100, 10)};
  paths[1].scale = 1e-6;
  const std::vector<OpPath> out = Trimmed(paths, 0, 50, 0, true);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(optest::SamePath(out[0], paths[0]));
  EXPECT_TRUE(optest::SamePath(out[1], paths[2]));
}

TEST(TrimPaths, IndividuallyNeedsTwoPaths) {
  const std::vector<OpPath> one = {Line(0, 0, 100, 0)};
  EXPECT_TRUE(SameList(Trimmed(one, 20, 70, 0, true), Trimmed(one, 20, 70, 0, false)));
  std::vector<OpPath> member = one;
  member[0].compoundMember = 1;
  const std::vector<OpPath> out = Trimmed(member, 20, 70);
  ASSERT_EQ(out.size(), 1u);
  ExpectAt(out[0].vertices.front(), 20, 0, "start");
  ExpectAt(out[0].vertices.back(), 70, 0, "end");
}

// Whatever the trim does, it does to the resolved list: a pending exclude is cut first,
// also when the span empties the list or keeps it whole, or a value is broken.
TEST(TrimPaths, PendingExcludeIsResolvedFirst) {
  // The squares are marked before they make the list: g++ 12 at -O3 reports a false
  // -Wstringop-overflow on a loop that flags the list in place.
  OpPath a = Square(0, 0, 40), b = Square(20, 20, 40);
  a.compoundMember = b.compoundMember = 1;
  a.excludePending = b.excludePending = 1;
  const std::vector<OpPath> marked = {a, b};
  std::vector<OpPath> resolved = marked;
  ResolveExcludePieces(&resolved);
  ASSERT_FALSE(SameList(resolved, marked)) << "the overlapping squares are cut";
  struct Case {
    double start, end, offset;
  };
  for (const Case& c : {Case{0, 100, 0}, Case{0, 100.5, 0}, Case{kNaN, 50, 0}, Case{0, 50, kInf}}) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " offset " << c.offset);
    EXPECT_TRUE(SameList(Trimmed(marked, c.start, c.end, c.offset), resolved));
  }
  EXPECT_TRUE(Trimmed(marked, 30, 30).empty());
  EXPECT_TRUE(SameList(Trimmed(marked, 10, 60), Trimmed(resolved, 10, 60)));
}

TEST(TrimPaths, ValuesThatAreNotFiniteLeaveTheList) {
  const std::vector<OpPath> paths = {Line(0, 0, 100, 0), Square(0, 10, 25)};
  struct Case {
    double start, end, offset;
  };
  const Case cases[] = {{kNaN, 50, 0}, {0, kNaN, 0}, {0, 50, kNaN}, {kInf, 50, 0},
                        {0, -kInf, 0}, {0, 50, kInf}, {0, 50, -kInf}, {kInf, kInf, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " offset " << c.offset);
    for (bool individually : {false, true})
      EXPECT_TRUE(SameList(Trimmed(paths, c.start, c.end, c.offset, individually), paths));
  }
}

// Huge and tiny offsets wrap without looping, and every kept point lies on the source.
TEST(TrimPaths, ExtremeOffsetsStayOnThePath) {
  const std::vector<OpPath> paths = {Square(0, 0, 25), Line(0, 50, 100, 50)};
  for (double offset : {1e300, -1e300, 1e17, -1e-15, 1e-300, -359.9999999999}) {
    for (bool individually : {false, true}) {
      SCOPED_TRACE(testing::Message() << "offset " << offset << " individually " << individually);
      const std::vector<OpPath> out = Trimmed(paths, 0, 50, offset, individually);
      EXPECT_FALSE(out.empty());
      double length = 0.0;
      for (const OpPath& p : out) {
        length += PolylineLength(p);
        for (const PF_PathVertex& v : p.vertices) {
          auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
          const bool inSquare = v.x > -1e-9 && v.x < 25 + 1e-9 && v.y > -1e-9 && v.y < 25 + 1e-9;
          const bool onSquare = inSquare && (near(v.x, 0) || near(v.x, 25) || near(v.y, 0) || near(v.y, 25));
          const bool onLine = v.y == 50 && v.x >= 0 && v.x <= 100;
          EXPECT_TRUE(onSquare || onLine) << v.x << ", " << v.y;
        }
      }
      // Half of each path, or half of the two laid end to end: 100 px either way.
      EXPECT_NEAR(length, 100.0, 1e-6);
    }
  }
}

// What the trim builds (dense copies alive and kept pieces) counts against the work budget.
TEST(TrimPaths, KeptPiecesStayWithinTheBudget) {
  // 1,000 segments of 600 px: 256,001 samples per path.
  OpPath zigzag;
  for (int i = 0; i <= 1000; ++i) zigzag.vertices.push_back(Sharp(i % 2 ? 600 : 0, i));
  EXPECT_THROW(Trimmed({zigzag, zigzag, zigzag, zigzag}, 0, 99.98), std::length_error);
}

// Infinite and NaN coordinates (an earlier operator overflowed) flow through without a read
// outside the length table; the sound path beside them is trimmed as usual.
TEST(TrimPaths, PathsWithBrokenVerticesComplete) {
  const std::vector<OpPath> paths = {PathOf({Sharp(0, 0), Sharp(kInf, 0), Sharp(5, 5)}, 1),
                                     PathOf({Sharp(0, 0), Sharp(kNaN, 3), Sharp(5, 5)}, 1),
                                     PathOf({Sharp(-kInf, 0), Sharp(kInf, 0)}, 0), Square(0, 0, 25)};
  for (bool individually : {false, true}) {
    for (double offset : {0.0, 270.0}) {
      const std::vector<OpPath> out = Trimmed(paths, 0, 50, offset, individually);
      if (individually) continue;
      ASSERT_FALSE(out.empty());
      EXPECT_NEAR(PolylineLength(out.back()), 50.0, 1e-9);
    }
  }
  std::vector<OpPath> compound = paths;
  for (OpPath& p : compound) p.compoundMember = 1;
  Trimmed(compound, 0, 50, 270);
}
