/*
 * Wraps pixel buffers as PF_LayerDef worlds and copies pictures into and out of them. OwnedWorld
 * allocates zeroed storage for a format, with optional row padding and an optional bottom-up
 * layout, and fills the world record to describe it. It registers the record's address with its
 * format in a process-wide map, so code given only a PF_LayerDef* can look the format up. The
 * destructor removes that entry, and TakeImage moves the pixels out and leaves the world without
 * data. WorldFromImage and WriteImage fill a world from an Image, and ImageFromWorld copies one
 * back.
 */
#include "World.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

#include "Image.h"
#include "sdk/PixelFormat.h"

namespace sim {

namespace {
// Guards the format registry, which worlds on any thread may update.
std::mutex S_registry_mutex;
std::map<const PF_LayerDef*, PF_PixelFormat>& Registry() {
  static std::map<const PF_LayerDef*, PF_PixelFormat> registry;
  return registry;
}

// Pixel (x, y) of a world whose pixels are in format; rows may run bottom-up.
unsigned char* PixelBytes(const PF_LayerDef& world, PF_PixelFormat format, int x, int y) {
  // rowbytes is negative for a bottom-up world, so increasing y walks backwards in memory from
  // data, which points at the last stored row.
  return static_cast<unsigned char*>(world.data) + static_cast<ptrdiff_t>(y) * world.rowbytes +
         static_cast<ptrdiff_t>(x) * static_cast<ptrdiff_t>(BytesPerPixelOf(format));
}

}  // namespace

OwnedWorld::OwnedWorld(PF_PixelFormat format, int width, int height, const WorldLayout& layout)
    : format_(format) {
  // Negative sizes or padding throw before anything is allocated.
  if (width < 0 || height < 0 || layout.rowPadding < 0) throw std::invalid_argument("bad world size");
  const size_t row = static_cast<size_t>(width) * BytesPerPixelOf(format) + static_cast<size_t>(layout.rowPadding);
  // rowbytes holds the row size, so rows longer than 0x7fffffff bytes are refused.
  if (row > 0x7fffffff) throw std::invalid_argument("world row too wide");
  ZeroPixels(&storage_, row * static_cast<size_t>(height));
  def_.width = width;
  def_.height = height;
  def_.rowbytes = static_cast<A_long>(row);
  def_.origin_x = layout.originX;
  def_.origin_y = layout.originY;
  // Only ARGB64 is marked deep; other formats get no flag.
  def_.world_flags = format == PF_PixelFormat_ARGB64 ? PF_WorldFlag_DEEP : 0;
  // Empty storage, from height 0 or a zero-byte row, leaves data null.
  if (!storage_.empty()) {
    def_.data = storage_.data();
    if (layout.bottomUp) {
      // Example: 3 rows of 40 bytes put data at byte 80 with rowbytes -40, so row 1 is at byte 40
      // and row 2 at byte 0.
      def_.data = storage_.data() + row * static_cast<size_t>(height - 1);
      def_.rowbytes = -def_.rowbytes;
    }
  }
  RegisterWorld(&def_, format);
}

OwnedWorld::~OwnedWorld() { UnregisterWorld(&def_); }

Image OwnedWorld::TakeImage() {
  Image image;
  const size_t tight = static_cast<size_t>(def_.width) * BytesPerPixelOf(format_);
  // Only a top-down world without padding can hand its storage over as is; padded or bottom-up
  // worlds are copied.
  if (def_.data && def_.rowbytes > 0 && static_cast<size_t>(def_.rowbytes) == tight) {
    image.width = def_.width;
    image.height = def_.height;
    image.format = format_;
    image.pixels = std::move(storage_);
  } else {
    image = ImageFromWorld(def_, format_);
  }
  // data is cleared so the record no longer points into storage that has been moved or released.
  storage_.clear();
  def_.data = nullptr;
  return image;
}

void* OwnedWorld::PixelAddress(int x, int y) { return PixelBytes(def_, format_, x, y); }

const void* OwnedWorld::PixelAddress(int x, int y) const { return PixelBytes(def_, format_, x, y); }

void OwnedWorld::GetRaw(int x, int y, double argb[4]) const {
  const auto* p = static_cast<const unsigned char*>(PixelAddress(x, y));
  for (int c = 0; c < 4; ++c) argb[c] = LoadRawChannel(p, format_, c);
}

void OwnedWorld::SetRaw(int x, int y, double a, double r, double g, double b) {
  auto* p = static_cast<unsigned char*>(PixelAddress(x, y));
  const double v[4] = {a, r, g, b};
  for (int c = 0; c < 4; ++c) PutRawChannel(p, format_, c, v[c]);
}

std::unique_ptr<OwnedWorld> WorldFromImage(const Image& image, PF_PixelFormat format, const WorldLayout& layout) {
  auto world = std::make_unique<OwnedWorld>(format, image.width, image.height, layout);
  WriteImage(image, world.get());
  return world;
}

void WriteImage(const Image& image, OwnedWorld* world) {
  const PF_PixelFormat format = world->format();
  const size_t bpp = BytesPerPixelOf(format);
  // Only the overlap is copied, so a larger picture is cropped and a smaller one leaves the rest
  // of the world unchanged.
  const int w = std::min(image.width, world->width());
  const int h = std::min(image.height, world->height());
  if (w <= 0 || h <= 0) return;
  // A solid picture is one pixel in the world's format, repeated.
  unsigned char solid[sizeof(PF_PixelFloat)];
  if (image.solid)
    for (int c = 0; c < 4; ++c) PutChannel(solid, format, c, ImageChannel(image, 0, 0, c));
  for (int y = 0; y < h; ++y) {
    auto* row = static_cast<unsigned char*>(world->PixelAddress(0, y));
    if (image.solid) {
      for (int x = 0; x < w; ++x) std::memcpy(row + static_cast<size_t>(x) * bpp, solid, bpp);
    } else if (image.format == format) {
      std::memcpy(row, ImagePixel(image, 0, y), static_cast<size_t>(w) * bpp);
    } else {
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = ImagePixel(image, x, y);
        // Otherwise each channel is converted through LoadChannel and PutChannel.
        for (int c = 0; c < 4; ++c) PutChannel(row + static_cast<size_t>(x) * bpp, format, c, LoadChannel(p, image.format, c));
      }
    }
  }
}

Image ImageFromWorld(const PF_LayerDef& world, PF_PixelFormat format) {
  // Null data or an empty size gives an empty Image.
  if (!world.data || world.width <= 0 || world.height <= 0) return Image{};
  Image image = MakeImage(format, world.width, world.height);
  // Copies tight rows without the padding, and because PixelBytes follows negative rowbytes, a
  // bottom-up world comes back top-down.
  const size_t rowBytes = static_cast<size_t>(world.width) * BytesPerPixelOf(format);
  for (int y = 0; y < world.height; ++y) std::memcpy(ImagePixel(&image, 0, y), PixelBytes(world, format, 0, y), rowBytes);
  return image;
}

// Returns false and leaves *format unchanged for a world that was never registered.
bool LookupWorldFormat(const PF_LayerDef* world, PF_PixelFormat* format) {
  std::lock_guard<std::mutex> lock(S_registry_mutex);
  auto it = Registry().find(world);
  if (it == Registry().end()) return false;
  *format = it->second;
  return true;
}

void RegisterWorld(const PF_LayerDef* world, PF_PixelFormat format) {
  std::lock_guard<std::mutex> lock(S_registry_mutex);
  // Registering the same address again overwrites its format.
  Registry()[world] = format;
}

void UnregisterWorld(const PF_LayerDef* world) {
  std::lock_guard<std::mutex> lock(S_registry_mutex);
  Registry().erase(world);
}

}  // namespace sim
