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

namespace {

enum class PngStatus { Ok, OutOfMemory, Unreadable, TooLarge, WriteFailed };

// The libpng work alone: only trivially destructible locals live across its setjmp, so an
// error's longjmp skips no destructor; the buffers belong to the caller.
PngStatus DecodeRgba(FILE* file, std::vector<png_byte>* pixels, std::vector<png_bytep>* rows, png_uint_32* width,
                     png_uint_32* height, bool* deep) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    return PngStatus::OutOfMemory;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return PngStatus::Unreadable;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  if (static_cast<long long>(*width) * *height > kMaxPixels) {
    png_destroy_read_struct(&png, &info, nullptr);
    return PngStatus::TooLarge;
  }
  // Stored values as they are (no gamma change): expand to RGBA of 8 or 16 bits.
  const int colorType = png_get_color_type(png, info);
  *deep = png_get_bit_depth(png, info) == 16;
  png_set_expand(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  pixels->resize(rowBytes * *height);
  rows->resize(*height);
  for (png_uint_32 y = 0; y < *height; ++y) (*rows)[y] = pixels->data() + y * rowBytes;
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return PngStatus::Ok;
}

// RGBA rows of 8 or 16 bits (big-endian) to the file; the same rule about setjmp holds.
PngStatus EncodeRgba(FILE* file, const std::vector<png_bytep>& rows, png_uint_32 width, png_uint_32 height,
                     bool deep) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    return PngStatus::OutOfMemory;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return PngStatus::WriteFailed;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, deep ? 16 : 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return PngStatus::Ok;
}

const char* StatusText(PngStatus status) {
  switch (status) {
    case PngStatus::Ok: return "ok";
    case PngStatus::OutOfMemory: return "out of memory";
    case PngStatus::Unreadable: return "not a readable PNG";
    case PngStatus::TooLarge: return "image too large";
    case PngStatus::WriteFailed: return "PNG write failed";
  }
  return "?";
}

}  // namespace

bool ReadPng(const std::string& path, Image* out, std::string* error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = "cannot open " + path;
    return false;
  }
  std::vector<png_byte> pixels;
  std::vector<png_bytep> rows;
  png_uint_32 width = 0, height = 0;
  bool deep = false;
  const PngStatus status = DecodeRgba(file.get(), &pixels, &rows, &width, &height, &deep);
  if (status != PngStatus::Ok) {
    *error = path + ": " + StatusText(status);
    return false;
  }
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
  const bool deep = bitsPerChannel == 16;
  const double maxValue = deep ? 65535.0 : 255.0;
  auto quantize = [maxValue](double v) {
    if (!(v > 0.0)) return 0u;
    return static_cast<unsigned>(std::min(maxValue, std::floor(v * maxValue + 0.5)));
  };
  const size_t rowValues = static_cast<size_t>(img.width) * 4;
  const size_t rowBytes = rowValues * (deep ? 2 : 1);
  std::vector<png_byte> pixels(rowBytes * img.height);
  std::vector<png_bytep> rows(img.height);
  for (int y = 0; y < img.height; ++y) {
    png_byte* row = pixels.data() + static_cast<size_t>(y) * rowBytes;
    rows[y] = row;
    const double* src = &img.argb[static_cast<size_t>(y) * rowValues];
    for (int x = 0; x < img.width; ++x) {
      // ARGB in memory, RGBA in the file.
      const double rgba[4] = {src[4 * x + 1], src[4 * x + 2], src[4 * x + 3], src[4 * x]};
      for (int c = 0; c < 4; ++c) {
        const unsigned v = quantize(rgba[c]);
        const size_t k = static_cast<size_t>(4 * x + c);
        if (deep) {
          row[2 * k] = static_cast<png_byte>(v >> 8);
          row[2 * k + 1] = static_cast<png_byte>(v & 0xFF);
        } else {
          row[k] = static_cast<png_byte>(v);
        }
      }
    }
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    *error = "cannot write " + path;
    return false;
  }
  const PngStatus status = EncodeRgba(file.get(), rows, static_cast<png_uint_32>(img.width),
                                      static_cast<png_uint_32>(img.height), deep);
  if (status != PngStatus::Ok) {
    *error = path + ": " + StatusText(status);
    return false;
  }
  return true;
}

}  // namespace sim
