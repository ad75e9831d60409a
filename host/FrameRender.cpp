/*
 * Runs one frame through the plug-in's entry point for smart pre-render, smart render or legacy
 * render, and supplies the callbacks the plug-in calls during those commands. Each Run function
 * puts the frame's FrameContext in a thread-local pointer for the length of effectMain, so
 * callbacks that receive only a PF_ProgPtr still find their frame. Every callback logs itself into
 * the context first, then returns any nonzero result of SimHost::Current().Call, and only then
 * hands out worlds and records checkouts in the host ledger. MakeFrameWorlds builds owned worlds
 * from project images, and UseFrameWorlds points a context at them; those worlds must outlive the
 * render.
 */
#include "FrameRender.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "PFSuites.h"
#include "Scene.h"

namespace sim {

namespace {

// The frame the calling thread renders; the callbacks carry no pointer of their own.
thread_local FrameContext* S_frame = nullptr;

// Saves the thread's previous frame and restores it on destruction, so a nested render on the same
// thread gets the outer frame back on every return path; copying is deleted so no two objects
// restore the same saved pointer.
class ScopedFrame {
 public:
  explicit ScopedFrame(FrameContext* frame) : previous_(S_frame) { S_frame = frame; }
  ~ScopedFrame() { S_frame = previous_; }
  ScopedFrame(const ScopedFrame&) = delete;
  ScopedFrame& operator=(const ScopedFrame&) = delete;

 private:
  FrameContext* previous_;
};

// Slot 0 is the input (id 0), slots 1..5 the instance layers (ids 31..35); -1 for any other.
int SlotOfId(A_long id) {
  if (id == 0) return 0;
  // For example, id 33 maps to slot 1 + (33 - 31) = 3, which is instances[2]; id 36 or 1 maps to
  // -1.
  if (id >= kInstanceCheckoutId && id < kInstanceCheckoutId + kInstanceSlots) return 1 + (id - kInstanceCheckoutId);
  return -1;
}

std::string LayerWhat(A_long id) { return "layer pixels id " + std::to_string(id); }

// Starts from ARGB32 so a null world reports 8 bits; only ARGB128 and ARGB64 give 32 and 16.
A_short BitDepthOf(const PF_LayerDef* world) {
  PF_PixelFormat format = PF_PixelFormat_ARGB32;
  if (world) LookupWorldFormat(world, &format);
  switch (format) {
    case PF_PixelFormat_ARGB128: return 32;
    case PF_PixelFormat_ARGB64: return 16;
    default: return 8;
  }
}

// --- Smart-render callbacks -------------------------------------------------------------------

PF_Err CheckoutLayerPixels(PF_ProgPtr, A_long id, PF_LayerDef** pixels) {
  FrameContext* f = S_frame;
  // Cleared before any check so every early return leaves the plug-in holding null rather than a
  // stale pointer.
  if (pixels) *pixels = nullptr;
  // Logged before the error check, so calls that fail still appear in the call list.
  if (f) f->calls.push_back({"checkout_layer_pixels", id});
  if (A_Err err = SimHost::Current().Call("checkout_layer_pixels")) return err;
  const int slot = SlotOfId(id);
  // Fails when no frame is rendering on this thread, when there is nowhere to write the world, or
  // when the id names no slot.
  if (!f || !pixels || slot < 0) return PF_Err_BAD_CALLBACK_PARAM;
  PF_LayerDef* world = slot == 0 ? f->input : f->instances[static_cast<size_t>(slot - 1)];
  *pixels = world;
  // An instance slot with no layer returns success with null pixels and records no checkout, so
  // there is nothing to check in.
  if (world) {
    SimHost::Current().ledger().Give(HandleKind::LayerCheckout, &f->layerTokens[static_cast<size_t>(slot)],
                                     LayerWhat(id));
    // The flag tells RunSmartRender and ReleaseLeftoverCheckouts which slots still hold a ledger
    // entry to take back.
    f->layerOut[static_cast<size_t>(slot)] = true;
  }
  return PF_Err_NONE;
}

PF_Err CheckoutOutput(PF_ProgPtr, PF_LayerDef** output) {
  FrameContext* f = S_frame;
  if (output) *output = nullptr;
  if (f) f->calls.push_back({"checkout_output", 0});
  if (A_Err err = SimHost::Current().Call("checkout_output")) return err;
  if (!f || !output) return PF_Err_BAD_CALLBACK_PARAM;
  *output = f->output;
  // A null output world is handed out as null and leaves no checkout outstanding.
  if (f->output) {
    SimHost::Current().ledger().Give(HandleKind::LayerCheckout, &f->outputToken, "output");
    f->outputOut = true;
  }
  return PF_Err_NONE;
}

PF_Err CheckinLayerPixels(PF_ProgPtr, A_long id) {
  FrameContext* f = S_frame;
  if (f) f->calls.push_back({"checkin_layer_pixels", id});
  // The error is kept instead of returned here, so the check-in below still happens.
  const A_Err err = SimHost::Current().Call("checkin_layer_pixels");
  const int slot = SlotOfId(id);
  // An unknown id or a missing frame returns this error in place of any error from the call above.
  if (!f || slot < 0) return PF_Err_BAD_CALLBACK_PARAM;
  // Taken back even when the call reports an error; a second check-in shows in the ledger.
  SimHost::Current().ledger().Take(HandleKind::LayerCheckout, &f->layerTokens[static_cast<size_t>(slot)]);
  f->layerOut[static_cast<size_t>(slot)] = false;
  return err;
}

// --- Pre-render callbacks ---------------------------------------------------------------------

PF_Err CheckoutLayer(PF_ProgPtr, PF_ParamIndex index, A_long checkout_id, const PF_RenderRequest* req, A_long,
                     A_long, A_u_long, PF_CheckoutResult* result) {
  FrameContext* f = S_frame;
  // Zeroed first so the rects not set below, such as result_rect when there is no overlap, stay
  // zero.
  if (result) std::memset(result, 0, sizeof *result);
  if (f) f->calls.push_back({"checkout_layer", checkout_id});
  if (A_Err err = SimHost::Current().Call("checkout_layer")) return err;
  // Looks up the parameter index, not checkout_id, which is only logged.
  const int slot = SlotOfId(index);
  if (!f || !req || !result || slot < 0) return PF_Err_BAD_CALLBACK_PARAM;
  const PreRenderLayer& layer = f->preRenderLayers[static_cast<size_t>(slot)];
  result->par_num_over_den = 1.0;
  if (layer.present) {
    // The result is the request clipped to the layer: request {0,0,100,100} and layer
    // {50,20,200,80} give {50,20,100,80}; an empty overlap leaves result_rect zero while
    // max_result_rect is still the whole layer.
    PF_LRect r{std::max(req->rect.left, layer.rect.left), std::max(req->rect.top, layer.rect.top),
               std::min(req->rect.right, layer.rect.right), std::min(req->rect.bottom, layer.rect.bottom)};
    if (r.left < r.right && r.top < r.bottom) result->result_rect = r;
    result->max_result_rect = layer.rect;
  }
  // A copy is recorded even for an absent layer, zero apart from the 1.0 pixel aspect.
  f->checkoutResults.push_back(*result);
  return PF_Err_NONE;
}

PF_Err GuidMixInPtr(PF_ProgPtr, A_u_long buf_size, const void* buf) {
  FrameContext* f = S_frame;
  if (f) f->calls.push_back({"GuidMixInPtr", static_cast<A_long>(buf_size)});
  if (A_Err err = SimHost::Current().Call("GuidMixInPtr")) return err;
  // A null buffer with size 0 is accepted and appends nothing.
  if (!f || (!buf && buf_size)) return PF_Err_BAD_CALLBACK_PARAM;
  const auto* bytes = static_cast<const unsigned char*>(buf);
  // Buffers are concatenated in call order with nothing between them.
  f->guidBytes.insert(f->guidBytes.end(), bytes, bytes + buf_size);
  return PF_Err_NONE;
}

void EnsureFrameHost(FrameDriver& driver) {
  // The fill pointer marks a driver already prepared, so a prepared driver keeps its path-suite
  // downsample until PrepareFrameHost is called again.
  if (driver.utils.fill != &HostFill) PrepareFrameHost(driver);
}

}  // namespace

void PrepareFrameHost(FrameDriver& driver) {
  driver.utils.fill = &HostFill;
  SetPathSuiteDownsample(driver.settings.downsample_x, driver.settings.downsample_y);
}

PF_Err RunSmartRender(FrameDriver& driver, FrameContext* frame, void* preRenderData) {
  EnsureFrameHost(driver);
  PF_SmartRenderInput input{};
  input.output_request = frame->request;
  // Bit depth follows the output world's format; a null output reports 8.
  input.bitdepth = BitDepthOf(frame->output);
  input.pre_render_data = preRenderData;
  PF_SmartRenderCallbacks cb{&CheckoutLayerPixels, &CheckoutOutput, &CheckinLayerPixels};
  PF_SmartRenderExtra extra{&input, &cb};
  PF_InData in = driver.MakeInData();
  PF_OutData out{};
  PF_Err err;
  {
    // The scope ends with the block, so the frame is unset before the host's own check-ins below.
    ScopedFrame scope(frame);
    err = driver.plugin().effectMain(PF_Cmd_SMART_RENDER, &in, &out, nullptr, nullptr, &extra);
  }
  // The input and the output are the host's to check in.
  if (frame->layerOut[0]) {
    driver.host().ledger().Take(HandleKind::LayerCheckout, &frame->layerTokens[0]);
    frame->layerOut[0] = false;
  }
  if (frame->outputOut) {
    driver.host().ledger().Take(HandleKind::LayerCheckout, &frame->outputToken);
    frame->outputOut = false;
  }
  return err;
}

int ReleaseLeftoverCheckouts(FrameContext* frame) {
  int released = 0;
  // Starts at 1 so the input slot, which RunSmartRender handles, is skipped.
  for (size_t slot = 1; slot < frame->layerOut.size(); ++slot) {
    if (!frame->layerOut[slot]) continue;
    SimHost::Current().ledger().Take(HandleKind::LayerCheckout, &frame->layerTokens[slot]);
    frame->layerOut[slot] = false;
    ++released;
  }
  return released;
}

PF_Err RunSmartPreRender(FrameDriver& driver, FrameContext* frame, PF_PreRenderOutput* out) {
  EnsureFrameHost(driver);
  // Zeroed so the block pointer and its deleter stay null unless the plug-in sets them;
  // DeletePreRenderData depends on that.
  std::memset(out, 0, sizeof *out);
  PF_PreRenderInput input{};
  input.output_request = frame->request;
  input.bitdepth = BitDepthOf(frame->output);
  PF_PreRenderCallbacks cb{&CheckoutLayer, &GuidMixInPtr};
  PF_PreRenderExtra extra{&input, out, &cb};
  PF_InData in = driver.MakeInData();
  PF_OutData outData{};
  PF_Err err;
  {
    ScopedFrame scope(frame);
    err = driver.plugin().effectMain(PF_Cmd_SMART_PRE_RENDER, &in, &outData, nullptr, nullptr, &extra);
  }
  if (out->pre_render_data)
    driver.host().ledger().Give(HandleKind::PreRenderData, out->pre_render_data, "pre-render data");
  return err;
}

void DeletePreRenderData(FrameDriver& driver, const PF_PreRenderOutput& pre) {
  // A block without a deleter is never taken back and stays outstanding in the ledger.
  if (!pre.pre_render_data || !pre.delete_pre_render_data_func) return;
  pre.delete_pre_render_data_func(pre.pre_render_data);
  // Only the address is used after the deleter ran; the block is not read.
  driver.host().ledger().Take(HandleKind::PreRenderData, pre.pre_render_data);
}

PF_Err RunSmartFrame(FrameDriver& driver, FrameContext* frame) {
  PF_PreRenderOutput pre{};
  PF_Err err = RunSmartPreRender(driver, frame, &pre);
  // Render is skipped on a pre-render error, but the deleter still runs on any block pre-render
  // left behind.
  if (!err) err = RunSmartRender(driver, frame, pre.pre_render_data);
  DeletePreRenderData(driver, pre);
  return err;
}

PF_Err RunLegacyRender(FrameDriver& driver, FrameContext* frame) {
  EnsureFrameHost(driver);
  // The parameters the plug-in declared, at the frame's time, with room for every instance layer.
  std::vector<PF_ParamDef> records;
  {
    // The model lock is held only while parameter values are read.
    std::lock_guard<std::recursive_mutex> lock(driver.host().modelMutex());
    const EffectInstance& effect = driver.host().effect();
    const double seconds = SecondsOf(driver.settings.current_time, driver.settings.time_scale);
    for (size_t i = 0; i < effect.params.size(); ++i)
      records.push_back(ParamAtTime(effect, static_cast<int>(i), seconds));
  }
  // Grown so index 35 exists; with 3 declared parameters there are 36 records, and records 3..35
  // are value-initialized to zero.
  records.resize(std::max<size_t>(records.size(), kInstanceCheckoutId + kInstanceSlots));
  auto setWorld = [&](int index, PF_LayerDef* world) {
    // Cleared first so a slot with no world passes an all-zero layer def.
    std::memset(&records[static_cast<size_t>(index)].u.ld, 0, sizeof(PF_LayerDef));
    if (world) records[static_cast<size_t>(index)].u.ld = *world;
  };
  setWorld(0, frame->input);
  for (int k = 0; k < kInstanceSlots; ++k) setWorld(kInstanceCheckoutId + k, frame->instances[static_cast<size_t>(k)]);
  // These point into records, so records must not grow again after this line.
  std::vector<PF_ParamDef*> pointers(records.size());
  for (size_t i = 0; i < records.size(); ++i) pointers[i] = &records[i];
  PF_InData in = driver.MakeInData();
  PF_OutData out{};
  ScopedFrame scope(frame);
  return driver.plugin().effectMain(PF_Cmd_RENDER, &in, &out, pointers.data(), frame->output, nullptr);
}

const Image* InstanceImage(SimHost& host, int slot) {
  const auto& layerParams = host.effect().layerParams;
  // Slot k reads the layer parameter with id 31 + k; a missing entry or a zero layer id gives
  // null.
  auto it = layerParams.find(kInstanceCheckoutId + slot);
  const Layer* layer = it != layerParams.end() && it->second ? host.project().FindLayer(it->second) : nullptr;
  return layer ? LayerImage(host.project(), *layer) : nullptr;
}

FrameWorlds MakeFrameWorlds(SimHost& host, PF_PixelFormat format, int outputWidth, int outputHeight) {
  FrameWorlds worlds;
  std::lock_guard<std::recursive_mutex> lock(host.modelMutex());
  const EffectInstance& effect = host.effect();
  const Image* inputImage = effect.layer ? LayerImage(host.project(), *effect.layer) : nullptr;
  // With no effect layer or no image, the input is a blank world the size of the output.
  worlds.input = inputImage ? WorldFromImage(*inputImage, format)
                            : std::make_unique<OwnedWorld>(format, outputWidth, outputHeight);
  worlds.output = std::make_unique<OwnedWorld>(format, outputWidth, outputHeight);
  for (int k = 0; k < kInstanceSlots; ++k) {
    if (const Image* image = InstanceImage(host, k))
      worlds.instances[static_cast<size_t>(k)] = WorldFromImage(*image, format);
  }
  return worlds;
}

void UseFrameWorlds(FrameWorlds& worlds, FrameContext* frame) {
  auto rectOf = [](const OwnedWorld& w) {
    // Each world is placed at the origin, so its rect is simply its size.
    return PreRenderLayer{true, PF_LRect{0, 0, w.width(), w.height()}};
  };
  frame->input = worlds.input ? worlds.input->def() : nullptr;
  frame->output = worlds.output ? worlds.output->def() : nullptr;
  // An absent world marks the slot not present, so CheckoutLayer returns zero rects for it.
  frame->preRenderLayers[0] = worlds.input ? rectOf(*worlds.input) : PreRenderLayer{};
  for (int k = 0; k < kInstanceSlots; ++k) {
    const auto& w = worlds.instances[static_cast<size_t>(k)];
    frame->instances[static_cast<size_t>(k)] = w ? w->def() : nullptr;
    frame->preRenderLayers[static_cast<size_t>(1 + k)] = w ? rectOf(*w) : PreRenderLayer{};
  }
  // The request covers the whole output; with no output the existing request rect is left as it
  // was.
  if (frame->output) frame->request.rect = PF_LRect{0, 0, frame->output->width, frame->output->height};
}

}  // namespace sim
