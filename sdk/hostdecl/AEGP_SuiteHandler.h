// Suite access for the effect: acquires each suite from the host's basic suite on first
// use, by name and version, and releases every suite it acquired when it ends.
#pragma once

#include "AEGP_Suites.h"
#include "PF_Suites.h"

class AEGP_SuiteHandler {
 public:
  explicit AEGP_SuiteHandler(const SPBasicSuite* basic);
  ~AEGP_SuiteHandler();
  AEGP_SuiteHandler(const AEGP_SuiteHandler&) = delete;
  AEGP_SuiteHandler& operator=(const AEGP_SuiteHandler&) = delete;

  // Throws the int PF_Err_BAD_CALLBACK_PARAM: the host does not offer a suite.
  [[noreturn]] static void MissingSuiteError();

  const PF_ANSICallbacksSuite1* ANSICallbacksSuite1() const;
  const AEGP_UtilitySuite13* UtilitySuite13() const;
  const AEGP_PFInterfaceSuite1* PFInterfaceSuite1() const;
  const AEGP_LayerSuite15* LayerSuite15() const;
  const AEGP_EffectSuite4* EffectSuite4() const;
  const AEGP_StreamSuite11* StreamSuite11() const;
  const AEGP_DynamicStreamSuite5* DynamicStreamSuite5() const;
  const AEGP_LayerMaskSuite7* LayerMaskSuite7() const;
  const AEGP_MaskOutlineSuite5* MaskOutlineSuite5() const;
  const AEGP_CompSuite15* CompSuite15() const;
  const AEGP_ItemSuite14* ItemSuite14() const;
  const AEGP_ProjSuite9* ProjSuite9() const;

 private:
  enum Slot {
    kANSI, kUtility, kPFInterface, kLayer, kEffect, kStream, kDynamicStream,
    kLayerMask, kMaskOutline, kComp, kItem, kProj, kSlotCount
  };
  const void* Acquire(Slot slot) const;

  const SPBasicSuite* basic_;
  mutable const void* suites_[kSlotCount] = {};
  // Slots in the order they were acquired, so they are released newest first.
  mutable Slot order_[kSlotCount] = {};
  mutable int acquired_ = 0;
};

// One suite of the effect API taken straight from the basic suite for a short use;
// unlike the handler it reports a missing suite as an error instead of throwing.
template <class Suite>
class PF_SuiteScope {
 public:
  PF_SuiteScope(const SPBasicSuite* basic, const char* name, A_long version)
      : basic_(basic), name_(name), version_(version) {
    const void* p = nullptr;
    err_ = (basic_ && basic_->AcquireSuite) ? basic_->AcquireSuite(name_, version_, &p)
                                            : PF_Err_BAD_CALLBACK_PARAM;
    if (err_ == PF_Err_NONE) {
      held_ = true;
      suite_ = static_cast<const Suite*>(p);
    }
  }
  ~PF_SuiteScope() { Release(); }
  PF_SuiteScope(const PF_SuiteScope&) = delete;
  PF_SuiteScope& operator=(const PF_SuiteScope&) = delete;

  void Release() {
    if (held_) {
      held_ = false;
      basic_->ReleaseSuite(name_, version_);
    }
  }
  PF_Err err() const { return err_; }
  const Suite* get() const { return held_ ? suite_ : nullptr; }

 private:
  const SPBasicSuite* basic_;
  const char* name_;
  A_long version_;
  PF_Err err_ = PF_Err_NONE;
  bool held_ = false;
  const Suite* suite_ = nullptr;
};
