// TMat3D: construction, size, ranges, copies to and from matrices, and fills.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "qel/math/Qel_math1/random.h"
#include "qel/math/Qel_matrix/internal/cells.h"
#include "qel/math/Qel_matrix/mat3d.h"
#include "qel/math/Qel_matrix/matrix.h"
#include "qel/platform/rtl/random.h"

namespace qel {

namespace mi = matrix_internal;

TMat3D::TMat3D(TComponent* AOwner) : TComponent(AOwner) {
  mi::AllocOr(*this, [this] { FMat.assign(1, 0.0); });
}

TMat3D::~TMat3D() = default;

void TMat3D::SetNCols(int n) { Resize(std::max(n, 1), FNumY, FNumZ); }

void TMat3D::SetNRows(int n) { Resize(FNumX, std::max(n, 1), FNumZ); }

void TMat3D::SetNLayers(int n) { Resize(FNumX, FNumY, std::max(n, 1)); }

bool TMat3D::Resize(int Nc, int Nr, int Nl) {
  if (Nc < 1 || Nr < 1 || Nl < 1) return false;
  if (Nc == FNumX && Nr == FNumY && Nl == FNumZ) return false;
  mi::Reshape(*this, FMat, {FNumX, FNumY, FNumZ}, {Nc, Nr, Nl});
  FNumX = Nc;
  FNumY = Nr;
  FNumZ = Nl;
  Changed();
  Resized();
  return true;
}

bool TMat3D::ResizeAndClear(int Nc, int Nr, int Nl) {
  if (!Resize(Nc, Nr, Nl)) return false;
  Fill(0.0);
  return true;
}

int TMat3D::MakeValidColRange(int& LowCol, int& HighCol) const {
  return mi::MakeValidRange(FNumX, LowCol, HighCol, false);
}

int TMat3D::MakeValidRowRange(int& LowRow, int& HighRow) const {
  return mi::MakeValidRange(FNumY, LowRow, HighRow, true);
}

int TMat3D::MakeValidLayerRange(int& LowLayer, int& HighLayer) const {
  return mi::MakeValidRange(FNumZ, LowLayer, HighLayer, false);
}

void TMat3D::CopyLayerToMatrix(TMatrix* DestMat, int LowCol, int HighCol, int LowRow, int HighRow, int Layer) const {
  if (DestMat == nullptr) return;
  MakeValidColRange(LowCol, HighCol);
  MakeValidRowRange(LowRow, HighRow);
  if (Layer < 1 || Layer > FNumZ) mi::Raise(*this, mi::kLayerBeyondRange);
  DestMat->Resize(HighCol - LowCol + 1, HighRow - LowRow + 1);
  // GetVal, not the buffer: a handler of DestMat may resize this cube meanwhile.
  for (int c = LowCol; c <= HighCol; ++c)
    for (int r = LowRow; r <= HighRow; ++r) DestMat->SetVal(c - LowCol + 1, r - LowRow + 1, GetVal(c, r, Layer));
}

void TMat3D::CopyMatrixToLayer(const TMatrix* SrcMat, int SrcLowCol, int SrcHighCol, int SrcLowRow, int SrcHighRow,
                               int Layer, int LayLowCol, int LayLowRow) {
  if (SrcMat == nullptr) return;
  if (Layer < 1 || Layer > FNumZ) mi::Raise(*this, mi::kLayerBeyondRange);
  // Only the source cells whose targets lie inside the layer are visited (in 64 bits, so that
  // no offset can overflow).
  const int64_t c0 = std::max<int64_t>(SrcLowCol, int64_t{SrcLowCol} + 1 - LayLowCol);
  const int64_t c1 = std::min<int64_t>(SrcHighCol, int64_t{SrcLowCol} + FNumX - LayLowCol);
  const int64_t r0 = std::max<int64_t>(SrcLowRow, int64_t{SrcLowRow} + 1 - LayLowRow);
  const int64_t r1 = std::min<int64_t>(SrcHighRow, int64_t{SrcLowRow} + FNumY - LayLowRow);
  for (int64_t c = c0; c <= c1; ++c)
    for (int64_t r = r0; r <= r1; ++r) {
      const int x = static_cast<int>(c - SrcLowCol + LayLowCol), y = static_cast<int>(r - SrcLowRow + LayLowRow);
      FMat[Index(x, y, Layer)] = SrcMat->GetVal(static_cast<int>(c), static_cast<int>(r));
    }
  Changed();
}

void TMat3D::Clone(const TMat3D* MatSource) {
  if (MatSource == nullptr) return;
  Resize(MatSource->FNumX, MatSource->FNumY, MatSource->FNumZ);
  if (!OnChange && MatSource != this && FNumX == MatSource->FNumX && FNumY == MatSource->FNumY &&
      FNumZ == MatSource->FNumZ) {
    // What the cell loop below does when nobody listens.
    std::copy(MatSource->FMat.begin(), MatSource->FMat.end(), FMat.begin());
  } else {
    // Through SetVal, so a handler that resizes either cube cannot make the loop leave it.
    for (int x = 1; x <= MatSource->FNumX; ++x)
      for (int y = 1; y <= MatSource->FNumY; ++y)
        for (int z = 1; z <= MatSource->FNumZ; ++z) SetVal(x, y, z, MatSource->GetVal(x, y, z));
  }
  Changed();
}

void TMat3D::Fill(double value) {
  std::fill(FMat.begin(), FMat.end(), value);
  Changed();
}

void TMat3D::FillDiag(double value) {
  const int n = std::min({FNumX, FNumY, FNumZ});
  for (int i = 1; i <= n; ++i) FMat[Index(i, i, i)] = value;
  Changed();
}

void TMat3D::FillRandomUniform(double RangeLow, double RangeHigh) {
  for (double& x : FMat) x = RangeLow + (RangeHigh - RangeLow) * Random();
  Changed();
}

void TMat3D::FillRandomGauss(double Mean, double StdDev) {
  for (double& x : FMat) x = Mean + StdDev * GRandom();
  Changed();
}

void TMat3D::FillSerial(double Offset, double Diff) {
  // A running sum in the buffer's order, which is the serial fill's order of the cells.
  double v = Offset;
  for (double& x : FMat) {
    x = v;
    v += Diff;
  }
}

void TMat3D::PercDone(TObject* /*Sender*/, int Percent) {
  if (OnPercentDone) OnPercentDone(this, Percent);
}

}  // namespace qel
