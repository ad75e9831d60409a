/*
 * Serves the effect's world, path and fill callbacks over the project model. The path query suite
 * counts the effect layer's masks and checks one out at a time. The checkout holds a copy of the
 * outline with absolute tangents, scaled by the downsample set through SetPathSuiteDownsample. The
 * path data suite reads only that copy. Each checkout is given to the ledger and taken back by
 * CheckinPath, so a plug-in is expected to check out, query and then check in. HostFill writes one
 * colour into a world in whatever pixel format the world has.
 */
#include "PFSuites.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "World.h"

namespace sim {

namespace {

// Guards the downsample pair only. It is separate from the model lock because the pair is set per
// frame and read by every checkout.
std::mutex S_downsample_mutex;
double S_downsample_x = 1.0;
double S_downsample_y = 1.0;

// A zero denominator or a non-positive numerator gives 1.0, meaning no downsample. For example,
// 1/2 gives 0.5.
double Factor(const PF_RationalScale& r) {
  return (r.den == 0 || r.num <= 0) ? 1.0 : static_cast<double>(r.num) / static_cast<double>(r.den);
}

// A checked-out mask: the outline at the requested time, already in the effect layer's
// pixel space with absolute tangent points.
struct PathCheckout {
  // The mask id this copy came from: the mask's index + 1.
  PF_PathID id = 0;
  std::vector<PF_PathVertex> vertices;
  bool open = false;
};

PathCheckout* FromPath(PF_PathOutlinePtr p) { return reinterpret_cast<PathCheckout*>(p); }

// A null effect reference yields a null layer, which each caller reports as a bad parameter.
Layer* EffectLayer(PF_ProgPtr effect_ref) {
  EffectInstance* effect = EffectOf(effect_ref);
  return effect ? effect->layer : nullptr;
}

// --- "PF World Suite" 2 --------------------------------------------------------------------

PF_Err GetPixelFormat(const PF_LayerDef* world, PF_PixelFormat* pixel_format) {
  if (PF_Err err = SimHost::Current().Call("PF_GetPixelFormat")) return err;
  if (!world || !pixel_format) return PF_Err_BAD_CALLBACK_PARAM;
  // Only worlds that LookupWorldFormat knows report a format; any other world is a bad parameter.
  return LookupWorldFormat(world, pixel_format) ? PF_Err_NONE : PF_Err_BAD_CALLBACK_PARAM;
}

const PF_WorldSuite2 S_world_suite = {&GetPixelFormat};

// --- "PF Path Query Suite" 1 -------------------------------------------------------------

PF_Err NumPaths(PF_ProgPtr effect_ref, A_long* num_paths) {
  if (PF_Err err = SimHost::Current().Call("PF_NumPaths")) return err;
  Layer* layer = EffectLayer(effect_ref);
  if (!layer || !num_paths) return PF_Err_BAD_CALLBACK_PARAM;
  // The model lock is taken only after the injected-error check, so a failing call returns without
  // locking.
  std::lock_guard<std::recursive_mutex> lock(SimHost::Current().modelMutex());
  *num_paths = static_cast<A_long>(layer->masks.size());
  return PF_Err_NONE;
}

// Mask ids are the mask's index + 1, so 0 names no mask.
PF_Err PathInfo(PF_ProgPtr effect_ref, A_long index, PF_PathID* unique_id) {
  if (PF_Err err = SimHost::Current().Call("PF_PathInfo")) return err;
  Layer* layer = EffectLayer(effect_ref);
  if (!layer || !unique_id) return PF_Err_BAD_CALLBACK_PARAM;
  std::lock_guard<std::recursive_mutex> lock(SimHost::Current().modelMutex());
  if (index < 0 || static_cast<size_t>(index) >= layer->masks.size()) return PF_Err_BAD_CALLBACK_PARAM;
  *unique_id = index + 1;
  return PF_Err_NONE;
}

PF_Err CheckoutPath(PF_ProgPtr effect_ref, PF_PathID unique_id, A_long what_time, A_long time_step,
                    A_u_long time_scale, PF_PathOutlinePtr* path) {
  if (PF_Err err = SimHost::Current().Call("PF_CheckoutPath", "path " + std::to_string(unique_id) + " at " +
                                                                  TimeText(what_time, time_step, time_scale)))
    return err;
  Layer* layer = EffectLayer(effect_ref);
  // A zero time scale is refused because SecondsOf divides by it.
  if (!layer || !path || time_scale == 0) return PF_Err_BAD_CALLBACK_PARAM;
  *path = nullptr;
  double dsx, dsy;
  {
    std::lock_guard<std::mutex> lock(S_downsample_mutex);
    dsx = S_downsample_x;
    dsy = S_downsample_y;
  }
  // The copy stays owned here until it is complete. A return on a bad id frees it.
  auto checkout = std::make_unique<PathCheckout>();
  {
    std::lock_guard<std::recursive_mutex> lock(SimHost::Current().modelMutex());
    // Ids outside 1 to the mask count are refused. Id 0 never names a mask.
    if (unique_id <= 0 || static_cast<size_t>(unique_id) > layer->masks.size()) return PF_Err_BAD_CALLBACK_PARAM;
    // The effect's time is the effect layer's layer time, the time masks are keyed in.
    const Outline outline = layer->masks[unique_id - 1]->outline.At(SecondsOf(what_time, time_scale));
    checkout->id = unique_id;
    checkout->open = outline.open;
    for (const AEGP_MaskVertex& v : outline.vertices) {
      // Tangents are stored relative to the vertex and handed out as absolute points, then scaled.
      // For example, a vertex at (100, 50) with an out tangent of (10, 0), at a downsample of 1/2,
      // becomes the point (50, 25) with an out point of (55, 25).
      checkout->vertices.push_back(PF_PathVertex{v.x * dsx, v.y * dsy, (v.x + v.tan_in_x) * dsx,
                                                 (v.y + v.tan_in_y) * dsy, (v.x + v.tan_out_x) * dsx,
                                                 (v.y + v.tan_out_y) * dsy});
    }
  }
  *path = reinterpret_cast<PF_PathOutlinePtr>(checkout.get());
  // Ownership moves to the ledger here. Only CheckinPath frees the copy.
  SimHost::Current().ledger().Give(HandleKind::PathCheckout, checkout.release(),
                                   "path " + std::to_string(unique_id));
  return PF_Err_NONE;
}

// The changed flag goes into the log: a host marks a mask checked in as changed as edited.
PF_Err CheckinPath(PF_ProgPtr, PF_PathID unique_id, PF_Boolean changed, PF_PathOutlinePtr path) {
  // The injected error is kept and returned only after the path has been taken back.
  const PF_Err err = SimHost::Current().Call(
      "PF_CheckinPath", "path " + std::to_string(unique_id) + " changed " + std::to_string(changed ? 1 : 0));
  // The path goes back even when the call reports an error, so the host never leaks it.
  if (!path || !SimHost::Current().ledger().Take(HandleKind::PathCheckout, path)) return PF_Err_BAD_CALLBACK_PARAM;
  delete FromPath(path);
  return err;
}

const PF_PathQuerySuite1 S_path_query_suite = {&NumPaths, &PathInfo, &CheckoutPath, &CheckinPath};

// --- "PF Path Data Suite" 1 --------------------------------------------------------------

PF_Err PathIsOpen(PF_ProgPtr, PF_PathOutlinePtr path, PF_Boolean* open) {
  if (PF_Err err = SimHost::Current().Call("PF_PathIsOpen")) return err;
  if (!path || !open) return PF_Err_BAD_CALLBACK_PARAM;
  *open = FromPath(path)->open;
  return PF_Err_NONE;
}

PF_Err PathNumSegments(PF_ProgPtr, PF_PathOutlinePtr path, A_long* num_segments) {
  if (PF_Err err = SimHost::Current().Call("PF_PathNumSegments")) return err;
  if (!path || !num_segments) return PF_Err_BAD_CALLBACK_PARAM;
  const PathCheckout* p = FromPath(path);
  const A_long n = static_cast<A_long>(p->vertices.size());
  *num_segments = p->open ? std::max<A_long>(0, n - 1) : n;
  return PF_Err_NONE;
}

PF_Err PathVertexInfo(PF_ProgPtr, PF_PathOutlinePtr path, A_long which_vertex, PF_PathVertex* vertex) {
  if (PF_Err err = SimHost::Current().Call("PF_PathVertexInfo")) return err;
  if (!path || !vertex) return PF_Err_BAD_CALLBACK_PARAM;
  const PathCheckout* p = FromPath(path);
  // Indexes run from 0 to the vertex count of the checked-out copy, not the live mask.
  if (which_vertex < 0 || static_cast<size_t>(which_vertex) >= p->vertices.size()) return PF_Err_BAD_CALLBACK_PARAM;
  *vertex = p->vertices[which_vertex];
  return PF_Err_NONE;
}

const PF_PathDataSuite1 S_path_data_suite = {&PathIsOpen, &PathNumSegments, &PathVertexInfo};

template <class Pixel>
void FillRectT(PF_LayerDef* world, const PF_Rect& r, const Pixel& value) {
  // An all-zero pixel is filled with memset. Any other value is written pixel by pixel.
  static const Pixel kZero{};
  const bool zero = std::memcmp(&value, &kZero, sizeof(Pixel)) == 0;
  for (A_long y = r.top; y < r.bottom; ++y) {
    // Rows are stepped by rowbytes, so row padding is skipped. The caller has already clipped r to
    // the world.
    auto* row = reinterpret_cast<Pixel*>(static_cast<char*>(world->data) + static_cast<ptrdiff_t>(y) * world->rowbytes);
    if (zero) {
      std::memset(row + r.left, 0, static_cast<size_t>(r.right - r.left) * sizeof(Pixel));
    } else {
      std::fill(row + r.left, row + r.right, value);
    }
  }
}

}  // namespace

void SetPathSuiteDownsample(const PF_RationalScale& x, const PF_RationalScale& y) {
  std::lock_guard<std::mutex> lock(S_downsample_mutex);
  // Both factors are stored under one lock, so a checkout never sees x from one frame and y from
  // another.
  S_downsample_x = Factor(x);
  S_downsample_y = Factor(y);
}

PF_Err HostFill(PF_ProgPtr, const PF_Pixel* color, const PF_Rect* rect, PF_LayerDef* world) {
  if (PF_Err err = SimHost::Current().Call("fill")) return err;
  if (!world || !world->data || world->width <= 0 || world->height <= 0) return PF_Err_BAD_CALLBACK_PARAM;
  PF_PixelFormat format = PF_PixelFormat_INVALID;
  if (!LookupWorldFormat(world, &format))
    format = (world->world_flags & PF_WorldFlag_DEEP) ? PF_PixelFormat_ARGB64 : PF_PixelFormat_ARGB32;
  PF_Rect r{0, 0, world->width, world->height};
  if (rect) {
    r.left = std::max(r.left, rect->left);
    r.top = std::max(r.top, rect->top);
    r.right = std::min(r.right, rect->right);
    r.bottom = std::min(r.bottom, rect->bottom);
    // A rectangle outside the world clips to nothing. That counts as success with no pixels
    // written.
    if (r.left >= r.right || r.top >= r.bottom) return PF_Err_NONE;
  }
  // A null colour fills with transparent black, which takes the memset path.
  const PF_Pixel c = color ? *color : PF_Pixel{0, 0, 0, 0};
  switch (format) {
    case PF_PixelFormat_ARGB128: {
      // 8-bit channels become floats in the range 0 to 1. For example, 255 becomes 1.0.
      auto f = [](A_u_char v) { return v / 255.0f; };
      FillRectT(world, r, PF_PixelFloat{f(c.alpha), f(c.red), f(c.green), f(c.blue)});
      break;
    }
    case PF_PixelFormat_ARGB64: {
      // Scales to the 16-bit range, whose full value is 32768. For example, 255 gives 32768 and
      // 128 gives 4194304 / 255 = 16448.
      auto s = [](A_u_char v) { return static_cast<A_u_short>(v * 32768 / 255); };
      FillRectT(world, r, PF_Pixel16{s(c.alpha), s(c.red), s(c.green), s(c.blue)});
      break;
    }
    default:
      // ARGB32 worlds, and any format not handled above, take the 8-bit pixel unchanged.
      FillRectT(world, r, c);
  }
  return PF_Err_NONE;
}

void RegisterPFSuites(SimHost& host) {
  // The host hands out these static tables. They must outlive every plug-in call.
  host.RegisterSuite(kPFWorldSuite, kPFWorldSuiteVersion2, &S_world_suite);
  host.RegisterSuite(kPFPathQuerySuite, kPFPathQuerySuiteVersion1, &S_path_query_suite);
  host.RegisterSuite(kPFPathDataSuite, kPFPathDataSuiteVersion1, &S_path_data_suite);
}

}  // namespace sim
