#include "qel/math/Qel_math1/sort.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace qel {

namespace {

// One step of the progress protocol per pass; the sorts never poll the abort flag.
void StepProgress() {
  const double state = ProcStat.fetch_add(1.0) + 1.0;
  if (const FeedBackProcType feedback = MathFeedBackProc) feedback(state);
}

// Lesser(x, y) = x < y ? x : y and Greater(x, y) = x > y ? x : y, exactly (NaN and signed
// zeros included) and without a branch. GCC compiles the plain conditional on doubles to a
// jump, which at the wide gaps of random data is mispredicted half of the time.
template <class T>
T Lesser(T x, T y) {
  return x < y ? x : y;
}
template <class T>
T Greater(T x, T y) {
  return x > y ? x : y;
}
#if defined(__SSE2__)
template <>
double Lesser(double x, double y) {
  return _mm_cvtsd_f64(_mm_min_sd(_mm_set_sd(x), _mm_set_sd(y)));
}
template <>
double Greater(double x, double y) {
  return _mm_cvtsd_f64(_mm_max_sd(_mm_set_sd(x), _mm_set_sd(y)));
}
template <>
float Lesser(float x, float y) {
  return _mm_cvtss_f32(_mm_min_ss(_mm_set_ss(x), _mm_set_ss(y)));
}
template <>
float Greater(float x, float y) {
  return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(x), _mm_set_ss(y)));
}
#endif

// A pair is exchanged only when strictly out of order, so equal elements never move.
template <bool Ascending, class T>
void CombSort(T* d, size_t n) {
  if (n < 2) return;
  int64_t gap = static_cast<int64_t>(n);
  bool swapped;
  do {
    gap = gap * 10000 / 13000;
    if (gap == 0) gap = 1;
    const size_t g = static_cast<size_t>(gap);
    const size_t end = n - g;
    swapped = false;
    if (g == 1) {
      // The element moving up stays in a register: through memory, every step would wait for
      // the store of the step before.
      T carry = d[0];
      for (size_t i = 0; i < end; ++i) {
        const T b = d[i + 1];
        if constexpr (Ascending) {
          d[i] = Lesser(b, carry);
          swapped |= b < carry;
          carry = Greater(carry, b);
        } else {
          d[i] = Greater(b, carry);
          swapped |= carry < b;
          carry = Lesser(carry, b);
        }
      }
      d[end] = carry;
    } else {
      for (size_t i = 0; i < end; ++i) {
        const T a = d[i];
        const T b = d[i + g];
        if constexpr (Ascending) {
          d[i] = Lesser(b, a);
          d[i + g] = Greater(a, b);
          swapped |= b < a;
        } else {
          d[i] = Greater(b, a);
          d[i + g] = Lesser(a, b);
          swapped |= a < b;
        }
      }
    }
    StepProgress();
  } while (gap != 1 || swapped);
}

template <class T>
void CombSort(T* d, size_t n, bool Ascending) {
  if (Ascending)
    CombSort<true>(d, n);
  else
    CombSort<false>(d, n);
}

// 0-based index of the inserted value or -1.
template <class T>
int64_t SortInto(T* d, size_t n, T v, bool Ascending, bool AllowDuplicates) {
  if (n == 0) return -1;
  const auto reached = [&](T e) { return Ascending ? e >= v : v >= e; };
  size_t i = 0;
  while (!reached(d[i]) && i + 1 < n) ++i;
  if (!reached(d[i]) || (d[i] == v && !AllowDuplicates)) return -1;
  std::copy_backward(d + i, d + n - 1, d + n);
  d[i] = v;
  return static_cast<int64_t>(i);
}

template <class T>
T Load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Byte moves: the untyped insertion only needs the element size.
void InsertBytes(void* data, size_t n, size_t size, const void* value, int64_t pos) {
  if (pos < 0 || static_cast<size_t>(pos) >= n) return;
  auto* bytes = static_cast<unsigned char*>(data);
  const size_t at = static_cast<size_t>(pos) * size;
  std::memmove(bytes + at + size, bytes + at, (n - 1 - static_cast<size_t>(pos)) * size);
  std::memcpy(bytes + at, value, size);
}

template <class T>
void InsertAt(std::span<T> d, T v, int32_t pos) {
  InsertBytes(d.data(), d.size(), sizeof(T), &v, pos);
}

size_t ElementSize(TVarKind Kind) {
  switch (Kind) {
    case rnum:
    case dnum: return sizeof(double);
    case snum:
    case inum:
    case lnum: return 4;
    default: return 0;
  }
}

// Range length from which the branch-free loop is faster (measured on random data; below it
// the loop through memory is slower than the mispredictions).
constexpr ptrdiff_t kBranchFreeFrom = 2048;

// P := d[m] goes to lo; the elements smaller than P gather behind lo; P then swaps with the
// last of them, landing at the returned position. Equal counts the elements equal to P that
// stay behind it.
ptrdiff_t Partition(double* d, ptrdiff_t lo, ptrdiff_t hi, ptrdiff_t m, ptrdiff_t& Equal) {
  const double pivot = d[m];
  std::swap(d[m], d[lo]);
  ptrdiff_t store = lo;
  ptrdiff_t equal = 0;
  if (hi - lo < kBranchFreeFrom) {
    for (ptrdiff_t i = lo + 1; i <= hi; ++i) {
      if (d[i] < pivot)
        std::swap(d[++store], d[i]);
      else
        equal += d[i] == pivot;
    }
  } else {
    // The same exchanges without a branch on the comparison, of which half would be
    // mispredicted: every element is exchanged with the block's next place, as a no-op (by
    // bit masks) for those not below the pivot.
    for (ptrdiff_t i = lo + 1; i <= hi; ++i) {
      const double x = d[i];
      const double y = d[store + 1];
      const uint64_t below = 0 - static_cast<uint64_t>(x < pivot);  // all bits set or none
      const uint64_t bx = std::bit_cast<uint64_t>(x), by = std::bit_cast<uint64_t>(y);
      d[i] = std::bit_cast<double>((by & below) | (bx & ~below));
      d[store + 1] = std::bit_cast<double>((bx & below) | (by & ~below));
      store += static_cast<ptrdiff_t>(below & 1);
      equal += x == pivot;
    }
  }
  std::swap(d[lo], d[store]);
  Equal = equal;
  return store;
}

// Moves the elements behind p that equal d[p] up to p + 1, p + 2, ...
void GatherEqual(double* d, ptrdiff_t p, ptrdiff_t hi) {
  const double pivot = d[p];
  ptrdiff_t e = p;
  for (ptrdiff_t i = p + 1; i <= hi; ++i) {
    if (d[i] == pivot) std::swap(d[++e], d[i]);
  }
}

}  // namespace

void SortArray(std::span<double> Data, bool Ascending) { CombSort(Data.data(), Data.size(), Ascending); }
void SortArray(std::span<int32_t> Data, bool Ascending) { CombSort(Data.data(), Data.size(), Ascending); }
// Comparing floats directly gives the same order as comparing them widened to double.
void SortArray(std::span<float> Data, bool Ascending) { CombSort(Data.data(), Data.size(), Ascending); }

void SortArray(void* Data, int32_t N, TVarKind Kind, bool Ascending) {
  if (N < 2) return;
  const size_t n = static_cast<size_t>(N);
  switch (Kind) {
    case rnum:
    case dnum: CombSort(static_cast<double*>(Data), n, Ascending); break;
    case snum: CombSort(static_cast<float*>(Data), n, Ascending); break;
    case inum:
    case lnum: CombSort(static_cast<int32_t*>(Data), n, Ascending); break;
    default: break;
  }
}

int32_t SortIntoArray(std::span<double> Data, double Value, bool Ascending, bool AllowDuplicates) {
  return static_cast<int32_t>(SortInto(Data.data(), Data.size(), Value, Ascending, AllowDuplicates));
}
int32_t SortIntoArray(std::span<float> Data, float Value, bool Ascending, bool AllowDuplicates) {
  return static_cast<int32_t>(SortInto(Data.data(), Data.size(), Value, Ascending, AllowDuplicates));
}
int32_t SortIntoArray(std::span<int32_t> Data, int32_t Value, bool Ascending, bool AllowDuplicates) {
  return static_cast<int32_t>(SortInto(Data.data(), Data.size(), Value, Ascending, AllowDuplicates));
}

int32_t SortIntoArray(void* Data, int32_t N, TVarKind Kind, const void* Value, bool Ascending, bool AllowDuplicates) {
  if (N < 1) return 0;
  const size_t n = static_cast<size_t>(N);
  int64_t i = -1;
  switch (Kind) {
    case rnum:
    case dnum: i = SortInto(static_cast<double*>(Data), n, Load<double>(Value), Ascending, AllowDuplicates); break;
    case snum: i = SortInto(static_cast<float*>(Data), n, Load<float>(Value), Ascending, AllowDuplicates); break;
    case inum:
    case lnum: i = SortInto(static_cast<int32_t*>(Data), n, Load<int32_t>(Value), Ascending, AllowDuplicates); break;
    default: break;
  }
  return static_cast<int32_t>(i + 1);
}

void InsertIntoArray(std::span<double> Data, double Value, int32_t Pos) { InsertAt(Data, Value, Pos); }
void InsertIntoArray(std::span<float> Data, float Value, int32_t Pos) { InsertAt(Data, Value, Pos); }
void InsertIntoArray(std::span<int32_t> Data, int32_t Value, int32_t Pos) { InsertAt(Data, Value, Pos); }

void InsertIntoArray(void* Data, int32_t N, TVarKind Kind, const void* Value, int32_t Pos) {
  const size_t size = ElementSize(Kind);
  if (size == 0 || N < 1) return;
  InsertBytes(Data, static_cast<size_t>(N), size, Value, static_cast<int64_t>(Pos) - 1);
}

double QuickSelect(std::span<double> Data, int32_t k, int32_t lo, int32_t hi) {
  if (hi < lo) return 0.0;
  // A range reaching outside the array would read and write foreign memory.
  if (lo < 0 || static_cast<size_t>(hi) >= Data.size()) return 0.0;
  double* d = Data.data();
  const double v = d[lo];
  if (std::all_of(d + lo + 1, d + hi + 1, [v](double x) { return x == v; })) return v;
  // Below the range the partition loop would never end; answer as for k above the range.
  if (k < lo) return v;
  ptrdiff_t l = lo;
  ptrdiff_t h = hi;
  for (;;) {
    ptrdiff_t equal = 0;
    const ptrdiff_t p = Partition(d, l, h, (l + h) / 2, equal);
    if (k < p) {
      h = p - 1;
    } else if (k > p) {
      // Copies of the pivot would otherwise leave the range one per partition, which makes
      // data with few distinct values (class codes, grey levels) quadratic: the rank is a
      // copy, or the copies are set aside together.
      if (k <= p + equal) return d[p];
      if (equal > 0) GatherEqual(d, p, h);
      l = p + equal + 1;
      if (l > h) return v;
    } else {
      return d[k];
    }
  }
}

double QuickSelect(std::span<const double> Data, int32_t k, int32_t lo, int32_t hi, double Value) {
  (void)hi;
  std::vector<double> others;
  others.reserve(Data.size());
  int64_t below = 0;
  for (const double x : Data) {
    if (x != Value) {
      others.push_back(x);
      if (x < Value) ++below;
    }
  }
  const int64_t equal = static_cast<int64_t>(Data.size() - others.size());
  const auto last = static_cast<int32_t>(static_cast<int64_t>(others.size()) - 1);
  if (k < below) return QuickSelect(std::span<double>(others), k, lo, last);
  if (k < below + equal) return Value;
  return QuickSelect(std::span<double>(others), static_cast<int32_t>(k - equal), lo, last);
}

}  // namespace qel
