// The effect's parameters: their fixed indices and the popups' options. The indices are the
// positions the host stores and reads, so they never change.
#pragma once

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

// --- Popups: each enum and the option text the host shows for it are defined together, and
// the number of options is checked against the enum at compile time.

// Options in a popup's text, which separates them by '|'.
constexpr int PopupOptionCount(const char* text) {
  int n = 1;
  for (; *text != '\0'; ++text) n += *text == '|';
  return n;
}

// "Path A" / "Path B": value 1 is "None", value k + 1 picks entry k - 1 of the layer's path list.
inline constexpr int kPathChoiceNone = 1;
inline constexpr int kPathChoiceCount = 11;
inline constexpr char kPathChoices[] = "None|Path 1|Path 2|Path 3|Path 4|Path 5|Path 6|Path 7|Path 8|Path 9|Path 10";
static_assert(PopupOptionCount(kPathChoices) == kPathChoiceCount, "one option per path choice");

enum InstanceOrder : int { kInstanceOrderCycle = 1, kInstanceOrderRandom = 2, kInstanceOrderCount = 2 };
inline constexpr char kInstanceOrderChoices[] = "Cycle|Random";
static_assert(PopupOptionCount(kInstanceOrderChoices) == kInstanceOrderCount, "one option per instance order");

enum RotationMode : int {
  kRotationFixed = 1,
  kRotationRandom = 2,
  kRotationPathADirection = 3,
  kRotationCrossingBisector = 4,
  kRotationModeCount = 4,
};
inline constexpr char kRotationModeChoices[] = "Fixed|Random|Path A Direction|Crossing Bisector";
static_assert(PopupOptionCount(kRotationModeChoices) == kRotationModeCount, "one option per rotation mode");
