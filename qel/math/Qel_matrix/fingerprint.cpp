// The data fingerprints of the matrix classes: the cells in each class's buffer order, which is
// the order the fingerprint fixes.
#include "qel/math/Qel_vector/fingerprint.h"

#include <string>
#include <vector>

#include "qel/math/Qel_matrix/intmatrix.h"
#include "qel/math/Qel_matrix/mat3d.h"
#include "qel/math/Qel_matrix/matrix.h"

namespace qel {

namespace {

template <class T>
std::string FingerprintOf(const std::vector<T>& Cells) {
  if (Cells.empty()) return {};
  TCellFingerprint<T> fp;
  fp.Add(Cells.data(), Cells.size());
  return fp.Text();
}

}  // namespace

std::string TMatrix::CRCofData() const { return FingerprintOf(FMat); }

// Sparse storage keeps its dense array empty.
std::string TIntMatrix::CRCofData() const { return FIsSparse ? std::string() : FingerprintOf(FMat); }

std::string TMat3D::CRCofData() const { return FingerprintOf(FMat); }

}  // namespace qel
