// Flips, transposition, serialisation and removal of a row or column.
#include <algorithm>
#include <utility>
#include <vector>

#include "qel/math/Qel_openarrays/fill.h"
#include "qel/math/Qel_openarrays/internal/kernels.h"

namespace qel {

namespace {

using namespace openarrays_internal;

// Reversing whole sub-arrays exchanges the same elements as swapping them one by one, but
// moves only the vectors' handles.
template <class A>
void ReverseAtDepth(A& Arr, int Depth) {
  if (Depth == 0) {
    std::reverse(Arr.begin(), Arr.end());
  } else if constexpr (RankOf<A> > 1) {
    for (auto& sub : Arr) ReverseAtDepth(sub, Depth - 1);
  }
}

template <class A>
int Flip(A& Data, int Dim) {
  if (AnyZero(Dims(Data))) return -1;
  if (Dim < 1 || Dim > static_cast<int>(RankOf<A>)) return -2;
  ReverseAtDepth(Data, Dim - 1);
  return 0;
}

// Tiles of 256 rows by one cache line of output columns: each column is read in runs of
// 256 elements and the rows written stay in the first-level cache (the plain double loop is
// several times slower once the array outgrows the caches).
constexpr Idx kTileRows = 256;

// Out(r)[c] := Src[c][r] for all C columns and R rows; rows a ragged column lacks give zero.
template <class T, class RowPtr>
void ForEachTransposed(const std::vector<std::vector<T>>& Src, Idx C, Idx R, RowPtr&& Out) {
  constexpr Idx kTileCols = sizeof(T) >= 64 ? 1 : 64 / sizeof(T);
  T* outp[kTileRows];
  for (Idx r0 = 0; r0 < R; r0 += kTileRows) {
    const Idx nr = std::min(kTileRows, R - r0);
    for (Idx i = 0; i < nr; ++i) outp[i] = Out(r0 + i);
    for (Idx c0 = 0; c0 < C; c0 += kTileCols) {
      const Idx nc = std::min(kTileCols, C - c0);
      for (Idx j = 0; j < nc; ++j) {
        const auto& col = Src[static_cast<size_t>(c0 + j)];
        const Idx have = std::clamp<Idx>(std::min<Idx>(R, static_cast<Idx>(col.size())) - r0, 0, nr);
        const Idx c = c0 + j;
        for (Idx i = 0; i < have; ++i) outp[i][c] = col[static_cast<size_t>(r0 + i)];
        for (Idx i = have; i < nr; ++i) outp[i][c] = T{};
      }
    }
  }
}

template <class T>
int Transpose(std::vector<std::vector<T>>& Data) {
  const auto s = Dims(Data);
  if (AnyZero(s)) return -1;
  std::vector<std::vector<T>> t(static_cast<size_t>(s[1]), std::vector<T>(static_cast<size_t>(s[0])));
  ForEachTransposed(Data, s[0], s[1], [&t](Idx r) { return t[static_cast<size_t>(r)].data(); });
  Data.swap(t);
  return 0;
}

template <class T>
void SerializeInto(const std::vector<std::vector<T>>& Src, Idx C, Idx R, bool ByColumns, std::vector<T>& Dest) {
  Dest.resize(static_cast<size_t>(C * R));
  if (ByColumns) {
    for (Idx c = 0; c < C; ++c) {
      const auto& col = Src[static_cast<size_t>(c)];
      const Idx n = std::min<Idx>(R, static_cast<Idx>(col.size()));
      auto out = Dest.begin() + c * R;
      std::copy_n(col.begin(), n, out);
      std::fill(out + n, out + R, T{});
    }
  } else {
    T* base = Dest.data();
    ForEachTransposed(Src, C, R, [base, C](Idx r) { return base + r * C; });
  }
}

template <class T>
void Serialize(const std::vector<std::vector<T>>& Src, bool ByColumns, std::vector<T>& Dest) {
  const auto s = Dims(Src);
  if (AnyZero(s)) return;
  if (IsElementOf(Dest, Src)) {  // Dest is a column of Src: build aside, then replace
    std::vector<T> out;
    SerializeInto(Src, s[0], s[1], ByColumns, out);
    Dest = std::move(out);
  } else {
    SerializeInto(Src, s[0], s[1], ByColumns, Dest);
  }
}

template <class T>
bool DropRow(std::vector<std::vector<T>>& Data, int Row) {
  const auto s = Dims(Data);
  if (AnyZero(s) || Row < 0 || Row >= s[1]) return false;
  for (auto& col : Data) {
    if (Row < static_cast<Idx>(col.size())) col.erase(col.begin() + Row);
    col.resize(static_cast<size_t>(s[1] - 1));
  }
  return true;
}

template <class T>
bool DropColumn(std::vector<std::vector<T>>& Data, int Col) {
  const auto s = Dims(Data);
  if (AnyZero(s) || Col < 0 || Col >= s[0]) return false;
  Data.erase(Data.begin() + Col);
  for (auto& col : Data) col.resize(static_cast<size_t>(s[1]));
  return true;
}

}  // namespace

int FlipDimArray(TDoubleArray& Data, int Dim) { return Flip(Data, Dim); }
int FlipDimArray(TDouble2DArray& Data, int Dim) { return Flip(Data, Dim); }
int FlipDimArray(TDouble3DArray& Data, int Dim) { return Flip(Data, Dim); }
int FlipDimArray(TDouble4DArray& Data, int Dim) { return Flip(Data, Dim); }
int FlipDimArray(TIntArray& Data, int Dim) { return Flip(Data, Dim); }
int FlipDimArray(TInt2DArray& Data, int Dim) { return Flip(Data, Dim); }
int FlipDimArray(TInt3DArray& Data, int Dim) { return Flip(Data, Dim); }
int FlipDimArray(TInt4DArray& Data, int Dim) { return Flip(Data, Dim); }

int TransposeArray(TDouble2DArray& Data) { return Transpose(Data); }
int TransposeArray(TInt2DArray& Data) { return Transpose(Data); }
int TransposeArray(TBool2DArray& Data) { return Transpose(Data); }

void SerializeArray(const TDouble2DArray& Src, bool ByColumns, TDoubleArray& Dest) { Serialize(Src, ByColumns, Dest); }
void SerializeArray(const TInt2DArray& Src, bool ByColumns, TIntArray& Dest) { Serialize(Src, ByColumns, Dest); }

bool RemoveRow(TDouble2DArray& Data, int Row) { return DropRow(Data, Row); }
bool RemoveRow(TInt2DArray& Data, int Row) { return DropRow(Data, Row); }
bool RemoveColumn(TDouble2DArray& Data, int Col) { return DropColumn(Data, Col); }
bool RemoveColumn(TInt2DArray& Data, int Col) { return DropColumn(Data, Col); }

}  // namespace qel
