// The processor count, a measurement of the clock rate and the test for the historic flaw of
// the floating-point divider. None of them raises.
#pragma once

#include <cstdint>

#include "qel/base/Qel_cpuid/unit.h"
#include "qel/base/qelfundix_export.h"

namespace qel {

// The number of logical processors the system has online.
QELFUNDIX_EXPORT int CPU_Count();
// The clock rate of the time-stamp counter in MHz: the counter's cycles per microsecond over a
// window from the first millisecond tick after the call until Duration milliseconds after it
// (a monotonic 64-bit clock), spent spinning on the calling thread at its own priority. 0 for
// a Duration of 0 and on processors without the counter.
QELFUNDIX_EXPORT float CPU_Speed(uint32_t Duration);
// True when 4195835 / 3145727 * 3145727 - 4195835, computed at run time, is not exactly 0.
QELFUNDIX_EXPORT bool CPU_FDIVBugPresent();

}  // namespace qel
