// Results compared and fingerprinted to the bit.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <vector>

namespace qeltest {

inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <class T>
bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
  static_assert(std::is_floating_point_v<T>);
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// FNV-1a, 64 bits. A value adds the bytes of its bit pattern as they lie in memory, the lowest
// first (the fingerprints recorded in the tests were taken so).
class Fnv1a {
 public:
  static_assert(std::endian::native == std::endian::little);
  static constexpr uint64_t kOffset = 14695981039346656037ull;
  explicit Fnv1a(uint64_t Start = kOffset) : FHash(Start) {}

  Fnv1a& Byte(unsigned char b) {
    FHash = (FHash ^ b) * 1099511628211ull;
    return *this;
  }
  Fnv1a& Text(std::string_view s) {
    for (const char c : s) Byte(static_cast<unsigned char>(c));
    return *this;
  }
  template <class T>
  Fnv1a& Add(T v) {
    static_assert(std::is_arithmetic_v<T>);
    for (const unsigned char b : std::bit_cast<std::array<unsigned char, sizeof(T)>>(v)) Byte(b);
    return *this;
  }
  template <class T>
  Fnv1a& AddAll(const std::vector<T>& v) {
    for (const T& x : v) Add(x);
    return *this;
  }

  uint64_t Value() const { return FHash; }

 private:
  uint64_t FHash;
};

}  // namespace qeltest
