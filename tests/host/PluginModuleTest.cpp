// The plug-in module loaded the way the host loads it, driven through its exported entry
// points: registration, start-up, About, the About button, dispatch and the exception rule
// across the module boundary.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include "BasicSuites.h"
#include "FrameDriver.h"
#include "PluginModule.h"
#include "SimHost.h"
#include "VantrelExpected.h"

namespace {

// Load hands back the same object for the same path, as the next test checks.
const sim::PluginModule& Module() { return sim::PluginModule::Load(sim::DefaultPluginPath()); }

// A copy of the module under another name loads as a module of its own, with its globals at
// their load values, whatever earlier tests in this process did to the shared one.
const sim::PluginModule& FreshModule() {
  namespace fs = std::filesystem;
  // A counter plus a clock stamp make every copy's file name new, so Load cannot return an already
  // loaded module.
  static int copies = 0;
  const fs::path dir = fs::temp_directory_path() / "vantrel-module-copies";
  fs::create_directories(dir);
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  const fs::path copy = dir / ("Vantrel-" + std::to_string(stamp) + "-" + std::to_string(++copies) + ".so");
  fs::copy_file(sim::DefaultPluginPath(), copy, fs::copy_options::overwrite_existing);
  const sim::PluginModule& module = sim::PluginModule::Load(copy.string());
  fs::remove(copy);  // the loaded image stays mapped
  return module;
}

TEST(PluginModule, LoadsOnceAndExportsBothEntryPoints) {
  const sim::PluginModule& a = Module();
  const sim::PluginModule& b = Module();
  // A second load yields the same object, and a path that does not exist throws instead.
  EXPECT_EQ(&a, &b);
  EXPECT_NE(a.entryPoints().pluginDataEntry, nullptr);
  EXPECT_NE(a.entryPoints().effectMain, nullptr);
  EXPECT_THROW(sim::PluginModule::Load("/nonexistent/Vantrel.so"), std::runtime_error);
}

TEST(PluginModule, StartsUpLikeInTheHost) {
  sim::SimHost host;
  sim::FrameDriver driver(host, Module().entryPoints());
  ASSERT_EQ(driver.Start(), PF_Err_NONE);
  ASSERT_EQ(driver.registrations().size(), 1u);
  EXPECT_EQ(driver.registrations()[0].matchName, "KVX Vantrel v1.0");
  EXPECT_EQ(driver.out_data.my_version, kVersion100Release1);
  EXPECT_EQ(driver.out_data.out_flags, kOutFlags);
  // The module declares 49 parameters. The last one, index 48, is a button labelled with the
  // version.
  EXPECT_EQ(driver.out_data.num_params, 49);
  EXPECT_EQ(host.effect().params.size(), 49u);
  EXPECT_EQ(host.effect().params[48].param_type, PF_Param_BUTTON);
  EXPECT_STREQ(host.effect().params[48].name, "Vantrel v1.0.0");
  EXPECT_EQ(driver.settings.sequence_data, nullptr);

  EXPECT_EQ(driver.About(), PF_Err_NONE);
  EXPECT_STREQ(driver.out_data.return_msg, kAboutText);
  // After start-up and About, every acquired suite has been released and the ledger shows no
  // problems.
  EXPECT_TRUE(host.OpenSuites().empty());
  EXPECT_TRUE(host.ledger().Problems().empty());
}

TEST(PluginModule, AboutWithoutTheAnsiSuiteReturns516) {
  sim::SimHost host;
  sim::FrameDriver driver(host, Module().entryPoints());
  host.Withhold("PF ANSI Suite");
  // The message is seeded so the test can show that the failed About leaves it untouched.
  std::strcpy(driver.out_data.return_msg, "host text");
  EXPECT_EQ(driver.About(), PF_Err_BAD_CALLBACK_PARAM);
  EXPECT_STREQ(driver.out_data.return_msg, "host text");
}

TEST(PluginModule, AboutButtonOpensThePageThroughTheHost) {
  sim::SimHost host;
  sim::FrameDriver driver(host, Module().entryPoints());
  sim::ClearOpenedPages();
  EXPECT_EQ(driver.UserChangedParam(47), PF_Err_NONE);
  EXPECT_EQ(driver.Command(PF_Cmd_USER_CHANGED_PARAM, nullptr), PF_Err_NONE);
  EXPECT_TRUE(sim::OpenedPages().empty());
  EXPECT_EQ(driver.UserChangedParam(48), PF_Err_NONE);
  ASSERT_EQ(sim::OpenedPages().size(), 1u);
  EXPECT_EQ(sim::OpenedPages()[0].rfind("https://", 0), 0u);
}

TEST(PluginModule, UnknownCommandsWriteNothing) {
  sim::SimHost host;
  sim::FrameDriver driver(host, Module().entryPoints());
  for (PF_Cmd cmd : {2, 22, 27, 29, 40, -1}) {
    // Filling out_data with the 0x5A pattern lets the byte comparison catch any write to it.
    std::memset(&driver.out_data, 0x5A, sizeof(driver.out_data));
    const PF_OutData before = driver.out_data;
    EXPECT_EQ(driver.Command(cmd), PF_Err_NONE) << cmd;
    EXPECT_EQ(std::memcmp(&before, &driver.out_data, sizeof(before)), 0) << cmd;
  }
  // Unknown commands also make no host calls at all.
  EXPECT_TRUE(host.CallLog().empty());
}

// Exceptions thrown by the host's own callback come back as error codes, never as exceptions.
TEST(PluginModule, NoExceptionCrossesBackIntoTheHost) {
  struct Case {
    PF_Err (*addParam)(PF_ProgPtr, PF_ParamIndex, PF_ParamDef*);
    PF_Err expected;
  };
  // Each thrown type maps to its own code: the int 516 to BAD_CALLBACK_PARAM, bad_alloc to
  // OUT_OF_MEMORY, and any other std::exception to INTERNAL_STRUCT_DAMAGED.
  const Case cases[] = {
      {[](PF_ProgPtr, PF_ParamIndex, PF_ParamDef*) -> PF_Err { throw 516; }, PF_Err_BAD_CALLBACK_PARAM},
      {[](PF_ProgPtr, PF_ParamIndex, PF_ParamDef*) -> PF_Err { throw std::bad_alloc(); }, PF_Err_OUT_OF_MEMORY},
      {[](PF_ProgPtr, PF_ParamIndex, PF_ParamDef*) -> PF_Err { throw std::runtime_error("host"); },
       PF_Err_INTERNAL_STRUCT_DAMAGED},
  };
  sim::SimHost host;
  sim::FrameDriver driver(host, Module().entryPoints());
  for (const Case& c : cases) {
    PF_InData in = driver.MakeInData();
    in.inter.add_param = c.addParam;
    PF_OutData out{};
    PF_Err result = PF_Err_NONE;
    EXPECT_NO_THROW(result = driver.plugin().effectMain(PF_Cmd_PARAMS_SETUP, &in, &out, nullptr, nullptr, nullptr));
    EXPECT_EQ(result, c.expected);
    EXPECT_NE(result, PF_Err_NONE);
  }
}

// The module's registration lives as long as the module: refused and missing-suite attempts
// leave it unregistered, the first success sticks and no later set-up registers again.
TEST(PluginModule, RegistrationStateOfAFreshModule) {
  const sim::PluginModule& module = FreshModule();
  sim::SimHost host;
  sim::FrameDriver driver(host, module.entryPoints());

  // With this application id, global setup succeeds without acquiring any suite.
  driver.settings.appl_id = VANTREL_FOURCC('P', 'r', 'M', 'r');
  EXPECT_EQ(driver.GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(host.CallCount("AcquireSuite"), 0);

  driver.settings.appl_id = VANTREL_FOURCC('F', 'X', 'T', 'C');
  // While the utility suite is withheld, setup still succeeds but never tries to register.
  host.Withhold("AEGP Utility Suite");
  EXPECT_EQ(driver.GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(host.CallCount("AEGP_RegisterWithAEGP"), 0);

  host.Offer("AEGP Utility Suite");
  // The failed registration is attempted once and nothing is recorded, yet setup still returns no
  // error.
  host.FailCall("AEGP_RegisterWithAEGP");
  EXPECT_EQ(driver.GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(host.CallCount("AEGP_RegisterWithAEGP"), 1);
  EXPECT_TRUE(sim::AegpRegistrations().empty());

  host.ClearFaults();
  // Once the fault is cleared, the next setup registers and the registration sticks.
  EXPECT_EQ(driver.GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(host.CallCount("AEGP_RegisterWithAEGP"), 2);
  EXPECT_EQ(sim::AegpRegistrations().size(), 1u);

  // Later setups do not call the register function again, so the count stays at 2.
  EXPECT_EQ(driver.GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(driver.GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(host.CallCount("AEGP_RegisterWithAEGP"), 2);
  EXPECT_EQ(driver.out_data.out_flags2, kOutFlags2);
  EXPECT_TRUE(host.OpenSuites().empty());
}

}  // namespace
