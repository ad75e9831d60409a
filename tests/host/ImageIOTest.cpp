#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "ImageIO.h"

namespace {

std::string TempPath(const char* name) { return ::testing::TempDir() + name; }

sim::Image Ramp() {
  sim::Image img = sim::MakeImage(PF_PixelFormat_ARGB128, 3, 2);
  for (int i = 0; i < 6; ++i) {
    // alpha 0 .. 1; blue out of range once, which saturates
    sim::SetImagePixel(&img, i % 3, i / 3, i / 5.0, 1.0 - i / 5.0, 0.5, i == 3 ? 1.7 : 0.25);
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
    // A 16-bit file is read into the host's 16-bit pixels (full scale 32768): two roundings.
    const double step = bits == 8 ? 0.5 / 255.0 : 0.5 / 65535.0 + 0.5 / 32768.0;
    EXPECT_EQ(back.format, bits == 8 ? PF_PixelFormat_ARGB32 : PF_PixelFormat_ARGB64);
    for (int i = 0; i < 6; ++i)
      for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(sim::ImageChannel(back, i % 3, i / 3, c), std::min(1.0, sim::ImageChannel(img, i % 3, i / 3, c)),
                    step + 1e-12)
            << bits << " bits, pixel " << i << " channel " << c;
    std::remove(path.c_str());
  }
}

// Pictures of 8 and 16 bits come back from a file of their own depth pixel for pixel: an
// 8-bit value is the file's byte, and a host 16-bit value (full scale 32768) survives the
// file's full scale of 65535 because that scale is finer.
TEST(ImageIO, PicturesOfTheFilesDepthRoundTripExactly) {
  std::mt19937 rng(5);
  for (const PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64}) {
    sim::Image img = sim::MakeImage(format, 29, 3);
    const unsigned top = format == PF_PixelFormat_ARGB32 ? 255 : 32768;
    std::uniform_int_distribution<unsigned> value(0, top);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 29; ++x)
        for (int c = 0; c < 4; ++c) sim::PutRawChannel(sim::ImagePixel(&img, x, y), format, c, value(rng));
    const int bits = format == PF_PixelFormat_ARGB32 ? 8 : 16;
    const std::string path = TempPath("exact.png");
    std::string error;
    ASSERT_TRUE(sim::WritePng(path, img, bits, &error)) << error;
    sim::Image back;
    ASSERT_TRUE(sim::ReadPng(path, &back, &error)) << error;
    EXPECT_EQ(back.format, format);
    EXPECT_EQ(back.pixels, img.pixels) << bits << " bits";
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
