/*
 * Turns one shape operator item into a call on the path list: a Read*Args function pulls that
 * operator's properties from host streams at time t, and ApplyShapeOperator picks the function by
 * exact match name and hands the result to the geometry operator. Menu-like properties arrive as
 * doubles; two-choice ones are compared with 1.5 and multi-choice ones go through RoundTableValue,
 * so a NaN always lands on the first choice.
 */
#include "shapes/OperatorTable.h"

#include <cstring>
#include <limits>

#include "sdk/Saturate.h"
#include "shapes/ContentsWalk.h"
#include "shapes/Operators.h"
#include "sdk/HostGuards.h"

// Adding 0.5 before truncating rounds half up for positive values: 2.4 gives 2, 2.5 gives 3.
int32_t RoundTableValue(double v, int32_t nanDefault) {
  return static_cast<int32_t>(SaturatingTrunc(v + 0.5, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max(), nanDefault));
}

TrimArgs ReadTrimArgs(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t) {
  TrimArgs a;
  // Local default 1 is the first choice, so an unreadable type leaves individually false.
  double type = 1.0;
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Trim Start", t, &a.start);
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Trim End", t, &a.end);
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Trim Offset", t, &a.offset);
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Trim Type", t, &type);
  // 1 maps to false and 2 to true; NaN also compares false.
  a.individually = type >= 1.5;
  return a;
}

// Copies 3 and order 1 stand unless the operator's own streams answer.
RepeaterArgs ReadRepeaterArgs(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t) {
  RepeaterArgs a;
  double order = 1.0;
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Repeater Copies", t, &a.copies);
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Repeater Offset", t, &a.offset);
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Repeater Order", t, &order);
  a.reverseOrder = order >= 1.5;

  const AEGP_StreamSuite11* streams = suites.StreamSuite11();
  // Anchor, position, scale and rotation sit in a child group; if it cannot be found they keep the
  // struct defaults, so each copy moves 100 along x at full scale.
  AEGP_StreamRefH xf = FindChildStreamByMatchName(suites, pluginId, op, "ADBE Vector Repeater Transform");
  if (xf) {
    // The guard's scope is this block; the child handle is not used past it.
    ShapeStreamGuard guard(streams, xf);
    // Hosts name the anchor property either way; the longer name is tried first.
    if (!ReadShapeStream2D(suites, pluginId, xf, "ADBE Vector Repeater Anchor Point", t, &a.anchor.x, &a.anchor.y))
      ReadShapeStream2D(suites, pluginId, xf, "ADBE Vector Repeater Anchor", t, &a.anchor.x, &a.anchor.y);
    ReadShapeStream2D(suites, pluginId, xf, "ADBE Vector Repeater Position", t, &a.position.x, &a.position.y);
    ReadShapeStream2D(suites, pluginId, xf, "ADBE Vector Repeater Scale", t, &a.scale.x, &a.scale.y);
    ReadShapeStream1D(suites, pluginId, xf, "ADBE Vector Repeater Rotation", t, &a.rotation);
  }
  return a;
}

double ReadRoundCornersRadius(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t) {
  double radius = 0.0;
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector RoundCorner Radius", t, &radius);
  return radius;
}

ZigZagArgs ReadZigZagArgs(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t) {
  ZigZagArgs a;
  // smooth stays false unless Points reads at least 1.5.
  double points = 1.0;
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Zigzag Size", t, &a.size);
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Zigzag Detail", t, &a.ridges);
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Zigzag Points", t, &points);
  a.smooth = points >= 1.5;
  return a;
}

double ReadPuckerBloatAmount(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t) {
  double amount = 0.0;
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector PuckerBloat Amount", t, &amount);
  return amount;
}

int32_t ReadMergeMode(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t) {
  double type = 1.0;
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Merge Type", t, &type);
  // A NaN merge type becomes mode 1; 2.6 becomes 3.
  return RoundTableValue(type, 1);
}

OffsetArgs ReadOffsetArgs(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t) {
  OffsetArgs a;
  double join = 1.0;
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Offset Amount", t, &a.amount);
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Offset Line Join", t, &join);
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Offset Miter Limit", t, &a.miterLimit);
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Offset Copies", t, &a.copies);
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Offset Copy Offset", t, &a.copyOffset);
  // Join is rounded after all reads; a NaN join falls back to 1 like the struct default.
  a.join = RoundTableValue(join, 1);
  return a;
}

TwistArgs ReadTwistArgs(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t) {
  TwistArgs a;
  ReadShapeStream1D(suites, pluginId, op, "ADBE Vector Twist Angle", t, &a.angle);
  // Both center coordinates come from one 2D stream; unread, the twist centers on 0,0.
  ReadShapeStream2D(suites, pluginId, op, "ADBE Vector Twist Center", t, &a.centerX, &a.centerY);
  return a;
}

bool ApplyShapeOperator(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const char* matchName, const A_Time& t,
                        std::vector<OpPath>* paths) {
  // Exact, case-sensitive comparison; matchName must not be null.
  auto is = [matchName](const char* name) { return std::strcmp(matchName, name) == 0; };
  if (is("ADBE Vector Filter - Trim")) {
    const TrimArgs a = ReadTrimArgs(suites, pluginId, op, t);
    // Each branch reads all arguments first, so the operator sees one consistent set for time t.
    ApplyTrimOp(paths, a.start, a.end, a.offset, a.individually);
  } else if (is("ADBE Vector Filter - Repeater")) {
    const RepeaterArgs a = ReadRepeaterArgs(suites, pluginId, op, t);
    ApplyRepeaterOp(paths, a.copies, a.offset, a.anchor, a.position, a.scale, a.rotation, a.reverseOrder);
  } else if (is("ADBE Vector Filter - RC")) {
    ApplyRoundCornersOp(paths, ReadRoundCornersRadius(suites, pluginId, op, t));
  } else if (is("ADBE Vector Filter - Zigzag")) {
    const ZigZagArgs a = ReadZigZagArgs(suites, pluginId, op, t);
    ApplyZigZagOp(paths, a.size, a.ridges, a.smooth);
  } else if (is("ADBE Vector Filter - PB")) {
    ApplyPuckerBloatOp(paths, ReadPuckerBloatAmount(suites, pluginId, op, t));
  } else if (is("ADBE Vector Filter - Merge")) {
    ApplyMergeOp(paths, ReadMergeMode(suites, pluginId, op, t), false);
  } else if (is("ADBE Vector Filter - Offset")) {
    const OffsetArgs a = ReadOffsetArgs(suites, pluginId, op, t);
    ApplyOffsetOp(paths, a.amount, a.join, a.miterLimit, a.copies, a.copyOffset);
  } else if (is("ADBE Vector Filter - Twist")) {
    const TwistArgs a = ReadTwistArgs(suites, pluginId, op, t);
    ApplyTwistOp(paths, a.angle, a.centerX, a.centerY);
  } else {
    // Any other item leaves paths unchanged; the false return tells the caller the name is not an
    // operator here.
    return false;
  }
  return true;
}
