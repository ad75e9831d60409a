/*
 * Pictures keep their pixels as one byte vector in ARGB order of 8 or 16 bits or 32-bit float per
 * channel; a solid picture stores a single float pixel whatever its width and height, and
 * ImagePixel returns that pixel for every coordinate. Channel access converts between stored
 * values and full scale 1.0 through FullScaleOf and StoreChannel, and DownsampleImage box-averages
 * into a float picture.
 */
#include "Image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "sdk/PixelFormat.h"

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace sim {

void ZeroPixels(std::vector<unsigned char>* pixels, size_t bytes) {
  // Clearing first lets reserve reallocate without copying old bytes.
  pixels->clear();
  pixels->reserve(bytes);
#ifdef __linux__
  // Only the whole huge pages inside the fresh, untouched buffer; a refusal changes nothing.
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const auto begin = reinterpret_cast<uintptr_t>(pixels->data());
  const uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  // For a buffer starting at 1 MiB with 8 MiB requested, first rounds up to 2 MiB and last rounds
  // down to 8 MiB, advising 6 MiB (three pages).
  const uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
  // The zero fill comes after the advice so it is the buffer's first touch.
  pixels->assign(bytes, 0);
}

Image MakeImage(PF_PixelFormat format, int width, int height) {
  Image image;
  image.format = format;
  // Negative sizes clamp to zero, giving an empty pixel vector.
  image.width = std::max(0, width);
  image.height = std::max(0, height);
  // The byte count is computed in size_t so large frames do not overflow int.
  ZeroPixels(&image.pixels, static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * BytesPerPixelOf(format));
  return image;
}

Image SolidImage(int width, int height, double a, double r, double g, double b) {
  // Allocated as 1 by 1 and resized only in its fields, so the pixels hold one 16-byte pixel
  // however large the picture.
  Image image = MakeImage(PF_PixelFormat_ARGB128, 1, 1);
  image.width = std::max(0, width);
  image.height = std::max(0, height);
  image.solid = true;
  const double v[4] = {a, r, g, b};
  for (int c = 0; c < 4; ++c) PutChannel(image.pixels.data(), image.format, c, v[c]);
  return image;
}

size_t ImageBytesPerPixel(const Image& image) { return BytesPerPixelOf(image.format); }

const unsigned char* ImagePixel(const Image& image, int x, int y) {
  if (image.solid) return image.pixels.data();
  return image.pixels.data() +
         (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * ImageBytesPerPixel(image);
}

unsigned char* ImagePixel(Image* image, int x, int y) {
  return const_cast<unsigned char*>(ImagePixel(static_cast<const Image&>(*image), x, y));
}

double LoadRawChannel(const unsigned char* p, PF_PixelFormat format, int c) {
  switch (format) {
    case PF_PixelFormat_ARGB128: {
      float v;
      std::memcpy(&v, p + 4 * c, sizeof v);
      return v;
    }
    case PF_PixelFormat_ARGB64: {
      uint16_t v;
      std::memcpy(&v, p + 2 * c, sizeof v);
      return v;
    }
    default:
      return p[c];
  }
}

void PutRawChannel(unsigned char* p, PF_PixelFormat format, int c, double v) {
  switch (format) {
    case PF_PixelFormat_ARGB128: {
      const float f = static_cast<float>(v);
      std::memcpy(p + 4 * c, &f, sizeof f);
      break;
    }
    case PF_PixelFormat_ARGB64: {
      // StoreChannel rounds and saturates to 0..65535 here, and to 0..255 for 8-bit below.
      const uint16_t s = static_cast<uint16_t>(StoreChannel(v, 65535.0));
      std::memcpy(p + 2 * c, &s, sizeof s);
      break;
    }
    default:
      p[c] = static_cast<unsigned char>(StoreChannel(v, 255.0));
  }
}

double LoadChannel(const unsigned char* p, PF_PixelFormat format, int c) {
  return LoadRawChannel(p, format, c) / FullScaleOf(format);
}

void PutChannel(unsigned char* p, PF_PixelFormat format, int c, double v) {
  PutRawChannel(p, format, c, v * FullScaleOf(format));
}

double ImageChannel(const Image& image, int x, int y, int c) { return LoadChannel(ImagePixel(image, x, y), image.format, c); }

void SetImagePixel(Image* image, int x, int y, double a, double r, double g, double b) {
  unsigned char* p = ImagePixel(image, x, y);
  const double v[4] = {a, r, g, b};
  for (int c = 0; c < 4; ++c) PutChannel(p, image->format, c, v[c]);
}

Image DownsampleImage(const Image& image, int fx, int fy) {
  fx = std::max(1, fx);
  fy = std::max(1, fy);
  // Sizes round up: 1921 wide with fx 2 gives 961, and the last column averages one source pixel.
  const int width = (image.width + fx - 1) / fx, height = (image.height + fy - 1) / fy;
  if (image.solid) {
    Image out = image;
    out.width = width;
    out.height = height;
    return out;
  }
  Image out = MakeImage(PF_PixelFormat_ARGB128, width, height);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Average premultiplied so transparent pixels do not darken the colour.
      double sum[4] = {0, 0, 0, 0};
      int n = 0;
      // The box is clipped at the picture's right and bottom edges.
      for (int sy = y * fy; sy < std::min(image.height, (y + 1) * fy); ++sy) {
        for (int sx = x * fx; sx < std::min(image.width, (x + 1) * fx); ++sx) {
          const unsigned char* p = ImagePixel(image, sx, sy);
          const double alpha = LoadChannel(p, image.format, 0);
          sum[0] += alpha;
          for (int c = 1; c < 4; ++c) sum[c] += LoadChannel(p, image.format, c) * alpha;
          ++n;
        }
      }
      // Alpha is the mean over n pixels and colour the alpha-weighted mean: an opaque red pixel
      // averaged with a transparent one gives alpha 0.5 and red 1.0; an all-transparent box gives
      // colour 0.
      SetImagePixel(&out, x, y, n ? sum[0] / n : 0.0, sum[0] > 0.0 ? sum[1] / sum[0] : 0.0,
                    sum[0] > 0.0 ? sum[2] / sum[0] : 0.0, sum[0] > 0.0 ? sum[3] / sum[0] : 0.0);
    }
  }
  return out;
}

}  // namespace sim
