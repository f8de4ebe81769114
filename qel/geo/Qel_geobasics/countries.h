// The table of countries with their codes, a central position and the capital.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "qel/geo/qelterrix_export.h"

namespace qel {

// Name (at most 40 characters), FIPS 10-4 code (2), ISO 3166 alpha-2 (2) and alpha-3 (3) codes,
// a central position in degrees, the capital (31) with its position in degrees and altitude in
// metres. Entries without a capital have an empty Capital and zero position and altitude.
struct TCountryData {
  std::string_view Name;
  std::string_view Fips10;
  std::string_view ISO3166_2;
  std::string_view ISO3166_3;
  double CLat = 0.0;
  double CLong = 0.0;
  std::string_view Capital;
  double CapLat = 0.0;
  double CapLong = 0.0;
  int32_t CapAlt = 0;
};

inline constexpr int kNumCountries = 231;

// In alphabetical order of the name. Only the names are complete; of the other fields only the
// rows of Austria and Antarctica are filled, the rest are empty or zero (see docs/DESIGN.md).
extern QELTERRIX_EXPORT const std::array<TCountryData, kNumCountries> CountryData;

}  // namespace qel
