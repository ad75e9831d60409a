// Loads Vantrel.aex the way the host does and checks what the host reads before any call:
// the export table and the PiPL resource.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "effect/PiPLExpected.h"
#include "effect/Vantrel.h"
#include "resources/PiPL.h"

namespace {

// The module is found beside the test program, by full path, as a host finds its plug-ins.
std::wstring ModulePath() {
  // GetModuleFileNameW with a null module gives the running test program's own path and returns
  // the number of characters written, so the string is built from exactly that count.
  wchar_t exe[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring path(exe, n);
  // Everything after the last backslash or slash is cut off, keeping the separator; with no
  // separator, find_last_of gives npos, npos + 1 wraps to 0, and only the bare file name remains.
  path.resize(path.find_last_of(L"\\/") + 1);
  return path + L"Vantrel.aex";
}

// Loads the module when constructed and frees it on destruction, so each test gets its own load
// and unload; handle stays null when loading fails.
struct LoadedModule {
  HMODULE handle = LoadLibraryW(ModulePath().c_str());
  ~LoadedModule() {
    if (handle) FreeLibrary(handle);
  }
};

// Walks the loaded image's headers in memory: the DOS header's e_lfanew leads to the 64-bit NT
// headers, then to the export directory, whose AddressOfNames holds one RVA per exported name;
// each RVA added to the base is a C string.
std::vector<std::string> ExportedNames(HMODULE module) {
  const auto* base = reinterpret_cast<const uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  std::vector<std::string> names;
  // A zero address means the module has no export table, which yields an empty list.
  if (dir.VirtualAddress == 0) return names;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  const auto* nameRvas = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
    names.emplace_back(reinterpret_cast<const char*>(base + nameRvas[i]));
  }
  // Sorted so that the comparison with the expected list does not depend on table order.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WindowsModule, LoadsAndExportsExactlyTheTwoEntryPoints) {
  LoadedModule module;
  ASSERT_NE(module.handle, nullptr) << "LoadLibrary failed with error " << GetLastError();
  // The whole sorted list is compared, so any third export or a missing one fails.
  EXPECT_EQ(ExportedNames(module.handle), (std::vector<std::string>{"EffectMain", "PluginDataEntryFunction2"}));
  EXPECT_NE(GetProcAddress(module.handle, "EffectMain"), nullptr);
  EXPECT_NE(GetProcAddress(module.handle, "PluginDataEntryFunction2"), nullptr);
}

TEST(WindowsModule, CarriesThePiPLResource) {
  LoadedModule module;
  ASSERT_NE(module.handle, nullptr);
  HRSRC info = FindResourceExA(module.handle, "PIPL", MAKEINTRESOURCEA(16000),
                               MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  ASSERT_NE(info, nullptr) << "no PIPL 16000 in language 1033";
  HGLOBAL loaded = LoadResource(module.handle, info);
  ASSERT_NE(loaded, nullptr);
  const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
  ASSERT_NE(bytes, nullptr);
  // The size is checked first so that the byte loop stays within both the resource and the
  // expected table.
  ASSERT_EQ(SizeofResource(module.handle, info), kExpectedWindowsPiPLSize);
  for (std::size_t i = 0; i < kExpectedWindowsPiPLSize; ++i) {
    // ASSERT stops at the first mismatch, so the message names only the earliest differing offset.
    ASSERT_EQ(bytes[i], kExpectedWindowsPiPL[i]) << "first difference at byte " << i;
  }
  // The resource must also begin with the PiPL bytes that the effect's own header defines, over
  // that definition's size.
  EXPECT_TRUE(std::equal(bytes, bytes + kPiPLWindows.size, kPiPLWindows.bytes.data()));
}

}  // namespace
