// TDataTable: accessors of cells, identifiers, names, attributes, scales, comment and states,
// and the constancy checks.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "qel/base/Qel_stringl/format.h"
#include "qel/base/Qel_stringl/strings.h"
#include "qel/math/Qel_datatable/datatable.h"
#include "qel/math/Qel_datatable/internal/access.h"
#include "qel/platform/rtl/strutils.h"

namespace qel {

namespace di = datatable_internal;

namespace {

// The lowest slot holding ID; -1 for an empty ID or none.
int NominalSlotOf(const TVTypeSpec& Spec, const TNominalIDStr& ID, bool IgnoreCase) {
  // An empty string marks a free slot, so an empty ID would otherwise match the first free slot
  // instead of an identifier.
  if (ID.empty()) return -1;
  for (int k = 0; k <= kMaxNominalID; ++k) {
    const std::string& s = Spec.IDs[static_cast<size_t>(k)];
    if (IgnoreCase ? SameText(s, ID.str()) : s == ID.str()) return k;
  }
  return -1;
}

// Slots can have gaps after single identifiers are cleared. The lowest gap is reused, and -1 means
// that all slots are taken.
int FirstEmptyNominalSlot(const TVTypeSpec& Spec) {
  for (int k = 0; k <= kMaxNominalID; ++k)
    if (Spec.IDs[static_cast<size_t>(k)].empty()) return k;
  return -1;
}

}  // namespace

// Cells

double TDataTable::GetElem(int ACol, int ARow) const {
  if (!ColInside(ACol) || !RowInside(ARow)) return 0.0;
  const double x = NumericData->GetVal(ACol, ARow);
  // Only the returned value is rounded; the cell keeps what was stored. A stored 1.8 in a nominal
  // column reads as 2 here, while code that goes to NumericData directly still sees 1.8.
  return di::IsCategorical(FVType[static_cast<size_t>(ACol - 1)].MScaleType) ? std::nearbyint(x) : x;
}

void TDataTable::SetElem(int ACol, int ARow, double Value) {
  if (!ColInside(ACol) || !RowInside(ARow)) return;
  NumericData->SetVal(ACol, ARow, Value);
  ChangedData();
}

// A cell of a categorical column holds a slot number, and this translates it into the identifier
// in that slot. Slot 0 is a valid one, and a slot without an identifier gives an empty string.
TNominalIDStr TDataTable::GetElemNominal(int ACol, int ARow) const {
  if (!ColInside(ACol) || !RowInside(ARow)) return {};
  const TVTypeSpec& spec = FVType[static_cast<size_t>(ACol - 1)];
  if (!di::IsCategorical(spec.MScaleType)) return {};
  const double v = std::nearbyint(NumericData->GetVal(ACol, ARow));
  if (v >= 0 && v <= kMaxNominalID) return spec.IDs[static_cast<size_t>(v)];
  // Reached when the rounded value has no slot, such as -1 or NaN, which fails both comparisons
  // above. The number itself is then returned as text.
  return strff(v, 1, 0);
}

// Stores the slot number of Value in the cell and registers Value in the lowest free slot if no
// slot matches it, ignoring case. The column's scale is left as it is, unlike in AddNominalID.
void TDataTable::SetElemNominal(int ACol, int ARow, const TNominalIDStr& Value) {
  if (!ColInside(ACol) || !RowInside(ARow)) return;
  TVTypeSpec& spec = FVType[static_cast<size_t>(ACol - 1)];
  // Found whatever the scale, so that repeated calls never fill the slots with duplicates.
  int k = NominalSlotOf(spec, Value, true);
  if (k < 0) {
    k = FirstEmptyNominalSlot(spec);
    // Raised before the cell or a slot is written, so a full identifier list leaves the table
    // unchanged.
    if (k < 0) RaiseComponentError<EQELDataTableError>(*this, "number of available nominal values exceeded");
    spec.IDs[static_cast<size_t>(k)] = Value;
  }
  NumericData->SetVal(ACol, ARow, k);
  ChangedData();
}

// Nominal identifiers

int TDataTable::OrdinalOfNominalID(int Col, const TNominalIDStr& ID, bool IgnoreCase) const {
  if (!ColInside(Col)) return -1;
  const TVTypeSpec& spec = FVType[static_cast<size_t>(Col - 1)];
  return di::IsCategorical(spec.MScaleType) ? NominalSlotOf(spec, ID, IgnoreCase) : -1;
}

// Returns the slot of the identifier, whether found or newly stored, and -1 for a bad column or
// when no slot is free.
int TDataTable::AddNominalID(int Col, const TNominalIDStr& MScaleID) {
  if (!ColInside(Col)) return -1;
  TVTypeSpec& spec = FVType[static_cast<size_t>(Col - 1)];
  // Searched whatever the scale: a column set back to interval keeps its identifiers, and
  // adding one of them again must not store a second copy. Such a column still turns nominal.
  const int found = NominalSlotOf(spec, MScaleID, true);
  if (found >= 0) {
    // An ordinal column is categorical already and keeps its scale; only other scales are switched
    // to nominal. Without a switch nothing has changed, so no notification is sent.
    if (!di::IsCategorical(spec.MScaleType)) {
      spec.MScaleType = stNominal;
      ChangedSetup();
    }
    return found;
  }
  const int k = FirstEmptyNominalSlot(spec);
  // This test comes before the scale is assigned, so a failed call does not turn the column
  // nominal.
  if (k < 0) return -1;
  spec.MScaleType = stNominal;
  spec.IDs[static_cast<size_t>(k)] = MScaleID;
  ChangedSetup();
  return k;
}

void TDataTable::SetNominalID(int ColIx, int OrdVal, const TNominalIDStr& MScaleID) {
  if (!ColInside(ColIx) || OrdVal < 0 || OrdVal > kMaxNominalID) return;
  TVTypeSpec& spec = FVType[static_cast<size_t>(ColIx - 1)];
  // A slot can be cleared under any scale, but an identifier is stored only in a categorical
  // column.
  if (MScaleID.empty() || di::IsCategorical(spec.MScaleType)) spec.IDs[static_cast<size_t>(OrdVal)] = MScaleID;
  ChangedSetup();
}

TNominalIDStr TDataTable::GetNominalID(int ColIx, int OrdVal) const {
  if (!ColInside(ColIx) || OrdVal < 0 || OrdVal > kMaxNominalID) return {};
  const TVTypeSpec& spec = FVType[static_cast<size_t>(ColIx - 1)];
  return di::IsCategorical(spec.MScaleType) ? spec.IDs[static_cast<size_t>(OrdVal)] : TNominalIDStr();
}

// The scale and the cell values stay as they are: a nominal cell holding 3 still holds 3
// afterwards, but GetElemNominal returns an empty string for it.
void TDataTable::ClearNominalIDs(int Col) {
  if (!ColInside(Col)) return;
  for (TNominalIDStr& id : FVType[static_cast<size_t>(Col - 1)].IDs) id = "";
  ChangedSetup();
}

// Counts the filled slots whatever the scale. As slots may have gaps, the result is no upper bound
// for slot numbers: identifiers in slots 0 and 5 give 2.
int TDataTable::CountNominalIDs(int Col) const {
  if (!ColInside(Col)) return 0;
  const auto& ids = FVType[static_cast<size_t>(Col - 1)].IDs;
  return static_cast<int>(std::count_if(ids.begin(), ids.end(), [](const TNominalIDStr& id) { return !id.empty(); }));
}

// Names

void TDataTable::SetColName(int ColNr, const TDTNameStr& HLine) {
  if (!ColInside(ColNr)) return;
  FColName[static_cast<size_t>(ColNr - 1)] = HLine;
  ChangedNames();
}

void TDataTable::SetRowName(int RowNr, const TDTNameStr& HLine) {
  if (!RowInside(RowNr)) return;
  FRowName[static_cast<size_t>(RowNr - 1)] = HLine;
  ChangedNames();
}

TDTNameStr TDataTable::GetColName(int ColNr) const {
  return ColInside(ColNr) ? FColName[static_cast<size_t>(ColNr - 1)] : TDTNameStr();
}

TDTNameStr TDataTable::GetRowName(int RowNr) const {
  return RowInside(RowNr) ? FRowName[static_cast<size_t>(RowNr - 1)] : TDTNameStr();
}

static int LongestLineName(const std::vector<TDTNameStr>& Names) {
  size_t n = 0;
  for (const TDTNameStr& s : Names) n = std::max(n, s.size());
  return static_cast<int>(n);
}

int TDataTable::MaxColNameLength() const { return LongestLineName(FColName); }

int TDataTable::MaxRowNameLength() const { return LongestLineName(FRowName); }

// Attributes

int TDataTable::GetRowAttrib(int RowNr) const { return RowInside(RowNr) ? FRowAtt[static_cast<size_t>(RowNr - 1)] : 0; }

int TDataTable::GetColAttrib(int ColNr) const { return ColInside(ColNr) ? FColAtt[static_cast<size_t>(ColNr - 1)] : 0; }

void TDataTable::SetRowAttrib(int RowNr, int Attrib) {
  if (!RowInside(RowNr)) return;
  FRowAtt[static_cast<size_t>(RowNr - 1)] = Attrib;
  ChangedAttrib();
}

void TDataTable::SetColAttrib(int ColNr, int Attrib) {
  if (!ColInside(ColNr)) return;
  FColAtt[static_cast<size_t>(ColNr - 1)] = Attrib;
  ChangedAttrib();
}

// Bits set in Mask come from Attrib and the others are kept. With an old value of 0x0F, Attrib
// 0x30 and Mask 0x3C, 0x03 is kept and 0x30 added, giving 0x33. The work is done unsigned so that
// the top bit is treated like the rest.
static void MaskAttributes(std::vector<int32_t>& Attribs, int Attrib, uint32_t Mask) {
  for (int32_t& a : Attribs)
    a = static_cast<int32_t>((static_cast<uint32_t>(a) & ~Mask) | (static_cast<uint32_t>(Attrib) & Mask));
}

// A mask with all bits set keeps nothing of the old attributes, so every row gets exactly Attrib.
void TDataTable::SetRowAttributes(int Attrib) { SetRowAttributes(Attrib, 0xFFFFFFFFu); }

void TDataTable::SetColAttributes(int Attrib) { SetColAttributes(Attrib, 0xFFFFFFFFu); }

void TDataTable::SetRowAttributes(int Attrib, uint32_t Mask) {
  MaskAttributes(FRowAtt, Attrib, Mask);
  ChangedAttrib();
}

void TDataTable::SetColAttributes(int Attrib, uint32_t Mask) {
  MaskAttributes(FColAtt, Attrib, Mask);
  ChangedAttrib();
}

// Scales, comment

TMScaleType TDataTable::GetMScaleType(int ColNr) const {
  return ColInside(ColNr) ? FVType[static_cast<size_t>(ColNr - 1)].MScaleType : stUnknown;
}

// Cell values and identifiers are not converted. A column that becomes categorical shows its old
// numbers rounded through GetElem, and switching back reveals them unrounded again.
void TDataTable::SetMScaleType(int ColNr, TMScaleType MScaleType) {
  if (!ColInside(ColNr)) return;
  FVType[static_cast<size_t>(ColNr - 1)].MScaleType = MScaleType;
  ChangedSetup();
}

void TDataTable::SetFComment(std::string_view Value) {
  FComment = RemoveControlChars(Value);
  ChangedSetup();
}

// Cell states

uint8_t TDataTable::GetCellState(int ACol, int ARow) const {
  return ColInside(ACol) && RowInside(ARow) ? FCState[StateIndex(ACol, ARow)] : 0;
}

void TDataTable::SetCellState(int ACol, int ARow, uint8_t Value) {
  if (!ColInside(ACol) || !RowInside(ARow)) return;
  uint8_t& s = FCState[StateIndex(ACol, ARow)];
  // An unchanged state sends no notification.
  if (s == Value) return;
  s = Value;
  ChangedCellStates();
}

bool TDataTable::GetIsNumber(int ACol, int ARow) const {
  // The range test is needed here: the state 0 of a position outside the table would otherwise
  // pass for a number.
  return ColInside(ACol) && RowInside(ARow) && (GetCellState(ACol, ARow) & di::csNotNumber) == 0;
}

bool TDataTable::GetIsEmpty(int ACol, int ARow) const { return (GetCellState(ACol, ARow) & di::csEmpty) != 0; }

bool TDataTable::GetIsImputed(int ACol, int ARow) const { return (GetCellState(ACol, ARow) & di::csImputed) != 0; }

// Changes one bit and keeps the others, so marking a cell as imputed does not lose its other
// marks. State 5 with Bit 4 gives 1 when Value is false.
static uint8_t StateWithBit(uint8_t State, uint8_t Bit, bool Value) {
  return static_cast<uint8_t>(Value ? State | Bit : State & ~Bit);
}

void TDataTable::SetIsEmpty(int ACol, int ARow, bool Value) {
  if (!ColInside(ACol) || !RowInside(ARow)) return;
  SetCellState(ACol, ARow, StateWithBit(GetCellState(ACol, ARow), di::csEmpty, Value));
  // Sent even if the bit already had this value, whereas SetCellState reports only a real change.
  ChangedData();
}

void TDataTable::SetIsImputed(int ACol, int ARow, bool Value) {
  if (!ColInside(ACol) || !RowInside(ARow)) return;
  SetCellState(ACol, ARow, StateWithBit(GetCellState(ACol, ARow), di::csImputed, Value));
  ChangedData();
}

// Constancy

bool TDataTable::IsConstantColumn(int ColIx, double& ConstVal) const {
  if (!ColInside(ColIx)) return false;
  // A column without rows counts as constant with the value 0.0. A NaN makes a column of two or
  // more rows not constant, since NaN differs from itself.
  ConstVal = FNrOfRows >= 1 ? NumericData->GetVal(ColIx, 1) : 0.0;
  for (int r = 2; r <= FNrOfRows; ++r)
    if (NumericData->GetVal(ColIx, r) != ConstVal) return false;
  return true;
}

bool TDataTable::IsConstantColumn(int ColIx) const {
  double v = 0;
  return IsConstantColumn(ColIx, v);
}

// The counterpart of IsConstantColumn along a row, with the same rules for exact comparison, NaN
// and ConstVal.
bool TDataTable::IsConstantRow(int RowIx, double& ConstVal) const {
  if (!RowInside(RowIx)) return false;
  ConstVal = FNrOfCols >= 1 ? NumericData->GetVal(1, RowIx) : 0.0;
  for (int c = 2; c <= FNrOfCols; ++c)
    if (NumericData->GetVal(c, RowIx) != ConstVal) return false;
  return true;
}

bool TDataTable::IsConstantRow(int RowIx) const {
  double v = 0;
  return IsConstantRow(RowIx, v);
}

}  // namespace qel
