// What the learner's sources share: the 100-slot neighbour list, the text escaping of the XML
// document and the model table's XML element.
#pragma once

#include <algorithm>
#include <array>
#include <cfloat>
#include <string>
#include <string_view>

#include "qel/math/Qel_membl/membl.h"

namespace qel {
class TDataTable;
class TextFile;
}  // namespace qel

namespace qel::membl_internal {

inline constexpr int kNNSlots = 100;

// The k nearest so far: ascending distances; a distance equal to one listed goes in front of it,
// so among equal distances a later row comes first. A distance no slot can take (also NaN) is
// dropped.
struct TNeighbourList {
  std::array<double, kNNSlots> Dist;
  std::array<int, kNNSlots> Row;
  TNeighbourList() {
    Dist.fill(DBL_MAX);
    Row.fill(0);
  }
  void Insert(double d, int r) {
    if (!(Dist[kNNSlots - 1] >= d)) return;
    const auto* p = std::partition_point(Dist.begin(), Dist.end(), [d](double a) { return !(a >= d); });
    const auto pos = static_cast<size_t>(p - Dist.begin());
    std::copy_backward(Dist.begin() + pos, Dist.end() - 1, Dist.end());
    std::copy_backward(Row.begin() + pos, Row.end() - 1, Row.end());
    Dist[pos] = d;
    Row[pos] = r;
  }
};

struct Access {
  static TMatrix* MeanVarRange(TMemBasedLearner& L) { return L.FMeanVarRange; }
  static void SetK(TMemBasedLearner& L, int k) { L.FNumNearestNb = k; }
  static void Recompute(TMemBasedLearner& L) { L.DataTableChanged(L.ModelData); }
};

// &, <, > and " as entities, so that no text can open or close an element or attribute.
std::string XmlEscape(std::string_view S);
// The entities XmlEscape writes back to their characters; anything else stays as it is.
std::string XmlUnescape(std::string_view S);

// The table's element, one tag per line, lines ending in CR LF.
void WriteTableXml(TextFile& F, const TDataTable& T, std::string_view Id);
// Reads the first "datatable" element of Text into T (a fresh table); false, T in any state,
// when the element is missing or malformed.
bool ReadTableXml(std::string_view Text, TDataTable& T);

}  // namespace qel::membl_internal
