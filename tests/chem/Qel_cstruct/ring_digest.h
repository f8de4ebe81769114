// What the ring search makes of a table, as text: the smallest set of smallest rings, the
// attribute bytes and, for every atom, its shortest rings, each ring as its atoms in path order.
// tools/gen_ring_golden.cpp wrote the committed lists with it; the tests compare against them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "qel/chem/Qel_cstruct.h"
#include "tests/support/bits.h"

namespace qeltest {

inline void AppendRings(std::string& s, const qel::RingListType& rl) {
  for (int32_t r = 0; r < rl.NrOfRings; ++r) {
    const qel::RingType& ring = rl.RList[static_cast<size_t>(r)];
    for (size_t m = 1; m <= ring.RingSize; ++m) {
      s += std::to_string(ring.AtList[m]);
      s += m < ring.RingSize ? "-" : ";";
    }
  }
}

// The smallest set of smallest rings alone.
inline std::string SSSRText(qel::TCTab& t) {
  qel::RingListType rl;
  t.FindSSSR(rl);
  std::string s;
  AppendRings(s, rl);
  return s;
}

// Everything: the smallest set, the attributes and the shortest rings through each atom.
inline std::string RingText(qel::TCTab& t) {
  std::string s = "S" + SSSRText(t) + "|A";
  s += std::to_string(t.CalcAttributes()) + ":";
  for (int i = 1; i <= t.NAtoms(); ++i) s += std::to_string(t.GetAttrib(i)) + ",";
  for (int i = 1; i <= t.NAtoms(); ++i) {
    qel::RingListType rl;
    s += "|" + std::to_string(t.FindShortestRings(static_cast<uint16_t>(i), rl)) + ":";
    AppendRings(s, rl);
  }
  return s;
}

// FNV-1a, 64 bits, of the text.
inline uint64_t TextDigest(const std::string& s) { return Fnv1a().Text(s).Value(); }

}  // namespace qeltest
