#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "ImageIO.h"

namespace {

std::string TempPath(const char* name) { return ::testing::TempDir() + name; }

sim::Image Ramp() {
  sim::Image img = sim::SolidImage(3, 2, 1, 0, 0, 0);
  for (int i = 0; i < 6; ++i) {
    img.argb[4 * i] = i / 5.0;          // alpha 0 .. 1
    img.argb[4 * i + 1] = 1.0 - i / 5.0;
    img.argb[4 * i + 2] = 0.5;
    img.argb[4 * i + 3] = i == 3 ? 1.7 : 0.25;  // out of range saturates
  }
  return img;
}

TEST(ImageIO, RoundTripsAtEightAndSixteenBits) {
  const sim::Image img = Ramp();
  for (int bits : {8, 16}) {
    const std::string path = TempPath(bits == 8 ? "ramp8.png" : "ramp16.png");
    std::string error;
    ASSERT_TRUE(sim::WritePng(path, img, bits, &error)) << error;
    sim::Image back;
    ASSERT_TRUE(sim::ReadPng(path, &back, &error)) << error;
    ASSERT_EQ(back.width, 3);
    ASSERT_EQ(back.height, 2);
    const double step = 0.5 / (bits == 8 ? 255.0 : 65535.0);
    for (size_t i = 0; i < img.argb.size(); ++i)
      EXPECT_NEAR(back.argb[i], std::min(1.0, img.argb[i]), step + 1e-12) << bits << " bits, value " << i;
    std::remove(path.c_str());
  }
}

TEST(ImageIO, ReportsFilesItCannotRead) {
  std::string error;
  sim::Image img;
  EXPECT_FALSE(sim::ReadPng(TempPath("missing.png"), &img, &error));
  EXPECT_FALSE(error.empty());

  const std::string junk = TempPath("junk.png");
  std::ofstream(junk) << "\x89PNG but not really";
  error.clear();
  EXPECT_FALSE(sim::ReadPng(junk, &img, &error));
  EXPECT_FALSE(error.empty());
  std::remove(junk.c_str());

  EXPECT_FALSE(sim::WritePng(TempPath("empty.png"), sim::Image{}, 8, &error));
}

}  // namespace
