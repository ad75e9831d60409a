// The operator table of the Contents walk: which host properties each operator reads, their
// defaults, and how they become the operator's arguments. Each Read*Args loads the defaults
// and reads the properties from the operator's own stream; a property that cannot be read
// keeps its default.
#pragma once

#include <cstdint>
#include <vector>

#include "HostInterface.h"
#include "paths/PathRecords.h"
#include "shapes/OpPath.h"

struct TrimArgs {
  double start = 0.0, end = 100.0, offset = 0.0;
  bool individually = false;  // "ADBE Vector Trim Type" >= 1.5
};

struct RepeaterArgs {
  double copies = 3.0, offset = 0.0;
  Vec2 anchor{0.0, 0.0}, position{100.0, 0.0}, scale{100.0, 100.0};
  double rotation = 0.0;
  bool reverseOrder = false;  // "ADBE Vector Repeater Order" >= 1.5
};

struct ZigZagArgs {
  double size = 0.0, ridges = 1.0;
  bool smooth = false;  // "ADBE Vector Zigzag Points" >= 1.5
};

struct OffsetArgs {
  double amount = 0.0;
  int join = 1;
  double miterLimit = 4.0, copies = 1.0, copyOffset = 0.0;
};

struct TwistArgs {
  double angle = 0.0, centerX = 0.0, centerY = 0.0;
};

// v + 0.5 truncated toward zero; NaN, and values beyond int32, take the table's default for
// NaN and the nearest int32 otherwise.
int32_t RoundTableValue(double v, int32_t nanDefault);

TrimArgs ReadTrimArgs(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t);
RepeaterArgs ReadRepeaterArgs(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t);
double ReadRoundCornersRadius(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t);
ZigZagArgs ReadZigZagArgs(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t);
double ReadPuckerBloatAmount(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t);
int32_t ReadMergeMode(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t);
OffsetArgs ReadOffsetArgs(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t);
TwistArgs ReadTwistArgs(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const A_Time& t);

// When matchName is one of the eight operators, reads its arguments from op and applies it
// to paths; returns false for any other name.
bool ApplyShapeOperator(AEGP_SuiteHandler& suites, AEGP_PluginID pluginId, AEGP_StreamRefH op, const char* matchName, const A_Time& t,
                        std::vector<OpPath>* paths);
