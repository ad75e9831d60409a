// Scope guards for the host objects that the path readers and shape evaluation obtain:
// effect references, masks, streams and stream values. Each guard is made right after its
// object was obtained, with the suite that disposes it already acquired, so that an exception
// leaving a reader (a missing suite's 516, the shape work budget) still gives every object
// back, innermost first. Destructors only call the host and ignore its result: they cannot
// throw. This header needs nothing but the host interface.
#pragma once

#include "HostInterface.h"

template <class Suite, class Handle, A_Err (*Suite::*Dispose)(Handle)>
class HostObjectGuard {
 public:
  HostObjectGuard(const Suite* suite, Handle object) : suite_(suite), object_(object) {}
  ~HostObjectGuard() {
    if (object_) (suite_->*Dispose)(object_);
  }
  HostObjectGuard(const HostObjectGuard&) = delete;
  HostObjectGuard& operator=(const HostObjectGuard&) = delete;

  // Hands the object on to a caller that disposes it.
  Handle Release() {
    Handle h = object_;
    object_ = nullptr;
    return h;
  }

 private:
  const Suite* suite_;
  Handle object_;
};

using EffectRefGuard = HostObjectGuard<AEGP_EffectSuite4, AEGP_EffectRefH, &AEGP_EffectSuite4::AEGP_DisposeEffect>;
using MaskRefGuard = HostObjectGuard<AEGP_LayerMaskSuite7, AEGP_MaskRefH, &AEGP_LayerMaskSuite7::AEGP_DisposeMask>;
using ShapeStreamGuard = HostObjectGuard<AEGP_StreamSuite11, AEGP_StreamRefH, &AEGP_StreamSuite11::AEGP_DisposeStream>;
// Guards a value that AEGP_GetNewStreamValue filled successfully.
using ShapeValueGuard =
    HostObjectGuard<AEGP_StreamSuite11, AEGP_StreamValue2*, &AEGP_StreamSuite11::AEGP_DisposeStreamValue>;
