// The host's AEGP layer: handles, records and the suites the effect reads projects with.
// Out-parameters come last in every suite function (our choice).
#pragma once

#include "PF_Effect.h"

// Written by AEGP_RegisterWithAEGP and passed first to every call below that creates a new stream
// or effect handle.
typedef A_long AEGP_PluginID;
typedef void* AEGP_GlobalRefcon;
// Passed to AEGP_GetLayerFromLayerID to find a layer within a comp; it is also the layer_id member
// of a stream value.
typedef A_long AEGP_LayerIDVal;
typedef A_long AEGP_ItemID;
typedef A_long AEGP_ObjectType;
typedef A_long AEGP_ItemType;
typedef A_long AEGP_LayerFlags;
typedef A_long AEGP_CompFlags;
typedef A_long AEGP_DynStreamFlags;
typedef A_long AEGP_StreamGroupingType;
typedef A_long AEGP_MaskStream;
typedef A_long AEGP_LTimeMode;

// Each handle points to its own incomplete struct, so a comp handle passed where a layer handle is
// expected fails to compile. The handles can only be handed back to suite functions.
typedef struct AEGP_LayerOpaque* AEGP_LayerH;
typedef struct AEGP_CompOpaque* AEGP_CompH;
typedef struct AEGP_ItemOpaque* AEGP_ItemH;
typedef struct AEGP_ProjectOpaque* AEGP_ProjectH;
typedef struct AEGP_EffectRefOpaque* AEGP_EffectRefH;
typedef struct AEGP_MaskRefOpaque* AEGP_MaskRefH;
typedef struct AEGP_StreamRefOpaque* AEGP_StreamRefH;
typedef struct AEGP_MaskOutlineOpaque* AEGP_MaskOutlineValH;

// A time is value divided by scale seconds: value 30 with scale 24 is 1.25 seconds.
struct A_Time {
  A_long value;
  A_u_long scale;
};

// num over den; den is unsigned, so a negative ratio carries its sign in num.
// AEGP_GetCompShutterAnglePhase reports both angle and phase this way.
struct A_Ratio {
  A_long num;
  A_u_long den;
};

// Points are row vectors; the translation lies in row 3.
struct A_Matrix4 {
  // Under the row-vector rule, x' = x*mat[0][0] + y*mat[1][0] + z*mat[2][0] + mat[3][0]. A move by
  // (5, 7) is the identity with mat[3] = {5, 7, 0, 1}.
  double mat[4][4];
};

// Mask vertex of the AEGP layer: tangents are relative to the vertex.
struct AEGP_MaskVertex {
  // The absolute handle is the vertex plus its tangent: a vertex at (10, 20) with tan_out (5, 0)
  // has its out handle at (15, 20).
  double x, y;
  double tan_in_x, tan_in_y;
  double tan_out_x, tan_out_y;
};

struct AEGP_TwoDVal {
  double x, y;
};

// Only the member that matches the stream's kind holds the value. The shape walker reads two_d
// when it is given a second output and one_d otherwise.
union AEGP_StreamVal2 {
  double one_d;
  AEGP_TwoDVal two_d;
  AEGP_MaskOutlineValH mask;
  AEGP_LayerIDVal layer_id;
};

// Filled by AEGP_GetNewStreamValue and handed back to AEGP_DisposeStreamValue once read, as the
// shape walker does through its value guard.
struct AEGP_StreamValue2 {
  AEGP_StreamRefH streamH;
  AEGP_StreamVal2 val;
};

enum : AEGP_ObjectType {
  AEGP_ObjectType_NONE = 0,  // (our choice)
  AEGP_ObjectType_AV = 1,    // (our choice)
  AEGP_ObjectType_LIGHT = 2, // (our choice)
  AEGP_ObjectType_TEXT = 3,
  AEGP_ObjectType_VECTOR = 4,
};

// AEGP_GetItemType reports one of these; COMP is the kind that AEGP_GetCompFromItem turns into a
// comp handle.
enum : AEGP_ItemType {
  AEGP_ItemType_NONE = 0,     // (our choice)
  AEGP_ItemType_FOLDER = 1,   // (our choice)
  AEGP_ItemType_COMP = 2,
  AEGP_ItemType_FOOTAGE = 4,  // (our choice)
};

// Bits combined in the value from AEGP_GetLayerFlags and tested with &. For example, 0x209 has
// VIDEO_ACTIVE, MOTION_BLUR and ADJUSTMENT_LAYER set.
enum : AEGP_LayerFlags {
  AEGP_LayerFlag_VIDEO_ACTIVE = 0x1,  // (our choice)
  AEGP_LayerFlag_MOTION_BLUR = 0x8,
  AEGP_LayerFlag_COLLAPSE = 0x80,
  AEGP_LayerFlag_ADJUSTMENT_LAYER = 0x200,
};

// Tested against AEGP_GetCompFlags, not layer flags, although it shares the bit 0x8 with the layer
// motion-blur flag.
enum : AEGP_CompFlags { AEGP_CompFlag_ENABLE_MOTION_BLUR = 0x8 };
enum : AEGP_DynStreamFlags { AEGP_DynStreamFlag_ACTIVE_EYEBALL = 0x1 };

enum : AEGP_StreamGroupingType {
  // -1 lies outside every real grouping value; the shape walker starts with it and keeps it when
  // the read fails, so a failed read counts as neither group nor leaf.
  AEGP_StreamGroupingType_NONE = -1,
  AEGP_StreamGroupingType_LEAF = 0,
  AEGP_StreamGroupingType_NAMED_GROUP = 1,
  AEGP_StreamGroupingType_INDEXED_GROUP = 2,
};

// Passed as which to AEGP_GetNewMaskStream to get the stream whose value lands in the mask member
// of AEGP_StreamVal2.
enum : AEGP_MaskStream { AEGP_MaskStream_OUTLINE = 400 };
// Picks the clock in which AEGP_GetNewStreamValue reads its time argument; the shape walker passes
// LayerTime.
enum : AEGP_LTimeMode { AEGP_LTimeMode_LayerTime = 0, AEGP_LTimeMode_CompTime = 1 };  // (our choice)

// Longest match name the host gives, terminator included.
enum { AEGP_MAX_STREAM_MATCH_NAME_SIZE = 40 };

// --- Suites -----------------------------------------------------------------------------

#define kAEGPUtilitySuite "AEGP Utility Suite"
#define kAEGPUtilitySuiteVersion13 13
// Each suite is a table of function pointers that is found by the name and version defined just
// above it. AEGP_SuiteHandler pairs these names and versions by slot.
struct AEGP_UtilitySuite13 {
  A_Err (*AEGP_RegisterWithAEGP)(AEGP_GlobalRefcon global_refcon, const A_char* plugin_name,
                                 AEGP_PluginID* plugin_id);
};

#define kAEGPPFInterfaceSuite "AEGP PF Interface Suite"
#define kAEGPPFInterfaceSuiteVersion1 1
struct AEGP_PFInterfaceSuite1 {
  A_Err (*AEGP_GetEffectLayer)(PF_ProgPtr effect_ref, AEGP_LayerH* layer);
  // The effect handle returned here is released with AEGP_DisposeEffect from the effect suite.
  A_Err (*AEGP_GetNewEffectForEffect)(AEGP_PluginID plugin_id, PF_ProgPtr effect_ref,
                                      AEGP_EffectRefH* effect);
  // what_time is in time_scale units of the effect's own time; the result is in comp time.
  A_Err (*AEGP_ConvertEffectToCompTime)(PF_ProgPtr effect_ref, A_long what_time, A_u_long time_scale,
                                        A_Time* comp_time);
};

#define kAEGPLayerSuite "AEGP Layer Suite"
#define kAEGPLayerSuiteVersion15 15
struct AEGP_LayerSuite15 {
  A_Err (*AEGP_GetCompNumLayers)(AEGP_CompH comp, A_long* num_layers);
  // layer_index runs from 0 to the count from AEGP_GetCompNumLayers minus one.
  A_Err (*AEGP_GetCompLayerByIndex)(AEGP_CompH comp, A_long layer_index, AEGP_LayerH* layer);
  A_Err (*AEGP_GetLayerSourceItem)(AEGP_LayerH layer, AEGP_ItemH* source_item);
  A_Err (*AEGP_GetLayerParentComp)(AEGP_LayerH layer, AEGP_CompH* comp);
  A_Err (*AEGP_GetLayerFromLayerID)(AEGP_CompH comp, AEGP_LayerIDVal id, AEGP_LayerH* layer);
  A_Err (*AEGP_GetLayerID)(AEGP_LayerH layer, AEGP_LayerIDVal* id);
  A_Err (*AEGP_GetLayerFlags)(AEGP_LayerH layer, AEGP_LayerFlags* flags);
  A_Err (*AEGP_GetLayerObjectType)(AEGP_LayerH layer, AEGP_ObjectType* type);
  // comp_time is in comp time; the matrix follows the row-vector layout of A_Matrix4.
  A_Err (*AEGP_GetLayerToWorldXform)(AEGP_LayerH layer, const A_Time* comp_time, A_Matrix4* xform);
  A_Err (*AEGP_ConvertCompToLayerTime)(AEGP_LayerH layer, const A_Time* comp_time, A_Time* layer_time);
  A_Err (*AEGP_ConvertLayerToCompTime)(AEGP_LayerH layer, const A_Time* layer_time, A_Time* comp_time);
};

#define kAEGPEffectSuite "AEGP Effect Suite"
#define kAEGPEffectSuiteVersion4 4
struct AEGP_EffectSuite4 {
  A_Err (*AEGP_DisposeEffect)(AEGP_EffectRefH effect);
};

#define kAEGPStreamSuite "AEGP Stream Suite"
#define kAEGPStreamSuiteVersion11 11
struct AEGP_StreamSuite11 {
  // The stream is released with AEGP_DisposeStream.
  A_Err (*AEGP_GetNewMaskStream)(AEGP_PluginID plugin_id, AEGP_MaskRefH mask, AEGP_MaskStream which,
                                 AEGP_StreamRefH* stream);
  A_Err (*AEGP_GetNewEffectStreamByIndex)(AEGP_PluginID plugin_id, AEGP_EffectRefH effect,
                                          PF_ParamIndex param_index, AEGP_StreamRefH* stream);
  // pre_expression nonzero asks for the value before expressions are applied; the shape walker
  // passes 0.
  A_Err (*AEGP_GetNewStreamValue)(AEGP_PluginID plugin_id, AEGP_StreamRefH stream, AEGP_LTimeMode time_mode,
                                  const A_Time* time, A_Boolean pre_expression, AEGP_StreamValue2* value);
  A_Err (*AEGP_DisposeStreamValue)(AEGP_StreamValue2* value);
  A_Err (*AEGP_DisposeStream)(AEGP_StreamRefH stream);
};

#define kAEGPDynamicStreamSuite "AEGP Dynamic Stream Suite"
#define kAEGPDynamicStreamSuiteVersion5 5
struct AEGP_DynamicStreamSuite5 {
  // Gives the root stream of the layer's properties, from which the indexed and match-name lookups
  // descend.
  A_Err (*AEGP_GetNewStreamRefForLayer)(AEGP_PluginID plugin_id, AEGP_LayerH layer, AEGP_StreamRefH* stream);
  A_Err (*AEGP_GetNumStreamsInGroup)(AEGP_StreamRefH group, A_long* num_streams);
  // index runs from 0 to the count from AEGP_GetNumStreamsInGroup minus one; the stream returned
  // is released with AEGP_DisposeStream, as the walker's stream guard does.
  A_Err (*AEGP_GetNewStreamRefByIndex)(AEGP_PluginID plugin_id, AEGP_StreamRefH parent, A_long index,
                                       AEGP_StreamRefH* stream);
  // name receives at most AEGP_MAX_STREAM_MATCH_NAME_SIZE bytes, terminator included.
  A_Err (*AEGP_GetMatchName)(AEGP_StreamRefH stream, A_char* name);
  A_Err (*AEGP_GetStreamGroupingType)(AEGP_StreamRefH stream, AEGP_StreamGroupingType* type);
  // The walker tests ACTIVE_EYEBALL here, and only on groups.
  A_Err (*AEGP_GetDynamicStreamFlags)(AEGP_StreamRefH stream, AEGP_DynStreamFlags* flags);
};

#define kAEGPLayerMaskSuite "AEGP Layer Mask Suite"
#define kAEGPLayerMaskSuiteVersion7 7
struct AEGP_LayerMaskSuite7 {
  A_Err (*AEGP_GetLayerNumMasks)(AEGP_LayerH layer, A_long* num_masks);
  // The mask returned is released with AEGP_DisposeMask.
  A_Err (*AEGP_GetLayerMaskByIndex)(AEGP_LayerH layer, A_long mask_index, AEGP_MaskRefH* mask);
  A_Err (*AEGP_DisposeMask)(AEGP_MaskRefH mask);
};

#define kAEGPMaskOutlineSuite "AEGP Mask Outline Suite"
#define kAEGPMaskOutlineSuiteVersion5 5
struct AEGP_MaskOutlineSuite5 {
  A_Err (*AEGP_IsMaskOutlineOpen)(AEGP_MaskOutlineValH outline, A_Boolean* open);
  A_Err (*AEGP_GetMaskOutlineNumSegments)(AEGP_MaskOutlineValH outline, A_long* num_segments);
  // which_point picks the vertex, from 0 upward.
  A_Err (*AEGP_GetMaskOutlineVertexInfo)(AEGP_MaskOutlineValH outline, A_long which_point,
                                         AEGP_MaskVertex* vertex);
};

#define kAEGPCompSuite "AEGP Comp Suite"
#define kAEGPCompSuiteVersion15 15
struct AEGP_CompSuite15 {
  A_Err (*AEGP_GetCompFlags)(AEGP_CompH comp, AEGP_CompFlags* flags);
  A_Err (*AEGP_GetCompShutterAnglePhase)(AEGP_CompH comp, A_Ratio* angle, A_Ratio* phase);
  A_Err (*AEGP_GetCompSuggestedMotionBlurSamples)(AEGP_CompH comp, A_long* samples);
  A_Err (*AEGP_GetCompFramerate)(AEGP_CompH comp, double* fps);
  A_Err (*AEGP_GetItemFromComp)(AEGP_CompH comp, AEGP_ItemH* item);
  A_Err (*AEGP_GetCompFromItem)(AEGP_ItemH item, AEGP_CompH* comp);
};

#define kAEGPItemSuite "AEGP Item Suite"
#define kAEGPItemSuiteVersion14 14
struct AEGP_ItemSuite14 {
  A_Err (*AEGP_GetFirstProjItem)(AEGP_ProjectH project, AEGP_ItemH* item);
  // Items are visited by starting from AEGP_GetFirstProjItem and passing each item back in as
  // item.
  A_Err (*AEGP_GetNextProjItem)(AEGP_ProjectH project, AEGP_ItemH item, AEGP_ItemH* next_item);
  A_Err (*AEGP_GetItemType)(AEGP_ItemH item, AEGP_ItemType* type);
  A_Err (*AEGP_GetItemID)(AEGP_ItemH item, AEGP_ItemID* id);
};

#define kAEGPProjSuite "AEGP Proj Suite"
#define kAEGPProjSuiteVersion9 9
struct AEGP_ProjSuite9 {
  A_Err (*AEGP_GetProjectByIndex)(A_long proj_index, AEGP_ProjectH* project);
};
