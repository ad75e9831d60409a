// Masks of sharp vertices on layers of the simulated host, as the test programs build them.
#pragma once

#include <vector>

#include "Project.h"
#include "ShapeBuilder.h"

// A closed rectangle with corners (x0, y0), (x1, y0), (x1, y1), (x0, y1), in that order.
inline sim::Outline RectOutline(double x0, double y0, double x1, double y1) {
  return sim::MakeOutline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true);
}

// A closed axis-aligned square of side s with its first corner at (x, y).
inline sim::Outline SquareOutline(double x, double y, double s) { return RectOutline(x, y, x + s, y + s); }

inline sim::Mask* AddPolylineMask(sim::Layer* layer, const std::vector<sim::Vec2d>& points, bool open) {
  return sim::AddMask(layer, sim::MakeOutline(points, !open));
}

inline sim::Mask* AddRectMask(sim::Layer* layer, double x0, double y0, double x1, double y1) {
  return sim::AddMask(layer, RectOutline(x0, y0, x1, y1));
}
