// Small structures built from element lists and bond lists, and MDL text written by hand.
#pragma once

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "qel/chem/Qel_cstruct.h"

namespace qeltest {

struct BondSpec {
  int a, b, type = 1;
};

// Atoms of the given elements (atom i at x = i, y = 0) and the bonds on both sides.
inline void BuildCTab(qel::TCTab& t, const std::vector<int>& elements, const std::vector<BondSpec>& bonds) {
  t.Clear();
  for (size_t i = 0; i < elements.size(); ++i) {
    qel::CTElem e;
    e.AtNum = static_cast<uint8_t>(elements[i]);
    e.Coords = {static_cast<float>(i + 1), 0.0f, 0.0f};
    t.AddAtom(e);
  }
  for (const BondSpec& b : bonds) t.MakeConnection(b.a, b.b, static_cast<uint8_t>(b.type));
}

// A ring of n atoms of one element, single bonds (or alternating single and double).
inline std::vector<BondSpec> RingBonds(int first, int n, bool alternate = false) {
  std::vector<BondSpec> b;
  for (int i = 0; i < n; ++i) b.push_back({first + i, first + (i + 1) % n, alternate && i % 2 == 1 ? 2 : 1});
  return b;
}

// MDL lines: an atom line and a bond line in their fixed columns.
inline std::string MdlAtom(double x, double y, double z, const char* sym, int massDiff = 0, int charge = 0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%10.4f%10.4f%10.4f %-3s%2d%3d  0  0  0\n", x, y, z, sym, massDiff, charge);
  return buf;
}
inline std::string MdlBond(int a, int b, int type) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%3d%3d%3d  0\n", a, b, type);
  return buf;
}
inline std::string MdlCounts(int atoms, int bonds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", atoms, bonds);
  return buf;
}

}  // namespace qeltest
