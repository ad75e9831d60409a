// The entry points, command dispatch, global set-up, About, the sequence commands and the
// About button, driven through the static library.
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "ShellFixture.h"
#include "VantrelExpected.h"
#include "effect/PageOpener.h"

namespace {

// Fills every byte with 0xA5, so any field a command writes, even with a value it already held,
// shows up as a byte difference.
PF_OutData PatternOutData() {
  PF_OutData out;
  std::memset(&out, 0xA5, sizeof(out));
  return out;
}

// Compares the whole record byte by byte, padding included, so a write to any field is caught.
bool SameBytes(const PF_OutData& a, const PF_OutData& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

// --- Dispatch ---------------------------------------------------------------------------------

// No host is reachable through a zeroed PF_InData, so any work would show up as an error.
TEST(EffectMainDispatch, CommandsWithoutWorkReturnNoneAndWriteNothing) {
  // Each listed command, including negative, very large and extreme values, must return
  // PF_Err_NONE and leave every byte of the patterned out_data as it was. A zeroed PF_InData
  // reaches no host, so a command that did any work would fail instead.
  const PF_Cmd idle[] = {2,  3,  9,  10, 12, 14, 15, 16, 17, 18, 19, 20,      21,     22,
                         25, 26, 27, 29, 30, 40, -1, -2, 1000, INT_MAX, INT_MIN};
  for (PF_Cmd cmd : idle) {
    PF_InData in{};
    PF_OutData out = PatternOutData();
    const PF_OutData before = out;
    EXPECT_EQ(EffectMain(cmd, &in, &out, nullptr, nullptr, nullptr), PF_Err_NONE) << "cmd " << cmd;
    EXPECT_TRUE(SameBytes(out, before)) << "cmd " << cmd;
  }
}

TEST(EffectMainDispatch, SequenceCommandsHandBackNoDataAndWriteNothingElse) {
  const PF_Cmd sequence[] = {PF_Cmd_SEQUENCE_SETUP, PF_Cmd_SEQUENCE_RESETUP, PF_Cmd_SEQUENCE_FLATTEN,
                             PF_Cmd_SEQUENCE_SETDOWN, PF_Cmd_GET_FLATTENED_SEQUENCE_DATA};
  for (PF_Cmd cmd : sequence) {
    PF_InData in{};
    PF_OutData out = PatternOutData();
    PF_OutData expected = out;
    // The sequence commands may change `sequence_data` and nothing else; it must come back null,
    // since no sequence data is kept.
    expected.sequence_data = nullptr;
    EXPECT_EQ(EffectMain(cmd, &in, &out, nullptr, nullptr, nullptr), PF_Err_NONE) << "cmd " << cmd;
    EXPECT_TRUE(SameBytes(out, expected)) << "cmd " << cmd;
  }
}

// A null in_data or out_data must give some error rather than a crash; which error is not checked.
TEST(EffectMainDispatch, MissingHostRecordsAreAnErrorNotACrash) {
  PF_OutData out{};
  EXPECT_NE(EffectMain(PF_Cmd_GLOBAL_SETUP, nullptr, &out, nullptr, nullptr, nullptr), PF_Err_NONE);
  PF_InData in{};
  EXPECT_NE(EffectMain(PF_Cmd_ABOUT, &in, nullptr, nullptr, nullptr, nullptr), PF_Err_NONE);
  EXPECT_NE(EffectMain(PF_Cmd_SEQUENCE_SETUP, &in, nullptr, nullptr, nullptr, nullptr), PF_Err_NONE);
}

// --- Exceptions -------------------------------------------------------------------------------

struct ThrowCase {
  // The label printed with each failing expectation.
  const char* what;
  // Installed as the host's add_param callback, so the PF_Cmd_PARAMS_SETUP handler reaches it and
  // the exception is thrown inside EffectMain.
  PF_Err (*addParam)(PF_ProgPtr, PF_ParamIndex, PF_ParamDef*);
  PF_Err expected;
};

// A thrown int becomes the result as it is: 516 comes back as PF_Err_BAD_CALLBACK_PARAM and 1234
// as 1234. std::bad_alloc maps to PF_Err_OUT_OF_MEMORY. Any other exception, even a non-std type
// such as a double, maps to PF_Err_INTERNAL_STRUCT_DAMAGED.
const ThrowCase kThrowCases[] = {
    {"int 516", [](PF_ProgPtr, PF_ParamIndex, PF_ParamDef*) -> PF_Err { throw 516; }, PF_Err_BAD_CALLBACK_PARAM},
    {"int 1234", [](PF_ProgPtr, PF_ParamIndex, PF_ParamDef*) -> PF_Err { throw 1234; }, 1234},
    {"bad_alloc", [](PF_ProgPtr, PF_ParamIndex, PF_ParamDef*) -> PF_Err { throw std::bad_alloc(); },
     PF_Err_OUT_OF_MEMORY},
    {"runtime_error", [](PF_ProgPtr, PF_ParamIndex, PF_ParamDef*) -> PF_Err { throw std::runtime_error("x"); },
     PF_Err_INTERNAL_STRUCT_DAMAGED},
    {"double", [](PF_ProgPtr, PF_ParamIndex, PF_ParamDef*) -> PF_Err { throw 2.5; },
     PF_Err_INTERNAL_STRUCT_DAMAGED},
};

TEST(EffectMainExceptions, ThrownIntIsTheResultAndOthersBecomeErrors) {
  for (const ThrowCase& c : kThrowCases) {
    PF_InData in{};
    in.inter.add_param = c.addParam;
    PF_OutData out{};
    // A sentinel: after the failed set-up, num_params must still read 7, so the handler stores its
    // count only when every parameter was added.
    out.num_params = 7;
    PF_Err result = PF_Err_NONE;
    // No exception may escape EffectMain to the host, whatever type was thrown.
    EXPECT_NO_THROW(result = EffectMain(PF_Cmd_PARAMS_SETUP, &in, &out, nullptr, nullptr, nullptr)) << c.what;
    EXPECT_EQ(result, c.expected) << c.what;
    EXPECT_EQ(out.num_params, 7) << c.what;
  }
}

// --- Registration entry -----------------------------------------------------------------------

TEST_F(ShellTest, PluginDataEntryPassesTheRegistrationOnce) {
  EXPECT_EQ(driver.Register(), PF_Err_NONE);
  ASSERT_EQ(driver.registrations().size(), 1u);
  ExpectVantrelRegistration(driver.registrations()[0], driver.pluginData());
}

TEST_F(ShellTest, PluginDataEntryReturnsTheCallbacksErrorUnchanged) {
  // The host's plug-in data callback fails with 4321; the entry must pass that code back
  // unchanged, after exactly one attempt.
  host.FailCall("PluginDataCallback", 0, 4321);
  EXPECT_EQ(driver.Register(), 4321);
  EXPECT_EQ(driver.registrations().size(), 1u);
  // With every argument null the entry returns PF_Err_BAD_CALLBACK_PARAM.
  EXPECT_EQ(PluginDataEntryFunction2(nullptr, nullptr, nullptr, nullptr, nullptr), PF_Err_BAD_CALLBACK_PARAM);
}

// --- Global set-up ------------------------------------------------------------------------------

TEST_F(ShellTest, GlobalSetupReportsVersionAndFlagsAndRegisters) {
  // Every preset bit of my_version and out_flags must be overwritten. The preset bits of
  // out_flags2 must survive, because the effect ORs its own flags into them.
  driver.out_data.my_version = 0xFFFFFFFFu;
  driver.out_data.out_flags = 0x7FFFFFFF;
  driver.out_data.out_flags2 = 0x1 | 0x40000000;  // set by the host before the call
  EXPECT_EQ(driver.GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(driver.out_data.my_version, kVersion100Release1);
  EXPECT_EQ(driver.out_data.out_flags, kOutFlags);
  EXPECT_EQ(driver.out_data.out_flags2, kOutFlags2 | 0x1 | 0x40000000);

  // Global set-up also registers with AEGP once: the name is "Vantrel", the refcon is null, and
  // the nonzero id is stored in S_aegp_plugin_id. Every suite acquired along the way has been
  // released again.
  EXPECT_TRUE(S_aegp_registered.load());
  const auto regs = sim::AegpRegistrations();
  ASSERT_EQ(regs.size(), 1u);
  EXPECT_EQ(regs[0].name, "Vantrel");
  EXPECT_EQ(regs[0].refcon, nullptr);
  EXPECT_EQ(S_aegp_plugin_id, regs[0].id);
  EXPECT_NE(S_aegp_plugin_id, 0);
  EXPECT_TRUE(host.OpenSuites().empty());
}

TEST_F(ShellTest, GlobalSetupAfterRegistrationDoesNotRegisterAgain) {
  ASSERT_EQ(driver.GlobalSetup(), PF_Err_NONE);
  const AEGP_PluginID id = S_aegp_plugin_id;
  // The record is zeroed before the second call, so the version and flags checked below must have
  // been written again by that call.
  driver.out_data = PF_OutData{};
  EXPECT_EQ(driver.GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(driver.out_data.my_version, kVersion100Release1);
  EXPECT_EQ(driver.out_data.out_flags, kOutFlags);
  EXPECT_EQ(driver.out_data.out_flags2, kOutFlags2);
  // The registered flag stops a second registration: the register call and the utility suite
  // acquisition each happen once across both set-ups.
  EXPECT_EQ(host.CallCount("AEGP_RegisterWithAEGP"), 1);
  EXPECT_EQ(host.AcquireCount("AEGP Utility Suite"), 1);
  EXPECT_EQ(S_aegp_plugin_id, id);
  EXPECT_TRUE(S_aegp_registered.load());
}

// A refused registration or a missing suite leaves the effect unregistered, and the next
// global set-up with the obstacle gone registers.
TEST_F(ShellTest, GlobalSetupRetriesAfterAFailedRegistration) {
  struct Obstacle {
    const char* what;
    void (*set)(sim::SimHost&);
    // Zero when the obstacle stops the suite from being obtained, so the register call is never
    // reached.
    int registerCalls;  // calls of AEGP_RegisterWithAEGP while the obstacle stands
  };
  const Obstacle obstacles[] = {
      {"refused", [](sim::SimHost& h) { h.FailCall("AEGP_RegisterWithAEGP"); }, 1},
      {"utility suite withheld", [](sim::SimHost& h) { h.Withhold("AEGP Utility Suite"); }, 0},
      {"suite acquisition failing", [](sim::SimHost& h) { h.FailCall("AcquireSuite"); }, 0},
  };
  for (const Obstacle& o : obstacles) {
    // Each case starts unregistered, and the log is cleared so the call count belongs to this case
    // alone.
    S_aegp_registered.store(false);
    host.ClearLog();
    o.set(host);
    driver.out_data = PF_OutData{};
    // A failed registration never fails global set-up; version and flags are still reported.
    EXPECT_EQ(driver.GlobalSetup(), PF_Err_NONE) << o.what;
    EXPECT_EQ(driver.out_data.my_version, kVersion100Release1) << o.what;
    EXPECT_EQ(driver.out_data.out_flags, kOutFlags) << o.what;
    EXPECT_FALSE(S_aegp_registered.load()) << o.what;
    EXPECT_EQ(host.CallCount("AEGP_RegisterWithAEGP"), o.registerCalls) << o.what;

    // With the fault cleared and the suite offered again, the next set-up registers. The stored id
    // is that of the newest registration.
    host.ClearFaults();
    host.Offer("AEGP Utility Suite");
    EXPECT_EQ(driver.GlobalSetup(), PF_Err_NONE) << o.what;
    EXPECT_TRUE(S_aegp_registered.load()) << o.what;
    EXPECT_EQ(S_aegp_plugin_id, sim::AegpRegistrations().back().id) << o.what;
    EXPECT_TRUE(host.OpenSuites().empty()) << o.what;
  }
}

TEST_F(ShellTest, GlobalSetupInPremiereMakesNoAegpCall) {
  // Under this application id the set-up acquires no suite at all and stays unregistered, while
  // version and flags are written as usual.
  driver.settings.appl_id = VANTREL_FOURCC('P', 'r', 'M', 'r');
  EXPECT_EQ(driver.GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(driver.out_data.my_version, kVersion100Release1);
  EXPECT_EQ(driver.out_data.out_flags, kOutFlags);
  EXPECT_EQ(driver.out_data.out_flags2, kOutFlags2);
  EXPECT_EQ(host.CallCount("AcquireSuite"), 0);
  EXPECT_FALSE(S_aegp_registered.load());
}

// The registration catches whatever the host throws at it.
TEST_F(ShellTest, GlobalSetupSurvivesAnExceptionFromTheHost) {
  // The utility suite's register function throws std::bad_alloc.
  static const AEGP_UtilitySuite13 throwing = {
      [](AEGP_GlobalRefcon, const A_char*, AEGP_PluginID*) -> A_Err { throw std::bad_alloc(); }};
  // A hand-built basic suite hands out the throwing utility suite for any name, and its release
  // does nothing.
  static SPBasicSuite basic = {
      [](const char*, A_long, const void** suite) -> A_Err {
        *suite = &throwing;
        return 0;
      },
      [](const char*, A_long) -> A_Err { return 0; }};
  PF_InData in = driver.MakeInData();
  in.pica_basicP = &basic;
  PF_OutData out{};
  // The exception is caught inside the registration. Set-up still returns PF_Err_NONE with the
  // flags written, and the registered flag stays false.
  EXPECT_EQ(EffectMain(PF_Cmd_GLOBAL_SETUP, &in, &out, nullptr, nullptr, nullptr), PF_Err_NONE);
  EXPECT_EQ(out.out_flags, kOutFlags);
  EXPECT_FALSE(S_aegp_registered.load());
}

// --- About ----------------------------------------------------------------------------------

TEST_F(ShellTest, AboutWritesNameVersionAndDescription) {
  EXPECT_EQ(driver.About(), PF_Err_NONE);
  EXPECT_STREQ(driver.out_data.return_msg, kAboutText);
  // The text and its terminating null must fit the fixed-size return_msg buffer.
  EXPECT_LT(std::strlen(kAboutText), sizeof(driver.out_data.return_msg));
  EXPECT_TRUE(host.OpenSuites().empty());
}

TEST_F(ShellTest, AboutWithoutTheAnsiSuiteReturns516AndLeavesTheMessage) {
  host.Withhold("PF ANSI Suite");
  std::strcpy(driver.out_data.return_msg, "host text");
  // Without the ANSI suite, About fails with PF_Err_BAD_CALLBACK_PARAM before writing anything, so
  // the host's message stays.
  EXPECT_EQ(driver.About(), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_STREQ(driver.out_data.return_msg, "host text");
}

TEST_F(ShellTest, AboutIgnoresTheResultOfSprintf) {
  // A failing sprintf still gives PF_Err_NONE.
  host.FailCall("sprintf");
  EXPECT_EQ(driver.About(), PF_Err_NONE);
}

// --- Sequence commands ------------------------------------------------------------------------

TEST_F(ShellTest, SequenceSetdownDisposesTheHandleExactlyOnce) {
  const PF_Handle handle = driver.NewHandle(16);
  driver.settings.sequence_data = handle;
  driver.out_data.sequence_data = handle;
  // The handle in the input settings is disposed of once, and out_data's copy is nulled. The
  // ledger then shows no handle outstanding and no misuse.
  EXPECT_EQ(driver.SequenceSetdown(), PF_Err_NONE);
  EXPECT_EQ(driver.out_data.sequence_data, nullptr);
  EXPECT_EQ(host.CallCount("host_dispose_handle"), 1);
  EXPECT_EQ(host.ledger().Outstanding(sim::HandleKind::Handle), 0u);
  EXPECT_TRUE(host.ledger().Problems().empty());
}

TEST_F(ShellTest, SequenceSetdownWithoutDataDisposesNothing) {
  // Only the input's sequence_data decides disposal. A stale handle in out_data is nulled but
  // never disposed of.
  driver.out_data.sequence_data = driver.NewHandle(4);  // stale value in the host's record
  EXPECT_EQ(driver.SequenceSetdown(), PF_Err_NONE);
  EXPECT_EQ(driver.out_data.sequence_data, nullptr);
  EXPECT_EQ(host.CallCount("host_dispose_handle"), 0);
}

TEST_F(ShellTest, SequenceSetupKeepsNoData) {
  EXPECT_EQ(driver.Start(), PF_Err_NONE);
  EXPECT_EQ(driver.settings.sequence_data, nullptr);
  driver.settings.sequence_data = driver.NewHandle(8);
  // Resetup disposes nothing and leaves sequence_data null.
  EXPECT_EQ(driver.SequenceResetup(), PF_Err_NONE);
  EXPECT_EQ(driver.settings.sequence_data, nullptr);
  EXPECT_EQ(host.CallCount("host_dispose_handle"), 0);
}

// --- About button ------------------------------------------------------------------------------

TEST_F(ShellTest, OnlyTheAboutButtonOpensTheProductPage) {
  struct Case {
    PF_ParamIndex index;
    bool opens;
  };
  // Only the About parameter's index opens a page. Neighbouring indices, zero and a negative index
  // open none.
  for (const Case& c : {Case{0, false}, Case{47, false}, Case{kParamAbout, true}, Case{49, false}, Case{-1, false}}) {
    sim::ClearOpenedPages();
    EXPECT_EQ(driver.UserChangedParam(c.index), PF_Err_NONE) << c.index;
    EXPECT_EQ(sim::OpenedPages().size(), c.opens ? 1u : 0u) << c.index;
  }
  sim::ClearOpenedPages();
  // A parameter change with null params opens no page.
  EXPECT_EQ(driver.Command(PF_Cmd_USER_CHANGED_PARAM, nullptr), PF_Err_NONE);
  EXPECT_TRUE(sim::OpenedPages().empty());

  EXPECT_EQ(driver.UserChangedParam(48), PF_Err_NONE);
  ASSERT_EQ(sim::OpenedPages().size(), 1u);
  const std::string page = sim::OpenedPages()[0];
  EXPECT_EQ(page, kVantrelProductPage);
  // The address must begin with the https scheme and contain no space, quote or backslash.
  EXPECT_EQ(page.rfind("https://", 0), 0u);
  EXPECT_EQ(page.find_first_of(" \"'\\"), std::string::npos);
}

TEST(ProductPage, AddressCheckRejectsUnsafeForms) {
  EXPECT_TRUE(IsPlainHttpsAddress("https://example.com/a?b=c"));
  // Rejected: other schemes, a bare scheme, the empty string, and any space, quote, backslash or
  // newline.
  for (const char* bad : {"http://example.com/", "https://", "https://a b", "https://a\"b", "https://a'b",
                          "https://a\\b", "ftp://x", "", "https://a\nb"})
    EXPECT_FALSE(IsPlainHttpsAddress(bad)) << bad;
}

}  // namespace
