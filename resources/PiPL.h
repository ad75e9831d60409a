// The PiPL: the property list the host reads from the plug-in file before it calls any entry
// point. It is built here, at compile time, from the same registration values that
// PluginDataEntryFunction2 and GlobalSetup report, so the two can never disagree.
//
// Layout: a header (version 1 as 16 bits, property-list version 0, property count) and then
// the properties, each: vendor '8BIM', key, property id 0, data length, data padded to 4 bytes.
// Four-character codes are written as 32-bit numbers in the file's byte order, so on Windows
// (little-endian) '8BIM' appears as the bytes "MIB8".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "effect/Registration.h"

// Where the list goes: the Windows x64 resource is little-endian with its entry point under
// '8664'; the macOS bundle's resource is big-endian with its x86-64 entry point under 'mi64'.
struct PiPLTarget {
  bool bigEndian;
  uint32_t entryPointKey;
};

inline constexpr PiPLTarget kPiPLWindowsX64{false, static_cast<uint32_t>(VANTREL_FOURCC('8', '6', '6', '4'))};
inline constexpr PiPLTarget kPiPLMacX64{true, static_cast<uint32_t>(VANTREL_FOURCC('m', 'i', '6', '4'))};

// Resource address in the Windows file: type "PIPL", id 16000, US English.
inline constexpr int kPiPLResourceId = 16000;
inline constexpr int kPiPLResourceLanguage = 1033;

inline constexpr int kPiPLPropertyCount = 12;
inline constexpr std::size_t kPiPLCapacity = 512;

// The finished list: the first `size` bytes of `bytes`.
struct PiPLBytes {
  std::array<uint8_t, kPiPLCapacity> bytes{};
  std::size_t size = 0;
};

// The list being written, in the target's byte order.
struct PiPLWriter {
  PiPLBytes out;
  bool bigEndian = false;
  int properties = 0;
};

constexpr std::size_t PiPLTextLength(const char* text) {
  std::size_t n = 0;
  while (text[n] != '\0') ++n;
  return n;
}
constexpr std::size_t PaddedTo4(std::size_t n) { return (n + 3) / 4 * 4; }

constexpr uint32_t PiPLKey(char a, char b, char c, char d) {
  return static_cast<uint32_t>(VANTREL_FOURCC(a, b, c, d));
}

constexpr void PutPiPLByte(PiPLWriter& w, uint32_t value) {
  if (w.out.size >= kPiPLCapacity) throw "PiPL capacity exceeded";  // stops constant evaluation
  w.out.bytes[w.out.size++] = static_cast<uint8_t>(value & 0xFF);
}
constexpr void PutPiPLNumber(PiPLWriter& w, uint32_t value, int byteCount) {
  for (int i = 0; i < byteCount; ++i) {
    const int shift = 8 * (w.bigEndian ? byteCount - 1 - i : i);
    PutPiPLByte(w, value >> shift);
  }
}
constexpr void PutPiPLZeros(PiPLWriter& w, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) PutPiPLByte(w, 0);
}
constexpr void BeginPiPLProperty(PiPLWriter& w, uint32_t key, std::size_t dataLength) {
  ++w.properties;
  PutPiPLNumber(w, PiPLKey('8', 'B', 'I', 'M'), 4);
  PutPiPLNumber(w, key, 4);
  PutPiPLNumber(w, 0, 4);
  PutPiPLNumber(w, static_cast<uint32_t>(dataLength), 4);
}
constexpr void PutPiPLNumberProperty(PiPLWriter& w, uint32_t key, uint32_t value) {
  BeginPiPLProperty(w, key, 4);
  PutPiPLNumber(w, value, 4);
}
constexpr void PutPiPLShortPairProperty(PiPLWriter& w, uint32_t key, uint32_t first, uint32_t second) {
  BeginPiPLProperty(w, key, 4);
  PutPiPLNumber(w, first, 2);
  PutPiPLNumber(w, second, 2);
}
// A length byte and the characters, zero-filled to a multiple of 4; the length counts the fill.
constexpr void PutPiPLStringProperty(PiPLWriter& w, uint32_t key, const char* text) {
  const std::size_t count = PiPLTextLength(text);
  if (count > 255) throw "PiPL string longer than its length byte allows";
  const std::size_t padded = PaddedTo4(1 + count);
  BeginPiPLProperty(w, key, padded);
  PutPiPLByte(w, static_cast<uint32_t>(count));
  for (std::size_t i = 0; i < count; ++i) PutPiPLByte(w, static_cast<uint8_t>(text[i]));
  PutPiPLZeros(w, padded - 1 - count);
}
// A zero-terminated text zero-filled to a multiple of 4; the length counts the fill.
constexpr void PutPiPLEntryPointProperty(PiPLWriter& w, uint32_t key, const char* text) {
  const std::size_t count = PiPLTextLength(text);
  const std::size_t padded = PaddedTo4(count + 1);
  BeginPiPLProperty(w, key, padded);
  for (std::size_t i = 0; i < count; ++i) PutPiPLByte(w, static_cast<uint8_t>(text[i]));
  PutPiPLZeros(w, padded - count);
}

constexpr PiPLBytes BuildPiPL(PiPLTarget target) {
  PiPLWriter w{PiPLBytes{}, target.bigEndian, 0};
  PutPiPLNumber(w, 1, 2);
  PutPiPLNumber(w, 0, 4);
  PutPiPLNumber(w, kPiPLPropertyCount, 4);

  PutPiPLNumberProperty(w, PiPLKey('k', 'i', 'n', 'd'), static_cast<uint32_t>(kVantrelKind));
  PutPiPLStringProperty(w, PiPLKey('n', 'a', 'm', 'e'), VANTREL_NAME);
  PutPiPLStringProperty(w, PiPLKey('c', 'a', 't', 'g'), VANTREL_CATEGORY);
  PutPiPLEntryPointProperty(w, target.entryPointKey, VANTREL_ENTRY_POINT);
  // Property-list version 2.0.
  PutPiPLShortPairProperty(w, PiPLKey('e', 'P', 'V', 'R'), 2, 0);
  PutPiPLShortPairProperty(w, PiPLKey('e', 'S', 'V', 'R'), static_cast<uint32_t>(kVantrelApiMajor),
                           static_cast<uint32_t>(kVantrelApiMinor));
  PutPiPLNumberProperty(w, PiPLKey('e', 'V', 'E', 'R'), kVantrelVersion);
  // eINF counts two bytes of data; two more zero bytes keep the next property 4-aligned.
  BeginPiPLProperty(w, PiPLKey('e', 'I', 'N', 'F'), 2);
  PutPiPLNumber(w, 0, 2);
  PutPiPLZeros(w, 2);
  PutPiPLNumberProperty(w, PiPLKey('e', 'G', 'L', 'O'), static_cast<uint32_t>(kVantrelOutFlags));
  PutPiPLNumberProperty(w, PiPLKey('e', 'G', 'L', '2'), static_cast<uint32_t>(kVantrelOutFlags2));
  PutPiPLStringProperty(w, PiPLKey('e', 'M', 'N', 'A'), VANTREL_MATCH_NAME);
  PutPiPLNumberProperty(w, PiPLKey('a', 'e', 'F', 'L'), 0);
  if (w.properties != kPiPLPropertyCount) throw "PiPL header count differs from the properties written";
  return w.out;
}

inline constexpr PiPLBytes kPiPLWindows = BuildPiPL(kPiPLWindowsX64);
inline constexpr PiPLBytes kPiPLMac = BuildPiPL(kPiPLMacX64);
