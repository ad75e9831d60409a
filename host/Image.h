// Pictures of the simulated host (footage, instance layers, rendered frames): made, read and
// written pixel by pixel in full-scale-1.0 channel values, and box-filtered for downsampling.
#pragma once

#include "Project.h"

namespace sim {

// Sizes pixels to `bytes` zero bytes. Frame-sized buffers ask the system for huge pages
// first: filling a frame then takes a few page faults instead of thousands, which is most of
// the cost of a large fresh buffer.
void ZeroPixels(std::vector<unsigned char>* pixels, size_t bytes);

// A picture of that size and format with every pixel zero (transparent black).
Image MakeImage(PF_PixelFormat format, int width, int height);
// One colour over the whole size, kept as a single float pixel.
Image SolidImage(int width, int height, double a, double r, double g, double b);

size_t ImageBytesPerPixel(const Image& image);
// Pixel (x, y) as stored; every pixel of a solid picture is its one pixel.
const unsigned char* ImagePixel(const Image& image, int x, int y);
unsigned char* ImagePixel(Image* image, int x, int y);

// Channel c (0 alpha, 1 red, 2 green, 3 blue) of a stored pixel of that format, as stored.
double LoadRawChannel(const unsigned char* pixel, PF_PixelFormat format, int c);
// Stores a value as it is: 8- and 16-bit channels round to nearest and saturate, NaN stores 0.
void PutRawChannel(unsigned char* pixel, PF_PixelFormat format, int c, double v);
// The same at full scale 1.0.
double LoadChannel(const unsigned char* pixel, PF_PixelFormat format, int c);
void PutChannel(unsigned char* pixel, PF_PixelFormat format, int c, double v);

double ImageChannel(const Image& image, int x, int y, int c);
void SetImagePixel(Image* image, int x, int y, double a, double r, double g, double b);

// Box-filters a picture to 1/fx by 1/fy of its size (rounding up) in float pixels; a solid
// stays solid. Only for factors above 1: at 1/1 the picture itself is used.
Image DownsampleImage(const Image& image, int fx, int fy);

}  // namespace sim
