// Scope guards for the effect references and masks that the path readers obtain (streams
// and stream values use the guards of shapes/StreamGuards.h). Each guard is made right
// after its object was obtained, with the suite that disposes it already acquired, so that
// a missing-suite exception (the int 516) leaving a reader still gives every object back,
// innermost first. Destructors only call the host and ignore its result: they cannot throw.
#pragma once

#include "HostInterface.h"

class EffectRefGuard {
 public:
  EffectRefGuard(const AEGP_EffectSuite4* suite, AEGP_EffectRefH effect) : suite_(suite), effect_(effect) {}
  ~EffectRefGuard() { suite_->AEGP_DisposeEffect(effect_); }
  EffectRefGuard(const EffectRefGuard&) = delete;
  EffectRefGuard& operator=(const EffectRefGuard&) = delete;

 private:
  const AEGP_EffectSuite4* suite_;
  AEGP_EffectRefH effect_;
};

class MaskRefGuard {
 public:
  MaskRefGuard(const AEGP_LayerMaskSuite7* suite, AEGP_MaskRefH mask) : suite_(suite), mask_(mask) {}
  ~MaskRefGuard() { suite_->AEGP_DisposeMask(mask_); }
  MaskRefGuard(const MaskRefGuard&) = delete;
  MaskRefGuard& operator=(const MaskRefGuard&) = delete;

 private:
  const AEGP_LayerMaskSuite7* suite_;
  AEGP_MaskRefH mask_;
};
