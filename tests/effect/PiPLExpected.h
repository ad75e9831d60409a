// The Windows PiPL written out by hand from its published layout, independent of the builder:
// little-endian numbers, four-character codes with their characters reversed, strings as a
// length byte plus characters zero-filled to 4 (the length counts the fill), the entry point
// zero-terminated and filled to 4, and eINF's two uncounted zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#define PIPL_VENDOR 'M', 'I', 'B', '8'
#define PIPL_ID_0 0, 0, 0, 0

inline constexpr uint8_t kExpectedWindowsPiPL[] = {
    // Header: version 1 (16 bits), property-list version 0, 12 properties.
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,
    // 1 kind: 'eFKT'
    PIPL_VENDOR, 'd', 'n', 'i', 'k', PIPL_ID_0, 4, 0, 0, 0, 'T', 'K', 'F', 'e',
    // 2 name: 1 + 7 = 8, no fill
    PIPL_VENDOR, 'e', 'm', 'a', 'n', PIPL_ID_0, 8, 0, 0, 0, 7, 'V', 'a', 'n', 't', 'r', 'e', 'l',
    // 3 catg: 1 + 15 = 16, no fill
    PIPL_VENDOR, 'g', 't', 'a', 'c', PIPL_ID_0, 16, 0, 0, 0, 15, 'V', 'a', 'n', 't', 'r', 'e', 'l', ' ', 'E', 'f',
    'f', 'e', 'c', 't', 's',
    // 4 8664: "EffectMain", its terminator and one zero of fill
    PIPL_VENDOR, '4', '6', '6', '8', PIPL_ID_0, 12, 0, 0, 0, 'E', 'f', 'f', 'e', 'c', 't', 'M', 'a', 'i', 'n', 0, 0,
    // 5 ePVR: 2, 0
    PIPL_VENDOR, 'R', 'V', 'P', 'e', PIPL_ID_0, 4, 0, 0, 0, 2, 0, 0, 0,
    // 6 eSVR: 13, 28
    PIPL_VENDOR, 'R', 'V', 'S', 'e', PIPL_ID_0, 4, 0, 0, 0, 13, 0, 28, 0,
    // 7 eVER: 0x00080601
    PIPL_VENDOR, 'R', 'E', 'V', 'e', PIPL_ID_0, 4, 0, 0, 0, 0x01, 0x06, 0x08, 0x00,
    // 8 eINF: length 2, then two zeros the length leaves out
    PIPL_VENDOR, 'F', 'N', 'I', 'e', PIPL_ID_0, 2, 0, 0, 0, 0, 0, 0, 0,
    // 9 eGLO: 0x06008044
    PIPL_VENDOR, 'O', 'L', 'G', 'e', PIPL_ID_0, 4, 0, 0, 0, 0x44, 0x80, 0x00, 0x06,
    // 10 eGL2: 0x08AA1400
    PIPL_VENDOR, '2', 'L', 'G', 'e', PIPL_ID_0, 4, 0, 0, 0, 0x00, 0x14, 0xAA, 0x08,
    // 11 eMNA: 1 + 16 = 17, three zeros of fill
    PIPL_VENDOR, 'A', 'N', 'M', 'e', PIPL_ID_0, 20, 0, 0, 0, 16, 'K', 'V', 'X', ' ', 'V', 'a', 'n', 't', 'r', 'e',
    'l', ' ', 'v', '1', '.', '0', 0, 0, 0,
    // 12 aeFL: 0
    PIPL_VENDOR, 'L', 'F', 'e', 'a', PIPL_ID_0, 4, 0, 0, 0, 0, 0, 0, 0,
};

#undef PIPL_VENDOR
#undef PIPL_ID_0

// Where each property starts, its key as the bytes read, and its counted data length.
struct ExpectedPiPLProperty {
  std::size_t offset;
  const char* keyBytes;
  uint32_t length;
};

inline constexpr ExpectedPiPLProperty kExpectedPiPLProperties[] = {
    {10, "dnik", 4},   {30, "eman", 8},   {54, "gtac", 16},  {86, "4668", 12},
    {114, "RVPe", 4},  {134, "RVSe", 4},  {154, "REVe", 4},  {174, "FNIe", 2},
    {194, "OLGe", 4},  {214, "2LGe", 4},  {234, "ANMe", 20}, {270, "LFea", 4},
};

inline constexpr std::size_t kExpectedWindowsPiPLSize = 290;
static_assert(sizeof kExpectedWindowsPiPL == kExpectedWindowsPiPLSize, "hand-written table is complete");
