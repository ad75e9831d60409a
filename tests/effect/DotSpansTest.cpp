// Dots drawn by row spans against the plain rule, pixel by pixel and bit for bit: every pixel
// of the dot's box gets coverage (r + 0.5) minus its distance to the centre and, where that is
// positive, the over rule with a = min(1, coverage). Random and adversarial worlds, centres,
// radii and colours in all three formats.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "StageWorlds.h"
#include "effect/DrawHits.h"

namespace {

// 8- and 16-bit stores: value + 0.5 truncated, limited to the channel's range; NaN stores 0.
template <class Pixel>
ChannelOfT<Pixel> StoreRefT(double v) {
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    return static_cast<float>(v);
  } else {
    const double top = std::is_same_v<Pixel, PF_Pixel> ? 255.0 : 65535.0;
    const double r = v + 0.5;
    if (!(r > 0.0)) return 0;
    return static_cast<ChannelOfT<Pixel>>(r >= top ? top : r);
  }
}

template <class Pixel>
double DotChannelRefT(A_u_char c) {
  if constexpr (std::is_same_v<Pixel, PF_Pixel>) return c;
  if constexpr (std::is_same_v<Pixel, PF_Pixel16>) return std::floor(c * 32768.0 / 255.0);
  return static_cast<float>(c) / 255.0f;
}

template <class Pixel>
void OverRefT(Pixel* d, double a, double sr, double sg, double sb) {
  constexpr double kFull = FullScaleOfT<Pixel>();
  const double da = d->alpha / kFull;
  const double outA = da * (1.0 - a) + a;
  if (outA <= 0.0) return;
  d->red = StoreRefT<Pixel>((a * sr + (1.0 - a) * da * d->red) / outA);
  d->green = StoreRefT<Pixel>((a * sg + (1.0 - a) * da * d->green) / outA);
  d->blue = StoreRefT<Pixel>((a * sb + (1.0 - a) * da * d->blue) / outA);
  d->alpha = StoreRefT<Pixel>(outA * kFull);
}

// The plain dots: a square root and the full over rule for every pixel of every box.
template <class Pixel>
void PlainDotsT(OwnedWorldT<Pixel>* w, const std::vector<Hit>& hits, double r, const PF_Pixel& color) {
  const double sr = DotChannelRefT<Pixel>(color.red);
  const double sg = DotChannelRefT<Pixel>(color.green);
  const double sb = DotChannelRefT<Pixel>(color.blue);
  const double width = w->world.width, height = w->world.height;
  for (const Hit& p : hits) {
    const double left = std::max(0.0, std::floor(p.x - r - 1.0)), right = std::min(width - 1, std::ceil(p.x + r + 1.0));
    const double top = std::max(0.0, std::floor(p.y - r - 1.0)), bottom = std::min(height - 1, std::ceil(p.y + r + 1.0));
    if (!(left <= right) || !(top <= bottom)) continue;
    for (int64_t py = static_cast<int64_t>(top); py <= static_cast<int64_t>(bottom); ++py) {
      for (int64_t px = static_cast<int64_t>(left); px <= static_cast<int64_t>(right); ++px) {
        const double dx = px + 0.5 - p.x, dy = py + 0.5 - p.y;
        const double coverage = (r + 0.5) - std::sqrt(dx * dx + dy * dy);
        if (!(coverage > 0.0)) continue;
        OverRefT(&w->At(static_cast<int>(px), static_cast<int>(py)), std::min(1.0, coverage), sr, sg, sb);
      }
    }
  }
}

template <class Pixel>
std::string Describe(const Pixel& p) {
  return " (" + std::to_string(double(p.alpha)) + ", " + std::to_string(double(p.red)) + ", " +
         std::to_string(double(p.green)) + ", " + std::to_string(double(p.blue)) + ")";
}

// Equal bits; a float channel that is not a number matches any other such channel, since the
// sign and payload of a NaN result are left open by IEEE arithmetic and vary with the order
// in which the compiler takes the operands.
template <class Pixel>
bool SameBits(const Pixel& a, const Pixel& b) {
  if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
    auto same = [](float x, float y) {
      return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof x) == 0;
    };
    return same(a.alpha, b.alpha) && same(a.red, b.red) && same(a.green, b.green) && same(a.blue, b.blue);
  } else {
    return std::memcmp(&a, &b, sizeof(Pixel)) == 0;
  }
}

// Destinations mixing the cases the drawing tells apart: transparent, opaque, partly
// transparent, and in float values beyond the range, negative, infinite and not a number.
template <class Pixel>
Pixel RandomPixelT(std::mt19937& rng) {
  constexpr double kFull = FullScaleOfT<Pixel>();
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto channel = [&]() -> ChannelOfT<Pixel> {
    if constexpr (std::is_same_v<Pixel, PF_PixelFloat>) {
      switch (kind(rng)) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return static_cast<float>(-unit(rng));
        case 3: return static_cast<float>(1.0 + 3.0 * unit(rng));
        default: return static_cast<float>(unit(rng));
      }
    } else {
      const double top = std::is_same_v<Pixel, PF_Pixel> ? 255.0 : 65535.0;
      return static_cast<ChannelOfT<Pixel>>(std::floor(unit(rng) * (kind(rng) == 0 ? top : kFull)));
    }
  };
  Pixel p{channel(), channel(), channel(), channel()};
  const int k = kind(rng);
  if (k < 3) p.alpha = 0;
  if (k >= 3 && k < 7) p.alpha = static_cast<ChannelOfT<Pixel>>(kFull);
  if (k == 7 && std::is_same_v<Pixel, PF_PixelFloat>) p.alpha = -0.0f;
  return p;
}

double RandomRadius(std::mt19937& rng) {
  const double fixed[] = {0.5, 1.0, 1.5, 2.0, 2.5, 5.0, 0.3, 1e-3, 3.7, 12.0, 1e6, 1e300};
  std::uniform_int_distribution<int> pick(0, 15);
  const int k = pick(rng);
  if (k < 12) return fixed[k];
  return std::uniform_real_distribution<double>(1e-9, 25.0)(rng);
}

Hit RandomCentre(std::mt19937& rng, double width, double height, double r) {
  std::uniform_int_distribution<int> kind(0, 19);
  const double reach = std::min(r, 1e3) + 3.0;
  std::uniform_real_distribution<double> ux(-reach, width + reach), uy(-reach, height + reach);
  std::uniform_int_distribution<int> cell(-3, 80);
  switch (kind(rng)) {
    case 0: return Hit{cell(rng) + 0.5, cell(rng) + 0.5, 0, 0};  // on a pixel centre
    case 1: return Hit{double(cell(rng)), double(cell(rng)), 0, 0};  // on a pixel corner
    case 2: return Hit{std::nan(""), uy(rng), 0, 0};
    case 3: return Hit{ux(rng), std::numeric_limits<double>::infinity(), 0, 0};
    case 4: return Hit{-1e18, uy(rng), 0, 0};
    case 5: return Hit{std::nextafter(ux(rng), 1e9), std::nextafter(uy(rng), -1e9), 0, 0};
    default: return Hit{ux(rng), uy(rng), 0, 0};
  }
}

template <class Pixel>
class DotSpansTest : public ::testing::Test {
 protected:
  // Draws the same dots both ways over the same random world and compares every pixel.
  void Compare(std::mt19937& rng, int width, int height, const std::vector<Hit>& hits, double r,
               const PF_Pixel& color) {
    OwnedWorldT<Pixel> fast(width, height), plain(width, height);
    for (Pixel& p : fast.pixels) p = RandomPixelT<Pixel>(rng);
    std::memcpy(plain.pixels.data(), fast.pixels.data(), fast.pixels.size() * sizeof(Pixel));
    HitPassCtx ctx{};
    ctx.pixelFormat = FormatOfT<Pixel>();
    ctx.dotRadius = r;
    ctx.dotColor = color;
    DrawHitsPass(&fast.world, hits.data(), hits.size(), ctx);
    PlainDotsT(&plain, hits, r, color);
    // Padding included: nothing outside the world's rows may change.
    for (size_t i = 0; i < fast.pixels.size(); ++i) {
      if (!SameBits(fast.pixels[i], plain.pixels[i])) {
        ADD_FAILURE() << "pixel " << i % fast.stride << ", " << i / fast.stride << " of " << width << " x " << height
                      << ", radius " << r << ", " << hits.size() << " dots" << Describe(fast.pixels[i]) << " vs "
                      << Describe(plain.pixels[i]);
        return;
      }
    }
  }

  static PF_Pixel RandomColor(std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    return PF_Pixel{static_cast<A_u_char>(byte(rng)), static_cast<A_u_char>(byte(rng)),
                    static_cast<A_u_char>(byte(rng)), static_cast<A_u_char>(byte(rng))};
  }
};
TYPED_TEST_SUITE(DotSpansTest, StagePixelTypes);

TYPED_TEST(DotSpansTest, RandomDotsMatchThePlainRule) {
  std::mt19937 rng(20261217);
  std::uniform_int_distribution<int> size(1, 70), count(1, 40);
  for (int round = 0; round < 400; ++round) {
    const int width = size(rng), height = size(rng);
    const double r = RandomRadius(rng);
    std::vector<Hit> hits;
    for (int k = count(rng); k > 0; --k) hits.push_back(RandomCentre(rng, width, height, r));
    this->Compare(rng, width, height, hits, r, this->RandomColor(rng));
  }
}

TYPED_TEST(DotSpansTest, ManyOverlappingDotsOverPartialAlpha) {
  // Dots piled onto a small world: later dots blend over the partly covered rims of earlier
  // ones, so every destination kind meets every coverage.
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    const double r = std::uniform_real_distribution<double>(0.5, 6.0)(rng);
    std::vector<Hit> hits;
    for (int k = 0; k < 60; ++k) hits.push_back(RandomCentre(rng, 24, 20, r));
    this->Compare(rng, 24, 20, hits, r, this->RandomColor(rng));
  }
}

TYPED_TEST(DotSpansTest, DotsDrawnBandByBandOverAWideFrame) {
  // A wide frame and more than a few dots: the pass is drawn band by band, and dots that
  // straddle a band edge are drawn in both bands.
  std::mt19937 rng(99);
  for (int round = 0; round < 3; ++round) {
    std::vector<Hit> hits;
    const double r = round == 0 ? 5.0 : std::uniform_real_distribution<double>(0.5, 30.0)(rng);
    for (int k = 0; k < 400; ++k) hits.push_back(RandomCentre(rng, 4096, 70, r));
    // Some dots on one spot, so that order across bands matters.
    for (int k = 0; k < 20; ++k) hits.push_back(Hit{1000.25, 31.75, 0, 0});
    this->Compare(rng, 4096, 70, hits, r, this->RandomColor(rng));
  }
}

// The shortcut over a transparent pixel stores the dot's colour as it is. The rule gives
// (a·S + 0)/a there; for every colour value a format can hold and coverages from the
// smallest a rim pixel can have (2^-54) up to just below 1, storing that gives S.
TYPED_TEST(DotSpansTest, OverTransparencyTheColourComesBackExactly) {
  using Pixel = TypeParam;
  std::mt19937 rng(3);
  std::vector<double> coverages = {std::ldexp(1.0, -54), std::ldexp(1.0, -30), 1e-9, 0.1, 0.5,
                                   std::nextafter(1.0, 0.0), std::nextafter(0.5, 0.0)};
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int k = 0; k < 2000; ++k) coverages.push_back(unit(rng));
  for (int k = 0; k < 200; ++k) coverages.push_back(std::ldexp(unit(rng), -int(rng() % 54)));
  for (int c = 0; c < 256; ++c) {
    const double s = DotChannelRefT<Pixel>(static_cast<A_u_char>(c));
    for (double a : coverages) {
      if (!(a > 0.0 && a < 1.0)) continue;
      const auto plain = StoreRefT<Pixel>((a * s + (1.0 - a) * 0.0 * 0.0) / (0.0 * (1.0 - a) + a));
      ASSERT_EQ(plain, StoreRefT<Pixel>(s)) << "colour " << c << ", coverage " << a;
    }
  }
}

}  // namespace
