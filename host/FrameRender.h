// The frame driver's render side: smart pre-render, smart render and the legacy render as the
// host runs them, with the callbacks they use. Each frame keeps its state in a FrameContext
// that the callbacks find through the calling thread, so frames may render on several
// threads at once.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "FrameDriver.h"
#include "World.h"

namespace sim {

inline constexpr int kInstanceSlots = 5;
inline constexpr A_long kInstanceCheckoutId = 31;  // "Layer 1".."Layer 5" use ids 31..35

// One callback as the plug-in made it, with the checkout id or parameter index it named.
struct FrameCall {
  std::string name;
  A_long id = 0;
};

// A layer as pre-render's checkout_layer sees it: where its pixels lie in the frame's space.
struct PreRenderLayer {
  bool present = false;
  PF_LRect rect{};
};

// What the host hands out and records during one frame. The worlds belong to the caller.
struct FrameContext {
  PF_LayerDef* input = nullptr;                          // checkout id 0
  PF_LayerDef* output = nullptr;                         // checkout_output (null is allowed)
  std::array<PF_LayerDef*, kInstanceSlots> instances{};  // ids 31..35; null: no layer set

  // Pre-render: layer 0 and 31..35 by slot (0 input, 1..5 instances).
  std::array<PreRenderLayer, 1 + kInstanceSlots> preRenderLayers{};
  PF_RenderRequest request{};

  std::vector<FrameCall> calls;            // smart-render and pre-render callbacks in order
  std::vector<unsigned char> guidBytes;    // every GuidMixInPtr buffer, appended
  std::vector<PF_CheckoutResult> checkoutResults;

  // Ledger tokens of the layer checkouts still outstanding, by id (0, 31..35) and the output.
  std::array<char, 1 + kInstanceSlots> layerTokens{};
  char outputToken = 0;
  std::array<bool, 1 + kInstanceSlots> layerOut{};
  bool outputOut = false;
};

// Runs smart render with the given pre-render data. Afterwards the host checks the input and
// the output in itself; instance checkouts the plug-in left out stay outstanding.
PF_Err RunSmartRender(FrameDriver& driver, FrameContext* frame, void* preRenderData);

// Returns instance checkouts the plug-in did not check in, as the host does when a frame ends;
// the count of those it had to return.
int ReleaseLeftoverCheckouts(FrameContext* frame);

// Runs smart pre-render with frame->request; the output record is the plug-in's answer.
PF_Err RunSmartPreRender(FrameDriver& driver, FrameContext* frame, PF_PreRenderOutput* out);

// Calls pre-render's deleter on its block, as the host does when the frame ends, and takes the
// block back in the ledger. Nothing happens when there is no block or no deleter.
void DeletePreRenderData(FrameDriver& driver, const PF_PreRenderOutput& pre);

// Smart pre-render, then smart render with its block, then the block's deleter, as the host
// renders one frame. A pre-render error ends the frame after the deleter.
PF_Err RunSmartFrame(FrameDriver& driver, FrameContext* frame);

// The legacy render command: every parameter's value at the current time, layer parameters
// 0 and 31..35 carrying the input and instance worlds (a zero world where there is none).
PF_Err RunLegacyRender(FrameDriver& driver, FrameContext* frame);

// The utility fill and the path suites' downsample for the frame about to be rendered.
void PrepareFrameHost(FrameDriver& driver);

// The image of the layer that instance slot k ("Layer k+1") names, or null when it names none
// or the layer has no pixels. The caller holds the model lock.
const Image* InstanceImage(SimHost& host, int slot);

// Worlds for a frame of the effect layer in one pixel format: the input from the effect
// layer's image and the instances from the images of the layers "Layer 1".."Layer 5" name.
struct FrameWorlds {
  std::unique_ptr<OwnedWorld> input;
  std::unique_ptr<OwnedWorld> output;
  std::array<std::unique_ptr<OwnedWorld>, kInstanceSlots> instances;
};
FrameWorlds MakeFrameWorlds(SimHost& host, PF_PixelFormat format, int outputWidth, int outputHeight);
// Points the frame's worlds at the ones given (output and instances may be null).
void UseFrameWorlds(FrameWorlds& worlds, FrameContext* frame);

}  // namespace sim
