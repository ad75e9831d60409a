// The host's effect API as this plug-in uses it: commands, records, callbacks.
// Declared by us from what the effect expects of the host. Where the host's value
// or layout is not fixed by what the effect needs, the choice made here is ours and
// is marked "(our choice)"; only the simulated host and the plug-in depend on it.
#pragma once

#include <cstdint>

#if defined(_WIN32)
// extern "C" keeps the exported entry point unmangled so the host can find it by name; on other
// compilers default visibility keeps it exported even when symbols are hidden by default.
#define PF_EXPORT extern "C" __declspec(dllexport)
#else
#define PF_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// Fixed-width types give every record the same field sizes on each platform.
typedef int32_t A_long;
typedef uint32_t A_u_long;
typedef int16_t A_short;
typedef uint16_t A_u_short;
typedef uint8_t A_u_char;
typedef char A_char;
typedef uint8_t A_Boolean;
typedef uint8_t PF_Boolean;
typedef int32_t A_Err;
typedef int32_t PF_Err;
typedef int32_t PF_Cmd;
typedef int32_t PF_ParamIndex;
typedef int32_t PF_ParamType;
typedef int32_t PF_PixelFormat;
typedef int32_t PF_OutFlags;
typedef int32_t PF_OutFlags2;
typedef int32_t PF_ParamFlags;
typedef int32_t PF_WorldFlags;
typedef int32_t PF_RenderOutputFlags;
// 1.5 is stored as 1.5 * 65536 = 98304.
typedef int32_t PF_Fixed;  // 16.16 fixed point

// Opaque host handles (our choice of representation).
typedef struct PF_ProgressInfoOpaque* PF_ProgPtr;
// A pointer to a pointer; utils->host_dispose_handle releases it.
typedef void** PF_Handle;
struct PF_PluginData;

// --- Error codes --------------------------------------------------------------
enum : PF_Err {
  // Any nonzero value is a failure; AEGP_SuiteHandler throws 516 as an int when a suite is
  // missing.
  PF_Err_NONE = 0,
  PF_Err_OUT_OF_MEMORY = 4,                // (our choice)
  PF_Err_INTERNAL_STRUCT_DAMAGED = 512,    // (our choice)
  PF_Err_BAD_CALLBACK_PARAM = 516,
};

// --- Commands -----------------------------------------------------------------
enum : PF_Cmd {
  // The numbers skip 2, 16 to 22 and 25 to 27, so they cannot index a table of only these
  // commands.
  PF_Cmd_ABOUT = 0,
  PF_Cmd_GLOBAL_SETUP = 1,
  PF_Cmd_GLOBAL_SETDOWN = 3,
  PF_Cmd_PARAMS_SETUP = 4,
  PF_Cmd_SEQUENCE_SETUP = 5,
  PF_Cmd_SEQUENCE_RESETUP = 6,
  PF_Cmd_SEQUENCE_FLATTEN = 7,
  PF_Cmd_SEQUENCE_SETDOWN = 8,
  PF_Cmd_DO_DIALOG = 9,
  PF_Cmd_FRAME_SETUP = 10,
  PF_Cmd_RENDER = 11,
  PF_Cmd_FRAME_SETDOWN = 12,
  PF_Cmd_USER_CHANGED_PARAM = 13,
  PF_Cmd_UPDATE_PARAMS_UI = 14,
  PF_Cmd_EVENT = 15,
  PF_Cmd_SMART_PRE_RENDER = 23,
  PF_Cmd_SMART_RENDER = 24,
  PF_Cmd_GET_FLATTENED_SEQUENCE_DATA = 28,
  // One past the highest command, 28.
  PF_Cmd_NUM_CMDS = 29,
};

// --- Version and flags ----------------------------------------------------------
enum { PF_Stage_DEVELOP = 0, PF_Stage_ALPHA = 1, PF_Stage_BETA = 2, PF_Stage_RELEASE = 3 };

// Bit layout (our choice): major 19+, minor 15..18, bug 11..14, stage 9..10, build 0..8.
#define PF_VERSION(vers, subvers, bugvers, stage, build)                                       \
  ((A_u_long)((((vers) & 0x1FFF) << 19) | (((subvers) & 0xF) << 15) | (((bugvers) & 0xF) << 11) | \
              (((stage) & 0x3) << 9) | ((build) & 0x1FF)))

// Each flag is its own bit, and several are ORed into out_data->out_flags; the OutFlag2 values go
// into out_flags2 and must not be mixed with these.
enum : PF_OutFlags {
  PF_OutFlag_NON_PARAM_VARY = 1 << 2,
  PF_OutFlag_USE_OUTPUT_EXTENT = 1 << 6,
  PF_OutFlag_CUSTOM_UI = 1 << 15,
  PF_OutFlag_DEEP_COLOR_AWARE = 1 << 25,
  PF_OutFlag_SEND_UPDATE_PARAMS_UI = 1 << 26,
};

enum : PF_OutFlags2 {
  // Declares that the effect renders through SMART_PRE_RENDER and SMART_RENDER.
  PF_OutFlag2_SUPPORTS_SMART_RENDER = 1 << 10,
  PF_OutFlag2_FLOAT_COLOR_AWARE = 1 << 12,
  PF_OutFlag2_AUTOMATIC_WIDE_TIME_INPUT = 1 << 17,
  PF_OutFlag2_DEPENDS_ON_UNREFERENCED_MASKS = 1 << 19,
  PF_OutFlag2_I_MIX_GUID_DEPENDENCIES = 1 << 21,
  // Declares support for PF_Cmd_GET_FLATTENED_SEQUENCE_DATA.
  PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA = 1 << 23,
  PF_OutFlag2_SUPPORTS_THREADED_RENDERING = 1 << 27,
};

// A supervised parameter makes the host send USER_CHANGED_PARAM, whose extra is a
// PF_UserChangedParamExtra naming the changed index.
enum : PF_ParamFlags { PF_ParamFlag_SUPERVISE = 0x40 };
enum : PF_WorldFlags { PF_WorldFlag_DEEP = 0x1 };                               // (our choice)
enum : PF_RenderOutputFlags { PF_RenderOutputFlag_RETURNS_EXTRA_PIXELS = 0x1 };  // (our choice)

// Parameter types: LAYER is 0, the others are our choice.
enum : PF_ParamType {
  PF_Param_LAYER = 0,
  PF_Param_SLIDER = 1,
  PF_Param_ANGLE = 3,
  PF_Param_CHECKBOX = 4,
  PF_Param_COLOR = 5,
  PF_Param_POPUP = 7,
  PF_Param_FLOAT_SLIDER = 10,
  PF_Param_GROUP_START = 13,
  PF_Param_GROUP_END = 14,
  PF_Param_BUTTON = 15,
};

// Defaults for a layer parameter's dephault field: MYSELF points it at the effect's own layer,
// NONE at no layer.
enum { PF_LayerDefault_MYSELF = -1, PF_LayerDefault_NONE = 0 };

// Pixel formats (values our choice; any unknown value is read as 8-bit).
enum : PF_PixelFormat {
  PF_PixelFormat_INVALID = 0,
  // ARGB32, ARGB64 and ARGB128 hold 8-bit, 16-bit and float channels, matching PF_Pixel,
  // PF_Pixel16 and PF_PixelFloat at 4, 8 and 16 bytes per pixel.
  PF_PixelFormat_ARGB32 = 1,
  PF_PixelFormat_ARGB64 = 2,
  PF_PixelFormat_ARGB128 = 3,
};

// --- Plain records ----------------------------------------------------------------
struct PF_Pixel {
  // Channels lie in memory as alpha, red, green, blue.
  A_u_char alpha, red, green, blue;
};
struct PF_Pixel16 {
  A_u_short alpha, red, green, blue;
};
struct PF_PixelFloat {
  float alpha, red, green, blue;
};
typedef PF_Pixel PF_Pixel8;

// A ratio of num over den: 1 over 2 on an axis means half resolution along it.
struct PF_RationalScale {
  A_long num;
  A_u_long den;
};

struct PF_Rect {
  A_long left, top, right, bottom;
};
typedef PF_Rect PF_LRect;

// A pixel world. Pixel (x, y) lies at data + y * rowbytes + x * bytes per pixel.
struct PF_LayerDef {
  void* data;
  // Bytes from one row to the next, which may exceed width times pixel size. At rowbytes 416 in
  // ARGB32, pixel (3, 2) starts 2*416 + 3*4 = 844 bytes past data.
  A_long rowbytes;
  A_long width;
  A_long height;
  PF_WorldFlags world_flags;
  A_long origin_x;
  A_long origin_y;
  A_long dephault;  // layer parameters: PF_LayerDefault_*
  void* platform_ref;
};
typedef PF_LayerDef PF_EffectWorld;

// Mask vertex of the effect API: tangent fields are control points as the host gives them.
struct PF_PathVertex {
  // Unlike AEGP_MaskVertex, these tangents are not offsets from the vertex, so moving between the
  // two layouts means adding or subtracting x and y.
  double x, y;
  double tan_in_x, tan_in_y;
  double tan_out_x, tan_out_y;
};

typedef A_long PF_PathID;
typedef struct PF_PathOutlineOpaque* PF_PathOutlinePtr;

// --- Parameter definitions ---------------------------------------------------------
struct PF_PopupDef {
  A_long value;
  A_short num_choices;
  A_short dephault;
  union {
    // Choice names in one string, separated by '|'.
    const A_char* namesptr;
  } u;
};

struct PF_CheckBoxDef {
  A_long value;
  A_u_char dephault;
  union {
    const A_char* nameptr;
  } u;
};

// Values between valid_min and valid_max are accepted, while slider_min to slider_max is the range
// the control shows; precision is the number of decimals displayed.
struct PF_FloatSliderDef {
  double value;
  double phase;
  float valid_min, valid_max;
  float slider_min, slider_max;
  float dephault;
  A_short precision;
  A_short display_flags;
  A_long fs_flags;
  float curve_tolerance;
  A_Boolean useExponent;
  float exponent;
};

struct PF_SliderDef {
  A_long value;
  A_char value_str[32];
  A_char value_desc[32];
  A_long valid_min, valid_max;
  A_long slider_min, slider_max;
  A_long dephault;
};

struct PF_AngleDef {
  // Degrees in 16.16 fixed point: 90 degrees is 90 * 65536 = 5898240.
  PF_Fixed value;
  PF_Fixed dephault;
  PF_Fixed valid_min, valid_max;
};

struct PF_ColorDef {
  PF_Pixel value;
  PF_Pixel dephault;
};

struct PF_ButtonDef {
  union {
    const A_char* namesptr;
  } u;
};

union PF_ParamDefUnion {
  PF_LayerDef ld;
  PF_PopupDef pd;
  PF_CheckBoxDef bd;
  PF_FloatSliderDef fs_d;
  PF_SliderDef sd;
  PF_AngleDef ad;
  PF_ColorDef cd;
  PF_ButtonDef button_d;
};

// param_type says which member of u is meaningful; a parameter of type LAYER uses ld, for example.
struct PF_ParamDef {
  union {
    A_long id;
  } uu;
  PF_ParamType param_type;
  // 31 characters at most, leaving room for the terminator.
  A_char name[32];
  A_long ui_flags;
  A_short ui_width;
  A_short ui_height;
  PF_ParamFlags flags;
  PF_ParamDefUnion u;
};
typedef PF_ParamDef* PF_ParamList[];

// --- Callbacks ---------------------------------------------------------------------
struct PF_InteractCallbacks {
  PF_Err (*add_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDef* def);
  // A successful checkout must be paired with checkin_param on the same param record.
  PF_Err (*checkout_param)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time,
                           A_long time_step, A_u_long time_scale, PF_ParamDef* param);
  PF_Err (*checkin_param)(PF_ProgPtr effect_ref, PF_ParamDef* param);
};

struct PF_UtilCallbacks {
  void (*host_dispose_handle)(PF_Handle h);
  // Fills rect (the whole world when null) with color (transparent black when null).
  PF_Err (*fill)(PF_ProgPtr effect_ref, const PF_Pixel* color, const PF_Rect* rect,
                 PF_LayerDef* world);
};

struct SPBasicSuite;

// current_time, time_step and time_scale together give time: current_time 48 at time_scale 24 is 2
// seconds.
struct PF_InData {
  PF_InteractCallbacks inter;
  PF_UtilCallbacks* utils;
  PF_ProgPtr effect_ref;
  A_long appl_id;
  SPBasicSuite* pica_basicP;
  A_long current_time;
  A_long time_step;
  A_u_long time_scale;
  A_long width;
  A_long height;
  PF_RationalScale downsample_x;
  PF_RationalScale downsample_y;
  A_long pre_effect_source_origin_x;
  A_long pre_effect_source_origin_y;
  // The effect's per-instance data; the effect sets its own handle in out_data's sequence_data.
  PF_Handle sequence_data;
};

struct PF_OutData {
  // Packed by PF_VERSION.
  A_u_long my_version;
  PF_OutFlags out_flags;
  PF_OutFlags2 out_flags2;
  PF_Handle sequence_data;
  // The count includes the input layer at index 0.
  A_long num_params;
  A_char return_msg[256];
};

#define PF_ADD_PARAM(in_data, index, def) ((in_data)->inter.add_param((in_data)->effect_ref, (index), (def)))
#define PF_CHECKOUT_PARAM(in_data, index, t, step, scale, param) \
  ((in_data)->inter.checkout_param((in_data)->effect_ref, (index), (t), (step), (scale), (param)))
#define PF_CHECKIN_PARAM(in_data, param) ((in_data)->inter.checkin_param((in_data)->effect_ref, (param)))
// s must name the object itself: given a pointer, sizeof clears only the pointer's own bytes. It
// needs <cstring>.
#define AEFX_CLR_STRUCT(s) std::memset(&(s), 0, sizeof(s))

struct PF_UserChangedParamExtra {
  PF_ParamIndex param_index;
};

// --- Smart rendering ----------------------------------------------------------------
struct PF_RenderRequest {
  PF_LRect rect;
  A_long field;
  // Pixels outside the request may be skipped; a zero mask asks for none.
  A_long channel_mask;
  PF_Boolean preserve_rgb_of_zero_alpha;
};

struct PF_CheckoutResult {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  double par_num_over_den;
  // Nonzero reports that the checked-out layer is a solid.
  A_long solid;
};

struct PF_PreRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;
};

typedef void (*PF_DeletePreRenderDataFunc)(void* pre_render_data);

struct PF_PreRenderOutput {
  PF_LRect result_rect;
  PF_LRect max_result_rect;
  PF_RenderOutputFlags flags;
  // Handed back to SMART_RENDER as input->pre_render_data, then passed to
  // delete_pre_render_data_func when the host is done with it.
  void* pre_render_data;
  PF_DeletePreRenderDataFunc delete_pre_render_data_func;
};

struct PF_PreRenderCallbacks {
  // checkout_id is the key later given to checkout_layer_pixels and checkin_layer_pixels for this
  // layer.
  PF_Err (*checkout_layer)(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_id,
                           const PF_RenderRequest* req, A_long what_time, A_long time_step,
                           A_u_long time_scale, PF_CheckoutResult* result);
  // Mixes buf_size bytes of buf into the render's cache key; it goes with
  // PF_OutFlag2_I_MIX_GUID_DEPENDENCIES.
  PF_Err (*GuidMixInPtr)(PF_ProgPtr effect_ref, A_u_long buf_size, const void* buf);
};

struct PF_PreRenderExtra {
  PF_PreRenderInput* input;
  PF_PreRenderOutput* output;
  PF_PreRenderCallbacks* cb;
};

struct PF_SmartRenderInput {
  PF_RenderRequest output_request;
  A_short bitdepth;
  void* pre_render_data;
};

struct PF_SmartRenderCallbacks {
  PF_Err (*checkout_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id, PF_LayerDef** pixels);
  PF_Err (*checkout_output)(PF_ProgPtr effect_ref, PF_LayerDef** output);
  // Each pixels checkout is matched by a checkin with the same checkout_id.
  PF_Err (*checkin_layer_pixels)(PF_ProgPtr effect_ref, A_long checkout_id);
};

struct PF_SmartRenderExtra {
  PF_SmartRenderInput* input;
  PF_SmartRenderCallbacks* cb;
};

// --- Registration ---------------------------------------------------------------------
typedef PF_Err (*PF_PluginDataCB2)(PF_PluginData* inPtr, const A_u_char* inNodeName,
                                   const A_u_char* inMatchName, const A_u_char* inCategoryName,
                                   const A_u_char* inEntryPointName, A_long inkind,
                                   A_long inApiVersionMajor, A_long inApiVersionMinor,
                                   A_long inReservedInfo, const A_u_char* inSupportURL);

// The shape of the effect's main entry: cmd decides which of the records and the extra pointer are
// in use.
typedef PF_Err (*PF_EffectMainFunc)(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                    PF_ParamDef* params[], PF_LayerDef* output, void* extra);
typedef PF_Err (*PF_PluginDataEntryFunc2)(PF_PluginData* inPtr, PF_PluginDataCB2 inPluginDataCallBackPtr,
                                          SPBasicSuite* inSPBasicSuitePtr, const char* inHostName,
                                          const char* inHostVersion);

// Four-character codes as 32-bit values, first character in the high byte.
#define VANTREL_FOURCC(a, b, c, d) \
  ((A_long)(((uint32_t)(a) << 24) | ((uint32_t)(b) << 16) | ((uint32_t)(c) << 8) | (uint32_t)(d)))
