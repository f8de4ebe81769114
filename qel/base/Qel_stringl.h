// The string unit: text toolbox, number-to-text routines, scrambling, the keyed line sorter and
// the pattern matcher.
#pragma once

#include "qel/base/Qel_stringl/format.h"
#include "qel/base/Qel_stringl/grep.h"
#include "qel/base/Qel_stringl/scramble.h"
#include "qel/base/Qel_stringl/sortlist.h"
#include "qel/base/Qel_stringl/strings.h"
#include "qel/base/Qel_stringl/unit.h"
