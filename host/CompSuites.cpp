// The project side of the AEGP interface: "AEGP Comp Suite" 15, "AEGP Item Suite" 14 and
// "AEGP Proj Suite" 9, over the project model.
//
// Handles: AEGP_CompH and AEGP_ItemH are the addresses of the model's records, and the one
// project (index 0) is the model itself. Items come in project order; none is owned by the
// plug-in.
#include "ModelHandles.h"

namespace sim {

namespace {

// Only the host's own project is a valid project handle.
bool IsTheProject(AEGP_ProjectH project) { return project == HandleOf(&SimHost::Current().project()); }

// --- "AEGP Comp Suite" 15 ---------------------------------------------------------------------

A_Err GetCompFlags(AEGP_CompH comp, AEGP_CompFlags* flags) {
  SIM_CALL("AEGP_GetCompFlags");
  if (!comp || !flags) return kSimCallFailed;
  *flags = CompOf(comp)->flags;
  return 0;
}

A_Err GetCompShutterAnglePhase(AEGP_CompH comp, A_Ratio* angle, A_Ratio* phase) {
  SIM_CALL("AEGP_GetCompShutterAnglePhase");
  if (!comp || !angle || !phase) return kSimCallFailed;
  *angle = CompOf(comp)->shutterAngle;
  *phase = CompOf(comp)->shutterPhase;
  return 0;
}

A_Err GetCompSuggestedMotionBlurSamples(AEGP_CompH comp, A_long* samples) {
  SIM_CALL("AEGP_GetCompSuggestedMotionBlurSamples");
  if (!comp || !samples) return kSimCallFailed;
  *samples = CompOf(comp)->suggestedSamples;
  return 0;
}

A_Err GetCompFramerate(AEGP_CompH comp, double* fps) {
  SIM_CALL("AEGP_GetCompFramerate");
  if (!comp || !fps) return kSimCallFailed;
  *fps = CompOf(comp)->fps;
  return 0;
}

A_Err GetItemFromComp(AEGP_CompH comp, AEGP_ItemH* item) {
  SIM_CALL("AEGP_GetItemFromComp");
  if (!comp || !item) return kSimCallFailed;
  *item = HandleOf(SimHost::Current().project().ItemOfComp(CompOf(comp)));
  return *item ? 0 : kSimCallFailed;
}

A_Err GetCompFromItem(AEGP_ItemH item, AEGP_CompH* comp) {
  SIM_CALL("AEGP_GetCompFromItem");
  if (!item || !comp) return kSimCallFailed;
  *comp = nullptr;
  if (ItemOf(item)->type != AEGP_ItemType_COMP || !ItemOf(item)->comp) return kSimCallFailed;
  *comp = HandleOf(ItemOf(item)->comp);
  return 0;
}

// --- "AEGP Item Suite" 14 ---------------------------------------------------------------------

A_Err GetFirstProjItem(AEGP_ProjectH project, AEGP_ItemH* item) {
  SIM_CALL("AEGP_GetFirstProjItem");
  if (!item) return kSimCallFailed;
  *item = nullptr;
  if (!IsTheProject(project)) return kSimCallFailed;
  const auto& items = SimHost::Current().project().items;
  if (!items.empty()) *item = HandleOf(items.front().get());
  return 0;
}

// The item after item in project order, null after the last one.
A_Err GetNextProjItem(AEGP_ProjectH project, AEGP_ItemH item, AEGP_ItemH* next_item) {
  SIM_CALL("AEGP_GetNextProjItem");
  if (!item || !next_item) return kSimCallFailed;
  *next_item = nullptr;
  if (!IsTheProject(project)) return kSimCallFailed;
  const auto& items = SimHost::Current().project().items;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].get() != ItemOf(item)) continue;
    if (i + 1 < items.size()) *next_item = HandleOf(items[i + 1].get());
    return 0;
  }
  return kSimCallFailed;  // not an item of this project
}

A_Err GetItemType(AEGP_ItemH item, AEGP_ItemType* type) {
  SIM_CALL("AEGP_GetItemType");
  if (!item || !type) return kSimCallFailed;
  *type = ItemOf(item)->type;
  return 0;
}

A_Err GetItemID(AEGP_ItemH item, AEGP_ItemID* id) {
  SIM_CALL("AEGP_GetItemID");
  if (!item || !id) return kSimCallFailed;
  *id = ItemOf(item)->id;
  return 0;
}

// --- "AEGP Proj Suite" 9 ----------------------------------------------------------------------

A_Err GetProjectByIndex(A_long proj_index, AEGP_ProjectH* project) {
  SIM_CALL("AEGP_GetProjectByIndex");
  if (!project) return kSimCallFailed;
  *project = nullptr;
  if (proj_index != 0) return kSimCallFailed;  // one project is open
  *project = HandleOf(&SimHost::Current().project());
  return 0;
}

const AEGP_CompSuite15 S_comp_suite = {GetCompFlags,     GetCompShutterAnglePhase, GetCompSuggestedMotionBlurSamples,
                                       GetCompFramerate, GetItemFromComp,          GetCompFromItem};
const AEGP_ItemSuite14 S_item_suite = {GetFirstProjItem, GetNextProjItem, GetItemType, GetItemID};
const AEGP_ProjSuite9 S_proj_suite = {GetProjectByIndex};

}  // namespace

void RegisterCompSuites(SimHost& host) {
  host.RegisterSuite(kAEGPCompSuite, kAEGPCompSuiteVersion15, &S_comp_suite);
  host.RegisterSuite(kAEGPItemSuite, kAEGPItemSuiteVersion14, &S_item_suite);
  host.RegisterSuite(kAEGPProjSuite, kAEGPProjSuiteVersion9, &S_proj_suite);
}

}  // namespace sim
