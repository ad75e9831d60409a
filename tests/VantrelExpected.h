// What the effect tells the host about itself, the same on every platform and whichever way
// the host reaches it: its registration, version, flags and About text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "FrameDriver.h"

inline constexpr A_u_long kVersion100Release1 = 0x00080601;
inline constexpr PF_OutFlags kOutFlags = 0x06008044;
inline constexpr PF_OutFlags2 kOutFlags2 = 0x08AA1400;
inline constexpr char kAboutText[] =
    "Vantrel v1.0.0\r"
    "Finds all intersections between two mask paths (straight or bezier)\r"
    "and marks each intersection with a dot.";

inline void ExpectVantrelRegistration(const sim::RegistrationCall& r, const PF_PluginData* pluginData) {
  EXPECT_EQ(r.pluginData, pluginData);
  EXPECT_EQ(r.name, "Vantrel");
  EXPECT_EQ(r.matchName, "KVX Vantrel v1.0");
  EXPECT_EQ(r.category, "Vantrel Effects");
  EXPECT_EQ(r.entryPoint, "EffectMain");
  EXPECT_EQ(r.kind, 0x65464B54);
  EXPECT_EQ(r.apiMajor, 13);
  EXPECT_EQ(r.apiMinor, 28);
  EXPECT_EQ(r.reservedInfo, 8);
  EXPECT_EQ(r.supportUrl, std::string());  // present, and empty
}
