// Pixel worlds the simulated host owns: storage and a PF_LayerDef in one of the three pixel
// formats, with optional row padding, bottom-up rows and an origin. Every live world is
// registered, so the host can answer PF_GetPixelFormat for any world it handed out.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "HostInterface.h"
#include "Project.h"
#include "sdk/PixelFormat.h"

namespace sim {


struct WorldLayout {
  int rowPadding = 0;     // extra bytes at the end of every row
  bool bottomUp = false;  // negative rowbytes: row 0 is the last row in memory
  int originX = 0;
  int originY = 0;
};

// Owns its pixels; the PF_LayerDef stays at one address for the world's life, which is
// how the registry recognises it.
class OwnedWorld {
 public:
  OwnedWorld(PF_PixelFormat format, int width, int height, const WorldLayout& layout = {});
  ~OwnedWorld();
  OwnedWorld(const OwnedWorld&) = delete;
  OwnedWorld& operator=(const OwnedWorld&) = delete;

  PF_LayerDef* def() { return &def_; }
  const PF_LayerDef* def() const { return &def_; }
  PF_PixelFormat format() const { return format_; }
  int width() const { return def_.width; }
  int height() const { return def_.height; }

  // Address of pixel (x, y); the caller casts to the format's pixel record.
  void* PixelAddress(int x, int y);
  const void* PixelAddress(int x, int y) const;

  // The pixels as a picture of the world's format, moved out when the rows lie tight and top
  // down, copied otherwise. The world is left without pixels.
  Image TakeImage();

  // Channels of pixel (x, y) as stored, in the order alpha, red, green, blue.
  void GetRaw(int x, int y, double argb[4]) const;
  void SetRaw(int x, int y, double a, double r, double g, double b);

 private:
  PF_PixelFormat format_;
  PF_LayerDef def_{};
  std::vector<unsigned char> storage_;
};

// A world holding the image: rows copied when the formats agree, otherwise each channel
// converted (8- and 16-bit values round to nearest and saturate).
std::unique_ptr<OwnedWorld> WorldFromImage(const Image& image, PF_PixelFormat format,
                                           const WorldLayout& layout = {});
void WriteImage(const Image& image, OwnedWorld* world);  // top-left aligned, clipped
Image ImageFromWorld(const PF_LayerDef& world, PF_PixelFormat format);  // a picture in that format

// Registry of live worlds (thread-safe). Worlds the host did not make are unknown.
bool LookupWorldFormat(const PF_LayerDef* world, PF_PixelFormat* format);
void RegisterWorld(const PF_LayerDef* world, PF_PixelFormat format);
void UnregisterWorld(const PF_LayerDef* world);

}  // namespace sim
