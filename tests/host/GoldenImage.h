// Comparing a rendered frame with a small golden PNG. A frame fails when more than 0.2 % of
// its pixels differ by more than 0.008 of full scale in some channel, or any pixel differs by
// more than 0.08. On failure the actual image and a difference image are written beside the
// golden one (NAME.png.actual.png, NAME.png.diff.png).
#pragma once

#include <string>

#include "ImageIO.h"

namespace golden {

struct Comparison {
  bool match = false;
  std::string message;
};

Comparison CompareWithGolden(const sim::Image& actual, const std::string& goldenPath);

}  // namespace golden
