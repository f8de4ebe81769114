// Reading the matrix binary file: a header record of 4096 bytes, then the cells as little-endian
// doubles, 512 to a record. Records follow each other without gaps, so cell k (0-based running
// number) lies at byte 4096 + 8 k whatever record it falls in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace qel::matrix_internal {

inline constexpr int64_t kMatRecordSize = 4096;
inline constexpr int64_t kMatCellsPerRecord = 512;

struct TMatFileHeader {
  int32_t NrColumns = 0;
  int32_t NrRows = 0;
  int32_t NrLayers = 0;
  int32_t NrTimeSlots = 0;
  std::string DataID;
  int32_t Format = 0;
};

// The name is that of an existing file (not a directory).
bool MatFileExists(const std::string& FName);

// An open matrix binary file, closed by the destructor. Every failure raises EInOutError with
// the run-time code: the open's (2, 3, 4, 5; 5 also for a FIFO or device, refused without
// waiting) or 100 for reading beyond the end.
class TMatFile {
 public:
  explicit TMatFile(const std::string& FName);
  ~TMatFile();
  TMatFile(const TMatFile&) = delete;
  TMatFile& operator=(const TMatFile&) = delete;

  // Record 0.
  TMatFileHeader ReadHeader();
  // Whether the file holds the cells First .. First + Count - 1 (both >= 0, any size).
  bool HoldsCells(int64_t First, int64_t Count) const;
  // Count cells from cell First on.
  void ReadCells(int64_t First, double* Dest, size_t Count);

 private:
  void ReadAt(int64_t Offset, void* Dest, size_t Count);

  int FHandle = -1;
  int64_t FSize = 0;
};

// Where the layer (Layer, TSlot), both inside the header's extents, starts and how many cells it
// has; false when the layer has no column or row (no matrix is stored so, and the other extent
// alone would size a result) or lies beyond 2^62 cells.
bool LayerSpan(const TMatFileHeader& h, int Layer, int TSlot, int64_t& First, int64_t& Count);

// The header of an existing file, or false (nothing read) when the file does not exist.
bool ReadHeaderOf(const std::string& FName, TMatFileHeader& h);

// Product of non-negative extents, or -1 when it exceeds 2^62 (more cells than any file holds).
int64_t CellCount(std::initializer_list<int64_t> Extents);

}  // namespace qel::matrix_internal
