// The one registration the effect makes through the host's callback, the same on every
// platform.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "FrameDriver.h"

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
