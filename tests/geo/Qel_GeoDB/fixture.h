// A temporary folder with a gazetteer database in it, and helpers to look at its files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "qel/geo/Qel_GeoDB.h"
#include "tests/support/temp_dir.h"

namespace qeltest {

inline int32_t I32At(const std::string& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
inline float F32At(const std::string& b, size_t at) {
  float v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
inline void PutI32(std::string& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

class GeoDBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Base = Dir.File("gaz");
    DB.SetName("GeoDB1");
    DB.SetGDBName(Base + ".any");
  }

  std::string File(const std::string& Ext) const { return Base + Ext; }
  std::string Bytes(const std::string& Ext) const { return ReadBytes(File(Ext)); }

  // A town at (Lat, Long) named Name.
  int Town(const std::string& Name, float Lat, float Long) {
    return DB.AddTown(Name, 45000.5, 7, qel::TSCoords{Lat, Long}, 120.0f, 3, 99);
  }
  int Border(const std::string& Name, const qel::TgdbPolygon& P) {
    return DB.AddBorder(Name, P, true, 45000.5, 1, 0, 0, 0, 0, 500.0f, 2, 11);
  }

  TempDir Dir;
  std::string Base;
  qel::TGeoDB DB;
};

}  // namespace qeltest
