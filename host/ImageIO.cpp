#include "ImageIO.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace sim {

namespace {
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Images larger than this are refused rather than allocated.
constexpr long long kMaxPixels = 1LL << 28;
}  // namespace

Image SolidImage(int width, int height, double a, double r, double g, double b) {
  Image img;
  img.width = std::max(0, width);
  img.height = std::max(0, height);
  img.argb.resize(static_cast<size_t>(img.width) * img.height * 4);
  for (size_t i = 0; i < img.argb.size(); i += 4) {
    img.argb[i] = a;
    img.argb[i + 1] = r;
    img.argb[i + 2] = g;
    img.argb[i + 3] = b;
  }
  return img;
}

bool ReadPng(const std::string& path, Image* out, std::string* error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = "cannot open " + path;
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    *error = "out of memory";
    return false;
  }
  // Declared before setjmp so a libpng error never skips a constructed object.
  std::vector<png_byte> pixels;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    *error = path + ": not a readable PNG";
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (static_cast<long long>(width) * height > kMaxPixels) {
    png_destroy_read_struct(&png, &info, nullptr);
    *error = path + ": image too large";
    return false;
  }
  // Stored values as they are (no gamma change): expand to RGBA of 8 or 16 bits.
  const int colorType = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  png_set_expand(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const bool deep = depth == 16;
  const size_t rowBytes = png_get_rowbytes(png, info);
  pixels.resize(rowBytes * height);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);

  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->argb.assign(static_cast<size_t>(width) * height * 4, 0.0);
  for (png_uint_32 y = 0; y < height; ++y) {
    for (png_uint_32 x = 0; x < width; ++x) {
      double rgba[4];
      for (int c = 0; c < 4; ++c) {
        if (deep) {
          const png_byte* p = rows[y] + (x * 4 + c) * 2;
          rgba[c] = ((p[0] << 8) | p[1]) / 65535.0;
        } else {
          rgba[c] = rows[y][x * 4 + c] / 255.0;
        }
      }
      double* dst = &out->argb[(static_cast<size_t>(y) * width + x) * 4];
      dst[0] = rgba[3];
      dst[1] = rgba[0];
      dst[2] = rgba[1];
      dst[3] = rgba[2];
    }
  }
  return true;
}

bool WritePng(const std::string& path, const Image& img, int bitsPerChannel, std::string* error) {
  if (img.width <= 0 || img.height <= 0 || img.argb.size() < static_cast<size_t>(img.width) * img.height * 4) {
    *error = "empty image";
    return false;
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    *error = "cannot write " + path;
    return false;
  }
  const bool deep = bitsPerChannel == 16;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    *error = "out of memory";
    return false;
  }
  const int rowValues = img.width * 4;
  std::vector<png_byte> row(static_cast<size_t>(rowValues) * (deep ? 2 : 1));
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *error = "png write failed";
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, img.width, img.height, deep ? 16 : 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const double maxValue = deep ? 65535.0 : 255.0;
  auto quantize = [maxValue](double v) {
    if (!(v > 0.0)) return 0.0;
    return std::min(maxValue, std::floor(v * maxValue + 0.5));
  };
  for (int y = 0; y < img.height; ++y) {
    const double* src = &img.argb[static_cast<size_t>(y) * rowValues];
    for (int x = 0; x < img.width; ++x) {
      // ARGB in memory, RGBA in the file.
      const double rgba[4] = {src[4 * x + 1], src[4 * x + 2], src[4 * x + 3], src[4 * x]};
      for (int c = 0; c < 4; ++c) {
        const unsigned v = static_cast<unsigned>(quantize(rgba[c]));
        const size_t k = static_cast<size_t>(4 * x + c);
        if (deep) {
          row[2 * k] = static_cast<png_byte>(v >> 8);
          row[2 * k + 1] = static_cast<png_byte>(v & 0xFF);
        } else {
          row[k] = static_cast<png_byte>(v);
        }
      }
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace sim
