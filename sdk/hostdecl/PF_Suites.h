// The host's basic suite and the function suites the effect acquires through it.
// Out-parameters come last in every suite function (our choice).
#pragma once

#include "PF_Effect.h"

struct SPBasicSuite {
  // Returns 0 and sets *suite when the host offers name at version, else an error.
  A_Err (*AcquireSuite)(const char* name, A_long version, const void** suite);
  A_Err (*ReleaseSuite)(const char* name, A_long version);
};

// --- Effect API suites --------------------------------------------------------------

#define kPFANSISuite "PF ANSI Suite"
#define kPFANSISuiteVersion1 1
struct PF_ANSICallbacksSuite1 {
  int (*sprintf)(A_char* buffer, const A_char* format, ...);
};

#define kPFWorldSuite "PF World Suite"
#define kPFWorldSuiteVersion2 2
struct PF_WorldSuite2 {
  PF_Err (*PF_GetPixelFormat)(const PF_LayerDef* world, PF_PixelFormat* pixel_format);
};

#define kPFPathQuerySuite "PF Path Query Suite"
#define kPFPathQuerySuiteVersion1 1
struct PF_PathQuerySuite1 {
  PF_Err (*PF_NumPaths)(PF_ProgPtr effect_ref, A_long* num_paths);
  PF_Err (*PF_PathInfo)(PF_ProgPtr effect_ref, A_long index, PF_PathID* unique_id);
  PF_Err (*PF_CheckoutPath)(PF_ProgPtr effect_ref, PF_PathID unique_id, A_long what_time,
                            A_long time_step, A_u_long time_scale, PF_PathOutlinePtr* path);
  PF_Err (*PF_CheckinPath)(PF_ProgPtr effect_ref, PF_PathID unique_id, PF_Boolean changed,
                           PF_PathOutlinePtr path);
};

#define kPFPathDataSuite "PF Path Data Suite"
#define kPFPathDataSuiteVersion1 1
struct PF_PathDataSuite1 {
  PF_Err (*PF_PathIsOpen)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, PF_Boolean* open);
  PF_Err (*PF_PathNumSegments)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long* num_segments);
  PF_Err (*PF_PathVertexInfo)(PF_ProgPtr effect_ref, PF_PathOutlinePtr path, A_long which_vertex,
                              PF_PathVertex* vertex);
};
