// The element tables behind the unit's routines (generated: tables.cpp).
#pragma once

#include <cstdint>
#include <string_view>

namespace qel::CData_internal {

inline constexpr int kNumElements = 103;
inline constexpr int kNumVDWRadii = 53;
inline constexpr int kNumCores = 6;
inline constexpr int kLayoutRows = 9;
inline constexpr int kLayoutCols = 18;
inline constexpr int kFirstEDXElement = 4;
inline constexpr int kNumEDXRecords = 89;  // Z = 4..92
inline constexpr int kNumFragments = 128;

struct TElementRow {
  std::string_view Symbol;  // at most 3 characters
  std::string_view Name;    // at most 12 characters
  int32_t NominalMass;
  double ExactMass;
  double AverageWeight;  // 0 where the element has none
  uint8_t OuterElectrons;
  std::string_view ShortConfig;  // at most 22 characters
};

struct TCoreExpansion {
  std::string_view Core;  // "[He]" ...
  std::string_view Full;
};

struct TEDXRecord {
  int32_t Z;
  double Ka, La, Ma;
};

extern const TElementRow ElementRows[kNumElements];
extern const int32_t VDWRadii[kNumVDWRadii];
extern const TCoreExpansion CoreExpansions[kNumCores];
extern const uint8_t PeriodicLayout[kLayoutRows * kLayoutCols];
extern const TEDXRecord EDXLines[kNumEDXRecords];
extern const std::string_view NameFragments[kNumFragments];

}  // namespace qel::CData_internal
