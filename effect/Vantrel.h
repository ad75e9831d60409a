// Vantrel's chief header: registration values, parameter indices, the pre-render block and
// the process-wide AEGP registration shared by the effect and its path readers.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "HostInterface.h"
#include "paths/PathRecords.h"

// --- Registration values: GlobalSetup reports them and the PiPL is generated from them ----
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
static_assert(kVantrelVersion == 0x00080601u, "version word is part of saved projects and the PiPL");

inline constexpr PF_OutFlags kVantrelOutFlags = PF_OutFlag_NON_PARAM_VARY | PF_OutFlag_USE_OUTPUT_EXTENT |
                                                PF_OutFlag_CUSTOM_UI | PF_OutFlag_DEEP_COLOR_AWARE |
                                                PF_OutFlag_SEND_UPDATE_PARAMS_UI;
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
inline constexpr A_long kPremiereApplId = VANTREL_FOURCC('P', 'r', 'M', 'r');

// --- Parameter indices (fixed: they are the positions the host stores and reads) ----------
enum VantrelParam : int {
  kParamInput = 0,
  kParamPathsStart = 1,
  // Paths Layer group g (1..5): start 5g-3, "Layer" 5g-2, "Path A" 5g-1, "Path B" 5g, end 5g+1.
  kParamUseAllPaths = 27,
  kParamIncludeSelf = 28,
  kParamPathsEnd = 29,
  kParamInstancesStart = 30,
  kParamInstanceLayer1 = 31,  // "Layer 1" .. "Layer 5" are 31..35
  kParamInstanceScale = 36,
  kParamInstanceOrder = 37,
  kParamRandomSeed = 38,
  kParamRotationMode = 39,
  kParamRotation = 40,
  kParamInstancesEnd = 41,
  kParamStyleStart = 42,
  kParamCompositeOnOriginal = 43,
  kParamGrowBounds = 44,
  kParamDotSize = 45,
  kParamDotColor = 46,
  kParamStyleEnd = 47,
  kParamAbout = 48,
  kParamCount = 49,
};

inline constexpr int kPathsLayerCount = 5;
inline constexpr int kInstanceLayerCount = 5;

// Slot i (0..4) of the "Paths Layer" groups.
constexpr int PathsLayerGroupStart(int slot) { return 2 + 5 * slot; }
constexpr int PathsLayerParam(int slot) { return 3 + 5 * slot; }
constexpr int PathAParam(int slot) { return 4 + 5 * slot; }
constexpr int PathBParam(int slot) { return 5 + 5 * slot; }
constexpr int PathsLayerGroupEnd(int slot) { return 6 + 5 * slot; }
constexpr int InstanceLayerParam(int slot) { return kParamInstanceLayer1 + slot; }

enum InstanceOrder : int { kInstanceOrderCycle = 1, kInstanceOrderRandom = 2 };
enum RotationMode : int {
  kRotationFixed = 1,
  kRotationRandom = 2,
  kRotationPathADirection = 3,
  kRotationCrossingBisector = 4,
};

// --- The pre-render block ------------------------------------------------------------------
inline constexpr int kMaxTimeSamples = 32;
inline constexpr int kMaxProbes = 96;
inline constexpr int kMaxCandidates = 6;

// Handed from smart pre-render to smart render of the same frame; one zero-filled
// allocation whose trailing hit array has room for at least one hit.
struct PreRenderHits {
  int32_t hitCount;
  int32_t sampleCount;
  int32_t hitsPerSample[kMaxTimeSamples];
  int32_t anyLayer;
  struct {
    int32_t x, y;
  } originOffset;
  int32_t probeValid;
  int32_t probeCount;
  double probeX[kMaxProbes];
  double probeY[kMaxProbes];
  int32_t candidateCount;
  Affine2 candidates[kMaxCandidates];
  Hit hits[1];  // hitCount records; reach them through PreRenderHitArray
};

inline Hit* PreRenderHitArray(PreRenderHits* block) {
  return reinterpret_cast<Hit*>(reinterpret_cast<char*>(block) + offsetof(PreRenderHits, hits));
}
inline const Hit* PreRenderHitArray(const PreRenderHits* block) {
  return reinterpret_cast<const Hit*>(reinterpret_cast<const char*>(block) + offsetof(PreRenderHits, hits));
}

// --- Process-wide state ---------------------------------------------------------------------
// Written by global set-up before any render, read by render threads.
extern std::atomic<bool> S_aegp_registered;
extern AEGP_PluginID S_aegp_plugin_id;
// Held around every AEGP call that pre-render makes.
extern std::mutex S_aegp_mutex;
