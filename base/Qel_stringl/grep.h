// The pattern matcher of the string unit.
#pragma once

#include "base/Qel_stringl/types.h"

namespace qel {}  // namespace qel
