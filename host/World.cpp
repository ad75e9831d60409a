#include "World.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>

#include "sdk/PixelFormat.h"

namespace sim {

namespace {
std::mutex S_registry_mutex;
std::map<const PF_LayerDef*, PF_PixelFormat>& Registry() {
  static std::map<const PF_LayerDef*, PF_PixelFormat> registry;
  return registry;
}

double ReadChannel(const unsigned char* p, PF_PixelFormat format, int c) {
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

// Pixel (x, y) of a world whose pixels are in format; rows may run bottom-up.
unsigned char* PixelBytes(const PF_LayerDef& world, PF_PixelFormat format, int x, int y) {
  return static_cast<unsigned char*>(world.data) + static_cast<ptrdiff_t>(y) * world.rowbytes +
         static_cast<ptrdiff_t>(x) * static_cast<ptrdiff_t>(BytesPerPixelOf(format));
}

void WriteChannel(unsigned char* p, PF_PixelFormat format, int c, double v) {
  switch (format) {
    case PF_PixelFormat_ARGB128: {
      const float f = static_cast<float>(v);
      std::memcpy(p + 4 * c, &f, sizeof f);
      break;
    }
    case PF_PixelFormat_ARGB64: {
      const uint16_t s = static_cast<uint16_t>(StoreChannel(v, 65535.0));
      std::memcpy(p + 2 * c, &s, sizeof s);
      break;
    }
    default:
      p[c] = static_cast<unsigned char>(StoreChannel(v, 255.0));
  }
}
}  // namespace

OwnedWorld::OwnedWorld(PF_PixelFormat format, int width, int height, const WorldLayout& layout)
    : format_(format) {
  if (width < 0 || height < 0 || layout.rowPadding < 0) throw std::invalid_argument("bad world size");
  const size_t row = static_cast<size_t>(width) * BytesPerPixelOf(format) + static_cast<size_t>(layout.rowPadding);
  if (row > 0x7fffffff) throw std::invalid_argument("world row too wide");
  storage_.assign(row * static_cast<size_t>(height), 0);
  def_.width = width;
  def_.height = height;
  def_.rowbytes = static_cast<A_long>(row);
  def_.origin_x = layout.originX;
  def_.origin_y = layout.originY;
  def_.world_flags = format == PF_PixelFormat_ARGB64 ? PF_WorldFlag_DEEP : 0;
  if (!storage_.empty()) {
    def_.data = storage_.data();
    if (layout.bottomUp) {
      def_.data = storage_.data() + row * static_cast<size_t>(height - 1);
      def_.rowbytes = -def_.rowbytes;
    }
  }
  RegisterWorld(&def_, format);
}

OwnedWorld::~OwnedWorld() { UnregisterWorld(&def_); }

void* OwnedWorld::PixelAddress(int x, int y) { return PixelBytes(def_, format_, x, y); }

const void* OwnedWorld::PixelAddress(int x, int y) const { return PixelBytes(def_, format_, x, y); }

void OwnedWorld::GetRaw(int x, int y, double argb[4]) const {
  const auto* p = static_cast<const unsigned char*>(PixelAddress(x, y));
  for (int c = 0; c < 4; ++c) argb[c] = ReadChannel(p, format_, c);
}

void OwnedWorld::SetRaw(int x, int y, double a, double r, double g, double b) {
  auto* p = static_cast<unsigned char*>(PixelAddress(x, y));
  const double v[4] = {a, r, g, b};
  for (int c = 0; c < 4; ++c) WriteChannel(p, format_, c, v[c]);
}

std::unique_ptr<OwnedWorld> WorldFromImage(const Image& image, PF_PixelFormat format, const WorldLayout& layout) {
  auto world = std::make_unique<OwnedWorld>(format, image.width, image.height, layout);
  WriteImage(image, world.get());
  return world;
}

void WriteImage(const Image& image, OwnedWorld* world) {
  const double scale = FullScaleOf(world->format());
  const int w = std::min(image.width, world->width());
  const int h = std::min(image.height, world->height());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double* s = &image.argb[(static_cast<size_t>(y) * image.width + x) * 4];
      world->SetRaw(x, y, s[0] * scale, s[1] * scale, s[2] * scale, s[3] * scale);
    }
  }
}

Image ImageFromWorld(const PF_LayerDef& world, PF_PixelFormat format) {
  Image image;
  if (!world.data || world.width <= 0 || world.height <= 0) return image;
  image.width = world.width;
  image.height = world.height;
  image.argb.resize(static_cast<size_t>(world.width) * world.height * 4);
  const double scale = FullScaleOf(format);
  for (int y = 0; y < world.height; ++y) {
    for (int x = 0; x < world.width; ++x) {
      const unsigned char* p = PixelBytes(world, format, x, y);
      double* d = &image.argb[(static_cast<size_t>(y) * world.width + x) * 4];
      for (int c = 0; c < 4; ++c) d[c] = ReadChannel(p, format, c) / scale;
    }
  }
  return image;
}

bool LookupWorldFormat(const PF_LayerDef* world, PF_PixelFormat* format) {
  std::lock_guard<std::mutex> lock(S_registry_mutex);
  auto it = Registry().find(world);
  if (it == Registry().end()) return false;
  *format = it->second;
  return true;
}

void RegisterWorld(const PF_LayerDef* world, PF_PixelFormat format) {
  std::lock_guard<std::mutex> lock(S_registry_mutex);
  Registry()[world] = format;
}

void UnregisterWorld(const PF_LayerDef* world) {
  std::lock_guard<std::mutex> lock(S_registry_mutex);
  Registry().erase(world);
}

}  // namespace sim
