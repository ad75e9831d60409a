#include "ImageIO.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "sdk/PixelFormat.h"

namespace sim {

namespace {
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

enum class PngStatus { Ok, OutOfMemory, Unreadable, TooLarge, WriteFailed };

bool TooManyPixels(png_uint_32 width, png_uint_32 height) {
  return static_cast<long long>(width) * static_cast<long long>(height) > kMaxPicturePixels;
}

// The libpng work alone: only trivially destructible locals live across its setjmp, so an
// error's longjmp skips no destructor. With pixels null only the header is read; otherwise
// the rows are decoded as RGBA of 8 or 16 bits into the caller's buffer, which `reserve`
// sizes before any pixel is read.
struct DecodeTarget {
  void* context;
  // Makes room for the decoded rows and returns the start of each row, or null.
  png_bytep* (*reserve)(void* context, png_uint_32 width, png_uint_32 height, bool deep, size_t rowBytes);
};

PngStatus DecodeRgba(FILE* file, const DecodeTarget* target, png_uint_32* width, png_uint_32* height, bool* deep) {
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
  *deep = png_get_bit_depth(png, info) == 16;
  if (TooManyPixels(*width, *height) || !target) {
    png_destroy_read_struct(&png, &info, nullptr);
    return TooManyPixels(*width, *height) ? PngStatus::TooLarge : PngStatus::Ok;
  }
  // Stored values as they are (no gamma change): expand to RGBA of 8 or 16 bits.
  const int colorType = png_get_color_type(png, info);
  png_set_expand(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(colorType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  png_bytep* rows = target->reserve(target->context, *width, *height, *deep, png_get_rowbytes(png, info));
  if (!rows) {
    png_destroy_read_struct(&png, &info, nullptr);
    return PngStatus::OutOfMemory;
  }
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return PngStatus::Ok;
}

// Writes `height` RGBA rows of 8 or 16 bits (big-endian) that `row` fills one at a time into
// one buffer; the same rule about setjmp holds.
struct EncodeSource {
  const void* context;
  png_bytep buffer;
  void (*row)(const void* context, png_uint_32 y, png_bytep buffer);
};

PngStatus EncodeRgba(FILE* file, const EncodeSource* source, png_uint_32 width, png_uint_32 height, bool deep) {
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
  // Rendered frames are written often and read rarely: fast compression over small files.
  png_set_compression_level(png, 1);
  png_set_IHDR(png, info, width, height, deep ? 16 : 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (png_uint_32 y = 0; y < height; ++y) {
    source->row(source->context, y, source->buffer);
    png_write_row(png, source->buffer);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return PngStatus::Ok;
}

std::string StatusText(PngStatus status, png_uint_32 width, png_uint_32 height) {
  switch (status) {
    case PngStatus::Ok: return "ok";
    case PngStatus::OutOfMemory: return "out of memory";
    case PngStatus::Unreadable: return "not a readable PNG";
    case PngStatus::TooLarge:
      return "declares " + std::to_string(width) + "x" + std::to_string(height) + " pixels, more than the " +
             std::to_string(kMaxPicturePixels) + " one picture may hold";
    case PngStatus::WriteFailed: return "PNG write failed";
  }
  return "?";
}

// The decoded RGBA rows land in the picture's own pixels (RGBA and ARGB of one depth take
// the same room) and are turned into ARGB in place.
struct DecodeInto {
  Image* image;
  std::vector<png_bytep> rows;
};

png_bytep* ReserveImage(void* context, png_uint_32 width, png_uint_32 height, bool deep, size_t rowBytes) {
  auto* d = static_cast<DecodeInto*>(context);
  const PF_PixelFormat format = deep ? PF_PixelFormat_ARGB64 : PF_PixelFormat_ARGB32;
  if (rowBytes != static_cast<size_t>(width) * BytesPerPixelOf(format)) return nullptr;
  try {
    *d->image = MakeImage(format, static_cast<int>(width), static_cast<int>(height));
    d->rows.resize(height);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  for (png_uint_32 y = 0; y < height; ++y) d->rows[y] = ImagePixel(d->image, 0, static_cast<int>(y));
  return d->rows.data();
}

void RgbaToArgb(Image* image) {
  const bool deep = image->format == PF_PixelFormat_ARGB64;
  const size_t count = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
  unsigned char* p = image->pixels.data();
  for (size_t i = 0; i < count; ++i) {
    if (deep) {
      // Big-endian 16-bit values of full scale 65535 become host values of full scale 32768.
      unsigned char* q = p + 8 * i;
      double rgba[4];
      for (int c = 0; c < 4; ++c) rgba[c] = ((q[2 * c] << 8) | q[2 * c + 1]) / 65535.0;
      PutChannel(q, image->format, 0, rgba[3]);
      for (int c = 0; c < 3; ++c) PutChannel(q, image->format, c + 1, rgba[c]);
    } else {
      unsigned char* q = p + 4 * i;
      const unsigned char a = q[3];
      std::memmove(q + 1, q, 3);
      q[0] = a;
    }
  }
}

struct RowSource {
  const Image* image;
  bool deep;
};

// One picture row as RGBA of 8 or 16 bits: values of full scale 1.0 rounded to nearest.
void FillRow(const void* context, png_uint_32 y, png_bytep row) {
  const auto* s = static_cast<const RowSource*>(context);
  const Image& image = *s->image;
  const int iy = static_cast<int>(y);
  if (!s->deep && image.format == PF_PixelFormat_ARGB32 && !image.solid) {
    const unsigned char* src = ImagePixel(image, 0, iy);
    for (int x = 0; x < image.width; ++x, src += 4, row += 4) {
      row[0] = src[1];
      row[1] = src[2];
      row[2] = src[3];
      row[3] = src[0];
    }
    return;
  }
  const double maxValue = s->deep ? 65535.0 : 255.0;
  for (int x = 0; x < image.width; ++x) {
    const unsigned char* p = ImagePixel(image, x, iy);
    for (int c = 0; c < 4; ++c) {
      // ARGB in memory, RGBA in the file.
      const double v = LoadChannel(p, image.format, (c + 1) % 4);
      const unsigned q = StoreChannel(v * maxValue, maxValue);
      const size_t k = static_cast<size_t>(4 * x + c);
      if (s->deep) {
        row[2 * k] = static_cast<png_byte>(q >> 8);
        row[2 * k + 1] = static_cast<png_byte>(q & 0xFF);
      } else {
        row[k] = static_cast<png_byte>(q);
      }
    }
  }
}

}  // namespace

bool ReadPngHeader(const std::string& path, PngHeader* header, std::string* error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = "cannot open " + path;
    return false;
  }
  png_uint_32 width = 0, height = 0;
  bool deep = false;
  const PngStatus status = DecodeRgba(file.get(), nullptr, &width, &height, &deep);
  if (status != PngStatus::Ok) {
    *error = path + ": " + StatusText(status, width, height);
    return false;
  }
  header->width = static_cast<int>(width);
  header->height = static_cast<int>(height);
  header->deep = deep;
  return true;
}

bool ReadPng(const std::string& path, Image* out, std::string* error) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    *error = "cannot open " + path;
    return false;
  }
  DecodeInto into{out, {}};
  const DecodeTarget target{&into, &ReserveImage};
  png_uint_32 width = 0, height = 0;
  bool deep = false;
  const PngStatus status = DecodeRgba(file.get(), &target, &width, &height, &deep);
  if (status != PngStatus::Ok) {
    *error = path + ": " + StatusText(status, width, height);
    return false;
  }
  RgbaToArgb(out);
  return true;
}

bool WritePng(const std::string& path, const Image& image, int bitsPerChannel, std::string* error) {
  const bool deep = bitsPerChannel == 16;
  const size_t need = image.solid ? 1 : static_cast<size_t>(std::max(0, image.width)) * static_cast<size_t>(std::max(0, image.height));
  if (image.width <= 0 || image.height <= 0 || image.pixels.size() < need * ImageBytesPerPixel(image)) {
    *error = "empty image";
    return false;
  }
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    *error = "cannot write " + path;
    return false;
  }
  std::vector<png_byte> row(static_cast<size_t>(image.width) * (deep ? 8 : 4));
  const RowSource rows{&image, deep};
  const EncodeSource source{&rows, row.data(), &FillRow};
  const PngStatus status = EncodeRgba(file.get(), &source, static_cast<png_uint_32>(image.width),
                                      static_cast<png_uint_32>(image.height), deep);
  if (status != PngStatus::Ok) {
    *error = path + ": " + StatusText(status, 0, 0);
    return false;
  }
  return true;
}

}  // namespace sim
