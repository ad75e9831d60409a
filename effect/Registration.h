// The effect's registration values: global set-up reports them, the registration call passes
// them to the host, and the PiPL is generated from them, so the three always agree.
#pragma once

#include "HostInterface.h"

#define VANTREL_NAME "Vantrel"
#define VANTREL_MATCH_NAME "KVX Vantrel v1.0"
#define VANTREL_CATEGORY "Vantrel Effects"
#define VANTREL_ENTRY_POINT "EffectMain"

inline constexpr int kVantrelMajor = 1;
inline constexpr int kVantrelMinor = 0;
inline constexpr int kVantrelBug = 0;
inline constexpr int kVantrelBuild = 1;
inline constexpr A_u_long kVantrelVersion =
    PF_VERSION(kVantrelMajor, kVantrelMinor, kVantrelBug, PF_Stage_RELEASE, kVantrelBuild);
// The assert pins the packed version word, so any change to the four parts or the stage fails the
// build until the PiPL and what saved projects expect are changed together.
static_assert(kVantrelVersion == 0x00080601u, "version word is part of saved projects and the PiPL");

// Every flag here must also appear in the PiPL; the asserts below catch any drift between the two
// as a change in the combined word.
inline constexpr PF_OutFlags kVantrelOutFlags = PF_OutFlag_NON_PARAM_VARY | PF_OutFlag_USE_OUTPUT_EXTENT |
                                                PF_OutFlag_CUSTOM_UI | PF_OutFlag_DEEP_COLOR_AWARE |
                                                PF_OutFlag_SEND_UPDATE_PARAMS_UI;
// The smart-render and threaded-rendering flags commit the effect to the smart pre-render and
// render commands and to being rendered on several threads at once, which is why shared work in
// smart pre-render runs under a mutex.
inline constexpr PF_OutFlags2 kVantrelOutFlags2 =
    PF_OutFlag2_SUPPORTS_SMART_RENDER | PF_OutFlag2_FLOAT_COLOR_AWARE | PF_OutFlag2_AUTOMATIC_WIDE_TIME_INPUT |
    PF_OutFlag2_DEPENDS_ON_UNREFERENCED_MASKS | PF_OutFlag2_I_MIX_GUID_DEPENDENCIES |
    PF_OutFlag2_SUPPORTS_GET_FLATTENED_SEQUENCE_DATA | PF_OutFlag2_SUPPORTS_THREADED_RENDERING;
static_assert(kVantrelOutFlags == 0x06008044, "out_flags are mirrored in the PiPL");
static_assert(kVantrelOutFlags2 == 0x08AA1400, "out_flags2 are mirrored in the PiPL");

inline constexpr A_long kVantrelKind = VANTREL_FOURCC('e', 'F', 'K', 'T');
inline constexpr A_long kVantrelApiMajor = 13;
inline constexpr A_long kVantrelApiMinor = 28;
inline constexpr A_long kVantrelReservedInfo = 8;
// Smart pre-render compares in_data->appl_id with this value and skips computing crossings when
// they match.
inline constexpr A_long kPremiereApplId = VANTREL_FOURCC('P', 'r', 'M', 'r');
