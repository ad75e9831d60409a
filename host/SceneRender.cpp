/*
 * Renders one scene frame through a loaded plug-in. RenderSceneFile loads the plug-in and the
 * scene, starts the driver, applies the controls and hands off to RenderSceneFrame.
 * RenderSceneFrame turns the effect layer's picture and the instance pictures into input worlds,
 * fills the driver's time and size settings, then runs either the legacy render or smart
 * pre-render followed by smart render. The cache-key head and the output pixels go back in
 * SceneFrame.
 */
#include "SceneRender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <stdexcept>

#include "FrameRender.h"
#include "ImageIO.h"
#include "World.h"

namespace sim {

namespace {

// Depth 32 gives the float ARGB128 format and 16 gives ARGB64; any other depth falls back to 8-bit
// ARGB32.
PF_PixelFormat FormatOfDepth(int depth) {
  return depth == 32 ? PF_PixelFormat_ARGB128 : depth == 16 ? PF_PixelFormat_ARGB64 : PF_PixelFormat_ARGB32;
}

// Turns a downsample ratio into a whole-pixel divisor. For example, 1/2 gives lround(2/1) = 2 and
// 2/3 gives lround(1.5) = 2. A zero or negative part means no downsampling, and the result is
// never below 1.
int Divisor(const PF_RationalScale& s) {
  return s.num > 0 && s.den > 0 ? std::max(1, static_cast<int>(std::lround(double(s.den) / s.num))) : 1;
}

// Pre-render may grow the output beyond the layer by at most this much on each side.
constexpr A_long kRequestMargin = 5000;

// The head the effect mixes into the cache key: three int32, whether any path layer was
// read, how many crossings it found and over how many shutter samples.
void ReadCacheKeyHead(const FrameContext& frame, SceneFrame* result) {
  // Only bytes 4..11 are used, as crossings and samples. When fewer than 12 bytes were mixed in,
  // the result keeps its defaults (crossings -1).
  int32_t head[3];
  if (frame.guidBytes.size() < sizeof head) return;
  std::memcpy(head, frame.guidBytes.data(), sizeof head);
  result->crossings = head[1];
  result->samples = head[2];
}

}  // namespace

// The input world's size, not the composition's, becomes the settings' width and height. A smart
// render is sized from pre-render's result_rect, and pre-render data is always released after a
// smart render, whatever the outcome.
bool RenderSceneFrame(FrameDriver& driver, const Scene& scene, SceneFrame* result, std::string* error) {
  SimHost& host = driver.host();
  const PF_PixelFormat format = FormatOfDepth(scene.render.depth);
  const int fx = Divisor(scene.render.downsampleX), fy = Divisor(scene.render.downsampleY);

  FrameWorlds worlds;
  double fps = 24.0;
  double effectSeconds = scene.render.timeSeconds;
  {
    // The model lock is held only while the project's layer and instance pictures are turned into
    // worlds. The plug-in calls below run without it.
    std::lock_guard<std::recursive_mutex> lock(host.modelMutex());
    const Layer* layer = scene.effectLayer;
    if (!layer) {
      *error = "the scene names no effect layer";
      return false;
    }
    fps = scene.effectComp->fps;
    // Converts scene time to the layer's own time, so a layer starting at 2 s rendered at 5 s is
    // asked for 3 s.
    effectSeconds -= layer->startOffset;
    // Pictures go straight into worlds of the frame's format; only a downsampled frame passes
    // through a reduced copy.
    auto worldOf = [&](const Image& image) {
      return fx > 1 || fy > 1 ? WorldFromImage(DownsampleImage(image, fx, fy), format) : WorldFromImage(image, format);
    };
    // Text, shape and precomposition layers have no pixels of their own here: a transparent
    // input of the composition's size.
    if (const Image* image = LayerImage(host.project(), *layer))
      worlds.input = worldOf(*image);
    else
      worlds.input = std::make_unique<OwnedWorld>(format, (scene.effectComp->width + fx - 1) / fx,
                                                  (scene.effectComp->height + fy - 1) / fy);
    // A slot with no instance picture keeps a null world.
    for (int k = 0; k < kInstanceSlots; ++k) {
      if (const Image* instance = InstanceImage(host, k)) worlds.instances[static_cast<size_t>(k)] = worldOf(*instance);
    }
  }
  // These are the sizes after downsampling. A blank input for a 1921-wide composition at divisor 2
  // is (1921 + 1) / 2 = 961 wide.
  const int inputWidth = worlds.input->width(), inputHeight = worlds.input->height();

  InDataSettings& s = driver.settings;
  // Hundredths of a frame: 24 fps gives time_scale 2400 and time_step 100, so 1.5 s becomes
  // current_time 3600. The max keeps the scale at least 1 for tiny or zero fps.
  s.time_scale = static_cast<A_u_long>(std::max(1L, std::lround(fps * 100.0)));
  s.time_step = 100;
  s.current_time = static_cast<A_long>(std::lround(effectSeconds * s.time_scale));
  s.width = inputWidth;
  s.height = inputHeight;
  s.downsample_x = scene.render.downsampleX;
  s.downsample_y = scene.render.downsampleY;
  s.pre_effect_source_origin_x = 0;
  s.pre_effect_source_origin_y = 0;
  PrepareFrameHost(driver);

  // The output world comes later: its size is pre-render's answer.
  FrameContext frame;
  // Input and instance worlds are attached now; frame.output stays unset until the output world
  // exists.
  UseFrameWorlds(worlds, &frame);

  // The legacy path mixes nothing into the cache key, so crossings stays -1, and its output
  // matches the input at the origin.
  if (scene.render.legacy) {
    worlds.output = std::make_unique<OwnedWorld>(format, inputWidth, inputHeight);
    frame.output = worlds.output->def();
    result->outputRect = PF_LRect{0, 0, inputWidth, inputHeight};
    result->err = RunLegacyRender(driver, &frame);
  } else {
    // With a 100x100 input, the request is -5000..5100 on both axes.
    frame.request.rect = PF_LRect{-kRequestMargin, -kRequestMargin, inputWidth + kRequestMargin,
                                  inputHeight + kRequestMargin};
    PF_PreRenderOutput pre{};
    result->err = RunSmartPreRender(driver, &frame, &pre);
    // Read even when pre-render failed; the head is taken only if the plug-in wrote at least three
    // int32.
    ReadCacheKeyHead(frame, result);
    const PF_LRect r = pre.result_rect;
    // Widened before subtracting so that bounds near the A_long limits cannot overflow, and so the
    // area and byte products below fit.
    const long long outWidth = static_cast<long long>(r.right) - r.left, outHeight = static_cast<long long>(r.bottom) - r.top;
    if (!result->err && (outWidth <= 0 || outHeight <= 0)) {
      *error = "pre-render answered an empty output";
      result->err = PF_Err_INTERNAL_STRUCT_DAMAGED;
    } else if (!result->err && (outWidth * outHeight > kMaxPicturePixels ||
                                outWidth * outHeight * static_cast<long long>(BytesPerPixelOf(format)) > kMaxPictureBytes)) {
      // Grown bounds can ask for far more than the input; the world is not made then.
      *error = "pre-render asked for an output of " + std::to_string(outWidth) + "x" + std::to_string(outHeight) +
               " pixels, more than one picture may hold (" + std::to_string(kMaxPicturePixels) + " pixels, " +
               std::to_string(kMaxPictureBytes >> 20) + " MiB)";
      result->err = PF_Err_OUT_OF_MEMORY;
    }
    if (!result->err) {
      WorldLayout layout;
      layout.originX = r.left;
      layout.originY = r.top;
      // The world's origin is the rect's top-left, so output pixels line up with the input's pixel
      // space even when the rect starts at negative coordinates.
      worlds.output = std::make_unique<OwnedWorld>(format, r.right - r.left, r.bottom - r.top, layout);
      frame.output = worlds.output->def();
      frame.request.rect = r;
      result->outputRect = r;
      result->err = RunSmartRender(driver, &frame, pre.pre_render_data);
    }
    // Runs on every smart path, including an empty or oversized answer, because pre-render may
    // have allocated data before those checks.
    DeletePreRenderData(driver, pre);
  }
  ReleaseLeftoverCheckouts(&frame);
  // Only an output world that was actually made yields pixels; a failed pre-render leaves
  // result->image untouched.
  if (worlds.output) result->image = worlds.output->TakeImage();
  // An earlier, more specific message is kept; only a bare error code gets this generic text.
  if (result->err && error->empty()) *error = "the plug-in returned error " + std::to_string(result->err);
  return result->err == PF_Err_NONE;
}

// Each step returns false with *error set at the first failure. Load errors arrive as
// std::runtime_error, start-up errors as a nonzero PF_Err.
bool RenderSceneFile(const std::string& scenePath, const std::string& pluginPath, SceneFrame* frame,
                     Scene* sceneOut, std::string* error) {
  const PluginModule* plugin = nullptr;
  try {
    plugin = &PluginModule::Load(pluginPath);
  } catch (const std::runtime_error& e) {
    *error = e.what();
    return false;
  }
  SimHost host;
  Scene scene;
  if (!LoadScene(scenePath, host, &scene, error)) return false;
  FrameDriver driver(host, plugin->entryPoints());
  if (PF_Err err = driver.Start()) {
    *error = "plug-in start-up failed with error " + std::to_string(err);
    return false;
  }
  if (!ApplySceneParams(host, scene, error)) return false;
  const bool ok = RenderSceneFrame(driver, scene, frame, error);
  // The scene is copied out once rendering was attempted, even when it failed, but not when an
  // earlier step stopped.
  if (sceneOut) *sceneOut = scene;
  return ok;
}

}  // namespace sim
