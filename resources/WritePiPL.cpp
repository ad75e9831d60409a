// Build-machine tool: writes the PiPL for a platform build.
//   WritePiPL windows <out.bin>   raw little-endian list that Vantrel.rc embeds
//   WritePiPL mac <out.r>         Rez data statement for the macOS bundle's resource file
#include <cstdio>
#include <cstring>

#include "resources/PiPL.h"

static bool WriteFileBytes(const char* path, const char* mode, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(path, mode);
  if (!f) return false;
  const bool wrote = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && wrote;
}

static bool WriteRezData(const char* path, const PiPLBytes& pipl) {
  // Each byte takes two hex digits and each line adds seven characters, so a full 512-byte list
  // needs 1024 + 32·7 characters plus the opening and closing lines, well under the buffer.
  char text[kPiPLCapacity * 4 + 256];
  int at = std::snprintf(text, sizeof text, "data 'PiPL' (%d) {\n", kPiPLResourceId);
  // Sixteen bytes per quoted hex line: a 100-byte list gives seven lines, the last holding four
  // bytes.
  for (std::size_t i = 0; i < pipl.size; i += 16) {
    at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), "  $\"");
    for (std::size_t j = i; j < i + 16 && j < pipl.size; ++j) {
      at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), "%02X", pipl.bytes[j]);
    }
    at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), "\"\n");
  }
  at += std::snprintf(text + at, sizeof text - static_cast<std::size_t>(at), "};\n");
  return WriteFileBytes(path, "w", text, static_cast<std::size_t>(at));
}

int main(int argc, char** argv) {
  // Exit code 2 means bad arguments, 1 a failed write, 0 success.
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s windows|mac <output>\n", argv[0]);
    return 2;
  }
  bool ok = false;
  if (std::strcmp(argv[1], "windows") == 0) {
    // Only the first `size` bytes are written, not the whole fixed-capacity array.
    ok = WriteFileBytes(argv[2], "wb", kPiPLWindows.bytes.data(), kPiPLWindows.size);
  } else if (std::strcmp(argv[1], "mac") == 0) {
    // The Rez text is written in text mode ("w"), unlike the raw Windows bytes.
    ok = WriteRezData(argv[2], kPiPLMac);
  } else {
    std::fprintf(stderr, "unknown platform %s\n", argv[1]);
    return 2;
  }
  if (!ok) std::fprintf(stderr, "cannot write %s\n", argv[2]);
  return ok ? 0 : 1;
}
