// Host pixel worlds: layout, conversion from and to images, and the format registry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "host/Image.h"
#include "host/World.h"

namespace {

TEST(WorldTest, ImageChannelsScaleByTheFormatsFullScale) {
  sim::Image image = sim::MakeImage(PF_PixelFormat_ARGB128, 3, 1);
  sim::SetImagePixel(&image, 0, 0, 1.0, 0.5, 0.0, 0.25);
  sim::SetImagePixel(&image, 1, 0, 1.5, -0.2, std::nan(""), 1.0);
  struct Case {
    PF_PixelFormat format;
    double half, quarter, full;
  };
  for (const Case& c : {Case{PF_PixelFormat_ARGB32, 128, 64, 255}, Case{PF_PixelFormat_ARGB64, 16384, 8192, 32768},
                        Case{PF_PixelFormat_ARGB128, 0.5, 0.25, 1.0}}) {
    auto world = sim::WorldFromImage(image, c.format, sim::WorldLayout{8, true});
    double p[4];
    world->GetRaw(0, 0, p);
    EXPECT_EQ(p[0], c.full);
    EXPECT_EQ(p[1], c.half);  // 127.5 rounds up in 8 bits
    EXPECT_EQ(p[3], c.quarter);
    world->GetRaw(1, 0, p);
    if (c.format != PF_PixelFormat_ARGB128) {
      EXPECT_EQ(p[0], c.format == PF_PixelFormat_ARGB32 ? 255 : 49152);  // saturates only at the type's limit
      EXPECT_EQ(p[1], 0);                                                   // negative stores 0
      EXPECT_EQ(p[2], 0);                                                   // NaN stores 0
    }
    const sim::Image back = sim::ImageFromWorld(*world->def(), c.format);
    EXPECT_NEAR(sim::ImageChannel(back, 0, 0, 1), 0.5, 1.0 / 255);
    EXPECT_EQ(back.format, c.format);
    EXPECT_EQ(back.width, 3);
  }
}

// A picture reaches a world of its own format by copying rows and a world of another format
// channel by channel; either way each channel is the picture's value at full scale 1.0 stored
// by the world's rule, which this reference applies pixel by pixel.
TEST(WorldTest, PicturesReachWorldsOfEveryFormatAsTheirChannelValues) {
  const PF_PixelFormat formats[] = {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128};
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(-0.1, 1.1);
  for (const PF_PixelFormat from : formats) {
    sim::Image image = sim::MakeImage(from, 37, 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 37; ++x) sim::SetImagePixel(&image, x, y, unit(rng), unit(rng), unit(rng), unit(rng));
    const sim::Image solid = sim::SolidImage(37, 5, 0.75, 0.2, 0.4, 1.2);
    const sim::Image* pictures[] = {&image, &solid};
    for (const sim::Image* picture : pictures) {
      for (const PF_PixelFormat to : formats) {
        auto world = sim::WorldFromImage(*picture, to, sim::WorldLayout{12, true});
        for (int y = 0; y < 5; ++y) {
          for (int x = 0; x < 37; ++x) {
            unsigned char want[16];
            for (int c = 0; c < 4; ++c) sim::PutChannel(want, to, c, sim::ImageChannel(*picture, x, y, c));
            ASSERT_EQ(std::memcmp(world->PixelAddress(x, y), want, BytesPerPixelOf(to)), 0)
                << "from " << from << " to " << to << (picture->solid ? " (solid)" : "") << " at " << x << ", " << y;
          }
        }
      }
    }
  }
}

TEST(WorldTest, LayoutPaddingBottomUpAndOrigin) {
  sim::OwnedWorld w(PF_PixelFormat_ARGB64, 5, 4, sim::WorldLayout{6, true, -2, 7});
  const PF_LayerDef* d = w.def();
  EXPECT_EQ(d->rowbytes, -(5 * 8 + 6));
  EXPECT_EQ(d->origin_x, -2);
  EXPECT_EQ(d->origin_y, 7);
  EXPECT_EQ(d->world_flags & PF_WorldFlag_DEEP, PF_WorldFlag_DEEP);
  // Row 0 is the last row in memory; every row keeps its pixels apart from the padding.
  EXPECT_EQ(static_cast<const char*>(w.PixelAddress(0, 1)) - static_cast<const char*>(w.PixelAddress(0, 0)), d->rowbytes);
  w.SetRaw(4, 3, 1, 2, 3, 4);
  double p[4];
  w.GetRaw(4, 3, p);
  EXPECT_EQ(p[3], 4);
}

TEST(WorldTest, RegistryKnowsLiveWorldsOnly) {
  PF_LayerDef copy{};
  PF_PixelFormat format = PF_PixelFormat_INVALID;
  const PF_LayerDef* address = nullptr;
  {
    sim::OwnedWorld w(PF_PixelFormat_ARGB128, 2, 2);
    address = w.def();
    copy = *w.def();
    ASSERT_TRUE(sim::LookupWorldFormat(w.def(), &format));
    EXPECT_EQ(format, PF_PixelFormat_ARGB128);
    EXPECT_FALSE(sim::LookupWorldFormat(&copy, &format));
  }
  EXPECT_FALSE(sim::LookupWorldFormat(address, &format));
}

}  // namespace
