// Renders a loaded scene's frame through the plug-in as the host would: the effect layer's
// image (downsampled as asked) is the input, the output is sized by pre-render's answer.
#pragma once

#include <string>

#include "FrameDriver.h"
#include "Scene.h"

namespace sim {

struct SceneFrame {
  Image image;                 // the output world's pixels, in its format
  PF_LRect outputRect{};       // where the output lies in the input's pixel space
  PF_Err err = PF_Err_NONE;    // the command's result
  // What pre-render mixed into the cache key first: the crossings found over all shutter
  // samples and the number of samples; -1 when it mixed in nothing (the legacy render).
  long long crossings = -1;
  int samples = 0;
};

// The driver must have run Start() and the scene's controls must be applied. Settings for time,
// size and downsample are taken from the scene; the frame's pixel format from its depth.
bool RenderSceneFrame(FrameDriver& driver, const Scene& scene, SceneFrame* frame, std::string* error);

// Loads the plug-in, the scene, runs global and parameter set-up, applies the controls and
// renders the frame: everything the renderer does, for one call.
bool RenderSceneFile(const std::string& scenePath, const std::string& pluginPath, SceneFrame* frame,
                     Scene* sceneOut, std::string* error);

}  // namespace sim
