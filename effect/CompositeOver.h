// The straight-alpha over rule that every mark is composited with.
#pragma once

#include "sdk/PixelFormat.h"

// Source alpha a in (0, 1] with colour s (channels in stored units) over pixel d.
template <class Pixel>
void CompositeOverT(Pixel* d, double a, double sr, double sg, double sb) {
  using Traits = PixelTraits<Pixel>;
  const double da = d->alpha / Traits::kFullScale;
  const double outA = da * (1.0 - a) + a;
  if (outA <= 0.0) return;
  const double keep = (1.0 - a) * da;
  d->red = Traits::Store((a * sr + keep * d->red) / outA);
  d->green = Traits::Store((a * sg + keep * d->green) / outA);
  d->blue = Traits::Store((a * sb + keep * d->blue) / outA);
  d->alpha = Traits::Store(outA * Traits::kFullScale);
}
