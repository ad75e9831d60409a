// PNG files for the simulated host: footage and instance images are read, rendered frames
// written. 8- and 16-bit RGBA; alpha is straight.
#pragma once

#include <string>

#include "Project.h"

namespace sim {

// Reads an 8- or 16-bit PNG of any colour type into straight ARGB doubles (full scale 1.0).
bool ReadPng(const std::string& path, Image* out, std::string* error);

// Writes straight ARGB doubles as an RGBA PNG of 8 or 16 bits per channel.
bool WritePng(const std::string& path, const Image& image, int bitsPerChannel, std::string* error);

Image SolidImage(int width, int height, double a, double r, double g, double b);

}  // namespace sim
