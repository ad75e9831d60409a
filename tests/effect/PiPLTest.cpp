// The PiPL that the Windows and macOS builds embed: its bytes against the hand-written layout,
// and its values against what the entry points report at run time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "effect/PiPLExpected.h"
#include "effect/Vantrel.h"
#include "resources/PiPL.h"

extern "C" PF_Err PluginDataEntryFunction2(PF_PluginData*, PF_PluginDataCB2, SPBasicSuite*, const char*, const char*);
extern "C" PF_Err EffectMain(PF_Cmd, PF_InData*, PF_OutData*, PF_ParamDef*[], PF_LayerDef*, void*);

namespace {

uint32_t ReadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint32_t ReadBE32(const uint8_t* p) {
  return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}
std::string Chars(const uint8_t* p, std::size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

TEST(PiPL, WindowsBytesEqualTheHandWrittenLayout) {
  ASSERT_EQ(kPiPLWindows.size, kExpectedWindowsPiPLSize);
  for (std::size_t i = 0; i < kExpectedWindowsPiPLSize; ++i) {
    ASSERT_EQ(kPiPLWindows.bytes[i], kExpectedWindowsPiPL[i]) << "first difference at byte " << i;
  }
}

// Walks the list as a host reads it: each property's size is 16 plus its length rounded up to
// 4, and the walk must land on every expected property and end exactly at the last byte.
TEST(PiPL, PropertiesFollowOneAnotherOnFourByteSteps) {
  const uint8_t* b = kPiPLWindows.bytes.data();
  EXPECT_EQ(b[0] | b[1] << 8, 1);
  EXPECT_EQ(ReadLE32(b + 2), 0u);
  ASSERT_EQ(ReadLE32(b + 6), 12u);
  std::size_t at = 10;
  for (const ExpectedPiPLProperty& p : kExpectedPiPLProperties) {
    SCOPED_TRACE(p.keyBytes);
    ASSERT_EQ(at, p.offset);
    EXPECT_EQ((at - 10) % 4, 0u);
    EXPECT_EQ(Chars(b + at, 4), "MIB8");
    EXPECT_EQ(Chars(b + at + 4, 4), p.keyBytes);
    EXPECT_EQ(ReadLE32(b + at + 8), 0u);
    EXPECT_EQ(ReadLE32(b + at + 12), p.length);
    at += 16 + (p.length + 3) / 4 * 4;
  }
  EXPECT_EQ(at, kPiPLWindows.size);
}

// The macOS list holds the same properties big-endian, with the x86-64 entry point under
// 'mi64' instead of '8664'; text bytes are the same, numbers are swapped field by field.
TEST(PiPL, MacListDiffersOnlyInByteOrderAndEntryKey) {
  enum DataForm { kText, kNumber32, kShortPair };
  const DataForm forms[] = {kNumber32, kText,      kText,      kText,     kShortPair, kShortPair,
                            kNumber32, kShortPair, kNumber32, kNumber32, kText,      kNumber32};
  const uint8_t* w = kPiPLWindows.bytes.data();
  const uint8_t* m = kPiPLMac.bytes.data();
  ASSERT_EQ(kPiPLMac.size, kPiPLWindows.size);
  EXPECT_EQ(m[0] << 8 | m[1], 1);
  EXPECT_EQ(ReadBE32(m + 6), 12u);
  for (int i = 0; i < 12; ++i) {
    const ExpectedPiPLProperty& p = kExpectedPiPLProperties[i];
    SCOPED_TRACE(p.keyBytes);
    const uint8_t* wp = w + p.offset;
    const uint8_t* mp = m + p.offset;
    EXPECT_EQ(Chars(mp, 4), "8BIM");
    const std::string windowsKey(p.keyBytes, 4);
    EXPECT_EQ(Chars(mp + 4, 4), i == 3 ? std::string("mi64") : std::string(windowsKey.rbegin(), windowsKey.rend()));
    EXPECT_EQ(ReadBE32(mp + 12), p.length);
    const std::size_t dataSize = (p.length + 3) / 4 * 4;
    for (std::size_t k = 0; k < dataSize; ++k) {
      std::size_t mirrored = k;
      if (forms[i] == kNumber32) mirrored = 3 - k;
      if (forms[i] == kShortPair) mirrored = k ^ 1;
      EXPECT_EQ(mp[16 + k], wp[16 + mirrored]) << "data byte " << k;
    }
  }
}

struct RegistrationSeen {
  int calls = 0;
  std::string name, matchName, category, entryPoint;
  A_long kind = 0, apiMajor = 0, apiMinor = 0;
};
RegistrationSeen S_seen;

PF_Err RecordRegistration(PF_PluginData*, const A_u_char* name, const A_u_char* matchName, const A_u_char* category,
                          const A_u_char* entryPoint, A_long kind, A_long apiMajor, A_long apiMinor, A_long,
                          const A_u_char*) {
  ++S_seen.calls;
  S_seen.name = reinterpret_cast<const char*>(name);
  S_seen.matchName = reinterpret_cast<const char*>(matchName);
  S_seen.category = reinterpret_cast<const char*>(category);
  S_seen.entryPoint = reinterpret_cast<const char*>(entryPoint);
  S_seen.kind = kind;
  S_seen.apiMajor = apiMajor;
  S_seen.apiMinor = apiMinor;
  return PF_Err_NONE;
}

std::string PiPLString(const ExpectedPiPLProperty& p) {
  const uint8_t* data = kPiPLWindows.bytes.data() + p.offset + 16;
  return Chars(data + 1, data[0]);
}

// The host may read either source; the PiPL must describe exactly what registration says.
TEST(PiPL, AgreesWithRegistrationCall) {
  S_seen = RegistrationSeen{};
  ASSERT_EQ(PluginDataEntryFunction2(nullptr, RecordRegistration, nullptr, "", ""), PF_Err_NONE);
  ASSERT_EQ(S_seen.calls, 1);
  const uint8_t* b = kPiPLWindows.bytes.data();
  EXPECT_EQ(static_cast<A_long>(ReadLE32(b + kExpectedPiPLProperties[0].offset + 16)), S_seen.kind);
  EXPECT_EQ(PiPLString(kExpectedPiPLProperties[1]), S_seen.name);
  EXPECT_EQ(PiPLString(kExpectedPiPLProperties[2]), S_seen.category);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + kExpectedPiPLProperties[3].offset + 16)),
            S_seen.entryPoint);
  const uint8_t* api = b + kExpectedPiPLProperties[5].offset + 16;
  EXPECT_EQ(api[0] | api[1] << 8, S_seen.apiMajor);
  EXPECT_EQ(api[2] | api[3] << 8, S_seen.apiMinor);
  EXPECT_EQ(PiPLString(kExpectedPiPLProperties[10]), S_seen.matchName);
}

// Premiere's application id keeps global set-up away from the AEGP layer, so only the version
// and the flags are written.
TEST(PiPL, AgreesWithGlobalSetup) {
  PF_InData in{};
  in.appl_id = kPremiereApplId;
  PF_OutData out{};
  ASSERT_EQ(EffectMain(PF_Cmd_GLOBAL_SETUP, &in, &out, nullptr, nullptr, nullptr), PF_Err_NONE);
  const uint8_t* b = kPiPLWindows.bytes.data();
  EXPECT_EQ(ReadLE32(b + kExpectedPiPLProperties[6].offset + 16), out.my_version);
  EXPECT_EQ(static_cast<PF_OutFlags>(ReadLE32(b + kExpectedPiPLProperties[8].offset + 16)), out.out_flags);
  EXPECT_EQ(static_cast<PF_OutFlags2>(ReadLE32(b + kExpectedPiPLProperties[9].offset + 16)), out.out_flags2);
}

}  // namespace
