// Anti-aliased dots of one colour, drawn a row span at a time: the pixels a dot covers fully
// are stored outright, and only those on its rim are blended.
#pragma once

#include <cstddef>

#include "effect/FrameWindow.h"
#include "effect/Vantrel.h"

// The pixels a dot of this radius at the hit can touch, clipped to clip; false when none.
bool DotBox(const Hit& hit, double radius, const PixelBox& clip, PixelBox* box);

// Draws a dot of radius > 0 at each hit, in order, over what the window holds.
template <class Pixel>
void DrawDotsT(const FrameWindow& target, const Hit* hits, size_t count, double radius, const PF_Pixel& color);
