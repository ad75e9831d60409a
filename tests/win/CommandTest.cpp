// Drives the loaded Vantrel.aex through the simulated host's command driver: the answers that
// need no pixels, and that they agree with the PiPL the host read from the same file.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FrameDriver.h"
#include "PluginModule.h"
#include "SimHost.h"
#include "VantrelExpected.h"

namespace {

uint32_t ReadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

class WindowsCommands : public ::testing::Test {
 protected:
  sim::SimHost host;
  const sim::PluginModule& module = sim::PluginModule::Load(sim::DefaultPluginPath());
  sim::FrameDriver driver{host, module.entryPoints()};

  // The PiPL as the host reads it from the module that the driver loaded.
  const uint8_t* PiPLOfLoadedModule() {
    HMODULE handle = GetModuleHandleA(module.path().c_str());
    HRSRC info = handle ? FindResourceExA(handle, "PIPL", MAKEINTRESOURCEA(16000),
                                          MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US))
                        : nullptr;
    HGLOBAL data = info ? LoadResource(handle, info) : nullptr;
    return data ? static_cast<const uint8_t*>(LockResource(data)) : nullptr;
  }
};

TEST_F(WindowsCommands, RegistrationNamesTheEffect) {
  ASSERT_EQ(driver.Register(), PF_Err_NONE);
  ASSERT_EQ(driver.registrations().size(), 1u);
  ExpectVantrelRegistration(driver.registrations()[0], driver.pluginData());
}

// Version and flags equal the PiPL's eVER, eGLO and eGL2; flags the host set beforehand stay;
// the AEGP registration happens at most once per load.
TEST_F(WindowsCommands, GlobalSetupReportsWhatThePiPLSays) {
  const uint8_t* pipl = PiPLOfLoadedModule();
  ASSERT_NE(pipl, nullptr);
  driver.out_data.out_flags2 = 1;
  ASSERT_EQ(driver.GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(driver.out_data.my_version, kVersion100Release1);
  EXPECT_EQ(driver.out_data.out_flags, kOutFlags);
  EXPECT_EQ(driver.out_data.out_flags2, kOutFlags2 | 1);
  EXPECT_EQ(driver.out_data.my_version, ReadLE32(pipl + 154 + 16));
  EXPECT_EQ(static_cast<uint32_t>(driver.out_data.out_flags), ReadLE32(pipl + 194 + 16));
  EXPECT_EQ(static_cast<uint32_t>(driver.out_data.out_flags2) & ~1u, ReadLE32(pipl + 214 + 16));
  const int registrations = host.CallCount("AEGP_RegisterWithAEGP");
  EXPECT_LE(registrations, 1);

  driver.out_data = PF_OutData{};
  ASSERT_EQ(driver.GlobalSetup(), PF_Err_NONE);
  EXPECT_EQ(driver.out_data.out_flags, kOutFlags);
  EXPECT_EQ(driver.out_data.out_flags2, kOutFlags2);
  EXPECT_EQ(host.CallCount("AEGP_RegisterWithAEGP"), registrations);
}

TEST_F(WindowsCommands, ParamsSetupDeclaresFortyNineParametersWithTheirDiskIds) {
  const A_long expectedDiskIds[48] = {33, 41, 15, 16, 17, 42, 43, 21, 25, 26, 44, 45, 22, 27, 28, 46,
                                      47, 23, 29, 30, 48, 49, 24, 31, 32, 50, 18, 19, 34, 35, 5,  7,
                                      8,  9,  10, 6,  11, 12, 13, 14, 36, 37, 20, 39, 3,  4,  38, 40};
  ASSERT_EQ(driver.ParamsSetup(), PF_Err_NONE);
  EXPECT_EQ(driver.out_data.num_params, 49);
  EXPECT_EQ(host.CallCount("add_param"), 48);
  ASSERT_EQ(host.effect().params.size(), 49u);
  for (int i = 1; i < 49; ++i) {
    EXPECT_EQ(host.effect().params[static_cast<size_t>(i)].uu.id, expectedDiskIds[i - 1]) << "parameter " << i;
  }
}

TEST_F(WindowsCommands, AboutWritesNameVersionAndDescription) {
  ASSERT_EQ(driver.About(), PF_Err_NONE);
  EXPECT_STREQ(driver.out_data.return_msg, kAboutText);
}

TEST_F(WindowsCommands, AboutWithoutTheTextSuiteFailsAndWritesNothing) {
  host.Withhold("PF ANSI Suite");
  std::strcpy(driver.out_data.return_msg, "untouched");
  EXPECT_EQ(driver.About(), 516);
  EXPECT_STREQ(driver.out_data.return_msg, "untouched");
}

// Commands without work, and numbers past the last command, answer PF_Err_NONE and leave
// every byte of out_data as the host filled it.
TEST_F(WindowsCommands, CommandsWithoutWorkTouchNothing) {
  const PF_Cmd commands[] = {-1, 2, 3, 9, 10, 12, 14, 15, 16, 17, 18, 19, 20, 21, 22, 25, 26, 27, 29, 40};
  for (PF_Cmd cmd : commands) {
    std::memset(&driver.out_data, 0xA5, sizeof driver.out_data);
    PF_OutData before;
    std::memcpy(&before, &driver.out_data, sizeof before);
    EXPECT_EQ(driver.Command(cmd), PF_Err_NONE) << "command " << cmd;
    EXPECT_EQ(std::memcmp(&before, &driver.out_data, sizeof before), 0) << "command " << cmd;
  }
  EXPECT_TRUE(host.CallLog().empty());
}

}  // namespace
