/*
 * Reads the header record and runs of cells from a matrix binary file with positioned reads, so no
 * call depends on where an earlier one stopped. The size taken at opening decides what ReadHeader
 * and HoldsCells accept. To reach a layer, LayerSpan turns the header's extents into a first cell
 * and a count, which HoldsCells can check before ReadCells fetches them.
 */
#include "qel/math/Qel_matrix/internal/matfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

#include "qel/platform/rtl/exceptions.h"
#include "qel/platform/rtl/fileopen.h"

namespace qel::matrix_internal {

namespace {

int32_t Int32At(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

bool MatFileExists(const std::string& FName) {
  struct stat st {};
  return ::stat(FName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

TMatFile::TMatFile(const std::string& FName) {
  FHandle = OpenRegularFileToRead(FName);
  if (FHandle < 0) RaiseInOutError(InOutCodeOfErrno(errno));
  struct stat st {};
  // A throwing constructor never reaches the destructor, so the handle is closed here.
  if (::fstat(FHandle, &st) != 0) {
    ::close(FHandle);
    RaiseInOutError(100);
  }
  FSize = static_cast<int64_t>(st.st_size);
}

TMatFile::~TMatFile() {
  if (FHandle >= 0) ::close(FHandle);
}

void TMatFile::ReadAt(int64_t Offset, void* Dest, size_t Count) {
  auto* d = static_cast<uint8_t*>(Dest);
  while (Count > 0) {
    const ssize_t r = ::pread(FHandle, d, Count, static_cast<off_t>(Offset));
    if (r < 0 && errno == EINTR) continue;
    // A short read just continues the loop; 0 means the file ended before Count bytes arrived.
    if (r <= 0) RaiseInOutError(100);
    d += r;
    Offset += r;
    Count -= static_cast<size_t>(r);
  }
}

TMatFileHeader TMatFile::ReadHeader() {
  std::array<uint8_t, kMatRecordSize> rec{};
  if (FSize < kMatRecordSize) RaiseInOutError(100);
  ReadAt(0, rec.data(), rec.size());
  TMatFileHeader h;
  h.NrColumns = Int32At(&rec[0]);
  h.NrRows = Int32At(&rec[4]);
  h.NrLayers = Int32At(&rec[8]);
  h.NrTimeSlots = Int32At(&rec[12]);
  // Byte 16 holds the length, at most 255, so the text ends before Format at 272.
  h.DataID.assign(reinterpret_cast<const char*>(&rec[17]), rec[16]);
  h.Format = Int32At(&rec[272]);
  return h;
}

bool TMatFile::HoldsCells(int64_t First, int64_t Count) const {
  // A trailing partial cell is dropped: 4140 bytes hold 5 cells. Comparing Count with cells -
  // First avoids overflow in First + Count.
  const int64_t cells = (FSize - kMatRecordSize) / 8;
  return First >= 0 && Count >= 0 && FSize >= kMatRecordSize && First <= cells && Count <= cells - First;
}

void TMatFile::ReadCells(int64_t First, double* Dest, size_t Count) {
  ReadAt(kMatRecordSize + 8 * First, Dest, Count * 8);
  if constexpr (std::endian::native == std::endian::big) {
    for (size_t i = 0; i < Count; ++i) {
      uint64_t u = 0;
      std::memcpy(&u, Dest + i, 8);
      u = __builtin_bswap64(u);
      std::memcpy(Dest + i, &u, 8);
    }
  }
}

bool LayerSpan(const TMatFileHeader& h, int Layer, int TSlot, int64_t& First, int64_t& Count) {
  if (h.NrColumns < 1 || h.NrRows < 1) return false;
  Count = CellCount({h.NrColumns, h.NrRows});
  // Layers stored ahead of this time slot: with 3 layers, Layer 2 of TSlot 2 starts at cell 4 *
  // Count.
  const int64_t before = CellCount({int64_t{TSlot} - 1, h.NrLayers});
  if (Count < 0 || before < 0) return false;
  First = CellCount({before + (Layer - 1), Count});
  return First >= 0;
}

bool ReadHeaderOf(const std::string& FName, TMatFileHeader& h) {
  if (!MatFileExists(FName)) return false;
  TMatFile f(FName);
  h = f.ReadHeader();
  return true;
}

int64_t CellCount(std::initializer_list<int64_t> Extents) {
  constexpr int64_t kLimit = int64_t{1} << 62;
  // Zeros return here, so the division below never divides by 0.
  for (int64_t e : Extents) {
    if (e < 0) return -1;
    if (e == 0) return 0;
  }
  int64_t n = 1;
  for (int64_t e : Extents) {
    // Tested before multiplying, so n cannot overflow.
    if (n > kLimit / e) return -1;
    n *= e;
  }
  return n;
}

}  // namespace qel::matrix_internal
