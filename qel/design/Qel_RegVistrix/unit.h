// Shared types of the registration unit: class references of the run-time GUI package.
#pragma once

#include <string_view>

#include "qel/design/qelvistrix_export.h"

namespace qel {

// A reference to a component class of another package; only its name is known here.
struct TComponentClass {
  std::string_view ClassName;
  friend constexpr bool operator==(TComponentClass, TComponentClass) = default;
};

// The classes of the run-time GUI package, referenced without their declarations.
namespace vistrixrt {
inline constexpr TComponentClass TMeter{"TMeter"}, TMarkSel{"TMarkSel"}, TColSel{"TColSel"}, TGradFill{"TGradFill"},
    TNTabEd{"TNTabEd"}, TNumLab{"TNumLab"}, TNumIO{"TNumIO"}, TNumIO2{"TNumIO2"}, TOnOffBut{"TOnOffBut"},
    TMiniCal{"TMiniCal"}, TRotLab{"TRotLab"}, TSevenSeg{"TSevenSeg"}, TProgBar{"TProgBar"}, TRasterLab{"TRasterLab"},
    TFolderTree{"TFolderTree"}, TThumbnails{"TThumbnails"}, TReportListView{"TReportListView"},
    TRepSpeedButton{"TRepSpeedButton"}, TRLData{"TRLData"};
}  // namespace vistrixrt

}  // namespace qel
