// The matrix XML tag handlers of the matrix classes.
#include "qel/math/Qel_matrix/xmltags.h"

#include <string>
#include <string_view>

#include "qel/base/Qel_qelbase/scanners.h"
#include "qel/math/Qel_matrix/intmatrix.h"
#include "qel/math/Qel_matrix/mat3d.h"
#include "qel/math/Qel_matrix/mat4d.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/platform/rtl/chars.h"

namespace qel {

namespace {

bool IsNameChar(char c) { return ascii::IsLetterOrDigit(c) || c == '_' || c == '-' || c == '.' || c == ':'; }

// The index attribute Name of a cell tag: the number right after Name=" (the attribute as
// documents write it). 0 when the attribute is absent, so the setters drop the cell, where the
// digits of a neighbouring attribute would store it in a wrong place. The name must stand
// whole, not as the end of a longer name.
int CellIndex(std::string_view Attributes, std::string_view Name) {
  const std::string open = std::string(Name) + "=\"";
  for (size_t p = Attributes.find(open); p != std::string_view::npos; p = Attributes.find(open, p + 1)) {
    if (p > 0 && IsNameChar(Attributes[p - 1])) continue;
    int pos = static_cast<int>(p + open.size()) + 1;
    return ScanDecimalInString(Attributes, pos);
  }
  return 0;
}

int Announced(const std::string& Content) {
  int pos = 1;
  return ScanDecimalInString(Content, pos);
}

double RealContent(const std::string& Content) {
  int pos = 1;
  return ScanFloatInString(Content, true, dsDot, pos);
}

// What every class does with a tag, given its steps: Announce gets the dimension (0 columns,
// 1 rows, 2 layers, 3 time slots) and the count; Resize sizes the matrix to the announced
// extents; StoreCell stores the cell of the tag.
template <class A, class R, class S>
int ApplyTag(bool& FirstCell, TMatXmlTag Tag, const std::string& Content, A&& Announce, R&& Resize, S&& StoreCell) {
  switch (Tag) {
    case xmlMatNumCols: Announce(0, Announced(Content)); return 0;
    case xmlMatNumRows: Announce(1, Announced(Content)); return 0;
    case xmlMatNumLayers: Announce(2, Announced(Content)); return 0;
    case xmlMatNumTimeSlots: Announce(3, Announced(Content)); return 0;
    case xmlMatCell:
      if (FirstCell) {
        FirstCell = false;
        Resize();
      }
      StoreCell();
      return 0;
    case xmlMatBegin: return 0;
    case xmlMatEnd: return 1;
    case xmlInvalid: break;
  }
  return -1;
}

}  // namespace

int TMatrix::ProcessXmlTag(TMatXmlTag Tag, const std::string& Attributes, const std::string& Content) {
  return ApplyTag(
      FirstCell, Tag, Content,
      [this](int Dim, int n) {
        if (Dim == 0) FAuxCol = n;
        if (Dim == 1) FAuxRow = n;
      },
      [this] { Resize(FAuxCol, FAuxRow); },
      [&] { SetVal(CellIndex(Attributes, "ix"), CellIndex(Attributes, "iy"), RealContent(Content)); });
}

int TIntMatrix::ProcessXmlTag(TMatXmlTag Tag, const std::string& Attributes, const std::string& Content) {
  return ApplyTag(
      FirstCell, Tag, Content,
      [this](int Dim, int n) {
        if (Dim == 0) FAuxCol = n;
        if (Dim == 1) FAuxRow = n;
      },
      [this] { Resize(FAuxCol, FAuxRow); },
      [&] { SetVal(CellIndex(Attributes, "ix"), CellIndex(Attributes, "iy"), Announced(Content)); });
}

int TMat3D::ProcessXmlTag(TMatXmlTag Tag, const std::string& Attributes, const std::string& Content) {
  return ApplyTag(
      FirstCell, Tag, Content,
      [this](int Dim, int n) {
        if (Dim == 0) FAuxNx = n;
        if (Dim == 1) FAuxNy = n;
        if (Dim == 2) FAuxNz = n;
      },
      [this] { Resize(FAuxNx, FAuxNy, FAuxNz); },
      [&] {
        SetVal(CellIndex(Attributes, "ix"), CellIndex(Attributes, "iy"), CellIndex(Attributes, "iz"),
               RealContent(Content));
      });
}

int TMat4D::ProcessXmlTag(TMatXmlTag Tag, const std::string& Attributes, const std::string& Content) {
  return ApplyTag(
      FirstCell, Tag, Content,
      [this](int Dim, int n) {
        if (Dim == 0) FAuxNx = n;
        if (Dim == 1) FAuxNy = n;
        if (Dim == 2) FAuxNz = n;
        if (Dim == 3) FAuxNt = n;
      },
      [this] { Resize(FAuxNx, FAuxNy, FAuxNz, FAuxNt); },
      [&] {
        SetVal(CellIndex(Attributes, "ix"), CellIndex(Attributes, "iy"), CellIndex(Attributes, "il"),
               CellIndex(Attributes, "it"), RealContent(Content));
      });
}

}  // namespace qel
