/*
 * Compares a frame with a golden PNG channel by channel; when reading fails, the sizes differ or
 * the tolerances are exceeded, it writes the actual image beside the golden one, and for a
 * tolerance failure also a difference image.
 */
#include "GoldenImage.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace golden {

Comparison CompareWithGolden(const sim::Image& actual, const std::string& goldenPath) {
  Comparison result;
  sim::Image expected;
  std::string error;
  if (!sim::ReadPng(goldenPath, &expected, &error)) {
    // The message is set before the write because the write reuses error.
    result.message = error;
    sim::WritePng(goldenPath + ".actual.png", actual, 16, &error);
    return result;
  }
  if (expected.width != actual.width || expected.height != actual.height) {
    std::ostringstream m;
    m << "size " << actual.width << "x" << actual.height << ", golden " << expected.width << "x" << expected.height;
    result.message = m.str();
    sim::WritePng(goldenPath + ".actual.png", actual, 16, &error);
    return result;
  }
  sim::Image diff = sim::MakeImage(PF_PixelFormat_ARGB32, actual.width, actual.height);
  size_t over = 0;
  double worst = 0.0;
  const size_t pixels = static_cast<size_t>(actual.width) * actual.height;
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      double d = 0.0;
      for (int c = 0; c < 4; ++c)
        d = std::max(d, std::fabs(sim::ImageChannel(actual, x, y, c) - sim::ImageChannel(expected, x, y, c)));
      worst = std::max(worst, d);
      over += d > 0.008;
      // Difference image: opaque, brighter where the frames differ more.
      const double v = std::min(1.0, d * 10.0);
      sim::SetImagePixel(&diff, x, y, 1.0, v, v, v);
    }
  }
  // pixels / 500 is 0.2 % by integer division: a 100x80 frame of 8000 pixels allows 16 pixels over
  // 0.008.
  result.match = over <= pixels / 500 && worst <= 0.08;
  if (!result.match) {
    std::ostringstream m;
    m << over << " of " << pixels << " pixels differ by more than 0.008; largest difference " << worst;
    result.message = m.str();
    sim::WritePng(goldenPath + ".actual.png", actual, 16, &error);
    sim::WritePng(goldenPath + ".diff.png", diff, 8, &error);
  }
  return result;
}

}  // namespace golden
