// A two-dimensional matrix of bytes with bit access and bitwise combination.
#pragma once

#include <cstdint>
#include <vector>

#include "qel/base/Qel_dstruct/unit.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

// Cells [column, row], both from 1; bits of a cell 0 (least significant) .. 7. Reads outside the
// matrix give DefaultValue(); writes outside are ignored.
class QELFUNDIX_EXPORT TByteMatrix : public TComponent {
 public:
  explicit TByteMatrix(TComponent* AOwner = nullptr);

  int NrOfColumns() const { return FNCols; }
  int NrOfRows() const { return FNRows; }
  // Values below 1 become 1.
  void SetNrOfColumns(int n);
  void SetNrOfRows(int n);
  // A plain property: what reads outside the matrix give. Changing it fires nothing.
  uint8_t DefaultValue() const { return FDefault; }
  void SetDefaultValue(uint8_t v) { FDefault = v; }

  // False when either count is below 1 or nothing would change; cells inside the old size keep
  // their values, new cells are 0. Fires OnChange.
  bool Resize(int NrColumns, int NrRows);

  uint8_t GetByte(int ix, int iy) const;
  void SetByte(int ix, int iy, uint8_t value);
  // False for ixBit outside 0 .. 7.
  bool GetBit(int ix, int iy, int ixBit) const;
  void SetBit(int ix, int iy, int ixBit, bool value);
  void ToggleBit(int col, int row, int ixBit);

  void Fill(uint8_t value);
  void MirrorColumns();
  void MirrorRows();
  // Nothing unless both matrices have the same size.
  void CombineWith(const TByteMatrix* SecondByteMatrix, TLogicOp Operation);
  void Changed();

  // From another TByteMatrix: size, DefaultValue, cells and the OnChange handler; fires nothing.
  void Assign(const TPersistent* Source) override;

  TNotifyEvent OnChange;

 protected:
  void AssignTo(TPersistent* Dest) const override;

 private:
  bool Inside(int ix, int iy) const { return ix >= 1 && ix <= FNCols && iy >= 1 && iy <= FNRows; }
  size_t Index(int ix, int iy) const {
    return static_cast<size_t>(ix - 1) * static_cast<size_t>(FNRows) + static_cast<size_t>(iy - 1);
  }

  int FNCols = 1;
  int FNRows = 1;
  uint8_t FDefault = 0;
  std::vector<uint8_t> FCells;  // column after column
};

}  // namespace qel
