// "AEGP Stream Suite" 11, "AEGP Dynamic Stream Suite" 5 and "AEGP Mask Outline Suite" 5 over
// the project model. Stream references and path values live in a registry here so that a
// test that leaks one on purpose still frees its memory; the ledger is what reports the leak.
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "ModelHandles.h"
#include "Streams.h"

namespace sim {

namespace {

// Owns every live StreamRef, and every outline behind a stream value, keyed by address. Dispose
// calls erase entries, which frees them, and RegisterStreamSuites empties the registry when a new
// host starts.
struct StreamRegistry {
  std::mutex mutex;
  std::map<const StreamRef*, std::unique_ptr<StreamRef>> refs;
  // Keyed by the address of the caller's value record; path values own an outline.
  std::map<const AEGP_StreamValue2*, std::unique_ptr<OutlineValue>> values;
};

// A function-local static, so one registry outlives and is shared across successive hosts.
StreamRegistry& S_registry() {
  static StreamRegistry registry;
  return registry;
}

// A handle counts as live only while its StreamRef is in the registry. Disposed or unknown handles
// are turned away before anyone dereferences them.
bool LiveRef(const StreamRef* s) {
  StreamRegistry& r = S_registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  return s && r.refs.count(s) != 0;
}

// A linear search, because outlines are found by the address handed out as the mask handle, not by
// the value-record key.
bool LiveOutline(const OutlineValue* v) {
  StreamRegistry& r = S_registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (!v) return false;
  for (const auto& entry : r.values)
    if (entry.second.get() == v) return true;
  return false;
}

std::string StreamName(const StreamRef& s) {
  switch (s.kind) {
    // A layer root without Contents has no node and gets an empty name.
    case StreamRef::Kind::LayerRoot: return s.node ? s.node->matchName : std::string();
    case StreamRef::Kind::ShapeNode: return s.node->matchName;
    case StreamRef::Kind::MaskOutline: return "ADBE Mask Shape";
    // Effect-parameter streams report an empty match name.
    case StreamRef::Kind::EffectParam: return std::string();
  }
  return std::string();
}

// The name is computed before ownership moves into the registry, and the ledger entry follows.
// Each call makes a new record, so two requests for the same stream give two handles that must
// each be disposed.
AEGP_StreamRefH GiveStream(std::unique_ptr<StreamRef> s) {
  StreamRef* raw = s.get();
  const std::string what = "stream " + StreamName(*raw);
  {
    StreamRegistry& r = S_registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.refs[raw] = std::move(s);
  }
  SimHost::Current().ledger().Give(HandleKind::Stream, raw, what);
  return ToHandle(raw);
}

// A layer root is a group even without a Contents node; a shape node is a group unless it is a
// leaf.
bool IsGroup(const StreamRef& s) {
  if (s.kind == StreamRef::Kind::LayerRoot) return true;
  return s.kind == StreamRef::Kind::ShapeNode && s.node->groupingType != AEGP_StreamGroupingType_LEAF;
}

// --- "AEGP Stream Suite" 11 ----------------------------------------------------------------

A_Err GetNewMaskStream(AEGP_PluginID, AEGP_MaskRefH maskH, AEGP_MaskStream which, AEGP_StreamRefH* stream) {
  SimHost& host = SimHost::Current();
  // Logging comes first, so a FailCall rule returns its error before any argument is checked and
  // before *stream is cleared.
  if (A_Err err = host.Call("AEGP_GetNewMaskStream")) return err;
  if (!stream) return kSimCallFailed;
  *stream = nullptr;
  const MaskRef* mask = FromHandle(maskH);
  // Only a mask's outline stream is served; any other AEGP_MaskStream fails.
  if (!mask || !mask->mask || which != AEGP_MaskStream_OUTLINE) return kSimCallFailed;
  // The model lock is recursive, so suite code that re-enters the model while holding it won't
  // deadlock.
  std::lock_guard<std::recursive_mutex> model(host.modelMutex());
  auto s = std::make_unique<StreamRef>();
  s->kind = StreamRef::Kind::MaskOutline;
  s->mask = mask->mask;
  s->layer = mask->layer;
  *stream = GiveStream(std::move(s));
  return 0;
}

A_Err GetNewEffectStreamByIndex(AEGP_PluginID, AEGP_EffectRefH effectH, PF_ParamIndex index,
                                AEGP_StreamRefH* stream) {
  SimHost& host = SimHost::Current();
  if (A_Err err = host.Call("AEGP_GetNewEffectStreamByIndex")) return err;
  if (!stream) return kSimCallFailed;
  *stream = nullptr;
  const EffectRef* ref = FromHandle(effectH);
  EffectInstance* effect = ref ? ref->effect : nullptr;
  if (!effect) return kSimCallFailed;
  std::lock_guard<std::recursive_mutex> model(host.modelMutex());
  // An index passes if it is a declared parameter or a layer-parameter key. With 3 declared
  // parameters, index 2 passes, and index 5 passes only if layerParams has 5.
  const bool declared = index >= 0 && index < static_cast<PF_ParamIndex>(effect->params.size());
  if (!declared && !effect->layerParams.count(index)) return kSimCallFailed;
  auto s = std::make_unique<StreamRef>();
  s->kind = StreamRef::Kind::EffectParam;
  s->effect = effect;
  s->layer = effect->layer;
  s->paramIndex = index;
  *stream = GiveStream(std::move(s));
  return 0;
}

A_Err GetNewStreamValue(AEGP_PluginID, AEGP_StreamRefH streamH, AEGP_LTimeMode mode, const A_Time* time,
                        A_Boolean, AEGP_StreamValue2* value) {
  SimHost& host = SimHost::Current();
  if (A_Err err = host.Call("AEGP_GetNewStreamValue")) return err;
  StreamRef* s = FromHandle(streamH);
  // The scale check guards the division below, and LiveRef confirms s before it is dereferenced.
  if (!value || !time || time->scale == 0 || !LiveRef(s)) return kSimCallFailed;
  if (mode != AEGP_LTimeMode_LayerTime && mode != AEGP_LTimeMode_CompTime) return kSimCallFailed;
  std::lock_guard<std::recursive_mutex> model(host.modelMutex());
  // For example, time 1000 at scale 2400 is about 0.4167 seconds.
  double seconds = static_cast<double>(time->value) / static_cast<double>(time->scale);
  // Comp time is converted to the layer's own seconds; a stream with no layer keeps the comp-time
  // value.
  if (mode == AEGP_LTimeMode_CompTime && s->layer) seconds = LayerSeconds(*s->layer, seconds);

  AEGP_StreamValue2 out{};
  out.streamH = streamH;
  std::unique_ptr<OutlineValue> outline;
  switch (s->kind) {
    case StreamRef::Kind::LayerRoot:
      // Groups have no value, so asking a layer root for one fails.
      return kSimCallFailed;  // a group has no value
    case StreamRef::Kind::ShapeNode:
      switch (s->node->valueKind) {
        case StreamNode::ValueKind::None: return kSimCallFailed;
        case StreamNode::ValueKind::OneD: out.val.one_d = s->node->oneD.At(seconds); break;
        case StreamNode::ValueKind::TwoD: {
          const Vec2d v = s->node->twoD.At(seconds);
          out.val.two_d = AEGP_TwoDVal{v.x, v.y};
          break;
        }
        case StreamNode::ValueKind::Path:
          outline = std::make_unique<OutlineValue>(OutlineValue{s->node->path.At(seconds)});
          break;
      }
      break;
    case StreamRef::Kind::MaskOutline:
      outline = std::make_unique<OutlineValue>(OutlineValue{s->mask->outline.At(seconds)});
      break;
    case StreamRef::Kind::EffectParam: {
      auto it = s->effect->layerParams.find(s->paramIndex);
      // A parameter with no layerParams entry reads layer ID 0, which the header uses for none.
      out.val.layer_id = it == s->effect->layerParams.end() ? 0 : it->second;
      break;
    }
  }
  // A path-valued result hands out its outline through val.mask.
  if (outline) out.val.mask = ToHandle(outline.get());
  {
    StreamRegistry& r = S_registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // Every value gets an entry, and non-path values store an empty pointer. Reusing a record
    // without disposing it replaces and frees the earlier outline, so its old handle stops
    // counting as live, and the ledger records a double give.
    r.values[value] = std::move(outline);
  }
  *value = out;
  // The ledger tracks the caller's value record, which is the same address dispose receives.
  host.ledger().Give(HandleKind::StreamValue, value, "value of " + StreamName(*s));
  return 0;
}

A_Err DisposeStreamValue(AEGP_StreamValue2* value) {
  SimHost& host = SimHost::Current();
  if (A_Err err = host.Call("AEGP_DisposeStreamValue")) return err;
  if (!value) return kSimCallFailed;
  // The ledger decides the result, so an unknown or already-disposed record returns an error, but
  // the registry entry is erased either way.
  const bool known = host.ledger().Take(HandleKind::StreamValue, value);
  StreamRegistry& r = S_registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.values.erase(value);
  return known ? 0 : kSimCallFailed;
}

A_Err DisposeStream(AEGP_StreamRefH streamH) {
  SimHost& host = SimHost::Current();
  if (A_Err err = host.Call("AEGP_DisposeStream")) return err;
  StreamRef* s = FromHandle(streamH);
  if (!s) return kSimCallFailed;
  // s is not dereferenced here, so a stale handle only fails the ledger check.
  const bool known = host.ledger().Take(HandleKind::Stream, s);
  StreamRegistry& r = S_registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Erasing frees the StreamRef; later calls with this handle fail the LiveRef check.
  r.refs.erase(s);
  return known ? 0 : kSimCallFailed;
}

// --- "AEGP Dynamic Stream Suite" 5 ---------------------------------------------------------

A_Err GetNewStreamRefForLayer(AEGP_PluginID, AEGP_LayerH layerH, AEGP_StreamRefH* stream) {
  SimHost& host = SimHost::Current();
  if (A_Err err = host.Call("AEGP_GetNewStreamRefForLayer")) return err;
  if (!stream) return kSimCallFailed;
  *stream = nullptr;
  Layer* layer = LayerOf(layerH);
  if (!layer) return kSimCallFailed;
  std::lock_guard<std::recursive_mutex> model(host.modelMutex());
  auto s = std::make_unique<StreamRef>();
  s->kind = StreamRef::Kind::LayerRoot;
  s->layer = layer;
  // Null for a layer without Contents; the group functions below handle that case.
  s->node = layer->root.get();
  *stream = GiveStream(std::move(s));
  return 0;
}

A_Err GetNumStreamsInGroup(AEGP_StreamRefH groupH, A_long* num) {
  SimHost& host = SimHost::Current();
  if (A_Err err = host.Call("AEGP_GetNumStreamsInGroup")) return err;
  StreamRef* s = FromHandle(groupH);
  // IsGroup dereferences s, so it runs only after LiveRef has passed.
  if (!num || !LiveRef(s) || !IsGroup(*s)) return kSimCallFailed;
  std::lock_guard<std::recursive_mutex> model(host.modelMutex());
  *num = s->node ? static_cast<A_long>(s->node->children.size()) : 0;
  return 0;
}

A_Err GetNewStreamRefByIndex(AEGP_PluginID, AEGP_StreamRefH parentH, A_long index, AEGP_StreamRefH* stream) {
  SimHost& host = SimHost::Current();
  if (A_Err err = host.Call("AEGP_GetNewStreamRefByIndex")) return err;
  if (!stream) return kSimCallFailed;
  *stream = nullptr;
  StreamRef* parent = FromHandle(parentH);
  // A layer root without Contents is a group but has no node, so there are no children to hand
  // out.
  if (!LiveRef(parent) || !IsGroup(*parent) || !parent->node) return kSimCallFailed;
  std::lock_guard<std::recursive_mutex> model(host.modelMutex());
  // Valid indices run from 0 to the child count minus 1.
  if (index < 0 || static_cast<size_t>(index) >= parent->node->children.size()) return kSimCallFailed;
  auto s = std::make_unique<StreamRef>();
  s->kind = StreamRef::Kind::ShapeNode;
  s->layer = parent->layer;
  // The child node is borrowed from the layer's tree; the new reference does not own it.
  s->node = parent->node->children[static_cast<size_t>(index)].get();
  *stream = GiveStream(std::move(s));
  return 0;
}

A_Err GetMatchName(AEGP_StreamRefH streamH, A_char* name) {
  SimHost& host = SimHost::Current();
  if (A_Err err = host.Call("AEGP_GetMatchName")) return err;
  StreamRef* s = FromHandle(streamH);
  if (!name || !LiveRef(s)) return kSimCallFailed;
  std::lock_guard<std::recursive_mutex> model(host.modelMutex());
  const std::string text = StreamName(*s);
  // The copy leaves room for the terminator, so a name of exactly AEGP_MAX_STREAM_MATCH_NAME_SIZE
  // characters loses its last one.
  const size_t n = std::min(text.size(), static_cast<size_t>(AEGP_MAX_STREAM_MATCH_NAME_SIZE - 1));
  std::memcpy(name, text.data(), n);
  name[n] = '\0';
  return 0;
}

A_Err GetStreamGroupingType(AEGP_StreamRefH streamH, AEGP_StreamGroupingType* type) {
  SimHost& host = SimHost::Current();
  if (A_Err err = host.Call("AEGP_GetStreamGroupingType")) return err;
  StreamRef* s = FromHandle(streamH);
  if (!type || !LiveRef(s)) return kSimCallFailed;
  std::lock_guard<std::recursive_mutex> model(host.modelMutex());
  switch (s->kind) {
    // A layer root reports a named group whether or not it has a node.
    case StreamRef::Kind::LayerRoot: *type = AEGP_StreamGroupingType_NAMED_GROUP; break;
    case StreamRef::Kind::ShapeNode: *type = s->node->groupingType; break;
    case StreamRef::Kind::MaskOutline:
    case StreamRef::Kind::EffectParam: *type = AEGP_StreamGroupingType_LEAF; break;
  }
  return 0;
}

A_Err GetDynamicStreamFlags(AEGP_StreamRefH streamH, AEGP_DynStreamFlags* flags) {
  SimHost& host = SimHost::Current();
  if (A_Err err = host.Call("AEGP_GetDynamicStreamFlags")) return err;
  StreamRef* s = FromHandle(streamH);
  if (!flags || !LiveRef(s)) return kSimCallFailed;
  std::lock_guard<std::recursive_mutex> model(host.modelMutex());
  // Streams without a node (mask outline, effect parameter, or a root without Contents) report the
  // eyeball as on.
  const bool eyeball = !s->node || s->node->eyeball;
  *flags = eyeball ? AEGP_DynStreamFlag_ACTIVE_EYEBALL : 0;
  return 0;
}

// --- "AEGP Mask Outline Suite" 5 -----------------------------------------------------------

A_Err IsMaskOutlineOpen(AEGP_MaskOutlineValH outlineH, A_Boolean* open) {
  // The outline functions read the copy owned by the stream value, so they don't take the model
  // lock.
  if (A_Err err = SimHost::Current().Call("AEGP_IsMaskOutlineOpen")) return err;
  OutlineValue* v = FromHandle(outlineH);
  // The outline must belong to a stream value that has not been disposed.
  if (!open || !LiveOutline(v)) return kSimCallFailed;
  *open = v->outline.open ? 1 : 0;
  return 0;
}

A_Err GetMaskOutlineNumSegments(AEGP_MaskOutlineValH outlineH, A_long* num) {
  if (A_Err err = SimHost::Current().Call("AEGP_GetMaskOutlineNumSegments")) return err;
  OutlineValue* v = FromHandle(outlineH);
  if (!num || !LiveOutline(v)) return kSimCallFailed;
  const A_long n = static_cast<A_long>(v->outline.vertices.size());
  *num = v->outline.open ? std::max<A_long>(0, n - 1) : n;
  return 0;
}

A_Err GetMaskOutlineVertexInfo(AEGP_MaskOutlineValH outlineH, A_long which, AEGP_MaskVertex* vertex) {
  if (A_Err err = SimHost::Current().Call("AEGP_GetMaskOutlineVertexInfo")) return err;
  OutlineValue* v = FromHandle(outlineH);
  if (!vertex || !LiveOutline(v)) return kSimCallFailed;
  // which indexes vertices, not segments, so the limit is the vertex count even for an open
  // outline.
  if (which < 0 || static_cast<size_t>(which) >= v->outline.vertices.size()) return kSimCallFailed;
  *vertex = v->outline.vertices[static_cast<size_t>(which)];
  return 0;
}

// The tables are filled by position, so the function order must match the field order of the suite
// struct.
const AEGP_StreamSuite11 S_stream_suite = {
    &GetNewMaskStream, &GetNewEffectStreamByIndex, &GetNewStreamValue, &DisposeStreamValue, &DisposeStream,
};

const AEGP_DynamicStreamSuite5 S_dynamic_stream_suite = {
    &GetNewStreamRefForLayer, &GetNumStreamsInGroup, &GetNewStreamRefByIndex,
    &GetMatchName,            &GetStreamGroupingType, &GetDynamicStreamFlags,
};

const AEGP_MaskOutlineSuite5 S_mask_outline_suite = {
    &IsMaskOutlineOpen, &GetMaskOutlineNumSegments, &GetMaskOutlineVertexInfo,
};

}  // namespace

// Clearing first frees references and values left by an earlier host, whose pointers into that
// host's project would otherwise stay in the registry.
void RegisterStreamSuites(SimHost& host) {
  {
    // References a previous host left behind belong to no live project any more.
    StreamRegistry& r = S_registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.refs.clear();
    r.values.clear();
  }
  host.RegisterSuite(kAEGPStreamSuite, kAEGPStreamSuiteVersion11, &S_stream_suite);
  host.RegisterSuite(kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion5, &S_dynamic_stream_suite);
  host.RegisterSuite(kAEGPMaskOutlineSuite, kAEGPMaskOutlineSuiteVersion5, &S_mask_outline_suite);
}

}  // namespace sim
