// The statistics unit's exception class, the significance levels with their values, and the
// enumerations its routines share.
#pragma once

#include <array>
#include <cstdint>

#include "qel/base/Qel_qelbase/unit.h"
#include "qel/math/qelnumorix_export.h"
#include "qel/platform/rtl/unitinit.h"

namespace qel {

// Raised by the statistics routines as "Routine: reason".
QEL_EXCEPTION_CLASS(QELNUMORIX_EXPORT, EQELStatisError, EQELError);

// Start-up (run by the qelnumorix package at load): installs the fork handlers of the lock of the
// KS matrices that KSPValue keeps.
extern QELNUMORIX_EXPORT TUnitLifecycle Qel_statis_Unit;

enum TSignifLevel : uint8_t { Dot20, Dot15, Dot10, Dot05, Dot01 };
inline constexpr std::array<double, 5> NUMERICSIGNIFLEVEL = {0.2, 0.15, 0.1, 0.05, 0.01};

// One column per member of the critical-value tables that use it.
enum TSignifLevelEx : uint8_t { Dot001, Dot002, Dot005, Dot010, Dot020, Dot050, Dot100, Dot200, Dot500 };
inline constexpr std::array<double, 9> NUMERICSIGLEVEL = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5};

enum TtTestVersion : uint8_t { ttPaired, ttHomoScedastic, ttHeteroScedastic };
enum TRegModelType : uint8_t { rmMLR, rmLDA, rmRR };
enum TPLSSclMode : uint8_t { scmCenter, scmStandardize };

}  // namespace qel
