// Buffer sizing shared by the matrix components: element counts computed in 64 bits and checked
// before anything is allocated, allocation failures turned into the unit's error, and the
// reshaping of a buffer that keeps the cells inside both the old and the new extents.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "qel/math/Qel_matrix/unit.h"
#include "qel/platform/rtl/objects.h"

namespace qel::matrix_internal {

// The 3-D and 4-D matrices' refusal of a layer index outside the cube.
inline constexpr std::string_view kLayerBeyondRange = "specified layer beyond data range";

[[noreturn]] inline void Raise(const TComponent& Owner, std::string_view Reason) {
  RaiseComponentError<EQELMatrixError>(Owner, Reason);
}

// Elements of a buffer with the extents Dims (each >= 0), of ElemSize bytes each. Raises "not
// enough memory on heap" when the count or its byte size overflows 64 bits or the buffer could
// never be held in this machine's memory, so that a size taken from outside can neither wrap
// round to a small buffer nor exhaust the memory.
size_t CheckedCount(const TComponent& Owner, std::initializer_list<int64_t> Dims, size_t ElemSize);

// Runs Alloc; a failed allocation becomes "not enough memory on heap".
template <class F>
void AllocOr(const TComponent& Owner, F&& Alloc) {
  try {
    Alloc();
  } catch (const std::bad_alloc&) {
    Raise(Owner, kNotEnoughMemory);
  } catch (const std::length_error&) {
    Raise(Owner, kNotEnoughMemory);
  }
}

// Extents of a buffer, the last running fastest; a two-dimensional one is {columns, rows, 1}.
using Dims3 = std::array<int64_t, 3>;

// Reshapes Buf from the extents From to To keeping the cells inside both (new cells T{}). Buf
// is unchanged when the allocation fails (the error is raised).
template <class T>
void Reshape(const TComponent& Owner, std::vector<T>& Buf, const Dims3& From, const Dims3& To) {
  const size_t n = CheckedCount(Owner, {To[0], To[1], To[2]}, sizeof(T));
  if (From[1] == To[1] && From[2] == To[2]) {
    // Only the outermost extent changes: the cells kept are a prefix.
    AllocOr(Owner, [&] { Buf.resize(n); });
    if (Buf.capacity() / 2 > n) {
      try {
        Buf.shrink_to_fit();
      } catch (const std::bad_alloc&) {
        // Keeping the larger block is harmless.
      }
    }
    return;
  }
  std::vector<T> fresh;
  AllocOr(Owner, [&] { fresh.assign(n, T{}); });
  const int64_t k0 = std::min(From[0], To[0]), k1 = std::min(From[1], To[1]), k2 = std::min(From[2], To[2]);
  for (int64_t a = 0; a < k0; ++a)
    for (int64_t b = 0; b < k1; ++b) {
      const T* src = Buf.data() + (a * From[1] + b) * From[2];
      std::copy_n(src, k2, fresh.data() + (a * To[1] + b) * To[2]);
    }
  Buf.swap(fresh);
}

// Column-major cells of nc columns of nr rows: moves the columns after col (rows after row),
// 1-based, one place down; the last column (row) is then left to the caller's resize.
template <class T>
void ShiftOutColumn(std::vector<T>& Buf, int nc, int nr, int col) {
  const size_t rows = static_cast<size_t>(nr);
  std::copy(Buf.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(col) * rows),
            Buf.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(nc) * rows),
            Buf.begin() + static_cast<ptrdiff_t>(static_cast<size_t>(col - 1) * rows));
}
template <class T>
void ShiftOutRow(std::vector<T>& Buf, int nc, int nr, int row) {
  const size_t rows = static_cast<size_t>(nr);
  for (size_t c = 0; c < static_cast<size_t>(nc); ++c) {
    T* col = Buf.data() + c * rows;
    std::copy(col + row, col + rows, col + (row - 1));
  }
}

// The range validators of every matrix class. Pair (0, 0): the whole dimension, 0. Otherwise
// each bound below 1 becomes 1 and each above Count becomes Count, each change giving -1 (with
// Count 0, as in an empty sparse matrix, both end at 0); then reversed bounds are exchanged,
// giving -1 only when SwapCounts.
inline int MakeValidRange(int Count, int& Low, int& High, bool SwapCounts) {
  if (Low == 0 && High == 0) {
    Low = 1;
    High = Count;
    return 0;
  }
  int result = 0;
  for (int* b : {&Low, &High}) {
    if (*b < 1) {
      *b = 1;
      result = -1;
    }
    if (*b > Count) {
      *b = Count;
      result = -1;
    }
  }
  if (Low > High) {
    std::swap(Low, High);
    if (SwapCounts) result = -1;
  }
  return result;
}

}  // namespace qel::matrix_internal
