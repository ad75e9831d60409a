/*
 * Hands out host suite tables on demand. Each accessor made by the macro asks Acquire for its
 * slot. Acquire returns the cached table, or fetches one from the basic suite using the name and
 * version that S_names holds at that slot's index. A failure to get a table throws the int error
 * from MissingSuiteError, so an accessor never returns null. Acquired slots are logged in order_
 * and the destructor releases them in reverse; the cache fields are mutable so the const accessors
 * can fill them.
 */
#include "HostInterface.h"

namespace {
struct SuiteName {
  const char* name;
  A_long version;
};
// Indexed by AEGP_SuiteHandler::Slot.
const SuiteName S_names[] = {
    {kPFANSISuite, kPFANSISuiteVersion1},
    {kAEGPUtilitySuite, kAEGPUtilitySuiteVersion13},
    {kAEGPPFInterfaceSuite, kAEGPPFInterfaceSuiteVersion1},
    {kAEGPLayerSuite, kAEGPLayerSuiteVersion15},
    {kAEGPEffectSuite, kAEGPEffectSuiteVersion4},
    {kAEGPStreamSuite, kAEGPStreamSuiteVersion11},
    {kAEGPDynamicStreamSuite, kAEGPDynamicStreamSuiteVersion5},
    {kAEGPLayerMaskSuite, kAEGPLayerMaskSuiteVersion7},
    {kAEGPMaskOutlineSuite, kAEGPMaskOutlineSuiteVersion5},
    {kAEGPCompSuite, kAEGPCompSuiteVersion15},
    {kAEGPItemSuite, kAEGPItemSuiteVersion14},
    {kAEGPProjSuite, kAEGPProjSuiteVersion9},
};
}  // namespace

AEGP_SuiteHandler::AEGP_SuiteHandler(const SPBasicSuite* basic) : basic_(basic) {}

AEGP_SuiteHandler::~AEGP_SuiteHandler() {
  // Acquire returns the cached table before touching order_, so each slot is logged at most once
  // and acquired_ never exceeds kSlotCount; this loop releases each acquired suite once, newest
  // first.
  while (acquired_ > 0) {
    const SuiteName& s = S_names[order_[--acquired_]];
    basic_->ReleaseSuite(s.name, s.version);
  }
}

void AEGP_SuiteHandler::MissingSuiteError() { throw static_cast<int>(PF_Err_BAD_CALLBACK_PARAM); }

const void* AEGP_SuiteHandler::Acquire(Slot slot) const {
  if (suites_[slot]) return suites_[slot];
  if (!basic_ || !basic_->AcquireSuite) MissingSuiteError();
  const void* p = nullptr;
  // On a nonzero status the slot is not logged, so the destructor will not release it.
  if (basic_->AcquireSuite(S_names[slot].name, S_names[slot].version, &p) != 0) MissingSuiteError();
  if (!p) {
    // Acquired without a table: give it back before reporting it missing.
    basic_->ReleaseSuite(S_names[slot].name, S_names[slot].version);
    MissingSuiteError();
  }
  order_[acquired_++] = slot;
  suites_[slot] = p;
  return p;
}

#define VANTREL_SUITE_ACCESSOR(Type, Name, SlotName) \
  const Type* AEGP_SuiteHandler::Name() const { return static_cast<const Type*>(Acquire(SlotName)); }

VANTREL_SUITE_ACCESSOR(PF_ANSICallbacksSuite1, ANSICallbacksSuite1, kANSI)
VANTREL_SUITE_ACCESSOR(AEGP_UtilitySuite13, UtilitySuite13, kUtility)
VANTREL_SUITE_ACCESSOR(AEGP_PFInterfaceSuite1, PFInterfaceSuite1, kPFInterface)
VANTREL_SUITE_ACCESSOR(AEGP_LayerSuite15, LayerSuite15, kLayer)
VANTREL_SUITE_ACCESSOR(AEGP_EffectSuite4, EffectSuite4, kEffect)
VANTREL_SUITE_ACCESSOR(AEGP_StreamSuite11, StreamSuite11, kStream)
VANTREL_SUITE_ACCESSOR(AEGP_DynamicStreamSuite5, DynamicStreamSuite5, kDynamicStream)
VANTREL_SUITE_ACCESSOR(AEGP_LayerMaskSuite7, LayerMaskSuite7, kLayerMask)
VANTREL_SUITE_ACCESSOR(AEGP_MaskOutlineSuite5, MaskOutlineSuite5, kMaskOutline)
VANTREL_SUITE_ACCESSOR(AEGP_CompSuite15, CompSuite15, kComp)
VANTREL_SUITE_ACCESSOR(AEGP_ItemSuite14, ItemSuite14, kItem)
VANTREL_SUITE_ACCESSOR(AEGP_ProjSuite9, ProjSuite9, kProj)
