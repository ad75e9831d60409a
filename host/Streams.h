// What an AEGP_StreamRefH and a mask-outline value are inside the simulated host. Every
// stream reference is a fresh StreamRef, given out through the ledger and freed on dispose.
#pragma once

#include "SimHost.h"

namespace sim {

struct StreamRef {
  enum class Kind { LayerRoot, ShapeNode, MaskOutline, EffectParam };
  Kind kind = Kind::ShapeNode;
  Layer* layer = nullptr;      // the layer the stream belongs to
  StreamNode* node = nullptr;  // LayerRoot (none for a layer without Contents) and ShapeNode
  Mask* mask = nullptr;        // MaskOutline
  EffectInstance* effect = nullptr;
  int paramIndex = -1;         // EffectParam
};

inline AEGP_StreamRefH ToHandle(StreamRef* s) { return reinterpret_cast<AEGP_StreamRefH>(s); }
inline StreamRef* FromHandle(AEGP_StreamRefH h) { return reinterpret_cast<StreamRef*>(h); }

// The outline held by a path-valued stream value; freed when the value is disposed.
struct OutlineValue {
  Outline outline;
};
inline AEGP_MaskOutlineValH ToHandle(OutlineValue* v) { return reinterpret_cast<AEGP_MaskOutlineValH>(v); }
inline OutlineValue* FromHandle(AEGP_MaskOutlineValH h) { return reinterpret_cast<OutlineValue*>(h); }

// AEGP_EffectRefH (AEGP_GetNewEffectForEffect) and AEGP_MaskRefH (AEGP_GetLayerMaskByIndex): a fresh record per call, ledgered Effect/Mask, freed by AEGP_DisposeEffect/AEGP_DisposeMask.
struct EffectRef { EffectInstance* effect = nullptr; };
struct MaskRef { Layer* layer = nullptr; Mask* mask = nullptr; };
inline AEGP_EffectRefH ToHandle(EffectRef* e) { return reinterpret_cast<AEGP_EffectRefH>(e); }
inline EffectRef* FromHandle(AEGP_EffectRefH h) { return reinterpret_cast<EffectRef*>(h); }
inline AEGP_MaskRefH ToHandle(MaskRef* m) { return reinterpret_cast<AEGP_MaskRefH>(m); }
inline MaskRef* FromHandle(AEGP_MaskRefH h) { return reinterpret_cast<MaskRef*>(h); }

}  // namespace sim
