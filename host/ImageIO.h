// PNG files for the simulated host: footage and instance images are read, rendered frames
// written. 8- and 16-bit RGBA; alpha is straight.
#pragma once

#include <string>

#include "Image.h"

namespace sim {

// The most pixels one picture may hold (8192 x 8192): a PNG that declares more is refused
// before any pixel is decoded, and scenes ask for no larger frame.
inline constexpr long long kMaxPicturePixels = 1LL << 26;

struct PngHeader {
  int width = 0, height = 0;
  bool deep = false;  // 16 bits per channel
};

// The size a PNG declares, read without decoding it; refused beyond kMaxPicturePixels.
bool ReadPngHeader(const std::string& path, PngHeader* header, std::string* error);

// Reads an 8- or 16-bit PNG of any colour type into a picture of 8- or 16-bit pixels
// (PF_PixelFormat_ARGB32 or ARGB64).
bool ReadPng(const std::string& path, Image* out, std::string* error);

// Writes a picture of any format as an RGBA PNG of 8 or 16 bits per channel.
bool WritePng(const std::string& path, const Image& image, int bitsPerChannel, std::string* error);

}  // namespace sim
