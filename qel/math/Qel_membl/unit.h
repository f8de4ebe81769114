// The memory-based learner's types: column roles, distance and scaling modes, local models,
// their name tables, the XML tags of the model document and the model-applied event.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "qel/base/Qel_qelbase/types.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/objects.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

// The role of a column, stored as its ColAttrib 0, 1 or 2; other attributes count as neither.
enum TMBLVarType : uint8_t { mblVarIgnore, mblVarIndep, mblVarTarget };
enum TMBLDistMode : uint8_t { mblDistEuclid, mblDistManhattan, mblDistMahalanobis };
enum TMBLScalingMode : uint8_t { mblUnscaled, mblStandardized };
enum TMBLLocalModel : uint8_t { mblLMAverage, mblLMWgtGauss, mblLMMajority, mblLMRegress };

// The model files store the modes by these words (the XML document in lower case).
inline constexpr std::array<std::string_view, 3> MBLDistModeID = {"Euclidean", "Manhattan", "Mahalanobis"};
inline constexpr std::array<std::string_view, 2> MBLScalingModeID = {"Unscaled", "Standardized"};
inline constexpr std::array<std::string_view, 4> MBLLocalModelID = {"Average", "Weighted Average", "Majority Vote",
                                                                    "Regression"};

// The tags of the XML model document; xmlComment and xmlInvalid exist in other vocabularies too,
// so the enumeration lives in a namespace of its own.
namespace membl {
enum TMBLxmlTags : uint8_t {
  xmlMBLId,
  xmlComment,
  xmlModelName,
  xmlModelData,
  xmlDistMode,
  xmlSclMode,
  xmlLocalModel,
  xmlNumNNb,
  xmlInvalid
};
}  // namespace membl
using membl::TMBLxmlTags;

inline constexpr std::array<std::string_view, 9> MBLxmlTagNames = {"membasedlearner", "comment",  "modelname",
                                                                   "modeldata",       "distmode", "scaling",
                                                                   "locmodel",        "numnnb",   "$invalidtag$"};

// Fired at the end of ApplyModel with the 100 listed rows and distances and the result code.
using TOnMBLModelApplied =
    std::function<void(TObject* Sender, int Tag, const TIntArray& NearNix, const TDoubleArray& NearNDist, int errnum)>;

// Start-up clears AbortMathProc.
extern QELNUMORIX_EXPORT TUnitLifecycle Qel_membl_Unit;

}  // namespace qel
