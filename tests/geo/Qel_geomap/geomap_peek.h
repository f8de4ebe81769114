// Test access to the map's protected fields, and small helpers shared by the map tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "qel/geo/Qel_geomap.h"
#include "qel/platform/graphics/graphics.h"

namespace qeltest {

struct TGeoMapPeek : qel::TGeoMap {
  using qel::TGeoMap::AuxBmp;
  using qel::TGeoMap::FConicPars;
  using qel::TGeoMap::FEquRectPLSP;
  using qel::TGeoMap::FLandMarks;
  using qel::TGeoMap::FMillercylPar;
  using qel::TGeoMap::FNumLandMarks;
};

// A plain bitmap of the size, to give a map an image.
inline void GiveMapImage(qel::TGeoMap& Map, int W, int H) {
  qel::TBitmap b;
  b.SetSize(W, H);
  Map.SetMapBitMap(&b);
}

inline std::filesystem::path GeoMapOutputFolder() {
  const char* env = std::getenv("QEL_TEST_OUTPUT_DIR");
  auto folder =
      env != nullptr && *env != '\0' ? std::filesystem::path(env) : std::filesystem::current_path() / "test-output";
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace qeltest
