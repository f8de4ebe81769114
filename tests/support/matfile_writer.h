// Writes matrix binary files for the readers' tests (the library writes none): a 4096-byte
// header record, then the cells as little-endian doubles, 512 to a record.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace qeltest {

struct MatFileHeader {
  int32_t NrColumns = 1;
  int32_t NrRows = 1;
  int32_t NrLayers = 0;
  int32_t NrTimeSlots = 0;
  std::string DataID;
  int32_t Format = 1;
};

inline void PutInt32(std::string& s, size_t Offset, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int j = 0; j < 4; ++j) s[Offset + j] = static_cast<char>(u >> (8 * j));
}

inline std::string MatHeaderRecord(const MatFileHeader& h) {
  std::string s(4096, '\0');
  PutInt32(s, 0, h.NrColumns);
  PutInt32(s, 4, h.NrRows);
  PutInt32(s, 8, h.NrLayers);
  PutInt32(s, 12, h.NrTimeSlots);
  const size_t n = std::min<size_t>(h.DataID.size(), 255);
  s[16] = static_cast<char>(n);
  s.replace(17, n, h.DataID.substr(0, n));
  PutInt32(s, 272, h.Format);
  // The reserved bytes hold something, as other writers may leave there.
  for (size_t i = 276; i < 4096; ++i) s[i] = static_cast<char>(i * 7);
  return s;
}

inline std::string MatCellBytes(const std::vector<double>& Cells) {
  std::string s;
  s.reserve(Cells.size() * 8);
  for (double x : Cells) {
    const auto u = std::bit_cast<uint64_t>(x);
    for (int j = 0; j < 8; ++j) s += static_cast<char>(u >> (8 * j));
  }
  return s;
}

// The whole file; PadLastRecord fills the last cell record up to 4096 bytes.
inline std::string MatFileBytes(const MatFileHeader& h, const std::vector<double>& Cells, bool PadLastRecord = true) {
  std::string s = MatHeaderRecord(h) + MatCellBytes(Cells);
  if (PadLastRecord && s.size() % 4096 != 0) s.append(4096 - s.size() % 4096, '\0');
  return s;
}

// A four-dimensional file whose cell k (the running number) holds Base + k.
inline std::string Mat4DFileBytes(int32_t nc, int32_t nr, int32_t nl, int32_t nt, double Base = 0.0) {
  std::vector<double> cells(static_cast<size_t>(nc) * nr * nl * nt);
  for (size_t k = 0; k < cells.size(); ++k) cells[k] = Base + static_cast<double>(k);
  return MatFileBytes({nc, nr, nl, nt, "four-d", 1}, cells);
}

}  // namespace qeltest
