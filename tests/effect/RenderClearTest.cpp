// Clearing under the input copy: rows the copy fills across the whole width need no clear, and
// every other pixel still ends transparent, whatever the output held before.
#include <cstring>

#include "RenderRig.h"

namespace {

std::unique_ptr<sim::OwnedWorld> Opaque(PF_PixelFormat format, int w, int h) {
  auto world = std::make_unique<sim::OwnedWorld>(format, w, h, sim::WorldLayout{4});
  const double f = FullScaleOf(format) / 255.0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) world->SetRaw(x, y, 255 * f, (20 + x) * f, (30 + y) * f, 9 * f);
  return world;
}

// Every byte of a world's rows, padding included, set to a value no pixel of the test holds.
void Scribble(sim::OwnedWorld* w) {
  const PF_LayerDef* d = w->def();
  for (int y = 0; y < d->height; ++y) std::memset(w->PixelAddress(0, y), 0xC7, static_cast<size_t>(d->rowbytes));
}

struct ClearCase {
  int inputWidth, inputHeight, ox, oy;
  const char* what;
};

class RenderClearTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(RenderClearTest, PixelsOutsideTheCopyAreTransparentAndPaddingIsKept) {
  const ClearCase& c = GetParam();
  for (PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB64, PF_PixelFormat_ARGB128}) {
    SCOPED_TRACE(testing::Message() << c.what << ", format " << format);
    RenderRig rig;
    rig.records[kParamCompositeOnOriginal].u.bd.value = 1;
    auto input = Opaque(format, c.inputWidth, c.inputHeight);
    sim::OwnedWorld out(format, 12, 10, sim::WorldLayout{4});  // four bytes of padding
    Scribble(&out);
    BlockPtr block = RenderRig::Block({});
    block->originOffset.x = c.ox;
    block->originOffset.y = c.oy;
    ASSERT_EQ(rig.Run(out.def(), input->def(), block.get()), PF_Err_NONE);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 12; ++x) {
        const int sx = x - c.ox, sy = y - c.oy;
        double got[4], want[4] = {0, 0, 0, 0};
        out.GetRaw(x, y, got);
        if (sx >= 0 && sx < c.inputWidth && sy >= 0 && sy < c.inputHeight) input->GetRaw(sx, sy, want);
        for (int k = 0; k < 4; ++k) ASSERT_EQ(got[k], want[k]) << "pixel " << x << ", " << y;
      }
      const size_t rowBytes = 12 * BytesPerPixelOf(format);
      const auto* row = static_cast<const unsigned char*>(out.PixelAddress(0, y));
      for (size_t b = rowBytes; b < rowBytes + 4; ++b)
        ASSERT_EQ(row[b], 0xC7) << "padding of row " << y;
    }
    // 8- and 16-bit outputs are cleared by the host, in one call whatever the copy covers.
    EXPECT_EQ(rig.host.CallCount("fill"), format == PF_PixelFormat_ARGB128 ? 0 : 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Copies, RenderClearTest,
    ::testing::Values(ClearCase{12, 10, 0, 0, "every row"}, ClearCase{14, 12, -1, -2, "every row, from inside"},
                      ClearCase{12, 6, 0, 0, "rows at the top"}, ClearCase{12, 6, 0, 4, "rows at the bottom"},
                      ClearCase{12, 6, 0, 2, "rows in the middle"}, ClearCase{11, 10, 0, 0, "one column short"},
                      ClearCase{12, 10, 1, 0, "shifted right"}, ClearCase{13, 10, -2, 0, "shifted left, short"},
                      ClearCase{12, 10, 0, 10, "below the output"}, ClearCase{12, 10, 0, -3, "shifted up"}));

TEST(RenderClear, AFailingFillEndsTheFrameWhenTheCopyCoversEveryRow) {
  RenderRig rig;
  rig.records[kParamCompositeOnOriginal].u.bd.value = 1;
  auto input = Opaque(PF_PixelFormat_ARGB64, 12, 10);
  sim::OwnedWorld out(PF_PixelFormat_ARGB64, 12, 10);
  rig.host.FailCall("fill", 0, 77);
  BlockPtr block = RenderRig::Block({Hit{5, 5, 0, 0}});
  EXPECT_EQ(rig.Run(out.def(), input->def(), block.get()), 77);
  double got[4];
  out.GetRaw(5, 5, got);
  EXPECT_EQ(got[0], 0.0);  // neither the copy nor the dot
}

// An output that is its own input: the clear comes first, so the copy brings back zeros.
TEST(RenderClear, InputSharingTheOutputsPixelsIsClearedFirst) {
  for (PF_PixelFormat format : {PF_PixelFormat_ARGB32, PF_PixelFormat_ARGB128}) {
    RenderRig rig;
    rig.records[kParamCompositeOnOriginal].u.bd.value = 1;
    auto world = Opaque(format, 12, 10);
    BlockPtr block = RenderRig::Block({});
    ASSERT_EQ(rig.Run(world->def(), world->def(), block.get()), PF_Err_NONE);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 12; ++x) {
        double got[4];
        world->GetRaw(x, y, got);
        ASSERT_EQ(got[0], 0.0) << format << " pixel " << x << ", " << y;
        ASSERT_EQ(got[1], 0.0) << format << " pixel " << x << ", " << y;
      }
    }
  }
}

}  // namespace
