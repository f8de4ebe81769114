// The atlas's record of a registered map.
#pragma once

#include <string>

#include "qel/geo/Qel_geomap/unit.h"
#include "qel/geo/qelterrix_export.h"

namespace qel {

// A registered map: its calibration file (lower case), caption, resolution and corners.
struct QELTERRIX_EXPORT TMapDefinition {
  std::string MapFName;
  std::string Caption;
  double Resolution = 0.0;
  TCornerArray Corners{};
  std::string OpenName;  // the file's name as registered, used to open it
};

inline constexpr int kMaxAtlasMaps = 200;

}  // namespace qel
