// The data table unit's exception class, its types and their name tables.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "qel/base/Qel_qelbase/types.h"
#include "qel/base/Qel_qelbase/unit.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"

namespace qel {

// Raised by the data table as "Component \"Name\": reason".
QEL_EXCEPTION_CLASS(QELNUMORIX_EXPORT, EQELDataTableError, EQELError);

// The measurement scale of a column; nominal and ordinal columns are the categorical ones.
enum TMScaleType : uint8_t { stUnknown, stNominal, stOrdinal, stInterval, stRatio };
inline constexpr std::array<std::string_view, 5> MScaleTypeNames = {"Unknown", "Nominal", "Ordinal", "Interval",
                                                                    "Ratio"};

// Texts of at most 10 and 50 bytes, cut on assignment.
using TNominalIDStr = TShortString<10>;
using TDTNameStr = TShortString<50>;

// The identifier slots of a column: 0..kMaxNominalID.
inline constexpr int kMaxNominalID = 150;

// Scale type and identifier table of a column; an empty slot holds the empty text.
struct TVTypeSpec {
  TMScaleType MScaleType = stInterval;
  std::array<TNominalIDStr, kMaxNominalID + 1> IDs;
};

using TDataTableResizeEvent =
    std::function<void(TObject* Sender, int OldColumns, int OldRows, int NewColumns, int NewRows)>;

// The conditions of a cell search.
enum TCompareMode : uint8_t { cmLT, cmGT, cmLE, cmGE, cmEQ, cmNE, cmInRange, cmOutOfRange };
inline constexpr std::array<std::string_view, 8> IDS_COMPAREMODE = {"cmLT", "cmGT", "cmLE",      "cmGE",
                                                                    "cmEQ", "cmNE", "cmInRange", "cmOutOfRange"};

enum TDataSelMode : uint8_t { selmRandSel, selmBlocked, selmInterleave };
enum TDataSetSplitMode : uint8_t { splitColumns, splitRows, splitTstTrn };

// The vocabulary of the table's XML element (the names are internal/xmltags.h). Its last member
// shares its name with one of the matrix tags, so the enumeration lives in a namespace of its own.
namespace datatable {
enum TDTxmlTags : uint8_t {
  xmlDataTableId,
  xmlDataTableEndId,
  xmlComment,
  xmlSize,
  xmlColNames,
  xmlRowNames,
  xmlColAttrib,
  xmlRowAttrib,
  xmlColId,
  xmlRowId,
  xmlDataCells,
  xmlCellID,
  xmlVarType,
  xmlVarIdentifier,
  xmlInvalid
};
}  // namespace datatable
using datatable::TDTxmlTags;

}  // namespace qel
