// Text toolbox of the string unit: search, trimming, fields and tokens, case, scrambling.
#pragma once

#include "base/Qel_stringl/types.h"

namespace qel {}  // namespace qel
